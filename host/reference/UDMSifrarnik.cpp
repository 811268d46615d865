#include "reference/UDMSifrarnik.h"

#include "Analizatori.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "database/UDataModule.h"
#include "intake/UDekodiranje.h"
#include "reference/UProveraUnosa.h"

#include <QCoreApplication>
#include <QDate>
#include <QPair>
#include <QSet>
#include <QSqlQuery>

namespace {
QSqlDatabase baza(const QString& korak)
{
    QSqlDatabase db = DataModule1->ADOConnection1();
    Db::requireOpen(db, korak, QStringLiteral("the working database ") + TDataModule1::fileName());
    return db;
}

// The transaction of one change; a refused BEGIN (the database stayed locked past the
// busy timeout) and a failed COMMIT are errors of the step.
class Promena
{
public:
    explicit Promena(const QString& korak) : db(baza(korak)), korak(korak), tx(db, korak) {}
    QSqlQuery izvrsi(const QString& sql, const QVariantList& vrednosti)
    {
        tx.check();
        return Db::run(db, korak, sql, vrednosti);
    }
    void potvrdi() { tx.commit(); }

private:
    QSqlDatabase db;
    QString korak;
    Db::WriteTransaction tx;
};

QVariant broj(const QString& tekst)
{
    const std::optional<double> d = ProveraUnosa::Broj(tekst);
    return d ? QVariant(*d) : QVariant(QMetaType(QMetaType::Double));
}

QString tekst(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A number as the field shows it: 12 rather than 12.0.
QString brojKaoTekst(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

QVariantList vrednostiOpsega(const DMSifrarnik::Opseg& o, qint64 sfk)
{
    return {sfk, broj(o.starostOd), o.vremeOd, broj(o.starostDo), o.vremeDo,
            broj(o.zeneOd), broj(o.zeneDo), broj(o.muskarciOd), broj(o.muskarciDo)};
}

const QString kAppendMax = QStringLiteral(
    "INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, MAX_VldVremeStarostOd,"
    " MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd,"
    " MAX_NusMuskarciDo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kUpdateMax = QStringLiteral(
    "UPDATE tblMaxMinVrednosti SET MAX_CdiSifrarnikKanala = ?, MAX_NusStarostOd = ?,"
    " MAX_VldVremeStarostOd = ?, MAX_NusStarostDo = ?, MAX_VldVremeStarostDo = ?, MAX_NusZeneOd = ?,"
    " MAX_NusZeneDo = ?, MAX_NusMuskarciOd = ?, MAX_NusMuskarciDo = ? WHERE MAX_CdiMaxMin = ?");

const QString kKriticneMax = QStringLiteral(
    "UPDATE tblMaxMinVrednosti SET MAX_NusKriticnoZeneOd = ?, MAX_NusKriticnoZeneDo = ?,"
    " MAX_NusKriticnoMuskarciOd = ?, MAX_NusKriticnoMuskarciDo = ? WHERE MAX_CdiMaxMin = ?");

QVariantList kriticneOpsega(const DMSifrarnik::Opseg& o, qint64 maxCdi)
{
    return {broj(o.kriticnoZeneOd), broj(o.kriticnoZeneDo), broj(o.kriticnoMuskarciOd), broj(o.kriticnoMuskarciDo),
            maxCdi};
}

// Channels compare as text: "7" and "07" are two channels, as is " 7".
bool postoji(Promena& p, int disketa, const QString& kanal, qint64 osim)
{
    QSqlQuery q = p.izvrsi(QStringLiteral("SELECT 1 FROM tblSifrarnikKanala WHERE SFK_OpiDisketa = ?"
                                          " AND SFK_CosKanal = CAST(? AS TEXT) AND SFK_CdiSifrarnikKanala <> ?"
                                          " LIMIT 1"),
                           {disketa, kanal, osim});
    return q.next();
}
// The delta limit as the columns take it: none unless both the limit and the period are
// numbers.
QVariantList vrednostiDelte(const DMSifrarnik::Kanal& k)
{
    const QVariant granica = broj(k.deltaGranica);
    const QVariant dani = broj(k.deltaDani);
    if (granica.isNull() || dani.isNull())
        return {QVariant(), QVariant(), QVariant()};
    return {granica, k.deltaVrsta == QLatin1String("%") ? QStringLiteral("%") : QStringLiteral("A"),
            qRound(dani.toDouble())};
}
} // namespace

QList<DMSifrarnik::Kanal> DMSifrarnik::ADOQSifKanFilPoDis(int disketa)
{
    const QString korak = QStringLiteral("ADOQSifKanFilPoDis");
    QSqlQuery q = Db::run(baza(korak), korak,
                         QStringLiteral("SELECT SFK_CdiSifrarnikKanala, SFK_OpiDisketa, SFK_CosKanal,"
                                        " SFK_CosSkracenica, SFK_DssNaziv, SFK_CosJedinice,"
                                        " SFK_NuiRedosledStampe, SFK_DssKomentar, SFK_NusDeltaGranica, SFK_CosDeltaVrsta,"
                                        " SFK_OpiDeltaDani FROM tblSifrarnikKanala"
                                        " WHERE SFK_OpiDisketa = ? ORDER BY SFK_CdiSifrarnikKanala"),
                         {disketa});
    QList<Kanal> lista;
    while (q.next()) {
        Kanal k;
        k.sfk = q.value(0).toLongLong();
        k.disketa = q.value(1).toInt();
        k.kanal = tekst(q.value(2));
        k.skracenica = tekst(q.value(3));
        k.naziv = tekst(q.value(4));
        k.jedinice = tekst(q.value(5));
        k.redosledStampe = brojKaoTekst(q.value(6));
        k.komentar = tekst(q.value(7));
        k.deltaGranica = brojKaoTekst(q.value(8));
        k.deltaVrsta = tekst(q.value(9)) == QLatin1String("%") ? QStringLiteral("%") : QStringLiteral("A");
        k.deltaDani = brojKaoTekst(q.value(10));
        lista << k;
    }
    return lista;
}

QList<DMSifrarnik::Opseg> DMSifrarnik::ADOQMaxMinVrednosti(qint64 sfk)
{
    const QString korak = QStringLiteral("ADOQMaxMinVrednosti");
    QSqlQuery q = Db::run(baza(korak), korak,
                         QStringLiteral("SELECT MAX_CdiMaxMin, MAX_CdiSifrarnikKanala, MAX_NusStarostOd,"
                                        " MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo,"
                                        " MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo,"
                                        " MAX_NusKriticnoZeneOd, MAX_NusKriticnoZeneDo, MAX_NusKriticnoMuskarciOd,"
                                        " MAX_NusKriticnoMuskarciDo"
                                        " FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?"
                                        " ORDER BY MAX_CdiMaxMin"),
                         {sfk});
    QList<Opseg> lista;
    while (q.next()) {
        Opseg o;
        o.maxCdi = q.value(0).toLongLong();
        o.sfk = q.value(1).toLongLong();
        o.starostOd = brojKaoTekst(q.value(2));
        o.vremeOd = tekst(q.value(3));
        o.starostDo = brojKaoTekst(q.value(4));
        o.vremeDo = tekst(q.value(5));
        o.zeneOd = brojKaoTekst(q.value(6));
        o.zeneDo = brojKaoTekst(q.value(7));
        o.muskarciOd = brojKaoTekst(q.value(8));
        o.muskarciDo = brojKaoTekst(q.value(9));
        o.kriticnoZeneOd = brojKaoTekst(q.value(10));
        o.kriticnoZeneDo = brojKaoTekst(q.value(11));
        o.kriticnoMuskarciOd = brojKaoTekst(q.value(12));
        o.kriticnoMuskarciDo = brojKaoTekst(q.value(13));
        lista << o;
    }
    return lista;
}

DMSifrarnik::Ishod DMSifrarnik::DodajKanal(const Kanal& k, const Opseg& bazni, qint64* noviKljuc)
{
    const QString korak = QStringLiteral("ADOQAppendSFK");
    Promena p(korak);
    if (postoji(p, k.disketa, k.kanal, 0))
        return Ishod::Duplikat;
    const QVariant redosled = broj(k.redosledStampe);
    if (redosled.isNull())
        return Ishod::BezRedosleda;
    QSqlQuery q = p.izvrsi(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal,"
                                          " SFK_CosSkracenica, SFK_DssNaziv, SFK_DssKomentar, SFK_CosJedinice,"
                                          " SFK_VldDatum, SFK_NuiRedosledStampe, SFK_NusDeltaGranica, SFK_CosDeltaVrsta,"
                                          " SFK_OpiDeltaDani) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           QVariantList{k.disketa, k.kanal, k.skracenica, k.naziv, k.komentar, k.jedinice,
                                        QDate::currentDate().toString(Qt::ISODate), redosled} +
                               vrednostiDelte(k));
    const qint64 sfk = q.lastInsertId().toLongLong();
    if (sfk <= 0)
        throw Db::Error(korak, QStringLiteral("the insert returned no key"));
    p.izvrsi(kAppendMax, vrednostiOpsega(bazni, sfk));
    p.potvrdi();
    if (noviKljuc)
        *noviKljuc = sfk;
    return Ishod::Upisano;
}

DMSifrarnik::Ishod DMSifrarnik::IzmeniKanal(const Kanal& k, const Opseg& bazni)
{
    const QString korak = QStringLiteral("ADOQUpdateSFK");
    Promena p(korak);
    if (postoji(p, k.disketa, k.kanal, k.sfk))
        return Ishod::Duplikat;
    const QVariant redosled = broj(k.redosledStampe);
    if (redosled.isNull())
        return Ishod::BezRedosleda;
    // The date of entry stays: a change is not an entry.
    QSqlQuery q = p.izvrsi(QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_OpiDisketa = ?, SFK_CosKanal = ?,"
                                          " SFK_CosSkracenica = ?, SFK_DssNaziv = ?, SFK_DssKomentar = ?,"
                                          " SFK_CosJedinice = ?, SFK_NuiRedosledStampe = ?, SFK_NusDeltaGranica = ?,"
                                          " SFK_CosDeltaVrsta = ?, SFK_OpiDeltaDani = ? WHERE SFK_CdiSifrarnikKanala = ?"),
                           QVariantList{k.disketa, k.kanal, k.skracenica, k.naziv, k.komentar, k.jedinice, redosled} +
                               vrednostiDelte(k) + QVariantList{k.sfk});
    if (q.numRowsAffected() == 0)
        return Ishod::NePostoji;
    QSqlQuery prvi = p.izvrsi(QStringLiteral("SELECT MAX_CdiMaxMin FROM tblMaxMinVrednosti"
                                             " WHERE MAX_CdiSifrarnikKanala = ? ORDER BY MAX_CdiMaxMin LIMIT 1"),
                              {k.sfk});
    if (prvi.next()) {
        QVariantList v = vrednostiOpsega(bazni, k.sfk);
        v << prvi.value(0);
        prvi.finish();
        p.izvrsi(kUpdateMax, v);
    } else {
        p.izvrsi(kAppendMax, vrednostiOpsega(bazni, k.sfk));
    }
    p.potvrdi();
    return Ishod::Upisano;
}

void DMSifrarnik::BrisiKanal(qint64 sfk)
{
    Promena p(QStringLiteral("ADOQBrisanjeKanala"));
    p.izvrsi(QStringLiteral("DELETE FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?"), {sfk});
    p.izvrsi(QStringLiteral("DELETE FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?"), {sfk});
    p.potvrdi();
}

qint64 DMSifrarnik::BrojRezultata(qint64 sfk)
{
    const QString korak = QStringLiteral("ADOQBrojRezultataKanala");
    QSqlQuery q = Db::run(baza(korak), korak,
                         QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova i"
                                        " INNER JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = i.SRT_CosKanal"
                                        " AND s.SFK_OpiDisketa = i.SRT_OpiDisketa"
                                        " WHERE s.SFK_CdiSifrarnikKanala = ?"),
                         {sfk});
    return q.next() ? q.value(0).toLongLong() : 0;
}

DMSifrarnik::Ishod DMSifrarnik::DodajOpseg(const Opseg& o)
{
    Promena p(QStringLiteral("ADOQAppendMAX"));
    QSqlQuery q = p.izvrsi(QStringLiteral("SELECT 1 FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?"),
                           {o.sfk});
    if (!q.next())
        return Ishod::NePostoji;
    q.finish();
    const qint64 maxCdi = p.izvrsi(kAppendMax, vrednostiOpsega(o, o.sfk)).lastInsertId().toLongLong();
    p.izvrsi(kKriticneMax, kriticneOpsega(o, maxCdi));
    p.potvrdi();
    return Ishod::Upisano;
}

DMSifrarnik::Ishod DMSifrarnik::IzmeniOpseg(const Opseg& o)
{
    Promena p(QStringLiteral("ADOQUpdateMAX"));
    QVariantList v = vrednostiOpsega(o, o.sfk);
    v << o.maxCdi;
    QSqlQuery q = p.izvrsi(kUpdateMax, v);
    if (q.numRowsAffected() == 0)
        return Ishod::NePostoji;
    p.izvrsi(kKriticneMax, kriticneOpsega(o, o.maxCdi));
    p.potvrdi();
    return Ishod::Upisano;
}

DMSifrarnik::Ishod DMSifrarnik::BrisiOpseg(qint64 maxCdi)
{
    Promena p(QStringLiteral("ADOQDeleteMAX"));
    QSqlQuery q = p.izvrsi(QStringLiteral("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala ="
                                          " (SELECT MAX_CdiSifrarnikKanala FROM tblMaxMinVrednosti"
                                          "  WHERE MAX_CdiMaxMin = ?)"),
                           {maxCdi});
    const int broj = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (broj == 0)
        return Ishod::NePostoji;
    if (broj < 2)
        return Ishod::PoslednjiOpseg;
    p.izvrsi(QStringLiteral("DELETE FROM tblMaxMinVrednosti WHERE MAX_CdiMaxMin = ?"), {maxCdi});
    p.potvrdi();
    return Ishod::Upisano;
}

QList<DMSifrarnik::Mapiranje> DMSifrarnik::MapiranjeTestova()
{
    const QString korak = QStringLiteral("MapiranjeTestova");
    QSqlQuery q = Db::run(baza(korak), korak,
                          QStringLiteral("SELECT MTE_OpiAnalizator, MTE_CosTestKod, MTE_CosKanal FROM tblMapiranjeTestova "
                                         "ORDER BY MTE_OpiAnalizator, MTE_CosTestKod"),
                          {});
    QList<Mapiranje> out;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

QString DMSifrarnik::ProveriMapiranje(const QList<Mapiranje>& redovi, int* red)
{
    QSet<QPair<int, QString>> videni;
    for (int i = 0; i < redovi.size(); ++i) {
        const Mapiranje& m = redovi[i];
        if (red)
            *red = i;
        if (m.analizator < Analizatori::kPrvi || m.analizator > Analizatori::kNajvise)
            return QCoreApplication::translate("DMSifrarnik", "Analizator mora biti broj od %1 do %2!")
                .arg(Analizatori::kPrvi)
                .arg(Analizatori::kNajvise);
        if (m.testKod.trimmed().isEmpty())
            return QCoreApplication::translate("DMSifrarnik", "Unesite kod testa analizatora!");
        if (m.kanal.trimmed().isEmpty())
            return QCoreApplication::translate("DMSifrarnik", "Unesite kanal šifarnika!");
        if (m.testKod.trimmed().size() > 50 || m.kanal.trimmed().size() > 50)
            return QCoreApplication::translate("DMSifrarnik", "Kod testa i kanal mogu imati najviše 50 znakova!");
        const QPair<int, QString> kljuc{m.analizator, Dekodiranje::KljucMapiranja(m.testKod)};
        if (videni.contains(kljuc))
            return QCoreApplication::translate("DMSifrarnik", "Kod %1 je već mapiran za analizator %2!")
                .arg(m.testKod.trimmed())
                .arg(m.analizator);
        videni.insert(kljuc);
    }
    if (red)
        *red = -1;
    return {};
}

void DMSifrarnik::SnimiMapiranje(const QList<Mapiranje>& redovi)
{
    Promena p(QStringLiteral("SnimiMapiranje"));
    p.izvrsi(QStringLiteral("DELETE FROM tblMapiranjeTestova"), {});
    for (const Mapiranje& m : redovi)
        p.izvrsi(QStringLiteral("INSERT INTO tblMapiranjeTestova (MTE_OpiAnalizator, MTE_CosTestKod, MTE_CosKanal) "
                                "VALUES (?, ?, ?)"),
                 {m.analizator, m.testKod.trimmed(), m.kanal.trimmed()});
    p.potvrdi();
}
