/*
 * Moves held result sets into the day's results and reads them for the grids. A set is held either
 * because its ident number was already taken (the duplicate tables) or because it came without one
 * (the empty-ident tables). Each move goes through uTransakciji: a Koraci object opens a write
 * transaction on the main connection and records the step under way in a shared Korak, so a
 * Db::Error becomes an Ishod naming that step and the database's message. A move commits only
 * after every step has run. spoji joins a duplicate set, optionally under a new number, and
 * DodeliBroj places an empty-ident set under the number it is given. Both unmark or find the day
 * header, copy the items, re-evaluate their flags, write an audit row and delete the held set.
 */
#include "patients/UDrzaniSkupovi.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "database/UDataModule.h"
#include "evaluation/UProvera.h"
#include "evaluation/UProveraPatVred.h"
#include "RevizijaOpis.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <optional>

namespace {
using DrzaniSkupovi::Ishod;
using DrzaniSkupovi::Korak;

// The statements of a move name no step of their own: the outcome names it (Korak), and the
// user is shown the database's failure itself.
const QString kBezKoraka;

// The statements of one move, each on the transaction's connection; a failed statement,
// or a transaction that SQLite has ended by itself, stops the move. `tekuci` follows the
// step under way, so that the outcome of a failure can name it.
class Koraci
{
public:
    // `tekuci` is Korak::Pocetak already: a refused BEGIN throws from here.
    Koraci(QSqlDatabase baza, Korak& tekuci) : db(std::move(baza)), tekuci(tekuci), t(db, kBezKoraka) {}

    // The step is recorded before the statement runs, so a throw from Db::run or from t.check is
    // reported under this step; t.check after every statement stops the move before anything is
    // written outside the transaction.
    QSqlQuery izvrsi(Korak korak, const char* sql, const QVariantList& vrednosti)
    {
        tekuci = korak;
        QSqlQuery q = Db::run(db, kBezKoraka, QString::fromLatin1(sql), vrednosti);
        t.check();
        return q;
    }

    // A statement that must change exactly one row (the held set is still there).
    void jedanRed(Korak korak, const char* sql, const QVariantList& vrednosti)
    {
        const QSqlQuery q = izvrsi(korak, sql, vrednosti);
        // Zero rows means the held row was deleted in the meantime. Throwing stops the whole move,
        // so nothing half-done is committed.
        if (q.numRowsAffected() != 1)
            throw Db::Error(kBezKoraka, QStringLiteral("the held set is no longer there"));
    }

    std::optional<QVariant> prvi(Korak korak, const char* sql, const QVariantList& vrednosti)
    {
        // An empty result means the statement found no row; callers use this to tell a missing
        // header or set from a present one.
        return Db::first(izvrsi(korak, sql, vrednosti));
    }

    // The key of the row that `insert` just added, read on the transaction's own connection.
    qint64 kljuc(const QSqlQuery& insert) const { return Db::insertedKey(db, insert, kBezKoraka); }

    // The items a move is about to add: every key above this one.
    qint64 zadnjaStavka(Korak korak)
    {
        // ifnull gives 0 on an empty item table, and value_or covers a missing row. Example: with
        // a largest key of 120, oceniOd and revizija take every key above 120 as the items this
        // move adds.
        return prvi(korak, "SELECT ifnull(max(SRT_CdiStavkeRezulataTestova), 0) FROM tblStavkeRezultataTestova", {})
            .value_or(QVariant(0))
            .toLongLong();
    }

    // The moved items were flagged for whoever the held set had (no one, or the earlier
    // patient of a rerun): they take the flags of the patient they now belong to. A failure
    // names the evaluation's own statement.
    void oceniOd(qint64 kljuc)
    {
        // A failure in the evaluation is reported as the copy step, because the flags are part of
        // storing the copied items.
        tekuci = Korak::KopiranjeStavki;
        Provera::OceniStavke(db, kljuc);
        t.check();
    }

    // The move's audit row: the number it went under, with the day of its header, and the
    // results it added to the day (every item key above `pre`).
    void revizija(const QString& ko, const QString& vrsta, const QVariant& staro, qint64 zaglavlje, qint64 pre)
    {
        tekuci = Korak::Revizija;
        // The audit subject is built from the target header's number and date; if the header is
        // not found, the subject is built from empty strings instead of failing.
        QSqlQuery h = Db::run(db, kBezKoraka,
                              QStringLiteral("SELECT ZRT_CosIdentNo, ZRT_VldDatum FROM tblZaglavljeRezultataTestova"
                                             " WHERE ZRT_CdiZaglavljeRezultataTestova = ?"),
                              {zaglavlje});
        const QString predmet = h.next() ? Revizija::PredmetUzorka(h.value(0).toString(), h.value(1).toString())
                                         : Revizija::PredmetUzorka(QString(), QString());
        // Each read is finished before the next statement runs on the same connection.
        h.finish();
        QSqlQuery q = Db::run(db, kBezKoraka,
                              QStringLiteral("SELECT SRT_CosKanal, SRT_CosRezultat, SRT_CosPatVred, SRT_OpiDisketa"
                                             " FROM tblStavkeRezultataTestova WHERE SRT_CdiStavkeRezulataTestova > ?"
                                             " ORDER BY SRT_CdiStavkeRezulataTestova"),
                              {pre});
        // Collects every item added by this move, in key order, with its channel, disk set, result
        // and flag.
        Revizija::Polja rezultati;
        while (q.next())
            rezultati.append(Revizija::Rezultat(q.value(0).toString(), q.value(3).toInt(), q.value(1).toString(),
                                                q.value(2).toString()));
        q.finish();
        // The audit row is written inside the move's transaction, so a move that does not commit
        // leaves no audit row behind.
        Revizija::Upisi(db, {ko, vrsta, predmet, staro, Revizija::Opis(rezultati)});
        t.check();
    }

    void potvrdi()
    {
        // A refused commit is reported as the confirmation step.
        tekuci = Korak::Potvrda;
        t.commit();
    }

private:
    QSqlDatabase db;
    Korak& tekuci;
    Db::WriteTransaction t;
};

// A null string is bound as an empty string, not SQL NULL. "= NULL" never matches, so an empty
// number could otherwise find no header at all.
QVariant tekst(const QString& s)
{
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}

// The first day header of a number (the column compares without letter case).
const char* const kPrvoZaglavljeSql =
    "SELECT ZRT_CdiZaglavljeRezultataTestova FROM tblZaglavljeRezultataTestova"
    " WHERE ZRT_CosIdentNo = ? ORDER BY ZRT_CdiZaglavljeRezultataTestova LIMIT 1";

// The latest day item of a number on one channel and one disk set (a channel number alone
// names another test on another disk set): the earlier result that a joined rerun takes
// the place of. `broj`, `kanal` and `disketa` are SQL expressions; `kolona` is selected.
QByteArray prethodnaStavka(const char* kolona, const char* broj, const char* kanal, const char* disketa)
{
    // Joins headers to their items and keeps the one newest item: latest time first, then highest
    // item key on equal times. Example: number A12, channel 5, disk set 2, with items at 08:00 and
    // 09:30 gives the 09:30 item.
    return QByteArray("SELECT i.") + kolona +
           " FROM tblZaglavljeRezultataTestova h INNER JOIN tblStavkeRezultataTestova i"
           "  ON i.SRT_CdiZaglavljeRezultataTestova = h.ZRT_CdiZaglavljeRezultataTestova"
           " WHERE h.ZRT_CosIdentNo = " + broj + " AND i.SRT_CosKanal = " + kanal + " AND i.SRT_OpiDisketa = " +
           disketa + " ORDER BY i.SRT_VltVreme DESC, i.SRT_CdiStavkeRezulataTestova DESC LIMIT 1";
}

// DestiklirajPrethodne: for each held item in order, its earlier result loses its print mark.
int destiklirajPrethodne(Koraci& k, qint64 drzaniKljuc, const QString& broj)
{
    // All channel and disk-set pairs of the held set are read and the query finished before any
    // UPDATE runs on the connection.
    QSqlQuery stavke = k.izvrsi(Korak::Destikliranje,
                                "SELECT DIS_CosKanal, DIS_OpiDisketa FROM tblDupliraniIdentNoStavke"
                                " WHERE DIS_CdiDupliraniIdentNoZaglavlje = ? ORDER BY DIS_CdiDupliraniIdentNoStavke",
                                {drzaniKljuc});
    QList<std::pair<QVariant, QVariant>> kanali;
    while (stavke.next())
        kanali.append({stavke.value(0), stavke.value(1)});
    stavke.finish();
    int destiklirano = 0;
    // Built once. Its three placeholders take number, channel and disk set, in that order.
    static const QByteArray destikliraj =
        "UPDATE tblStavkeRezultataTestova SET SRT_OplZaStampu = 0 WHERE SRT_CdiStavkeRezulataTestova = (" +
        prethodnaStavka("SRT_CdiStavkeRezulataTestova", "?", "?", "?") + ")";
    for (const auto& [kanal, disketa] : kanali) {
        // One UPDATE for each held item; the subquery picks at most one earlier item.
        const QSqlQuery q = k.izvrsi(Korak::Destikliranje, destikliraj.constData(), {tekst(broj), kanal, disketa});
        // A negative row count (unknown) adds nothing to the total.
        destiklirano += q.numRowsAffected() > 0 ? q.numRowsAffected() : 0;
    }
    return destiklirano;
}

// Runs `koraci` in one transaction; a failed step gives the outcome that names it.
template <typename F>
Ishod uTransakciji(F koraci)
{
    // Filled in by the steps and returned only after the commit has succeeded.
    Ishod ishod;
    Korak korak = Korak::Nijedan;
    try {
        // Set before Koraci is built, so a refused BEGIN is reported as the start step.
        korak = Korak::Pocetak;
        Koraci k(DataModule1->ADOConnection1(), korak);
        koraci(k, ishod);
        k.potvrdi();
    } catch (const Db::Error& e) {
        // A failed move returns a fresh outcome with only the step and the message. Whatever the
        // steps had already written into `ishod` is dropped, because nothing was committed.
        Ishod neuspeo;
        neuspeo.neuspeliKorak = korak;
        neuspeo.greska = e.message();
        return neuspeo;
    }
    return ishod;
}

// With no `noviBroj` the set joins under its own number (Pridruzi). With one, the held header
// first gets that number (Promeni).
Ishod spoji(qint64 drzaniKljuc, const std::optional<QString>& noviBroj, const QString& ko)
{
    return uTransakciji([&](Koraci& k, Ishod& ishod) {
        std::optional<QVariant> bioBroj;
        if (noviBroj) {
            // The old number is read before the update, so the audit row can show what it was.
            bioBroj = k.prvi(Korak::PromenaBroja,
                             "SELECT DIZ_CosIdentNo FROM tblDupliraniIdentNoZaglavlje"
                             " WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?",
                             {drzaniKljuc});
            k.jedanRed(Korak::PromenaBroja,
                       "UPDATE tblDupliraniIdentNoZaglavlje SET DIZ_CosIdentNo = ?"
                       " WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?",
                       {tekst(*noviBroj), drzaniKljuc});
        }
        // Read again after the optional rename. No row here means the held set has already been
        // moved or deleted.
        const std::optional<QVariant> drzaniBroj =
            k.prvi(Korak::CitanjeDrzanog,
                   "SELECT DIZ_CosIdentNo FROM tblDupliraniIdentNoZaglavlje WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?",
                   {drzaniKljuc});
        if (!drzaniBroj)
            throw Db::Error(kBezKoraka, QStringLiteral("the held set is no longer there"));
        // When a new number is given it is used as is, without reading the stored value back.
        const QString broj = noviBroj ? *noviBroj : drzaniBroj->toString();

        // Unmarking runs before any item is copied, so the subquery can only pick items that were
        // in the day before this move.
        ishod.destiklirano = destiklirajPrethodne(k, drzaniKljuc, broj);

        if (!k.prvi(Korak::TrazenjeZaglavlja, kPrvoZaglavljeSql, {tekst(broj)})) {
            // Also when joining: the day lost its header of the number (archived meanwhile),
            // and items under no header would be lost to every list and report.
            k.jedanRed(Korak::NovoZaglavlje,
                       "INSERT INTO tblZaglavljeRezultataTestova (ZRT_VldDatum, ZRT_CosFrame, ZRT_CosFunctionChr,"
                       " ZRT_CosSampleNo, ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount, ZRT_OpiAnalizator)"
                       " SELECT DIZ_VldDatum, DIZ_CosFrame, DIZ_CosFunctionChr, DIZ_CosSampleNo, DIZ_CosPositionNo,"
                       " ?, DIZ_CosResultCount, DIZ_OpiAnalizator FROM tblDupliraniIdentNoZaglavlje"
                       " WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?",
                       {tekst(broj), drzaniKljuc});
            ishod.novoZaglavlje = true;
        } else {
            // Overwrites every day header with this number with the held header's fields,
            // including its date and its number.
            k.izvrsi(Korak::IzmenaZaglavlja,
                     "UPDATE tblZaglavljeRezultataTestova SET (ZRT_CosFrame, ZRT_VldDatum, ZRT_CosFunctionChr,"
                     " ZRT_CosSampleNo, ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount, ZRT_OpiAnalizator) ="
                     " (SELECT DIZ_CosFrame, DIZ_VldDatum, DIZ_CosFunctionChr, DIZ_CosSampleNo, DIZ_CosPositionNo,"
                     "  DIZ_CosIdentNo, DIZ_CosResultCount, DIZ_OpiAnalizator FROM tblDupliraniIdentNoZaglavlje"
                     "  WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?)"
                     " WHERE ZRT_CosIdentNo = ?",
                     {drzaniKljuc, tekst(broj)});
        }

        // Looked up again because the INSERT branch does not return its key. In both branches the
        // target is the number's first header in key order.
        const std::optional<QVariant> cilj = k.prvi(Korak::PonovnoTrazenje, kPrvoZaglavljeSql, {tekst(broj)});
        if (!cilj)
            throw Db::Error(kBezKoraka, QStringLiteral("no day header with the number"));
        ishod.ciljnoZaglavlje = cilj->toLongLong();

        // Taken before the copy, so the copied items are exactly the keys above `pre`.
        const qint64 pre = k.zadnjaStavka(Korak::KopiranjeStavki);
        // Copied items are all marked for printing (1), in their held order, under the target
        // header.
        k.izvrsi(Korak::KopiranjeStavki,
                 "INSERT INTO tblStavkeRezultataTestova (SRT_CosKanal, SRT_CosRezultat, SRT_CosAlarm,"
                 " SRT_CdiZaglavljeRezultataTestova, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet, SRT_OplZaStampu)"
                 " SELECT DIS_CosKanal, DIS_CosRezultat, DIS_CosAlarm, ?, DIS_CosPatVred, DIS_OpiDisketa,"
                 " DIS_DssPrioritet, 1 FROM tblDupliraniIdentNoStavke WHERE DIS_CdiDupliraniIdentNoZaglavlje = ?"
                 " ORDER BY DIS_CdiDupliraniIdentNoStavke",
                 {ishod.ciljnoZaglavlje, drzaniKljuc});
        k.oceniOd(pre);
        // A changed number shows the number the set came with.
        k.revizija(ko, QStringLiteral("spajanje"),
                   bioBroj ? QVariant(QStringLiteral("broj: ") + bioBroj->toString()) : QVariant(),
                   ishod.ciljnoZaglavlje, pre);

        // Items are deleted without a row count, since a set may have none. Its header must be
        // removed as exactly one row, or the move rolls back.
        k.izvrsi(Korak::Brisanje,
                 "DELETE FROM tblDupliraniIdentNoStavke WHERE DIS_CdiDupliraniIdentNoZaglavlje = ?", {drzaniKljuc});
        k.jedanRed(Korak::Brisanje,
                   "DELETE FROM tblDupliraniIdentNoZaglavlje WHERE DIZ_CdiDupliraniIdentNoZaglavlje = ?",
                   {drzaniKljuc});
    });
}

// The rows of a list statement, each made by `red`.
template <typename T, typename Red>
QList<T> citaj(const QString& sql, const QVariantList& vrednosti, Red red)
{
    // Runs on the main connection outside any transaction. A Db::Error from a failing statement is
    // not caught here and goes to the caller.
    QList<T> out;
    QSqlQuery q = Db::run(DataModule1->ADOConnection1(), kBezKoraka, sql, vrednosti);
    while (q.next())
        out.append(red(q));
    return out;
}

QList<TDrzanoZaglavlje> lista(const char* sql)
{
    // Columns by position: key, ident number, sample number, position number.
    return citaj<TDrzanoZaglavlje>(QString::fromLatin1(sql), {}, [](const QSqlQuery& q) {
        return TDrzanoZaglavlje{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()};
    });
}

QList<TDrzanaStavka> stavke(const QByteArray& sql, qint64 drzaniKljuc)
{
    // Eight columns by position, as both item statements select them.
    return citaj<TDrzanaStavka>(QString::fromUtf8(sql), {drzaniKljuc}, [](const QSqlQuery& q) {
        return TDrzanaStavka{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                             q.value(6).toString(), q.value(7).toString()};
    });
}

// A result with its flag, as the grids of results show it: "7.7 H".
QVariant saOznakom(const QString& rezultat, const QString& patVred)
{
    // A blank flag gives the result alone; otherwise " H" is appended to "7.7", giving "7.7 H".
    return patVred.trimmed().isEmpty() ? rezultat : rezultat + QLatin1Char(' ') + patVred.trimmed();
}
} // namespace

QList<TDrzanaStavka> DrzaniSkupovi::StavkeDuplikata(qint64 drzaniKljuc)
{
    // For each held item, three subqueries pick the same earlier item (same number, channel and
    // disk set) to show its result, flag and time. The channel is shown by its code-list
    // abbreviation for that disk set if there is one, otherwise as the raw channel. The fifth
    // column is the held header's date.
    static const QByteArray sql =
        "SELECT d.DIS_CdiDupliraniIdentNoStavke, COALESCE(s.SFK_CosSkracenica, d.DIS_CosKanal), d.DIS_CosRezultat,"
        " d.DIS_CosPatVred, z.DIZ_VldDatum, (" +
        prethodnaStavka("SRT_CosRezultat", "z.DIZ_CosIdentNo", "d.DIS_CosKanal", "d.DIS_OpiDisketa") + "), (" +
        prethodnaStavka("SRT_CosPatVred", "z.DIZ_CosIdentNo", "d.DIS_CosKanal", "d.DIS_OpiDisketa") + "), (" +
        prethodnaStavka("SRT_VltVreme", "z.DIZ_CosIdentNo", "d.DIS_CosKanal", "d.DIS_OpiDisketa") +
        ") FROM tblDupliraniIdentNoStavke d"
        " INNER JOIN tblDupliraniIdentNoZaglavlje z"
        "  ON z.DIZ_CdiDupliraniIdentNoZaglavlje = d.DIS_CdiDupliraniIdentNoZaglavlje"
        " LEFT JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = d.DIS_CosKanal AND s.SFK_OpiDisketa = d.DIS_OpiDisketa"
        " WHERE d.DIS_CdiDupliraniIdentNoZaglavlje = ? ORDER BY d.DIS_CdiDupliraniIdentNoStavke";
    return stavke(sql, drzaniKljuc);
}

QList<TDrzanaStavka> DrzaniSkupovi::StavkePraznog(qint64 drzaniKljuc)
{
    // An empty-ident set has no earlier result. The three NULLs keep the column layout shared with
    // StavkeDuplikata, and the fifth column is the item's own time.
    static const QByteArray sql =
        "SELECT p.PIS_CdiPrazanIdentNoStavke, COALESCE(s.SFK_CosSkracenica, p.PIS_CosKanal), p.PIS_CosRezultat,"
        " p.PIS_CosPatVred, p.PIS_VltVreme, NULL, NULL, NULL FROM tblPrazanIdentNoStavke p"
        " LEFT JOIN tblSifrarnikKanala s ON s.SFK_CosKanal = p.PIS_CosKanal AND s.SFK_OpiDisketa = p.PIS_OpiDisketa"
        " WHERE p.PIS_CdiZaglavljeRezultataTestova = ? ORDER BY p.PIS_CdiPrazanIdentNoStavke";
    return stavke(sql, drzaniKljuc);
}

QList<TDrzanoZaglavlje> DrzaniSkupovi::Duplirani()
{
    // Sets are listed in key order.
    return lista("SELECT DIZ_CdiDupliraniIdentNoZaglavlje, DIZ_CosIdentNo, DIZ_CosSampleNo, DIZ_CosPositionNo"
                 " FROM tblDupliraniIdentNoZaglavlje ORDER BY DIZ_CdiDupliraniIdentNoZaglavlje");
}

QList<TDrzanoZaglavlje> DrzaniSkupovi::Prazni()
{
    return lista("SELECT PIZ_CdiZaglavljeRezultataTestova, PIZ_CosIdentNo, PIZ_CosSampleNo, PIZ_CosPositionNo"
                 " FROM tblPrazanIdentNoZaglavlje ORDER BY PIZ_CdiZaglavljeRezultataTestova");
}

DrzaniSkupovi::Ishod DrzaniSkupovi::Pridruzi(qint64 drzaniKljuc, const QString& ko)
{
    return spoji(drzaniKljuc, std::nullopt, ko);
}

DrzaniSkupovi::Ishod DrzaniSkupovi::Promeni(qint64 drzaniKljuc, const QString& noviBroj, const QString& ko)
{
    return spoji(drzaniKljuc, noviBroj, ko);
}

DrzaniSkupovi::Ishod DrzaniSkupovi::DodeliBroj(qint64 drzaniKljuc, const QString& broj, const QString& ko)
{
    return uTransakciji([&](Koraci& k, Ishod& ishod) {
        // The number is written to the held header first, so a day header copied from it carries
        // that number.
        k.jedanRed(Korak::PromenaBroja,
                   "UPDATE tblPrazanIdentNoZaglavlje SET PIZ_CosIdentNo = ? WHERE PIZ_CdiZaglavljeRezultataTestova = ?",
                   {tekst(broj), drzaniKljuc});
        // An existing header is used as it is; unlike spoji, its fields are not overwritten.
        if (const auto prvo = k.prvi(Korak::TrazenjeZaglavlja, kPrvoZaglavljeSql, {tekst(broj)})) {
            ishod.ciljnoZaglavlje = prvo->toLongLong();
        } else {
            const QSqlQuery q = k.izvrsi(
                Korak::NovoZaglavlje,
                "INSERT INTO tblZaglavljeRezultataTestova (ZRT_VldDatum, ZRT_CosFrame, ZRT_CosFunctionChr,"
                " ZRT_CosSampleNo, ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount, ZRT_OpiAnalizator)"
                " SELECT PIZ_VldDatum, PIZ_CosFrame, PIZ_CosFunctionChr, PIZ_CosSampleNo, PIZ_CosPositionNo,"
                " PIZ_CosIdentNo, PIZ_CosResultCount, PIZ_OpiAnalizator FROM tblPrazanIdentNoZaglavlje"
                " WHERE PIZ_CdiZaglavljeRezultataTestova = ?",
                {drzaniKljuc});
            // Zero rows means the held header was gone by the time of the copy.
            if (q.numRowsAffected() != 1)
                throw Db::Error(kBezKoraka, QStringLiteral("the held set is no longer there"));
            ishod.ciljnoZaglavlje = k.kljuc(q);
            ishod.novoZaglavlje = true;
        }
        const qint64 pre = k.zadnjaStavka(Korak::KopiranjeStavki);
        // Unlike spoji, the items keep their own print mark and time.
        k.izvrsi(Korak::KopiranjeStavki,
                 "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal,"
                 " SRT_CosRezultat, SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet,"
                 " SRT_OplZaStampu, SRT_VltVreme)"
                 " SELECT ?, PIS_CosKanal, PIS_CosRezultat, PIS_CosAlarm, PIS_CosPatVred, PIS_OpiDisketa,"
                 " PIS_DssPrioritet, PIS_OplZaStampu, PIS_VltVreme FROM tblPrazanIdentNoStavke"
                 " WHERE PIS_CdiZaglavljeRezultataTestova = ? ORDER BY PIS_CdiPrazanIdentNoStavke",
                 {ishod.ciljnoZaglavlje, drzaniKljuc});
        k.oceniOd(pre);
        // No previous value is recorded, because the set had no number before.
        k.revizija(ko, QStringLiteral("dodela"), QVariant(), ishod.ciljnoZaglavlje, pre);
        k.izvrsi(Korak::Brisanje, "DELETE FROM tblPrazanIdentNoStavke WHERE PIS_CdiZaglavljeRezultataTestova = ?",
                 {drzaniKljuc});
        k.jedanRed(Korak::Brisanje,
                   "DELETE FROM tblPrazanIdentNoZaglavlje WHERE PIZ_CdiZaglavljeRezultataTestova = ?", {drzaniKljuc});
    });
}

// ---------------------------------------------------------------------------------------

TDrzaneStavkeTabela::TDrzaneStavkeTabela(bool ponovljene, QObject* parent)
    : TTabela<TDrzanaStavka>(
          ponovljene
              ? QList<Kolona>{{QCoreApplication::translate("TDrzaneStavkeTabela", "Analiza"), [](const TDrzanaStavka& s) { return QVariant(s.analiza); }},
                              {QCoreApplication::translate("TDrzaneStavkeTabela", "Novi rezultat"),
                               [](const TDrzanaStavka& s) { return saOznakom(s.rezultat, s.patVred); }},
                              {QCoreApplication::translate("TDrzaneStavkeTabela", "Prethodni rezultat"),
                               [](const TDrzanaStavka& s) { return saOznakom(s.prethodni, s.prethodnaPatVred); }},
                              {QCoreApplication::translate("TDrzaneStavkeTabela", "Vreme prethodnog"),
                               [](const TDrzanaStavka& s) { return QVariant(s.vremePrethodnog.left(19)); }}}
              : QList<Kolona>{{QCoreApplication::translate("TDrzaneStavkeTabela", "Analiza"), [](const TDrzanaStavka& s) { return QVariant(s.analiza); }},
                              {QCoreApplication::translate("TDrzaneStavkeTabela", "Rezultat"),
                               [](const TDrzanaStavka& s) { return saOznakom(s.rezultat, s.patVred); }},
                              {QCoreApplication::translate("TDrzaneStavkeTabela", "Vreme"),
                               [](const TDrzanaStavka& s) { return QVariant(s.vreme.left(19)); }}},
          parent)
{
}

// The number column's title is translated in the TDrzaneStavkeTabela context; SampleNo and
// PositionNo are shown untranslated.
TDrzanaZaglavljaTabela::TDrzanaZaglavljaTabela(QObject* parent)
    : TTabela<TDrzanoZaglavlje>(
          {{QCoreApplication::translate("TDrzaneStavkeTabela", "Ident. br."), [](const TDrzanoZaglavlje& z) { return QVariant(z.identNo); }},
           {QStringLiteral("SampleNo"), [](const TDrzanoZaglavlje& z) { return QVariant(z.sampleNo); }},
           {QStringLiteral("PositionNo"), [](const TDrzanoZaglavlje& z) { return QVariant(z.positionNo); }}},
          parent)
{
}
