#include "evaluation/UProveraPatVred.h"

#include "DbConnection.h"
#include "ErrorLog.h"
#include "Schema.h"

#include <QSqlError>

#include <cmath>

namespace {
const char* const kKanalSql =
    "SELECT s.SFK_CdiSifrarnikKanala FROM tblSifrarnikKanala s "
    "INNER JOIN tblMaxMinVrednosti m ON s.SFK_CdiSifrarnikKanala = m.MAX_CdiSifrarnikKanala "
    "WHERE s.SFK_CosKanal = ? AND s.SFK_OpiDisketa = ? "
    "ORDER BY m.MAX_CdiMaxMin LIMIT 1";
// The first row is the one with the lowest key: the order in which the ranges were entered.
const char* const kOpsegZeneSql =
    "SELECT MAX_NusZeneOd, MAX_NusZeneDo FROM qryDani "
    "WHERE SFK_OpiDisketa = ? AND SFK_CdiSifrarnikKanala = ? AND DanaOd <= ? AND DanaDo >= ? "
    "ORDER BY MAX_CdiMaxMin LIMIT 1";
const char* const kOpsegMuskarciSql =
    "SELECT MAX_NusMuskarciOd, MAX_NusMuskarciDo FROM qryDani "
    "WHERE SFK_OpiDisketa = ? AND SFK_CdiSifrarnikKanala = ? AND DanaOd <= ? AND DanaDo >= ? "
    "ORDER BY MAX_CdiMaxMin LIMIT 1";
const char* const kOpsteSql =
    "SELECT ZeneOd, ZeneDo, MuskarciOd, MuskarciDo FROM qryMinMaxRefVredZaArhivu "
    "WHERE MAX_CdiSifrarnikKanala = ?";

// Prepared once, on first use: binding must follow the prepare, which clears bound values.
QSqlQuery& prepared(QSqlQuery& q, const char* sql, const QString& korak)
{
    if (q.lastQuery().isEmpty() && !q.prepare(QString::fromLatin1(sql))) {
        const QString opis = Db::describeFailure(q);
        q.clear();
        throw GreskaBaze(korak, opis);
    }
    return q;
}

void run(QSqlQuery& q, const QString& korak)
{
    if (!Db::exec(q))
        throw GreskaBaze(korak, Db::describeFailure(q));
}

std::optional<double> limit(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

GreskaBaze::GreskaBaze(const QString& k, const QString& opis)
    : std::runtime_error(opis.toStdString()), korak(k)
{
}

bool ProcitajBroj(const QString& tekst, double& vrednost)
{
    const QString s = tekst.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double d = s.toDouble(&ok); // QString::toDouble always reads the C format
    if (!ok || !std::isfinite(d))
        return false;
    vrednost = d;
    return true;
}

TProveraPatVred::TProveraPatVred(QSqlDatabase database)
    : db(database), kanalLookup(db), opsegZene(db), opsegMuskarci(db), opsteLookup(db)
{
}

QString TProveraPatVred::ImeOperacije(Operacija op)
{
    switch (op) {
    case Operacija::ZaZeneLiH: return QStringLiteral("ProveraPatVredZaZeneLiH");
    case Operacija::ZaMuskarceLiH: return QStringLiteral("ProveraPatVredZaMuskarceLiH");
    case Operacija::ZaZeneLiHThread: return QStringLiteral("ProveraPatVredZaZeneLiHThread");
    case Operacija::ZaMuskarceLiHThread: return QStringLiteral("ProveraPatVredZaMuskarceLiHThread");
    }
    return {};
}

QString TProveraPatVred::DatotekaGreske(Operacija op)
{
    switch (op) {
    case Operacija::ZaZeneLiH: return QStringLiteral("GreskaRegOp1.txt");
    case Operacija::ZaMuskarceLiH: return QStringLiteral("GreskaRegOp2.txt");
    case Operacija::ZaMuskarceLiHThread: return QStringLiteral("GreskaRegOp3.txt");
    case Operacija::ZaZeneLiHThread: return QStringLiteral("GreskaRegOp7.txt");
    }
    return {};
}

QString TProveraPatVred::PorukaGreske(Operacija op)
{
    return QStringLiteral("Doslo je do greske u proc. ") + ImeOperacije(op) +
           QStringLiteral(", verovatno parametri regionalnih podesavanja nisu u redu. \r"
                          "Decimal symbol mora biti tacka, digit grouping symbol mora biti "
                          "zarez i list separator mora biti tacka zarez!");
}

int TProveraPatVred::kljucKanala(int disketa, const QString& kanal)
{
    const QString korak = QStringLiteral("ADOQMaxMinVredFiltPoKanIDis");
    prepared(kanalLookup, kKanalSql, korak);
    kanalLookup.bindValue(0, kanal);
    kanalLookup.bindValue(1, disketa);
    run(kanalLookup, korak);
    const int key = kanalLookup.next() ? kanalLookup.value(0).toInt() : 0;
    kanalLookup.finish();
    return key;
}

void TProveraPatVred::oceni(double vrednost, const Granice& g, QString& patVred)
{
    if (g.donja && vrednost < *g.donja)
        patVred = QStringLiteral("L");
    else if (g.gornja && vrednost > *g.gornja)
        patVred = QStringLiteral("H");
}

void TProveraPatVred::Oceni(double vrednost, const QVariant& donja, const QVariant& gornja, QString& patVred)
{
    oceni(vrednost, Granice{limit(donja), limit(gornja)}, patVred);
}

std::optional<TProveraPatVred::Granice> TProveraPatVred::Opseg(bool zene, int starostDana, int disketa,
                                                               const QString& kanal)
{
    const int key = kljucKanala(disketa, kanal);
    if (key == 0)
        return std::nullopt;
    const QString korak = zene ? QStringLiteral("ADOQProveraPatVredZLiH") : QStringLiteral("ADOQProveraPatVredMLiH");
    QSqlQuery& q = prepared(zene ? opsegZene : opsegMuskarci, zene ? kOpsegZeneSql : kOpsegMuskarciSql, korak);
    q.bindValue(0, disketa);
    q.bindValue(1, key);
    q.bindValue(2, starostDana);
    q.bindValue(3, starostDana);
    run(q, korak);
    std::optional<Granice> granice;
    if (q.next())
        granice = Granice{limit(q.value(0)), limit(q.value(1))};
    q.finish();
    return granice;
}

void TProveraPatVred::Proveri(Operacija op, int starostDana, int disketa, const QString& kanal,
                              const QString& rezultat, QString& patVred)
{
    if (kanal.isEmpty() || rezultat.isEmpty())
        return;
    const bool zene = op == Operacija::ZaZeneLiH || op == Operacija::ZaZeneLiHThread;
    const std::optional<Granice> granice = Opseg(zene, starostDana, disketa, kanal);

    double vrednost = 0;
    if (!ProcitajBroj(rezultat, vrednost)) {
        ErrorLog::write(DatotekaGreske(op), {PorukaGreske(op)});
        return;
    }
    if (granice)
        oceni(vrednost, *granice, patVred);
}

void TProveraPatVred::ProveriOpste(bool zene, int sfkCdi, QString& patVred, double rezultat)
{
    patVred.clear();
    const QString korak = QStringLiteral("ADOQProveraPatVredOpsteM");
    prepared(opsteLookup, kOpsteSql, korak);
    opsteLookup.bindValue(0, sfkCdi);
    run(opsteLookup, korak);
    if (opsteLookup.next()) {
        const int c = zene ? 0 : 2;
        oceni(rezultat, Granice{limit(opsteLookup.value(c)), limit(opsteLookup.value(c + 1))}, patVred);
    }
    opsteLookup.finish();
}

namespace {
void proveri(TProveraPatVred::Operacija op, int starostDana, int disketa, const QString& kanal,
             const QString& rezultat, QString& patVred)
{
    TProveraPatVred p(Db::connection(Schema::fileName(Schema::File::Zirevor902)));
    p.Proveri(op, starostDana, disketa, kanal, rezultat, patVred);
}
} // namespace

void ProveraPatVredZaZeneLiH(int starostDana, int disketa, const QString& kanal,
                             const QString& rezultat, QString& patVred)
{
    proveri(TProveraPatVred::Operacija::ZaZeneLiH, starostDana, disketa, kanal, rezultat, patVred);
}

void ProveraPatVredZaMuskarceLiH(int starostDana, int disketa, const QString& kanal,
                                 const QString& rezultat, QString& patVred)
{
    proveri(TProveraPatVred::Operacija::ZaMuskarceLiH, starostDana, disketa, kanal, rezultat, patVred);
}

void ProveraPatVredZaZeneLiHThread(int starostDana, int disketa, const QString& kanal,
                                   const QString& rezultat, QString& patVred)
{
    proveri(TProveraPatVred::Operacija::ZaZeneLiHThread, starostDana, disketa, kanal, rezultat, patVred);
}

void ProveraPatVredZaMuskarceLiHThread(int starostDana, int disketa, const QString& kanal,
                                       const QString& rezultat, QString& patVred)
{
    proveri(TProveraPatVred::Operacija::ZaMuskarceLiHThread, starostDana, disketa, kanal, rezultat,
            patVred);
}

void ProveraPatVredOpsteZaMuskarce(int sfkCdi, QString& patVred, double rezultat)
{
    TProveraPatVred p(Db::connection(Schema::fileName(Schema::File::Zirevor902)));
    p.ProveriOpste(false, sfkCdi, patVred, rezultat);
}

void ProveraPatVredOpsteZaZene(int sfkCdi, QString& patVred, double rezultat)
{
    TProveraPatVred p(Db::connection(Schema::fileName(Schema::File::Zirevor902)));
    p.ProveriOpste(true, sfkCdi, patVred, rezultat);
}
