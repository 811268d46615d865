/*
 * Reads and changes the channel code list (tblSifrarnikKanala), each channel's reference ranges
 * (tblMaxMinVrednosti) and the analyser test-code mapping (tblMapiranjeTestova). Lists are read
 * straight from the connection that baza returns. Each change builds a Promena, which opens a
 * write transaction, runs its statements, writes at most one audit row and commits in potvrdi. An
 * early return such as Duplikat, BezRedosleda, NePostoji or PoslednjiOpseg leaves before potvrdi,
 * so nothing is committed. Rows become Kanal and Opseg structures that hold numbers as text. On
 * the way back broj parses that text again, so text that is not a number is stored as NULL.
 */
#include "reference/UDMSifrarnik.h"

#include "Analizatori.h"
#include "DbConnection.h"
#include "DbTransaction.h"
#include "database/UDataModule.h"
#include "intake/UDekodiranje.h"
#include "reference/UProveraUnosa.h"
#include "RevizijaOpis.h"

#include <QCoreApplication>
#include <QDate>
#include <QPair>
#include <QSet>
#include <QSqlQuery>

namespace {
// The step name and the file name go into the error when the connection is not open.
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
    // Members are built in declaration order, so db and korak exist before tx receives them.
    // Moving tx above db in the class would hand it an unbuilt connection.
    explicit Promena(const QString& korak) : db(baza(korak)), korak(korak), tx(db, korak) {}
    QSqlQuery izvrsi(const QString& sql, const QVariantList& vrednosti)
    {
        // Each statement, including every read used to decide an outcome, runs through the
        // transaction's check and on its connection.
        tx.check();
        return Db::run(db, korak, sql, vrednosti);
    }
    // The change's audit row, in its transaction.
    void revizija(const Revizija::Zapis& z)
    {
        tx.check();
        Revizija::Upisi(db, z);
    }
    void potvrdi() { tx.commit(); }
    // The key of a row that this change inserted.
    qint64 kljuc(const QSqlQuery& insert) const { return Db::insertedKey(db, insert, korak); }

private:
    QSqlDatabase db;
    QString korak;
    Db::WriteTransaction tx;
};

QVariant broj(const QString& tekst)
{
    // Text that ProveraUnosa::Broj cannot parse, "abc" or "" for instance, gives a null double, so
    // the column gets NULL.
    const std::optional<double> d = ProveraUnosa::Broj(tekst);
    return d ? QVariant(*d) : QVariant(QMetaType(QMetaType::Double));
}

QString tekst(const QVariant& v)
{
    // NULL reads as an empty string, not as the text of an invalid variant.
    return v.isNull() ? QString() : v.toString();
}

// A number as the field shows it: 12 rather than 12.0.
QString brojKaoTekst(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // With 'g' and 15 digits, 12.0 shows as "12" and 0.1 as "0.1". A value that does not convert
    // keeps its own text.
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

QVariantList vrednostiOpsega(const DMSifrarnik::Opseg& o, qint64 sfk)
{
    // The order matches the columns of kAppendMax and the first nine placeholders of kUpdateMax.
    // For an update the caller appends MAX_CdiMaxMin.
    return {sfk, broj(o.starostOd), o.vremeOd, broj(o.starostDo), o.vremeDo,
            broj(o.zeneOd), broj(o.zeneDo), broj(o.muskarciOd), broj(o.muskarciDo)};
}

const QString kAppendMax = QStringLiteral(
    "INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, MAX_VldVremeStarostOd,"
    " MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd,"
    " MAX_NusMuskarciDo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
// The channel key is set again too, so a range can be moved to the channel that o.sfk names.
const QString kUpdateMax = QStringLiteral(
    "UPDATE tblMaxMinVrednosti SET MAX_CdiSifrarnikKanala = ?, MAX_NusStarostOd = ?,"
    " MAX_VldVremeStarostOd = ?, MAX_NusStarostDo = ?, MAX_VldVremeStarostDo = ?, MAX_NusZeneOd = ?,"
    " MAX_NusZeneDo = ?, MAX_NusMuskarciOd = ?, MAX_NusMuskarciDo = ? WHERE MAX_CdiMaxMin = ?");

// Critical limits go in a separate statement. Only DodajOpseg and IzmeniOpseg run it, so channel
// add and edit never touch these columns.
const QString kKriticneMax = QStringLiteral(
    "UPDATE tblMaxMinVrednosti SET MAX_NusKriticnoZeneOd = ?, MAX_NusKriticnoZeneDo = ?,"
    " MAX_NusKriticnoMuskarciOd = ?, MAX_NusKriticnoMuskarciDo = ? WHERE MAX_CdiMaxMin = ?");

// The four limits come first, then the key, as kKriticneMax binds them.
QVariantList kriticneOpsega(const DMSifrarnik::Opseg& o, qint64 maxCdi)
{
    return {broj(o.kriticnoZeneOd), broj(o.kriticnoZeneDo), broj(o.kriticnoMuskarciOd), broj(o.kriticnoMuskarciDo),
            maxCdi};
}

// The audit kinds: changes to a channel or to the mapping, and changes to a range.
const QString kSifrarnik = QStringLiteral("sifrarnik");
const QString kOpseg = QStringLiteral("opseg");

// kanalIzReda reads by position, so this column order and those indexes must change together.
const char* const kKanalKolone = "SELECT SFK_CdiSifrarnikKanala, SFK_OpiDisketa, SFK_CosKanal, SFK_CosSkracenica,"
                                 " SFK_DssNaziv, SFK_CosJedinice, SFK_NuiRedosledStampe, SFK_DssKomentar,"
                                 " SFK_NusDeltaGranica, SFK_CosDeltaVrsta, SFK_OpiDeltaDani"
                                 " FROM tblSifrarnikKanala";
// Read by position in opsegIzReda, as for kKanalKolone.
const char* const kOpsegKolone =
    "SELECT MAX_CdiMaxMin, MAX_CdiSifrarnikKanala, MAX_NusStarostOd, MAX_VldVremeStarostOd, MAX_NusStarostDo,"
    " MAX_VldVremeStarostDo, MAX_NusZeneOd, MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo,"
    " MAX_NusKriticnoZeneOd, MAX_NusKriticnoZeneDo, MAX_NusKriticnoMuskarciOd, MAX_NusKriticnoMuskarciDo"
    " FROM tblMaxMinVrednosti";

DMSifrarnik::Kanal kanalIzReda(const QSqlQuery& q)
{
    DMSifrarnik::Kanal k;
    k.sfk = q.value(0).toLongLong();
    k.disketa = q.value(1).toInt();
    k.kanal = tekst(q.value(2));
    k.skracenica = tekst(q.value(3));
    k.naziv = tekst(q.value(4));
    k.jedinice = tekst(q.value(5));
    k.redosledStampe = brojKaoTekst(q.value(6));
    k.komentar = tekst(q.value(7));
    k.deltaGranica = brojKaoTekst(q.value(8));
    // Only "%" is kept. Any other kind, NULL included, reads as "A".
    k.deltaVrsta = tekst(q.value(9)) == QLatin1String("%") ? QStringLiteral("%") : QStringLiteral("A");
    k.deltaDani = brojKaoTekst(q.value(10));
    return k;
}

DMSifrarnik::Opseg opsegIzReda(const QSqlQuery& q)
{
    DMSifrarnik::Opseg o;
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
    return o;
}

// The fields as the trail shows them; the values as the fields of the windows do.
Revizija::Polja poljaKanala(const DMSifrarnik::Kanal& k)
{
    // The delta limit is shown with its kind, for example "5 %", and is empty when there is no
    // limit.
    return {{QStringLiteral("disketa"), QString::number(k.disketa)},
            {QStringLiteral("kanal"), k.kanal},
            {QStringLiteral("skraćenica"), k.skracenica},
            {QStringLiteral("naziv"), k.naziv},
            {QStringLiteral("jedinice"), k.jedinice},
            {QStringLiteral("redosled štampe"), k.redosledStampe},
            {QStringLiteral("komentar"), k.komentar},
            {QStringLiteral("delta granica"), k.deltaGranica.isEmpty() ? QString() : k.deltaGranica + QLatin1Char(' ') + k.deltaVrsta},
            {QStringLiteral("delta dana"), k.deltaDani}};
}

// `kriticne`: with the critical limits, which only the ranges window edits.
Revizija::Polja poljaOpsega(const DMSifrarnik::Opseg& o, bool kriticne)
{
    // What the window typed is stored as a number: compared as stored.
    const auto n = [](const QString& t) { return brojKaoTekst(broj(t)); };
    // A bound that is not a number shows as empty, so blank zeneOd with zeneDo 5 gives " - 5".
    Revizija::Polja p{{QStringLiteral("starost od"), n(o.starostOd) + QLatin1Char(' ') + o.vremeOd},
                      {QStringLiteral("starost do"), n(o.starostDo) + QLatin1Char(' ') + o.vremeDo},
                      {QStringLiteral("žene"), n(o.zeneOd) + QStringLiteral(" - ") + n(o.zeneDo)},
                      {QStringLiteral("muškarci"), n(o.muskarciOd) + QStringLiteral(" - ") + n(o.muskarciDo)}};
    if (kriticne) {
        p.append({QStringLiteral("kritično žene"),
                  n(o.kriticnoZeneOd) + QStringLiteral(" - ") + n(o.kriticnoZeneDo)});
        p.append({QStringLiteral("kritično muškarci"),
                  n(o.kriticnoMuskarciOd) + QStringLiteral(" - ") + n(o.kriticnoMuskarciDo)});
    }
    return p;
}

QString predmetKanala(int disketa, const QString& kanal)
{
    // The channel is trimmed: " 7" on disk set 2 gives "kanal 7/2".
    return QStringLiteral("kanal %1/%2").arg(kanal.trimmed()).arg(disketa);
}

std::optional<DMSifrarnik::Kanal> procitajKanal(Promena& p, qint64 sfk)
{
    QSqlQuery q = p.izvrsi(QString::fromLatin1(kKanalKolone) + QStringLiteral(" WHERE SFK_CdiSifrarnikKanala = ?"),
                           {sfk});
    return q.next() ? std::optional(kanalIzReda(q)) : std::nullopt;
}

std::optional<DMSifrarnik::Opseg> procitajOpseg(Promena& p, qint64 maxCdi)
{
    QSqlQuery q = p.izvrsi(QString::fromLatin1(kOpsegKolone) + QStringLiteral(" WHERE MAX_CdiMaxMin = ?"), {maxCdi});
    return q.next() ? std::optional(opsegIzReda(q)) : std::nullopt;
}

// The base range: the channel's first range row.
std::optional<DMSifrarnik::Opseg> procitajBazni(Promena& p, qint64 sfk)
{
    QSqlQuery q = p.izvrsi(QString::fromLatin1(kOpsegKolone) +
                               QStringLiteral(" WHERE MAX_CdiSifrarnikKanala = ? ORDER BY MAX_CdiMaxMin LIMIT 1"),
                           {sfk});
    return q.next() ? std::optional(opsegIzReda(q)) : std::nullopt;
}

// The subject of a range: its channel and its key.
QString predmetOpsega(Promena& p, qint64 sfk, qint64 maxCdi)
{
    const auto k = procitajKanal(p, sfk);
    // A missing channel row still gives a subject, "kanal ?, opseg N".
    return (k ? predmetKanala(k->disketa, k->kanal) : QStringLiteral("kanal ?")) +
           QStringLiteral(", opseg %1").arg(maxCdi);
}

// Channels compare as text: "7" and "07" are two channels, as is " 7".
bool postoji(Promena& p, int disketa, const QString& kanal, qint64 osim)
{
    // osim excludes one key. DodajKanal passes 0, and IzmeniKanal passes the channel's own key so
    // the channel does not find itself.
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
    // The limit, the kind and the days are stored together or not at all. Granica "5" with blank
    // days gives three NULLs.
    const QVariant granica = broj(k.deltaGranica);
    const QVariant dani = broj(k.deltaDani);
    if (granica.isNull() || dani.isNull())
        return {QVariant(), QVariant(), QVariant()};
    // Days are rounded: "2.6" is stored as 3.
    return {granica, k.deltaVrsta == QLatin1String("%") ? QStringLiteral("%") : QStringLiteral("A"),
            qRound(dani.toDouble())};
}
} // namespace

// The channels of one disk set in key order.
QList<DMSifrarnik::Kanal> DMSifrarnik::ADOQSifKanFilPoDis(int disketa)
{
    const QString korak = QStringLiteral("ADOQSifKanFilPoDis");
    QSqlQuery q = Db::run(baza(korak), korak,
                         QString::fromLatin1(kKanalKolone) +
                             QStringLiteral(" WHERE SFK_OpiDisketa = ? ORDER BY SFK_CdiSifrarnikKanala"),
                         {disketa});
    QList<Kanal> lista;
    while (q.next())
        lista << kanalIzReda(q);
    return lista;
}

// The ranges of one channel in key order; the first is the base range that the channel window
// edits.
QList<DMSifrarnik::Opseg> DMSifrarnik::ADOQMaxMinVrednosti(qint64 sfk)
{
    const QString korak = QStringLiteral("ADOQMaxMinVrednosti");
    QSqlQuery q = Db::run(baza(korak), korak,
                         QString::fromLatin1(kOpsegKolone) +
                             QStringLiteral(" WHERE MAX_CdiSifrarnikKanala = ? ORDER BY MAX_CdiMaxMin"),
                         {sfk});
    QList<Opseg> lista;
    while (q.next())
        lista << opsegIzReda(q);
    return lista;
}

DMSifrarnik::Ishod DMSifrarnik::DodajKanal(const QString& ko, const Kanal& k, const Opseg& bazni, qint64* noviKljuc)
{
    const QString korak = QStringLiteral("ADOQAppendSFK");
    Promena p(korak);
    // The duplicate check runs inside the same transaction as the insert.
    if (postoji(p, k.disketa, k.kanal, 0))
        return Ishod::Duplikat;
    // The print order is required; a non-number refuses the insert.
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
    // With no usable key, throwing before potvrdi keeps the channel uncommitted and so without a
    // range.
    const qint64 sfk = p.kljuc(q);
    if (sfk <= 0)
        throw Db::Error(korak, QStringLiteral("the insert returned no key"));
    // The channel is created together with its base range. No critical limits are written here.
    p.izvrsi(kAppendMax, vrednostiOpsega(bazni, sfk));
    // The audit row has only a new value: the channel fields plus the base range without critical
    // limits.
    p.revizija({ko, kSifrarnik, predmetKanala(k.disketa, k.kanal), QVariant(),
                Revizija::Opis(poljaKanala(k) + poljaOpsega(bazni, false))});
    p.potvrdi();
    // The out pointer is optional and set only after the commit.
    if (noviKljuc)
        *noviKljuc = sfk;
    return Ishod::Upisano;
}

DMSifrarnik::Ishod DMSifrarnik::IzmeniKanal(const QString& ko, const Kanal& k, const Opseg& bazni)
{
    const QString korak = QStringLiteral("ADOQUpdateSFK");
    Promena p(korak);
    if (postoji(p, k.disketa, k.kanal, k.sfk))
        return Ishod::Duplikat;
    const QVariant redosled = broj(k.redosledStampe);
    if (redosled.isNull())
        return Ishod::BezRedosleda;
    // The old channel is read before the update for the audit row; a missing channel returns
    // NePostoji.
    const std::optional<Kanal> bio = procitajKanal(p, k.sfk);
    if (!bio)
        return Ishod::NePostoji;
    // The base range may be missing. Then the old side of the audit row has no range fields.
    const std::optional<Opseg> bioBazni = procitajBazni(p, k.sfk);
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
    // The lowest-keyed range is updated, or one is appended when none exist, so the channel ends
    // with a base range either way.
    if (prvi.next()) {
        QVariantList v = vrednostiOpsega(bazni, k.sfk);
        v << prvi.value(0);
        // The read is finished before the next statement on the connection.
        prvi.finish();
        p.izvrsi(kUpdateMax, v);
    } else {
        p.izvrsi(kAppendMax, vrednostiOpsega(bazni, k.sfk));
    }
    const Revizija::Polja staro =
        poljaKanala(*bio) + (bioBazni ? poljaOpsega(*bioBazni, false) : Revizija::Polja{});
    // An audit row is written only when Razlika gives one. The subject uses the old disk set and
    // channel, so a renamed channel is logged under its former name.
    if (const auto z = Revizija::Razlika(ko, kSifrarnik, predmetKanala(bio->disketa, bio->kanal), staro,
                                         poljaKanala(k) + poljaOpsega(bazni, false)))
        p.revizija(*z);
    p.potvrdi();
    return Ishod::Upisano;
}

void DMSifrarnik::BrisiKanal(const QString& ko, qint64 sfk)
{
    Promena p(QStringLiteral("ADOQBrisanjeKanala"));
    const std::optional<Kanal> bio = procitajKanal(p, sfk);
    // An unknown key returns without writing anything and without reporting.
    if (!bio)
        return;
    const std::optional<Opseg> bazni = procitajBazni(p, sfk);
    // The ranges are deleted before the channel. Result items that name the channel are not
    // touched; BrojRezultata counts them.
    p.izvrsi(QStringLiteral("DELETE FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala = ?"), {sfk});
    p.izvrsi(QStringLiteral("DELETE FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?"), {sfk});
    p.revizija({ko, kSifrarnik, predmetKanala(bio->disketa, bio->kanal),
                Revizija::Opis(poljaKanala(*bio) + (bazni ? poljaOpsega(*bazni, false) : Revizija::Polja{})),
                QVariant()});
    p.potvrdi();
}

qint64 DMSifrarnik::BrojRezultata(qint64 sfk)
{
    const QString korak = QStringLiteral("ADOQBrojRezultataKanala");
    // Items match by channel text and disk set, not by key, as the result tables store them.
    QSqlQuery q = Db::run(baza(korak), korak,
                         QStringLiteral("SELECT count(*) FROM tblStavkeRezultataTestova i"
                                        " INNER JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = i.SRT_CosKanal"
                                        " AND s.SFK_OpiDisketa = i.SRT_OpiDisketa"
                                        " WHERE s.SFK_CdiSifrarnikKanala = ?"),
                         {sfk});
    return q.next() ? q.value(0).toLongLong() : 0;
}

DMSifrarnik::Ishod DMSifrarnik::DodajOpseg(const QString& ko, const Opseg& o)
{
    Promena p(QStringLiteral("ADOQAppendMAX"));
    // A range for a missing channel is refused.
    QSqlQuery q = p.izvrsi(QStringLiteral("SELECT 1 FROM tblSifrarnikKanala WHERE SFK_CdiSifrarnikKanala = ?"),
                           {o.sfk});
    if (!q.next())
        return Ishod::NePostoji;
    q.finish();
    // The range row is inserted first, and its new key then takes the critical limits.
    const qint64 maxCdi = p.kljuc(p.izvrsi(kAppendMax, vrednostiOpsega(o, o.sfk)));
    p.izvrsi(kKriticneMax, kriticneOpsega(o, maxCdi));
    // The subject is read inside the transaction, after the insert.
    p.revizija({ko, kOpseg, predmetOpsega(p, o.sfk, maxCdi), QVariant(), Revizija::Opis(poljaOpsega(o, true))});
    p.potvrdi();
    return Ishod::Upisano;
}

DMSifrarnik::Ishod DMSifrarnik::IzmeniOpseg(const QString& ko, const Opseg& o)
{
    Promena p(QStringLiteral("ADOQUpdateMAX"));
    // The old range gives the audit's old side, and its sfk gives the subject even when o.sfk
    // moves the range.
    const std::optional<Opseg> bio = procitajOpseg(p, o.maxCdi);
    if (!bio)
        return Ishod::NePostoji;
    QVariantList v = vrednostiOpsega(o, o.sfk);
    v << o.maxCdi;
    QSqlQuery q = p.izvrsi(kUpdateMax, v);
    if (q.numRowsAffected() == 0)
        return Ishod::NePostoji;
    p.izvrsi(kKriticneMax, kriticneOpsega(o, o.maxCdi));
    if (const auto z = Revizija::Razlika(ko, kOpseg, predmetOpsega(p, bio->sfk, o.maxCdi), poljaOpsega(*bio, true),
                                         poljaOpsega(o, true)))
        p.revizija(*z);
    p.potvrdi();
    return Ishod::Upisano;
}

DMSifrarnik::Ishod DMSifrarnik::BrisiOpseg(const QString& ko, qint64 maxCdi)
{
    Promena p(QStringLiteral("ADOQDeleteMAX"));
    // This counts the ranges of the channel that owns maxCdi. An unknown maxCdi makes the subquery
    // NULL, which matches nothing, so the count is 0.
    QSqlQuery q = p.izvrsi(QStringLiteral("SELECT count(*) FROM tblMaxMinVrednosti WHERE MAX_CdiSifrarnikKanala ="
                                          " (SELECT MAX_CdiSifrarnikKanala FROM tblMaxMinVrednosti"
                                          "  WHERE MAX_CdiMaxMin = ?)"),
                           {maxCdi});
    const int broj = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (broj == 0)
        return Ishod::NePostoji;
    // A channel's last range cannot be deleted, so every channel keeps a base range.
    if (broj < 2)
        return Ishod::PoslednjiOpseg;
    // The count of at least 2 was taken in this transaction, so the row is there to dereference.
    const std::optional<Opseg> bio = procitajOpseg(p, maxCdi);
    p.izvrsi(QStringLiteral("DELETE FROM tblMaxMinVrednosti WHERE MAX_CdiMaxMin = ?"), {maxCdi});
    p.revizija({ko, kOpseg, predmetOpsega(p, bio->sfk, maxCdi), Revizija::Opis(poljaOpsega(*bio, true)), QVariant()});
    p.potvrdi();
    return Ishod::Upisano;
}

QList<DMSifrarnik::Mapiranje> DMSifrarnik::MapiranjeTestova()
{
    const QString korak = QStringLiteral("MapiranjeTestova");
    // Read straight from the connection, outside any Promena.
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
    // videni holds each analyser and normalised code pair already accepted.
    QSet<QPair<int, QString>> videni;
    for (int i = 0; i < redovi.size(); ++i) {
        const Mapiranje& m = redovi[i];
        // red is set before each check, so a refusal points at the failing row. After a full pass
        // it is -1.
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
        // The limit applies to the trimmed length.
        if (m.testKod.trimmed().size() > 50 || m.kanal.trimmed().size() > 50)
            return QCoreApplication::translate("DMSifrarnik", "Kod testa i kanal mogu imati najviše 50 znakova!");
        // Codes that Dekodiranje::KljucMapiranja maps to the same key count as duplicates. The
        // later row is reported.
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

void DMSifrarnik::SnimiMapiranje(const QString& ko, const QList<Mapiranje>& redovi)
{
    // Each row is written as "analyser/code -> channel", joined with "; ".
    const auto opis = [](const QList<Mapiranje>& m) {
        QStringList delovi;
        for (const Mapiranje& r : m)
            delovi << QStringLiteral("%1/%2 -> %3").arg(r.analizator).arg(r.testKod.trimmed(), r.kanal.trimmed());
        return delovi.join(QStringLiteral("; "));
    };
    Promena p(QStringLiteral("SnimiMapiranje"));
    // MapiranjeTestova uses the same connection as p, so the second call, after the inserts, sees
    // the rows this change wrote.
    const QString bilo = opis(MapiranjeTestova());
    // The whole table is replaced: every row is deleted, then redovi are inserted trimmed,
    // unchecked here.
    p.izvrsi(QStringLiteral("DELETE FROM tblMapiranjeTestova"), {});
    for (const Mapiranje& m : redovi)
        p.izvrsi(QStringLiteral("INSERT INTO tblMapiranjeTestova (MTE_OpiAnalizator, MTE_CosTestKod, MTE_CosKanal) "
                                "VALUES (?, ?, ?)"),
                 {m.analizator, m.testKod.trimmed(), m.kanal.trimmed()});
    const QString postalo = opis(MapiranjeTestova());
    // An audit row is written only when the list text changed. An empty list is logged as null.
    if (postalo != bilo)
        p.revizija({ko, kSifrarnik, QStringLiteral("mapiranje testova"), bilo.isEmpty() ? QVariant() : QVariant(bilo),
                    postalo.isEmpty() ? QVariant() : QVariant(postalo)});
    p.potvrdi();
}
