#include "evaluation/UProvera.h"

#include "DbConnection.h"
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "database/UDataModule.h"
#include "evaluation/UProveraPatVred.h"
#include "intake/USkladistenjeRezultata.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <optional>

namespace {
const QString kMuski = QStringLiteral("muški");
const QString kZenski = QStringLiteral("ženski");

struct Red {
    std::optional<double> danaOd, danaDo;
    QVariant zeneOd, zeneDo, muskarciOd, muskarciDo;
};

struct Stavka {
    qint64 kljuc = 0;
    QString rezultat;
    QVariant rodjen;
    QString pol;
    bool poStarosti = false;
    qint64 sfk = 0;
    QVariant zastava; // the flag it has
};

std::optional<double> dana(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QSqlQuery citaj(const QSqlDatabase& db, const QString& korak, const QString& sql)
{
    QSqlQuery q = Db::prepare(db, sql);
    q.setForwardOnly(true);
    if (!Db::exec(q))
        throw GreskaBaze(korak, Db::describeFailure(q));
    return q;
}

// The range rows of each channel, the first entered first, as the evaluation of one
// result takes them (qryDani).
QHash<qint64, QList<Red>> opseziPoStarosti(const QSqlDatabase& db)
{
    QSqlQuery q = citaj(db, QStringLiteral("ADOQProveraPatVredZLiH"),
                        QStringLiteral("SELECT SFK_CdiSifrarnikKanala, DanaOd, DanaDo, MAX_NusZeneOd, MAX_NusZeneDo,"
                                       " MAX_NusMuskarciOd, MAX_NusMuskarciDo FROM qryDani ORDER BY MAX_CdiMaxMin"));
    QHash<qint64, QList<Red>> opsezi;
    while (q.next())
        opsezi[q.value(0).toLongLong()] << Red{dana(q.value(1)), dana(q.value(2)), q.value(3), q.value(4),
                                              q.value(5), q.value(6)};
    return opsezi;
}

QHash<qint64, Red> opseziPoPolu(const QSqlDatabase& db)
{
    QSqlQuery q = citaj(db, QStringLiteral("ADOQProveraPatVredOpsteM"),
                        QStringLiteral("SELECT MAX_CdiSifrarnikKanala, ZeneOd, ZeneDo, MuskarciOd, MuskarciDo"
                                       " FROM qryMinMaxRefVredZaArhivu"));
    QHash<qint64, Red> opsezi;
    while (q.next())
        opsezi.insert(q.value(0).toLongLong(), Red{{}, {}, q.value(1), q.value(2), q.value(3), q.value(4)});
    return opsezi;
}

// ADOQPatVrednosti: the items of the day that have a patient and a channel in the code
// list of their disk set.
QList<Stavka> stavke(const QSqlDatabase& db)
{
    QSqlQuery q = citaj(db, QStringLiteral("ADOQPatVrednosti"),
                        QStringLiteral("SELECT i.SRT_CdiStavkeRezulataTestova, i.SRT_CosRezultat,"
                                       " p.PAC_VldDatumRodjenja, p.PAC_DssPol, p.PAC_StampajDatRodj,"
                                       " s.SFK_CdiSifrarnikKanala, i.SRT_CosPatVred"
                                       " FROM tblPacijenti p"
                                       " INNER JOIN tblZaglavljeRezultataTestova h ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo"
                                       " INNER JOIN tblStavkeRezultataTestova i"
                                       "  ON h.ZRT_CdiZaglavljeRezultataTestova = i.SRT_CdiZaglavljeRezultataTestova"
                                       " INNER JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = i.SRT_CosKanal"
                                       " WHERE s.SFK_OpiDisketa = i.SRT_OpiDisketa"
                                       " ORDER BY i.SRT_CdiStavkeRezulataTestova"));
    QList<Stavka> lista;
    while (q.next()) {
        Stavka s;
        s.kljuc = q.value(0).toLongLong();
        s.rezultat = q.value(1).toString();
        s.rodjen = q.value(2);
        s.pol = q.value(3).toString();
        s.poStarosti = q.value(4).toInt() != 0;
        s.sfk = q.value(5).toLongLong();
        s.zastava = q.value(6);
        lista << s;
    }
    return lista;
}

QString oceni(const Stavka& s, const QHash<qint64, QList<Red>>& poStarosti, const QHash<qint64, Red>& poPolu,
              const QDate& danas)
{
    QString patVred;
    double vrednost = 0;
    if (!ProcitajBroj(s.rezultat, vrednost))
        return patVred;
    if (s.poStarosti) {
        // Anything but "muški" is judged by the women's ranges.
        const bool muski = s.pol == kMuski;
        const double starost = TSkladistenjeRezultata::StarostDana(s.rodjen, danas);
        const auto it = poStarosti.constFind(s.sfk);
        if (it == poStarosti.constEnd())
            return patVred;
        for (const Red& r : *it) {
            if (r.danaOd && r.danaDo && *r.danaOd <= starost && *r.danaDo >= starost) {
                TProveraPatVred::Oceni(vrednost, muski ? r.muskarciOd : r.zeneOd, muski ? r.muskarciDo : r.zeneDo,
                                       patVred);
                break;
            }
        }
        return patVred;
    }
    if (s.pol != kMuski && s.pol != kZenski)
        return patVred;
    const auto it = poPolu.constFind(s.sfk);
    if (it == poPolu.constEnd())
        return patVred;
    const bool muski = s.pol == kMuski;
    TProveraPatVred::Oceni(vrednost, muski ? it->muskarciOd : it->zeneOd, muski ? it->muskarciDo : it->zeneDo,
                           patVred);
    return patVred;
}

class GreskaUpisa : public GreskaBaze
{
public:
    GreskaUpisa(bool poStarosti, const QString& opis)
        : GreskaBaze(QStringLiteral("ADOQUpdateSRT"), opis), poStarosti(poStarosti)
    {
    }
    bool poStarosti;
};
} // namespace

Provera::Ishod Provera::PonovnaProvera(const std::function<void(int)>& napredak)
{
    Ishod ishod;
    int javljeno = -1;
    const auto javi = [&](int procenat) {
        if (napredak && procenat > javljeno) {
            javljeno = procenat;
            napredak(procenat);
        }
    };
    try {
        QSqlDatabase db = DataModule1->ADOConnection1();
        if (!db.isOpen())
            throw GreskaBaze(QStringLiteral("ADOQPatVrednosti"),
                             QStringLiteral("the working database %1 is not open").arg(TDataModule1::fileName()));
        javi(0);
        // The write lock first: the ranges and items read are those the writes judge.
        Db::Transaction tx(db);
        if (!tx.active())
            throw GreskaBaze(QStringLiteral("Provera"), tx.error());
        const QHash<qint64, QList<Red>> poStarosti = opseziPoStarosti(db);
        const QHash<qint64, Red> poPolu = opseziPoPolu(db);
        const QList<Stavka> lista = stavke(db);
        const QDate danas = QDate::currentDate();

        QSqlQuery upis = Db::prepare(db, QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = ?"
                                                        " WHERE SRT_CdiStavkeRezulataTestova = ?"));
        for (qsizetype i = 0; i < lista.size(); ++i) {
            const Stavka& s = lista[i];
            const QString zastava = oceni(s, poStarosti, poPolu, danas);
            // A flag that stays as it is needs no write; the day ends the same.
            if (s.zastava.isNull() || s.zastava.toString() != zastava) {
                upis.bindValue(0, zastava);
                upis.bindValue(1, s.kljuc);
                if (!Db::exec(upis) || !tx.stillOpen())
                    throw GreskaUpisa(s.poStarosti, Db::describeFailure(upis));
            }
            javi(int((i + 1) * 100 / lista.size()));
        }
        if (!tx.commit())
            throw GreskaBaze(QStringLiteral("Provera"), tx.error());
        javi(100);
        ishod.ok = true;
        ishod.stavki = int(lista.size());
    } catch (const GreskaUpisa& e) {
        ishod.greska = e.korak + QStringLiteral(": ") + QString::fromStdString(e.what());
        if (e.poStarosti)
            ErrorLog::write(QStringLiteral("Greska.txt"),
                            {QStringLiteral("proc. Provera, DataModule1.ADOQUpdateSRT.Parameters.ParamByName("
                                            "SRT_CdiStavkeRezulataTestova).Value := FieldByName("
                                            "SRT_CdiStavkeRezulataTestova).AsInteger;"),
                             ishod.greska});
        else
            ErrorLog::write(QStringLiteral("Greska1.txt"),
                            {QStringLiteral("proc Provera, else  //if FieldByName(PAC_StampajDatRodj).AsBoolean"),
                             ishod.greska});
    } catch (const GreskaBaze& e) {
        ishod.greska = e.korak + QStringLiteral(": ") + QString::fromStdString(e.what());
        ErrorLog::write(QStringLiteral("Greska.txt"), {QStringLiteral("proc. Provera"), ishod.greska});
    }
    return ishod;
}
