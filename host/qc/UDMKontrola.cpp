/*
 * Keeps the laboratory's quality control data in the working database. ZabeleziKontrolu stores
 * each result of a decoded control message: it finds the material by number, settles the run,
 * looks up the target valid today, and judges the result by Westgard rules against the channel's
 * earlier results, writing one violation row for each rule broken. Materials, targets and
 * acknowledgements are each written in one write transaction together with their audit row through
 * Revizija. The remaining reads serve the windows with series, chart points, values and open
 * rejections. Every statement runs under the step kKorak, and failures surface as Db::Error.
 */
#include "qc/UDMKontrola.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "ErrorLog.h"
#include "RevizijaOpis.h"
#include "evaluation/UProveraPatVred.h"
#include "intake/UDekodiranje.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Statements of quality control report under one step: what a person is shown is the
// database's own words (Db::Error::databaseText), never the statement.
const QString kKorak = QStringLiteral("DMKontrola");

// Short helpers so the long value lists below stay readable; Db decides how text and dates are
// bound.
QVariant t(const QString& s)
{
    return Db::textValue(s);
}

QVariant datum(const QDate& d)
{
    return Db::dateValue(d);
}


// Turns the '|'-joined rule names from group_concat back into rules, in the fixed order of `sva`
// rather than the stored order. Each rule appears at most once, names matching no rule are
// dropped, and an empty or null text gives an empty list. For example, the names of P2_2s and
// P1_2s, stored in that order, come back as [P1_2s, P2_2s].
QList<Westgard::Pravilo> pravilaIzTeksta(const QString& tekst)
{
    static const Westgard::Pravilo sva[] = {Westgard::Pravilo::P1_2s, Westgard::Pravilo::P1_3s,
                                           Westgard::Pravilo::P2_2s, Westgard::Pravilo::R_4s,
                                           Westgard::Pravilo::P4_1s, Westgard::Pravilo::P10x};
    const QStringList imena = tekst.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QList<Westgard::Pravilo> out;
    for (Westgard::Pravilo p : sva)
        if (imena.contains(Westgard::ime(p)))
            out << p;
    return out;
}

// The channel's earlier judged results that the rules of result `pre` look at: the last
// nine of its material, the last nine of all materials and every earlier one of its run,
// oldest first. A result without a value or a target is no measurement for the rules.
QList<Westgard::Mera> ranije(const QSqlDatabase& db, qint64 materijal, qint64 run, const QString& kanal,
                             int disketa, qint64 pre)
{
    // Shared filter: same channel and disk, stored before result `pre`, with a value, a positive
    // SD and a material. A null SD fails "> 0", so results stored without a target are excluded.
    const QString serija = QStringLiteral(
        " FROM tblKontrolniRezultati WHERE KRE_CosKanal = ? AND KRE_OpiDisketa = ? AND KRE_CdiKontrolniRezultat < ? "
        "AND KRE_NusVrednost IS NOT NULL AND KRE_NusSD > 0 AND KRE_CdiKontrolniMaterijal IS NOT NULL");
    // UNION drops rows that fall in more than one of the three sets, and the outer ORDER BY gives
    // oldest first. The bound values follow the placeholders in text order: kanal, disketa and pre
    // for each copy of `serija`, with the material after the first copy and the run after the
    // third.
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT KRE_CdiKontrolniMaterijal, KRE_NuiRun, KRE_NusVrednost, KRE_NusSrednja, KRE_NusSD "
        "FROM tblKontrolniRezultati WHERE KRE_CdiKontrolniRezultat IN ("
        " SELECT id FROM (SELECT KRE_CdiKontrolniRezultat AS id") + serija +
        QStringLiteral(" AND KRE_CdiKontrolniMaterijal = ? ORDER BY KRE_CdiKontrolniRezultat DESC LIMIT 9)"
        " UNION SELECT id FROM (SELECT KRE_CdiKontrolniRezultat AS id") + serija +
        QStringLiteral(" ORDER BY KRE_CdiKontrolniRezultat DESC LIMIT 9)"
        " UNION SELECT KRE_CdiKontrolniRezultat") + serija +
        QStringLiteral(" AND KRE_NuiRun = ?) ORDER BY KRE_CdiKontrolniRezultat"),
        {kanal, disketa, pre, materijal, kanal, disketa, pre, kanal, disketa, pre, run});
    QList<Westgard::Mera> out;
    while (q.next()) {
        // A row for which Westgard::zScore gives no value is left out rather than counted.
        if (auto z = Westgard::zScore(q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble()))
            out << Westgard::Mera{q.value(0).toLongLong(), q.value(1).toLongLong(), *z};
    }
    return out;
}

// How many samples the working database has been given: every message stored, held as a
// duplicate or held without a number takes a key in one of these tables, and keys never
// come back, not even after the day close empties them.
qint64 brojUzoraka(const QSqlDatabase& db)
{
    // sqlite_sequence holds the highest AUTOINCREMENT key each table has handed out, so the sum
    // only grows. For example, sequences of 120, 4 and 1 give 125. COALESCE gives 0 while none of
    // the three tables has an entry yet.
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT COALESCE(sum(seq), 0) FROM sqlite_sequence WHERE name IN "
        "('tblZaglavljeRezultataTestova', 'tblDupliraniIdentNoZaglavlje', 'tblPrazanIdentNoZaglavlje')"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// A run is the control samples measured together: control messages that follow each other
// with no other sample stored between them, on one day, each material at most once (a
// material measured again begins the next run). This is the one place that decides it.
struct Run {
    // The run number stored with each control result.
    qint64 broj = 0;
    // The sample count when this message arrived; the next control compares itself against it.
    qint64 uzorak = 0;
};

// Gives the run for the message being stored. This runs after the message's header has been
// stored, and before its control rows, since the count and the newest control row are read here.
Run runPoruke(const QSqlDatabase& db, const std::optional<KontrolniMaterijal>& m)
{
    // Two workstations storing controls at once would both take the next run number.
    Db::lockForWriting(db, QStringLiteral("tblKontrolniRezultati"), kKorak);
    Run r;
    r.uzorak = brojUzoraka(db);
    // Only the newest control row is looked at. For example, if that row was stored today in run
    // 12 with a sample count of 57, and the count now is 58, the message joins run 12 unless its
    // material is already in that run. If the count is now 59, another sample came between, so a
    // new run starts.
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT KRE_NuiRun, KRE_NuiUzorak, substr(KRE_VltVreme, 1, 10) = date('now', 'localtime') "
        "FROM tblKontrolniRezultati ORDER BY KRE_CdiKontrolniRezultat DESC LIMIT 1"));
    // This message's own header is the one sample since the previous control.
    if (q.next() && !q.value(0).isNull() && !q.value(1).isNull() && q.value(1).toLongLong() + 1 == r.uzorak &&
        q.value(2).toInt() == 1) {
        const qint64 prethodni = q.value(0).toLongLong();
        q.finish();
        // A material already measured in that run starts a new run; a message with no known
        // material never does.
        const bool ponovo = m && Db::run(db, kKorak, QStringLiteral("SELECT 1 FROM tblKontrolniRezultati WHERE KRE_NuiRun = ? "
                                                          "AND KRE_CdiKontrolniMaterijal = ? LIMIT 1"),
                                        {prethodni, m->id})
                                     .next();
        if (!ponovo) {
            r.broj = prethodni;
            return r;
        }
    }
    // Ends the first statement on every path before the next one runs on the same connection.
    q.finish();
    QSqlQuery novi = Db::run(db, kKorak, QStringLiteral("SELECT COALESCE(max(KRE_NuiRun), 0) + 1 FROM tblKontrolniRezultati"));
    // An empty table gives run 1, and so does a query that returns no row.
    r.broj = novi.next() ? novi.value(0).toLongLong() : 1;
    return r;
}

// An update of row `id` when it has one, else an insert; the key of the row either way.
qint64 sacuvaj(const QSqlDatabase& db, qint64 id, const QString& insert, const QString& update,
               const QVariantList& v)
{
    // The update statement must take the same values as the insert, in the same order, with the
    // key appended last to match its WHERE placeholder.
    if (id > 0) {
        QVariantList u = v;
        u << id;
        Db::run(db, kKorak, update, u);
        return id;
    }
    return Db::insertedKey(db, Db::run(db, kKorak, insert, v), kKorak);
}

// Reads columns by position, so it depends on the order of kMaterijalKolone. A null or non-ISO
// expiry date gives an invalid QDate, and any non-zero flag counts as active.
KontrolniMaterijal materijalIzReda(const QSqlQuery& q)
{
    KontrolniMaterijal m;
    m.id = q.value(0).toLongLong();
    m.naziv = q.value(1).toString();
    m.nivo = q.value(2).toInt();
    m.lot = q.value(3).toString();
    m.istice = QDate::fromString(q.value(4).toString(), Qt::ISODate);
    m.pozicija = q.value(5).toString();
    m.sampleNo = q.value(6).toString();
    m.aktivan = q.value(7).toInt() != 0;
    return m;
}

// The order must match the indexes 0 to 7 read by materijalIzReda.
const QString kMaterijalKolone = QStringLiteral(
    "KMA_CdiKontrolniMaterijal, KMA_DssNaziv, KMA_OpiNivo, KMA_CosLot, KMA_VldIstice, KMA_CosPozicija, "
    "KMA_CosSampleNo, KMA_OplAktivan");

// The area name written into each audit row of this file.
const QString kKontrola = QStringLiteral("kontrola");

std::optional<KontrolniMaterijal> materijal(const QSqlDatabase& db, qint64 id)
{
    QSqlQuery q = Db::run(db, kKorak,
                          QStringLiteral("SELECT ") + kMaterijalKolone +
                              QStringLiteral(" FROM tblKontrolniMaterijali WHERE KMA_CdiKontrolniMaterijal = ?"),
                          {id});
    return q.next() ? std::optional(materijalIzReda(q)) : std::nullopt;
}

// The fields as the trail shows them, as stored (trimmed).
Revizija::Polja poljaMaterijala(const KontrolniMaterijal& m)
{
    // Comparing trimmed old and new fields keeps a difference in whitespace alone from showing as
    // a change in the trail.
    return {{QStringLiteral("naziv"), m.naziv.trimmed()},
            {QStringLiteral("nivo"), QString::number(m.nivo)},
            {QStringLiteral("lot"), m.lot.trimmed()},
            {QStringLiteral("ističe"), m.istice.toString(Qt::ISODate)},
            {QStringLiteral("pozicija"), m.pozicija.trimmed()},
            {QStringLiteral("uzorak"), m.sampleNo.trimmed()},
            {QStringLiteral("aktivan"), m.aktivan ? QStringLiteral("da") : QStringLiteral("ne")}};
}

// Subject of the audit rows. It is read from the database, so after a save it carries the new
// name; a missing row falls back to the key.
QString predmetMaterijala(const QSqlDatabase& db, qint64 id)
{
    const auto m = materijal(db, id);
    return m ? QStringLiteral("materijal %1 nivo %2").arg(m->naziv.trimmed()).arg(m->nivo)
             : QStringLiteral("materijal %1").arg(id);
}

// Reads one target by key; none when the row is absent.
std::optional<KontrolniCilj> cilj(const QSqlDatabase& db, qint64 id)
{
    QSqlQuery q = Db::run(db, kKorak,
                          QStringLiteral("SELECT KCI_CdiKontrolniCilj, KCI_CdiKontrolniMaterijal, KCI_OpiDisketa,"
                                         " KCI_CosKanal, KCI_NusSrednja, KCI_NusSD, KCI_VldOd FROM tblKontrolniCiljevi"
                                         " WHERE KCI_CdiKontrolniCilj = ?"),
                          {id});
    if (!q.next())
        return std::nullopt;
    return KontrolniCilj{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(),
                         q.value(3).toString(), q.value(4).toDouble(), q.value(5).toDouble(),
                         QDate::fromString(q.value(6).toString(), Qt::ISODate)};
}

Revizija::Polja poljaCilja(const KontrolniCilj& c)
{
    // Fifteen significant digits instead of the default six, so that a small change still shows.
    // For example, 1.2345678 and 1.2345679 would both print as 1.23457 with six digits.
    return {{QStringLiteral("kanal"), QStringLiteral("%1/%2").arg(c.kanal.trimmed()).arg(c.disketa)},
            {QStringLiteral("srednja"), QString::number(c.srednja, 'g', 15)},
            {QStringLiteral("SD"), QString::number(c.sd, 'g', 15)},
            {QStringLiteral("od"), c.od.toString(Qt::ISODate)}};
}
} // namespace

// True when any rule recorded for the point is one that rejects.
bool KontrolnaTacka::odbacivanje() const
{
    return std::any_of(pravila.begin(), pravila.end(), Westgard::odbacuje);
}

// Reuses Westgard::Ishod's formatting so points and fresh judgements read alike.
QString KontrolnaTacka::pravilaTekst() const
{
    Westgard::Ishod i;
    i.pravila = pravila;
    return i.tekst();
}

// None when the value, mean or SD is missing; otherwise whatever Westgard::zScore gives.
std::optional<double> KontrolnaTacka::z() const
{
    if (!vrednost || !srednja || !sd)
        return std::nullopt;
    return Westgard::zScore(*vrednost, *srednja, *sd);
}

// Trims the text and, only when every character is a digit, strips leading zeros while keeping at
// least one. For example, " 007 " becomes "7", "000" becomes "0", and "A07" and "" stay as they
// are.
QString DMKontrola::NormalizujBroj(const QString& broj)
{
    QString s = broj.trimmed();
    bool cifre = !s.isEmpty();
    for (QChar c : s)
        cifre = cifre && c.isDigit();
    if (cifre) {
        while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
            s.remove(0, 1);
    }
    return s;
}

// Scans active materials newest key first and returns the first whose normalized position or
// sample number equals the message's. A material with position "05" matches a PositionNo of "5".
// Empty numbers on the material never match.
std::optional<KontrolniMaterijal> DMKontrola::MaterijalZa(QSqlDatabase db, const QString& sampleNo,
                                                         const QString& positionNo)
{
    const QString uzorak = NormalizujBroj(sampleNo);
    const QString pozicija = NormalizujBroj(positionNo);
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral("SELECT ") + kMaterijalKolone +
                                 QStringLiteral(" FROM tblKontrolniMaterijali WHERE KMA_OplAktivan = 1 "
                                                "ORDER BY KMA_CdiKontrolniMaterijal DESC"));
    while (q.next()) {
        const KontrolniMaterijal m = materijalIzReda(q);
        const QString mp = NormalizujBroj(m.pozicija);
        const QString mu = NormalizujBroj(m.sampleNo);
        if ((!mp.isEmpty() && mp == pozicija) || (!mu.isEmpty() && mu == uzorak))
            return m;
    }
    return std::nullopt;
}

// Returns the number of results rejected by the rules, and 0 both when there are none and on any
// failure. Every result gets a row, but only rows with a material, a target and a numeric value
// are judged.
int DMKontrola::ZabeleziKontrolu(QSqlDatabase db, const DekodiranaPoruka& poruka, const QString& identNo,
                                 int disketa, qint64 headerId)
{
    // Only what this call wrote is undone on a failure; the control's own result stays.
    Db::Savepoint savepoint(db, QStringLiteral("kontrola_kvaliteta"));
    // Without the savepoint nothing is written; the failure is only logged.
    if (!savepoint.active()) {
        ErrorLog::write(DatotekaGreske(), {QStringLiteral("DMKontrola.ZabeleziKontrolu; SAVEPOINT")});
        return 0;
    }
    int odbacivanja = 0;
    try {
        // The material is found before the run, because runPoruke decides continuation by whether
        // this material is already in the previous run.
        const std::optional<KontrolniMaterijal> m = MaterijalZa(db, poruka.SampleNo, poruka.PositionNo);
        const Run run = runPoruke(db, m);
        for (const TResult& r : poruka.Rezultati) {
            double v = 0;
            // When the result is not a number, v is unused and the value is stored as null.
            const bool jeBroj = ProcitajBroj(r.Rezultat, v);
            std::optional<KontrolniCilj> cilj;
            if (m)
                cilj = CiljNaDan(db, KontrolnaSerija{m->id, disketa, r.Kanal}, QDate::currentDate());
            // Missing parts go in as typed nulls: no material, no header, an empty result, a
            // non-number or no target. A row with such nulls never enters `ranije` later.
            QSqlQuery ins = Db::run(db, kKorak, QStringLiteral(
                "INSERT INTO tblKontrolniRezultati (KRE_CdiKontrolniMaterijal, KRE_CdiZaglavljeRezultataTestova, "
                "KRE_CosIdentNo, KRE_CosSampleNo, KRE_CosPositionNo, KRE_OpiDisketa, KRE_CosKanal, "
                "KRE_CosRezultat, KRE_NusVrednost, KRE_CosAlarm, KRE_NusSrednja, KRE_NusSD, KRE_NuiRun, KRE_NuiUzorak) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {m ? QVariant(m->id) : QVariant(QMetaType::fromType<qint64>()),
                 headerId > 0 ? QVariant(headerId) : QVariant(QMetaType::fromType<qint64>()),
                 t(identNo), t(poruka.SampleNo), t(poruka.PositionNo.trimmed()), disketa, t(r.Kanal),
                 r.Rezultat.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(r.Rezultat),
                 jeBroj ? QVariant(v) : QVariant(QMetaType::fromType<double>()), t(r.Alarm),
                 cilj ? QVariant(cilj->srednja) : QVariant(QMetaType::fromType<double>()),
                 cilj ? QVariant(cilj->sd) : QVariant(QMetaType::fromType<double>()), run.broj, run.uzorak});
            const qint64 id = Db::insertedKey(db, ins, kKorak);
            if (!m || !cilj || !jeBroj || id <= 0)
                continue;
            const std::optional<double> z = Westgard::zScore(v, cilj->srednja, cilj->sd);
            if (!z)
                continue;
            // The new row's key bounds `ranije`, so the row itself is left out and passed
            // separately as the measurement being judged.
            const Westgard::Ishod ishod = Westgard::Proveri(ranije(db, m->id, run.broj, r.Kanal, disketa, id),
                                                            Westgard::Mera{m->id, run.broj, *z});
            // One violation row for each rule broken, flagged when that rule rejects; the result
            // adds at most 1 to the count.
            for (Westgard::Pravilo p : ishod.pravila) {
                Db::run(db, kKorak, QStringLiteral("INSERT INTO tblKontrolnaKrsenja (KKR_CdiKontrolniRezultat, "
                                          "KKR_CosPravilo, KKR_OplOdbacivanje) VALUES (?, ?, ?)"),
                       {id, Westgard::ime(p), Westgard::odbacuje(p) ? 1 : 0});
            }
            if (ishod.odbacivanje())
                ++odbacivanja;
        }
        // Throwing here sends a failed release through the rollback below.
        if (!savepoint.release())
            throw Db::Error(kKorak, QStringLiteral("RELEASE"));
    } catch (const std::exception& e) {
        // Undoes every row written since the savepoint, logs the reason cut to 500 characters, and
        // reports 0.
        savepoint.rollback();
        ErrorLog::write(DatotekaGreske(), {QStringLiteral("DMKontrola.ZabeleziKontrolu; ") +
                                           QString::fromUtf8(e.what()).left(500)});
        return 0;
    }
    return odbacivanja;
}

// All materials, active or not, by name, level and then key.
QList<KontrolniMaterijal> DMKontrola::Materijali(QSqlDatabase db)
{
    QList<KontrolniMaterijal> out;
    QSqlQuery q = Db::run(db, kKorak,
                          QStringLiteral("SELECT ") + kMaterijalKolone +
                              QStringLiteral(" FROM tblKontrolniMaterijali "
                                             "ORDER BY KMA_DssNaziv, KMA_OpiNivo, KMA_CdiKontrolniMaterijal"));
    while (q.next())
        out << materijalIzReda(q);
    return out;
}

qint64 DMKontrola::SacuvajMaterijal(QSqlDatabase db, const KontrolniMaterijal& m, const QString& ko)
{
    Db::WriteTransaction tr(db, kKorak);
    // The old row is read before any write so the audit row can show what changed.
    const std::optional<KontrolniMaterijal> bio = m.id > 0 ? materijal(db, m.id) : std::nullopt;
    // Two active materials under one number would leave the intake to guess: the
    // controls would go to one of them, perhaps the one without targets.
    if (m.aktivan) {
        const QString pozicija = NormalizujBroj(m.pozicija);
        const QString uzorak = NormalizujBroj(m.sampleNo);
        QSqlQuery q = Db::run(db, kKorak, QStringLiteral("SELECT ") + kMaterijalKolone +
                                     QStringLiteral(" FROM tblKontrolniMaterijali WHERE KMA_OplAktivan = 1 "
                                                    "AND KMA_CdiKontrolniMaterijal <> ? "
                                                    "ORDER BY KMA_CdiKontrolniMaterijal"),
                             {m.id});
        while (q.next()) {
            const KontrolniMaterijal d = materijalIzReda(q);
            // Numbers are compared normalized, so "05" conflicts with "5". When both the position
            // and the sample number match, the message names the position.
            const bool istaPozicija = !pozicija.isEmpty() && NormalizujBroj(d.pozicija) == pozicija;
            if (istaPozicija || (!uzorak.isEmpty() && NormalizujBroj(d.sampleNo) == uzorak)) {
                // Thrown before anything is saved, so a conflict leaves the table untouched.
                throw Db::Error(kKorak,
                                (istaPozicija ? QCoreApplication::translate(
                                                    "DMKontrola", "Aktivan materijal %1 (nivo %2) već se šalje pod "
                                                                  "pozicijom %3. Označite ga kao neaktivan ili upišite "
                                                                  "drugi broj.")
                                              : QCoreApplication::translate(
                                                    "DMKontrola", "Aktivan materijal %1 (nivo %2) već se šalje pod "
                                                                  "brojem uzorka %3. Označite ga kao neaktivan ili "
                                                                  "upišite drugi broj."))
                                    .arg(d.naziv)
                                    .arg(d.nivo)
                                    .arg(istaPozicija ? d.pozicija.trimmed() : d.sampleNo.trimmed()));
            }
        }
    }
    // Text fields are stored trimmed, matching what poljaMaterijala compares.
    const qint64 id = sacuvaj(db, m.id,
                   QStringLiteral("INSERT INTO tblKontrolniMaterijali (KMA_DssNaziv, KMA_OpiNivo, KMA_CosLot, "
                                  "KMA_VldIstice, KMA_CosPozicija, KMA_CosSampleNo, KMA_OplAktivan) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   QStringLiteral("UPDATE tblKontrolniMaterijali SET KMA_DssNaziv = ?, KMA_OpiNivo = ?, "
                                  "KMA_CosLot = ?, KMA_VldIstice = ?, KMA_CosPozicija = ?, KMA_CosSampleNo = ?, "
                                  "KMA_OplAktivan = ? WHERE KMA_CdiKontrolniMaterijal = ?"),
                   {t(m.naziv.trimmed()), m.nivo, t(m.lot.trimmed()), datum(m.istice), t(m.pozicija.trimmed()),
                    t(m.sampleNo.trimmed()), m.aktivan ? 1 : 0});
    // Razlika gives nothing when no field changed, and then no audit row is written. A new
    // material is compared against empty fields.
    if (const auto z = Revizija::Razlika(ko, kKontrola, predmetMaterijala(db, id),
                                         bio ? poljaMaterijala(*bio) : Revizija::Polja{}, poljaMaterijala(m)))
        Revizija::Upisi(db, *z);
    // The change and its audit row are committed together.
    tr.commit();
    return id;
}

bool DMKontrola::ObrisiMaterijal(QSqlDatabase db, qint64 id, const QString& ko, bool* imaRezultate)
{
    // Cleared first so a caller never reads a stale true.
    if (imaRezultate)
        *imaRezultate = false;
    Db::WriteTransaction tr(db, kKorak);
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral("SELECT 1 FROM tblKontrolniRezultati "
                                            "WHERE KRE_CdiKontrolniMaterijal = ? LIMIT 1"),
                         {id});
    // A material with any control result is kept, and the caller learns why through imaRezultate.
    if (q.next()) {
        if (imaRezultate)
            *imaRezultate = true;
        return false;
    }
    q.finish();
    const std::optional<KontrolniMaterijal> bio = materijal(db, id);
    // A material already gone counts as deleted and writes no audit row.
    if (!bio)
        return true;
    // The subject is read before the delete so it still carries the name.
    const QString predmet = predmetMaterijala(db, id);
    // Targets go first so none is left pointing at a deleted material.
    Db::run(db, kKorak, QStringLiteral("DELETE FROM tblKontrolniCiljevi WHERE KCI_CdiKontrolniMaterijal = ?"), {id});
    Db::run(db, kKorak, QStringLiteral("DELETE FROM tblKontrolniMaterijali WHERE KMA_CdiKontrolniMaterijal = ?"), {id});
    // The audit row has the old fields as "before" and a null "after".
    Revizija::Upisi(db, {ko, kKontrola, predmet, Revizija::Opis(poljaMaterijala(*bio)), QVariant()});
    tr.commit();
    return true;
}

// Channels sort numerically through CAST, so "2" comes before "10"; a channel that is not a number
// casts to 0, with the text order breaking ties.
QList<KontrolniCilj> DMKontrola::Ciljevi(QSqlDatabase db, qint64 materijal)
{
    QList<KontrolniCilj> out;
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT KCI_CdiKontrolniCilj, KCI_OpiDisketa, KCI_CosKanal, KCI_NusSrednja, KCI_NusSD, KCI_VldOd "
        "FROM tblKontrolniCiljevi WHERE KCI_CdiKontrolniMaterijal = ? "
        "ORDER BY KCI_OpiDisketa, CAST(KCI_CosKanal AS INTEGER), KCI_CosKanal, KCI_VldOd"),
        {materijal});
    while (q.next()) {
        KontrolniCilj c;
        c.id = q.value(0).toLongLong();
        c.materijal = materijal;
        c.disketa = q.value(1).toInt();
        c.kanal = q.value(2).toString();
        c.srednja = q.value(3).toDouble();
        c.sd = q.value(4).toDouble();
        c.od = QDate::fromString(q.value(5).toString(), Qt::ISODate);
        out << c;
    }
    return out;
}

std::optional<QString> DMKontrola::NeispravnaSrednja(double srednja)
{
    // NaN and infinities fail isfinite, so they are refused along with values beyond plus or minus
    // kNajvecaVrednost.
    if (std::isfinite(srednja) && std::abs(srednja) <= kNajvecaVrednost)
        return std::nullopt;
    return QCoreApplication::translate("DMKontrola", "Srednja vrednost mora biti broj između -%1 i %1.").arg(kNajvecaVrednost, 0, 'f', 0);
}

std::optional<QString> DMKontrola::NeispravanSD(double sd)
{
    // SD must be finite, strictly positive and at most kNajvecaVrednost; an SD of 0 gets the
    // message.
    if (std::isfinite(sd) && sd > 0 && sd <= kNajvecaVrednost)
        return std::nullopt;
    return QCoreApplication::translate("DMKontrola", "SD mora biti broj veći od nule i najviše %1.").arg(kNajvecaVrednost, 0, 'f', 0);
}

qint64 DMKontrola::SacuvajCilj(QSqlDatabase db, const KontrolniCilj& c, const QString& ko)
{
    // Checked before the transaction opens, mean first, so a bad mean is the one reported when
    // both are wrong.
    for (const std::optional<QString>& zasto : {NeispravnaSrednja(c.srednja), NeispravanSD(c.sd)}) {
        if (zasto)
            throw Db::Error(kKorak, *zasto);
    }
    Db::WriteTransaction tr(db, kKorak);
    const std::optional<KontrolniCilj> bio = c.id > 0 ? cilj(db, c.id) : std::nullopt;
    const qint64 id = sacuvaj(db, c.id,
                       QStringLiteral("INSERT INTO tblKontrolniCiljevi (KCI_CdiKontrolniMaterijal, KCI_OpiDisketa, "
                                      "KCI_CosKanal, KCI_NusSrednja, KCI_NusSD, KCI_VldOd) VALUES (?, ?, ?, ?, ?, ?)"),
                       QStringLiteral("UPDATE tblKontrolniCiljevi SET KCI_CdiKontrolniMaterijal = ?, "
                                      "KCI_OpiDisketa = ?, KCI_CosKanal = ?, KCI_NusSrednja = ?, KCI_NusSD = ?, "
                                      "KCI_VldOd = ? WHERE KCI_CdiKontrolniCilj = ?"),
                       {c.materijal, c.disketa, t(c.kanal.trimmed()), c.srednja, c.sd, datum(c.od)});
    // A target's audit subject is its material.
    if (const auto z = Revizija::Razlika(ko, kKontrola, predmetMaterijala(db, c.materijal),
                                         bio ? poljaCilja(*bio) : Revizija::Polja{}, poljaCilja(c)))
        Revizija::Upisi(db, *z);
    tr.commit();
    return id;
}

void DMKontrola::ObrisiCilj(QSqlDatabase db, qint64 id, const QString& ko)
{
    Db::WriteTransaction tr(db, kKorak);
    const std::optional<KontrolniCilj> bio = cilj(db, id);
    // An absent target is left alone without an audit row.
    if (!bio)
        return;
    Db::run(db, kKorak, QStringLiteral("DELETE FROM tblKontrolniCiljevi WHERE KCI_CdiKontrolniCilj = ?"), {id});
    Revizija::Upisi(db, {ko, kKontrola, predmetMaterijala(db, bio->materijal), Revizija::Opis(poljaCilja(*bio)),
                         QVariant()});
    tr.commit();
}

// Takes the target with the latest from-date on or before `dan`, and the newest key among targets
// with the same date. ISO date text sorts like dates, so a day between an older and a newer
// from-date gets the older target.
std::optional<KontrolniCilj> DMKontrola::CiljNaDan(QSqlDatabase db, const KontrolnaSerija& s, const QDate& dan)
{
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT KCI_CdiKontrolniCilj, KCI_NusSrednja, KCI_NusSD, KCI_VldOd FROM tblKontrolniCiljevi "
        "WHERE KCI_CdiKontrolniMaterijal = ? AND KCI_OpiDisketa = ? AND KCI_CosKanal = ? AND KCI_VldOd <= ? "
        "ORDER BY KCI_VldOd DESC, KCI_CdiKontrolniCilj DESC LIMIT 1"),
        {s.materijal, s.disketa, s.kanal, dan.toString(Qt::ISODate)});
    if (!q.next())
        return std::nullopt;
    KontrolniCilj c;
    c.id = q.value(0).toLongLong();
    c.materijal = s.materijal;
    c.disketa = s.disketa;
    c.kanal = s.kanal;
    c.srednja = q.value(1).toDouble();
    c.sd = q.value(2).toDouble();
    c.od = QDate::fromString(q.value(3).toString(), Qt::ISODate);
    return c;
}

// Lists the material's series from results (flag 1) and from targets (flag 0). COALESCE lets
// material 0 stand for results stored without one. With samoSRezultatima, a series is kept only
// when its first row comes from results.
QList<KontrolnaSerija> DMKontrola::Serije(QSqlDatabase db, qint64 materijal, bool samoSRezultatima)
{
    QList<KontrolnaSerija> out;
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT KRE_OpiDisketa, KRE_CosKanal, 1 FROM tblKontrolniRezultati WHERE "
        "COALESCE(KRE_CdiKontrolniMaterijal, 0) = ? "
        "UNION SELECT KCI_OpiDisketa, KCI_CosKanal, 0 FROM tblKontrolniCiljevi WHERE KCI_CdiKontrolniMaterijal = ? "
        "ORDER BY 1, 2, 3 DESC"),
        {materijal, materijal});
    while (q.next()) {
        const KontrolnaSerija s{materijal, q.value(0).toInt(), q.value(1).toString()};
        // A series with results and a target comes twice, with results first.
        const bool vec = !out.isEmpty() && out.last().disketa == s.disketa && out.last().kanal == s.kanal;
        // A series that has only a target reaches here with flag 0 and is skipped when only series
        // with results are wanted.
        if (!vec && (!samoSRezultatima || q.value(2).toInt() == 1))
            out << s;
    }
    // Re-sorts channels numerically; stable, so channels with equal numbers keep the text order
    // from SQL.
    std::stable_sort(out.begin(), out.end(), [](const KontrolnaSerija& a, const KontrolnaSerija& b) {
        if (a.disketa != b.disketa)
            return a.disketa < b.disketa;
        return a.kanal.toInt() < b.kanal.toInt();
    });
    return out;
}

// Key 0 stands for results stored without a material.
QSet<qint64> DMKontrola::MaterijaliSRezultatima(QSqlDatabase db)
{
    QSet<qint64> out;
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT DISTINCT COALESCE(KRE_CdiKontrolniMaterijal, 0) FROM tblKontrolniRezultati"));
    while (q.next())
        out.insert(q.value(0).toLongLong());
    return out;
}

// Time text is compared with od and with the day after do_, so the whole last day is included. For
// example, od = do_ = day D selects from D up to, but not including, D+1.
QList<KontrolnaTacka> DMKontrola::Tacke(QSqlDatabase db, const KontrolnaSerija& s, const QDate& od,
                                        const QDate& do_)
{
    QList<KontrolnaTacka> out;
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT r.KRE_CdiKontrolniRezultat, r.KRE_VltVreme, r.KRE_CosIdentNo, r.KRE_CosRezultat, "
        "r.KRE_NusVrednost, r.KRE_NusSrednja, r.KRE_NusSD, "
        "(SELECT group_concat(KKR_CosPravilo, '|') FROM tblKontrolnaKrsenja k "
        " WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat), "
        // Acknowledged once no rejection of the result is open; then the latest note.
        "(SELECT count(*) FROM tblKontrolnaKrsenja k WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat "
        " AND k.KKR_OplOdbacivanje = 1 AND k.KKR_CdiKontrolnaPotvrda IS NULL), "
        "p.KPO_VltVreme, p.KPO_DssTekst "
        "FROM tblKontrolniRezultati r "
        "LEFT JOIN tblKontrolnePotvrde p ON p.KPO_CdiKontrolnaPotvrda = "
        " (SELECT max(k.KKR_CdiKontrolnaPotvrda) FROM tblKontrolnaKrsenja k "
        "  WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat) "
        "WHERE COALESCE(r.KRE_CdiKontrolniMaterijal, 0) = ? "
        "AND r.KRE_OpiDisketa = ? AND r.KRE_CosKanal = ? AND r.KRE_VltVreme >= ? AND r.KRE_VltVreme < ? "
        "ORDER BY r.KRE_CdiKontrolniRezultat"),
        {s.materijal, s.disketa, s.kanal, od.toString(Qt::ISODate), do_.addDays(1).toString(Qt::ISODate)});
    while (q.next()) {
        KontrolnaTacka t;
        t.id = q.value(0).toLongLong();
        t.vreme = Db::dateTime(q.value(1));
        t.identNo = q.value(2).toString();
        t.rezultat = q.value(3).toString();
        t.vrednost = Db::number(q.value(4));
        t.srednja = Db::number(q.value(5));
        t.sd = Db::number(q.value(6));
        t.pravila = pravilaIzTeksta(q.value(7).toString());
        // A point counts as acknowledged only when no rejection is open and some violation carries
        // a note; the note shown is the one with the highest key.
        if (q.value(8).toInt() == 0 && !q.value(9).isNull()) {
            t.potvrdjeno = Db::dateTime(q.value(9));
            t.potvrda = q.value(10).toString();
        }
        out << t;
    }
    return out;
}

// Values of the series up to and including `dan`, oldest first, leaving out every result with a
// rejecting violation, whether acknowledged or not.
QList<double> DMKontrola::VrednostiUKontroli(QSqlDatabase db, const KontrolnaSerija& s, const QDate& dan)
{
    QList<double> out;
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT r.KRE_NusVrednost FROM tblKontrolniRezultati r WHERE COALESCE(r.KRE_CdiKontrolniMaterijal, 0) = ? "
        "AND r.KRE_OpiDisketa = ? AND r.KRE_CosKanal = ? AND r.KRE_NusVrednost IS NOT NULL "
        "AND r.KRE_VltVreme < ? AND NOT EXISTS (SELECT 1 FROM tblKontrolnaKrsenja k "
        " WHERE k.KKR_CdiKontrolniRezultat = r.KRE_CdiKontrolniRezultat AND k.KKR_OplOdbacivanje = 1) "
        "ORDER BY r.KRE_CdiKontrolniRezultat"),
        {s.materijal, s.disketa, s.kanal, dan.addDays(1).toString(Qt::ISODate)});
    while (q.next())
        out << q.value(0).toDouble();
    return out;
}

// One entry for each open rejecting violation across all materials, oldest first; the material
// name is empty when the result has no matching material row.
QList<OtvorenoOdbacivanje> DMKontrola::OtvorenaOdbacivanja(QSqlDatabase db)
{
    QList<OtvorenoOdbacivanje> out;
    QSqlQuery q = Db::run(db, kKorak, QStringLiteral(
        "SELECT k.KKR_CdiKontrolnoKrsenje, r.KRE_VltVreme, COALESCE(m.KMA_DssNaziv, ''), r.KRE_OpiDisketa, "
        "r.KRE_CosKanal, k.KKR_CosPravilo, COALESCE(r.KRE_CosRezultat, ''), r.KRE_CdiKontrolniRezultat "
        "FROM tblKontrolnaKrsenja k "
        "JOIN tblKontrolniRezultati r ON r.KRE_CdiKontrolniRezultat = k.KKR_CdiKontrolniRezultat "
        "LEFT JOIN tblKontrolniMaterijali m ON m.KMA_CdiKontrolniMaterijal = r.KRE_CdiKontrolniMaterijal "
        "WHERE k.KKR_CdiKontrolnaPotvrda IS NULL AND k.KKR_OplOdbacivanje = 1 "
        "ORDER BY k.KKR_CdiKontrolnoKrsenje"));
    while (q.next()) {
        OtvorenoOdbacivanje o;
        o.krsenje = q.value(0).toLongLong();
        o.vreme = Db::dateTime(q.value(1));
        o.materijal = q.value(2).toString();
        o.disketa = q.value(3).toInt();
        o.kanal = q.value(4).toString();
        o.pravilo = q.value(5).toString();
        o.rezultat = q.value(6).toString();
        o.kontrolniRezultat = q.value(7).toLongLong();
        out << o;
    }
    return out;
}

// Attaches one note to every open rejecting violation of the same result as `krsenje`. For
// example, a result with two open rejections gets the note on both, and 2 is returned.
int DMKontrola::Potvrdi(QSqlDatabase db, const QString& tekst, qint64 krsenje, const QString& ko)
{
    Db::WriteTransaction tr(db, kKorak);
    QSqlQuery ins = Db::run(db, kKorak, QStringLiteral("INSERT INTO tblKontrolnePotvrde (KPO_DssTekst) VALUES (?)"),
                           {t(tekst)});
    const qint64 potvrda = Db::insertedKey(db, ins, kKorak);
    QSqlQuery upd = Db::run(db, kKorak, QStringLiteral(
        "UPDATE tblKontrolnaKrsenja SET KKR_CdiKontrolnaPotvrda = ? WHERE KKR_CdiKontrolnaPotvrda IS NULL "
        "AND KKR_OplOdbacivanje = 1 AND KKR_CdiKontrolniRezultat = "
        " (SELECT KKR_CdiKontrolniRezultat FROM tblKontrolnaKrsenja WHERE KKR_CdiKontrolnoKrsenje = ?)"),
        {potvrda, krsenje});
    // Counts only rows still open, so a second acknowledgement of the same result gives 0.
    const int n = upd.numRowsAffected();
    // Nothing was open any more: no note without a rejection.
    if (n <= 0)
        return 0;
    QSqlQuery o = Db::run(db, kKorak, QStringLiteral(
        "SELECT r.KRE_CdiKontrolniMaterijal, r.KRE_OpiDisketa, r.KRE_CosKanal, r.KRE_CosRezultat"
        " FROM tblKontrolnaKrsenja k INNER JOIN tblKontrolniRezultati r"
        "  ON r.KRE_CdiKontrolniRezultat = k.KKR_CdiKontrolniRezultat WHERE k.KKR_CdiKontrolnoKrsenje = ?"),
        {krsenje});
    QString predmet;
    QString rezultat;
    if (o.next()) {
        predmet = predmetMaterijala(db, o.value(0).toLongLong()) +
                  QStringLiteral(", kanal %1/%2").arg(o.value(2).toString().trimmed()).arg(o.value(1).toInt());
        rezultat = o.value(3).toString().trimmed();
    }
    // Ends the read before the audit row is written.
    o.finish();
    // The audit row records the result as rejected and unacknowledged before, and the count and
    // note after.
    Revizija::Upisi(db, {ko, kKontrola, predmet, QStringLiteral("rezultat %1: odbačen, nepotvrđen").arg(rezultat),
                         QStringLiteral("potvrđeno (%1 odbacivanja): %2").arg(n).arg(tekst)});
    tr.commit();
    return n;
}

void DMKontrola::ZapisiGresku(const QString& gde, const Db::Error& e)
{
    // Keeps the log line short by cutting the database's message to 500 characters behind the
    // place name.
    ErrorLog::write(DatotekaGreske(), {gde + QStringLiteral("; ") + e.message().left(500)});
}
