/*
 * Reads the archive of results for the viewer, either from a SQLite file or from a PostgreSQL
 * schema. TDataModule1::Otvori checks the archive and records which tables, columns and indexes it
 * has. NapraviFilter turns search criteria into a TFilter that the header cursor TKursorZaglavlja
 * pages through in key order, a page of kStrana headers at a time, over a window around the
 * current header. OtvoriZaglavlja opens the cursor and then loads the current header's items into
 * the TStavkeModel table through ADOQPretragaZRTAfterScroll. Pretraga builds the case-insensitive
 * text patterns for either engine. Read failures are kept as text in poslednjaGreska, and the
 * caller gets false or an empty optional.
 */
#include "UDataModule.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "RegionalFormat.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Arhiva {

// Set by the TDataModule1 constructor and cleared by the destructor, but only when the instance
// being destroyed is the one it points to.
TDataModule1* DataModule1 = nullptr;

namespace {
// The column order must match the indexes read by procitajZaglavlje (0 to 14). %1 and %2 are
// filled in by Strana with the analyser and JMBG columns, or with the constants 1 and NULL when
// the archive lacks those columns.
const QString kKolone = QStringLiteral(
    "z.AZR_Cdi, z.PAC_CdiPacijenti, z.PAC_CosIdentNo, z.PAC_DssIme, z.PAC_DssPrezime, z.ZRT_CosIdentNo, "
    "z.PAC_DssPol, z.PAC_VldDatumRodjenja, z.PAC_OplStampaj, z.ZRT_VldDatum, z.PAC_StampajDatRodj, "
    "z.PAC_DssKomentar, z.PAC_DssOdelenje, %1, %2");

// Below this many characters a substring has no trigram; the headers are read instead.
constexpr int kNajkraciTrigram = 3;
// Analysis dates whose headers span fewer keys than this are read whole rather than
// through the trigram index.
constexpr qint64 kUskiOpsegKljuceva = 20000;
// A birth-date range with at least this many headers is read in key order, not by its index.
constexpr int kGranicaIndeksaRodjenja = 2000;
// A short text carried by at most this many headers finds them through the index of the
// values it matched in the dictionary; more are found sooner by reading in key order.
constexpr qint64 kRetkaVrednost = 20000;

// ISO text (YYYY-MM-DD) is used for every date parameter, so dates compare as text in SQL in the
// same order as they do in time.
QString iso(QDate d)
{
    return d.toString(Qt::ISODate);
}

// Reads by position only, so it depends on the SELECT list being built from kKolone.
TZaglavlje procitajZaglavlje(const QSqlQuery& q)
{
    TZaglavlje z;
    z.AZR_Cdi = q.value(0).toLongLong();
    z.PAC_CdiPacijenti = q.value(1);
    z.PAC_CosIdentNo = q.value(2).toString();
    z.PAC_DssIme = q.value(3).toString();
    z.PAC_DssPrezime = q.value(4).toString();
    z.ZRT_CosIdentNo = q.value(5).toString();
    z.PAC_DssPol = q.value(6).toString();
    z.PAC_VldDatumRodjenja = q.value(7).toString();
    z.PAC_OplStampaj = q.value(8).toInt() != 0;
    z.ZRT_VldDatum = q.value(9).toString();
    z.PAC_StampajDatRodj = q.value(10).toInt() != 0;
    z.PAC_DssKomentar = q.value(11).toString();
    z.PAC_DssOdelenje = q.value(12).toString();
    // A NULL or 0 analyser reads as 0 through toInt and is raised to 1, the same value Strana
    // selects when the column does not exist.
    z.ZRT_OpiAnalizator = qMax(1, q.value(13).toInt());
    z.PAC_CosJmbg = q.value(14).toString();
    return z;
}

// A stored date shown in the laboratory's short date format; anything else as stored.
QString prikazDatuma(const QString& iso)
{
    // Only the first ten characters are parsed, so a stored date-time shows as its date; text that
    // does not parse is shown as stored.
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? kratakDatum(d) : iso;
}

QString prikazBroja(const QVariant& v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // NULL gives an empty cell. A numeric value is shown with up to 15 significant digits and no
    // padding, so 4.50 shows as "4.5"; anything that does not convert to a number is shown as its
    // text.
    return ok ? QString::number(d, 'g', 15) : v.toString();
}
} // namespace

namespace {
// Builds the message for a damaged archive, naming the absolute path of the archive file and the
// low-level description.
QString ostecena(const QString& opis)
{
    return QCoreApplication::translate("TDataModule1", "Arhiva %1 je oštećena; ono što je pročitano nije potpuno. (%2)")
        .arg(QFileInfo(TDataModule1::fileName()).absoluteFilePath(), opis);
}
} // namespace

QString OpisGreske(const QSqlQuery& q)
{
    const QString opis = Db::describeFailure(q);
    // Db::damaged decides whether the plain failure text is wrapped in the damaged-archive
    // message.
    return Db::damaged(q) ? ostecena(opis) : opis;
}

QString OpisGreske(const Db::Error& e)
{
    // The same choice as for a query, made for a caught Db::Error.
    return e.damaged() ? ostecena(e.description()) : e.description();
}

QString TStavka::Rezultat() const
{
    // A text result, when it is not NULL, takes the place of the numeric one and is trimmed of
    // surrounding spaces.
    if (!SRT_CosRezultatTekst.isNull())
        return SRT_CosRezultatTekst.toString().trimmed();
    return prikazBroja(SRT_CosRezultat);
}

QString TStavka::Skracenica() const
{
    // The stored abbreviation is returned when it exists or when there is no channel either, so
    // both empty give an empty string; otherwise the channel number serves as the label.
    if (!SFK_CosSkracenica.isEmpty() || SRT_CosKanal.isEmpty())
        return SFK_CosSkracenica;
    return QCoreApplication::translate("TDataModule1", "kanal ") + SRT_CosKanal;
}

QString TStavka::Naziv() const
{
    // Falls back to Skracenica(), and through it to the channel, when the name is empty.
    return SFK_DssNaziv.isEmpty() ? Skracenica() : SFK_DssNaziv;
}

QString TStavka::PotvrdaKriticnog() const
{
    // Only rows marked HH or LL get a confirmation text; every other row gets an empty string.
    if (SRT_CosPatVred != QLatin1String("HH") && SRT_CosPatVred != QLatin1String("LL"))
        return {};
    if (SRT_VltKriticnoPotvrda.isEmpty())
        return QCoreApplication::translate("TDataModule1", "nije potvrđeno");
    // The last argument adds the read-back remark only when SRT_OplKriticnoProcitano is set.
    return QCoreApplication::translate("TDataModule1", "javljeno %1, javio %2, %3%4")
        .arg(SRT_DssKriticnoJavljeno, SRT_DssKriticnoJavio, SRT_VltKriticnoPotvrda.left(16),
             SRT_OplKriticnoProcitano ? QCoreApplication::translate("TDataModule1", ", pročitano nazad") : QString());
}

// ---------------------------------------------------------------------------------------

QString Pretraga::GlobBezVelicineSlova(const QString& tekst)
{
    // The pattern is wrapped in stars so it matches anywhere in the value. For example "a*1"
    // becomes "*[aA][*]1*": 'a' has two cases, '*' is bracketed so that it matches itself, and '1'
    // has one case and stays bare.
    QString out = QStringLiteral("*");
    for (const char32_t c : tekst.toUcs4()) {
        const char32_t naslovno = QChar::toTitleCase(c);
        const QString s = QString::fromUcs4(&c, 1);
        QStringList oblici{s};
        // Every case of a letter (dž has three: dž, Dž, DŽ); a form that changes length
        // (ß to SS) is no single character.
        for (const QString& o : {s.toLower(), s.toUpper(), QString::fromUcs4(&naslovno, 1)}) {
            // A form that differs from the others and has the same length is added once; case
            // forms that repeat, or that change length, are left out.
            if (!oblici.contains(o) && o.size() == s.size())
                oblici << o;
        }
        // The GLOB wildcards stand for themselves inside brackets.
        if (oblici.size() > 1 || s == QLatin1String("*") || s == QLatin1String("?") || s == QLatin1String("["))
            out += QLatin1Char('[') + oblici.join(QString()) + QLatin1Char(']');
        else
            out += s;
    }
    return out + QLatin1Char('*');
}

QString Pretraga::LikeBezVelicineSlova(const QString& tekst)
{
    // For example "5%_" becomes "%5\%\_%". The backslash is doubled first, so the escapes added
    // after it are not doubled again.
    QString t = tekst;
    // LIKE's wildcards and its escape character stand for themselves.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // PostgreSQL's LIKE takes backslash as its escape by default, which is why Sadrzi adds no
    // ESCAPE clause.
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// SQLite's GLOB is case-sensitive, which is why Obrazac gives it a pattern holding every case. On
// the server, both sides are lowered instead.
QString Pretraga::Sadrzi(bool server, const QString& kolona)
{
    // The server folds both sides as its trigram indexes do; GLOB's pattern holds every case
    // of each letter.
    return server ? QStringLiteral("lower(%1) LIKE lower(?)").arg(kolona) : QStringLiteral("%1 GLOB ?").arg(kolona);
}

// Has to be paired with Sadrzi for the same engine, because GLOB and LIKE patterns differ.
QString Pretraga::Obrazac(bool server, const QString& tekst)
{
    return server ? LikeBezVelicineSlova(tekst) : GlobBezVelicineSlova(tekst);
}

// Makes a phrase for a single column of the full-text index. A double quote inside the text is
// doubled, so a"b becomes kolona : "a""b".
QString Pretraga::FtsFraza(const QString& kolona, const QString& tekst)
{
    QString t = tekst;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return kolona + QStringLiteral(" : \"") + t + QLatin1Char('"');
}

// ---------------------------------------------------------------------------------------

TKursorZaglavlja::TKursorZaglavlja(QString fileName)
    : fileName(std::move(fileName))
{
}

// Builds the single statement used both for pages and for counts. The parameters are bound in the
// order their placeholders appear: the MATCH text, the key, the two range bounds, the values of
// the extra conditions, then the limit. So filter.uslovi and filter.vrednosti have to stay in
// step.
std::optional<QSqlQuery> TKursorZaglavlja::Upit(const QString& kolone, qint64 kljuc, bool napred,
                                                std::optional<int> koliko) const
{
    const QSqlDatabase db = Db::readOnlyConnection(fileName);
    // Forward reads the keys above kljuc in ascending order; backward reads the keys below it in
    // descending order, so LIMIT takes the nearest ones on either side.
    const QString poredak = napred ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    const QString veze = napred ? QStringLiteral(" > ?") : QStringLiteral(" < ?");
    QString sql;
    QString kljucKolona;
    // INDEXED BY is SQLite's; the server's planner chooses by its statistics.
    const QString indeks = filter.indeks.isEmpty() || Db::isPostgres(db) ? QString()
                                                                          : QStringLiteral(" INDEXED BY ") + filter.indeks;
    // Without full-text text, the page runs on the header key itself.
    if (filter.fts.isEmpty()) {
        kljucKolona = QStringLiteral("z.AZR_Cdi");
        sql = QStringLiteral("SELECT %1 FROM ArhivaZRT z%3 WHERE z.AZR_Cdi%2").arg(kolone, veze, indeks);
    } else {
        // The trigram index yields its headers in key order, so a page stops early.
        kljucKolona = QStringLiteral("ArhivaZRTTrazenje.rowid");
        sql = QStringLiteral("SELECT %1 FROM ArhivaZRTTrazenje JOIN ArhivaZRT z%3 ON z.AZR_Cdi = ArhivaZRTTrazenje.rowid "
                             "WHERE ArhivaZRTTrazenje MATCH ? AND ArhivaZRTTrazenje.rowid%2")
                  .arg(kolone, veze, indeks);
    }
    // On the key that drives the page, so the trigram index, too, starts at the range.
    if (filter.kljucOd)
        sql += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(kljucKolona);
    for (const QString& u : filter.uslovi)
        sql += QStringLiteral(" AND ") + u;
    // A count passes no limit and needs neither ORDER BY nor LIMIT.
    if (koliko)
        sql += QStringLiteral(" ORDER BY ") + kljucKolona + poredak + QStringLiteral(" LIMIT ?");
    QVariantList v;
    if (!filter.fts.isEmpty())
        v << filter.fts;
    v << kljuc;
    if (filter.kljucOd)
        v << *filter.kljucOd << *filter.kljucDo;
    v << filter.vrednosti;
    if (koliko)
        v << *koliko;
    try {
        return Db::run(db, QStringLiteral("read the archived headers"), sql, v);
    } catch (const Db::Error& e) {
        // A failure is not thrown on: it leaves its text for greska() and an empty optional.
        poslednjaGreska = OpisGreske(e);
        return std::nullopt;
    }
}

// Returns up to koliko headers after or before kljuc, always in ascending key order. For example,
// reading backward from key 100 returns rows 99, 98, 97, and pushing each to the front gives 97,
// 98, 99.
std::optional<std::deque<TZaglavlje>> TKursorZaglavlja::Strana(qint64 kljuc, bool napred, int koliko) const
{
    std::deque<TZaglavlje> out;
    // A filter already known to match nothing gives an empty page without any query.
    if (filter.nista)
        return out;
    // The missing analyser and JMBG columns are replaced by constants, so procitajZaglavlje still
    // finds 15 columns.
    std::optional<QSqlQuery> upit =
        Upit(kKolone.arg(imaAnalizator ? QStringLiteral("z.ZRT_OpiAnalizator") : QStringLiteral("1"),
                         imaJmbg ? QStringLiteral("z.PAC_CosJmbg") : QStringLiteral("NULL")),
             kljuc, napred, koliko);
    if (!upit)
        return std::nullopt;
    QSqlQuery& q = *upit;
    while (q.next()) {
        if (napred)
            out.push_back(procitajZaglavlje(q));
        else
            out.push_front(procitajZaglavlje(q));
    }
    // A damaged page can end a read early without an error on the row; the query's own
    // error then tells it.
    if (q.lastError().isValid()) {
        poslednjaGreska = OpisGreske(q);
        return std::nullopt;
    }
    return out;
}

// Counts the filtered headers whose key lies below doKljuca, using the backward comparison;
// without a bound, the largest qint64 counts them all.
std::optional<qint64> TKursorZaglavlja::Broj(std::optional<qint64> doKljuca) const
{
    if (filter.nista)
        return 0;
    // Keys are positive: below 0 is nothing, above the largest is everything.
    std::optional<QSqlQuery> q = Upit(QStringLiteral("count(*)"),
                                      doKljuca ? *doKljuca : std::numeric_limits<qint64>::max(), false, std::nullopt);
    if (!q)
        return std::nullopt;
    // A count always returns one row, so no row here means the query failed.
    if (!q->next()) {
        poslednjaGreska = OpisGreske(*q);
        return std::nullopt;
    }
    return q->value(0).toLongLong();
}

// Returns the 1-based position of the current header and the total, each read once and then cached
// until Otvori or Osvezi resets it. For example, with filtered keys 5, 9 and 12 and 12 current,
// two keys lie below it, so the position is 3.
std::optional<std::pair<qint64, qint64>> TKursorZaglavlja::Polozaj()
{
    const TZaglavlje* z = Tekuce();
    if (!z)
        return std::nullopt;
    if (!redniBroj) {
        const std::optional<qint64> pre = Broj(z->AZR_Cdi);
        if (!pre)
            return std::nullopt;
        redniBroj = *pre + 1;
    }
    if (!ukupno) {
        ukupno = Broj(std::nullopt);
        if (!ukupno)
            return std::nullopt;
    }
    // A day archived meanwhile shows up at the end.
    ukupno = std::max(*ukupno, *redniBroj);
    // The total is raised to at least the position before it is returned.
    return std::pair{*redniBroj, *ukupno};
}

// All state is reset before the read, so a failed open leaves the cursor closed with no current
// header. The first page starts at key 0, since keys are positive.
bool TKursorZaglavlja::Otvori(const TFilter& f)
{
    filter = f;
    prozor.clear();
    pozicija = -1;
    otvoren = false;
    ukupno.reset();
    auto strana = Strana(0, true, kStrana);
    if (!strana)
        return false;
    prozor = std::move(*strana);
    krajNazad = true;
    // On an empty result, pozicija is -1, so Tekuce() returns null.
    pozicija = prozor.empty() ? -1 : 0;
    redniBroj = 1;
    otvoren = true;
    return true;
}

// Reads the filtered headers again around the current key, after rows may have been archived or
// the filter's results changed; the cached position and total are dropped.
bool TKursorZaglavlja::Osvezi()
{
    if (!otvoren)
        return Otvori(filter);
    redniBroj.reset();
    ukupno.reset();
    const qint64 kljuc = Tekuce() ? Tekuce()->AZR_Cdi : 0;
    // The page from the current header on, and the one before it.
    auto posle = Strana(kljuc - 1, true, kStrana);
    // The page before is read only after the page from the current key on has succeeded.
    auto pre = posle ? Strana(kljuc, false, kStrana) : std::nullopt;
    if (!posle || !pre)
        return false;
    // When nothing is found on either side of the key, the cursor reopens from the start.
    if (posle->empty() && pre->empty())
        return Otvori(filter);
    // A short page before means there is nothing further back.
    krajNazad = int(pre->size()) < kStrana;
    prozor = std::move(*pre);
    // The position lands on the first header of the later page: the current header if it still
    // matches, otherwise the next one.
    pozicija = int(prozor.size());
    for (TZaglavlje& z : *posle)
        prozor.push_back(std::move(z));
    // The current header left the filter: the one after it, else the last.
    if (pozicija >= int(prozor.size()))
        pozicija = int(prozor.size()) - 1;
    return true;
}

// Null when the cursor is closed or empty, or when pozicija lies outside the window.
const TZaglavlje* TKursorZaglavlja::Tekuce() const
{
    if (pozicija < 0 || pozicija >= int(prozor.size()))
        return nullptr;
    return &prozor[size_t(pozicija)];
}

// Trims a window larger than 3 * kStrana. If kStrana were 100, a window of 301 with pozicija 150
// loses its front header and pozicija becomes 149. Dropping from the front clears krajNazad,
// because the window then no longer starts at the first header.
void TKursorZaglavlja::Skrati()
{
    const int najvise = 3 * kStrana;
    while (int(prozor.size()) > najvise && pozicija > kStrana) {
        prozor.pop_front();
        --pozicija;
        krajNazad = false;
    }
    // Headers after the current one are dropped only while more than kStrana + 1 of them are left,
    // so a forward move needs no read right away.
    while (int(prozor.size()) > najvise && int(prozor.size()) - pozicija > kStrana + 1) {
        prozor.pop_back();
    }
}

// At the end of the window, the next page is read after the last key held; the error text is
// cleared first, so it describes only this move.
bool TKursorZaglavlja::Sledeci()
{
    poslednjaGreska.clear();
    if (!otvoren || prozor.empty())
        return false;
    if (pozicija + 1 >= int(prozor.size())) {
        // Asked again even past the known end: a day archived meanwhile follows on.
        auto strana = Strana(prozor.back().AZR_Cdi, true, kStrana);
        if (!strana)
            return false;
        for (TZaglavlje& z : *strana)
            prozor.push_back(std::move(z));
        // The read found nothing new, so the position stays where it was.
        if (pozicija + 1 >= int(prozor.size()))
            return false;
    }
    ++pozicija;
    // The cached position follows the move only if it was already known.
    if (redniBroj)
        ++*redniBroj;
    Skrati();
    return true;
}

// Mirrors Sledeci: at the front of the window, the page before it is read, unless krajNazad
// already says there is none.
bool TKursorZaglavlja::Prethodni()
{
    poslednjaGreska.clear();
    if (!otvoren || prozor.empty())
        return false;
    if (pozicija == 0) {
        if (krajNazad)
            return false;
        auto strana = Strana(prozor.front().AZR_Cdi, false, kStrana);
        if (!strana)
            return false;
        krajNazad = int(strana->size()) < kStrana;
        // The current index shifts by the number of headers put in front. Iterating in reverse
        // keeps the window in ascending key order.
        pozicija += int(strana->size());
        for (auto it = strana->rbegin(); it != strana->rend(); ++it)
            prozor.push_front(std::move(*it));
        // An empty earlier page leaves the cursor at its first header and returns false.
        if (pozicija == 0)
            return false;
    }
    --pozicija;
    if (redniBroj)
        --*redniBroj;
    Skrati();
    return true;
}

// When the window already holds the first header, it moves there without a query; otherwise the
// cursor reopens.
bool TKursorZaglavlja::Prvi()
{
    if (krajNazad && !prozor.empty()) {
        pozicija = 0;
        redniBroj = 1;
        return true;
    }
    return Otvori(filter);
}

// Walks every filtered header from the start in its own pages, leaving the window and position
// untouched. A callback that returns false stops the walk with true; false is returned only when a
// page fails to read.
bool TKursorZaglavlja::ZaSvako(const std::function<bool(const TZaglavlje&)>& zaSvako) const
{
    qint64 kljuc = 0;
    for (;;) {
        auto strana = Strana(kljuc, true, kStrana);
        if (!strana)
            return false;
        for (const TZaglavlje& z : *strana) {
            if (!zaSvako(z))
                return true;
        }
        // A page shorter than kStrana is the last one.
        if (int(strana->size()) < kStrana)
            return true;
        kljuc = strana->back().AZR_Cdi;
    }
}

// Counting stops once granica is reached. For example, with granica 3 the callback returns true at
// 1 and 2 and false at 3, so a positive granica caps the result at its own value.
std::optional<int> TKursorZaglavlja::Prebroj(int granica) const
{
    int n = 0;
    const bool ok = ZaSvako([&n, granica](const TZaglavlje&) { return ++n < granica; });
    if (!ok)
        return std::nullopt;
    return n;
}

// ---------------------------------------------------------------------------------------

int TStavkeModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : int(stavke.size());
}

int TStavkeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : BrojKolona;
}

// Gives the field name of each column, in the order of the column enum. Out of range gives an
// empty string.
QString TStavkeModel::Polje(int kolona)
{
    static const char* const polja[BrojKolona] = {
        "ZRT_CosIdentNo", "SFK_CosSkracenica", "SFK_DssNaziv", "SRT_CosRezultat", "ARI_DssIme",
        "SRT_OpiDisketa", "SRT_CosPatVred", "SRT_DssPrioritet", "SRT_VldDatum", "MAX_NusZeneOd",
        "MAX_NusZeneDo", "MAX_NusMuskarciOd", "MAX_NusMuskarciDo", "SFK_CosJedinice", "SRT_CosDelta",
        "SRT_CosDeltaPrethodni"};
    return kolona >= 0 && kolona < BrojKolona ? QString::fromLatin1(polja[kolona]) : QString();
}

QVariant TStavkeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const naslovi[BrojKolona] = {
        QT_TR_NOOP("Id"), QT_TR_NOOP("Skraćenica"), QT_TR_NOOP("Naziv"), QT_TR_NOOP("Rezultat"), QT_TR_NOOP("Alarm"), QT_TR_NOOP("Disketa"), QT_TR_NOOP("Patološka vrednost"), QT_TR_NOOP("Prioritet"),
        QT_TR_NOOP("Datum analize"), QT_TR_NOOP("Žene od"), QT_TR_NOOP("Žene do"), QT_TR_NOOP("Muškarci od"), QT_TR_NOOP("Muškarci do"), QT_TR_NOOP("Jedinice"),
        QT_TR_NOOP("Delta"), QT_TR_NOOP("Prethodni")};
    // Only horizontal display titles are translated here; anything else is left to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < BrojKolona)
        return tr(naslovi[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant TStavkeModel::data(const QModelIndex& index, int role) const
{
    // Only the display role is answered, and a row past the list gives an empty value.
    if (!index.isValid() || index.row() >= stavke.size() || role != Qt::DisplayRole)
        return {};
    const TStavka& s = stavke[index.row()];
    switch (index.column()) {
    case Id: return s.ZRT_CosIdentNo;
    case Skracenica: return s.Skracenica();
    // This column shows the stored name, which can be empty, not the Naziv() fallback.
    case Naziv: return s.SFK_DssNaziv;
    case Rezultat: return s.Rezultat();
    case Alarm: return s.ARI_DssIme;
    case Disketa: return s.SRT_OpiDisketa.isNull() ? QString() : s.SRT_OpiDisketa.toString();
    case PatoloskaVrednost: return s.SRT_CosPatVred;
    case Prioritet: return s.SRT_DssPrioritet;
    case DatumAnalize: return prikazDatuma(s.SRT_VldDatum);
    case ZeneOd: return prikazBroja(s.MAX_NusZeneOd);
    case ZeneDo: return prikazBroja(s.MAX_NusZeneDo);
    case MuskarciOd: return prikazBroja(s.MAX_NusMuskarciOd);
    case MuskarciDo: return prikazBroja(s.MAX_NusMuskarciDo);
    case Jedinice: return s.SFK_CosJedinice;
    case Delta: return s.SRT_CosDelta;
    case Prethodni:
        // Shows the previous value with its date in parentheses, or nothing when there is no
        // previous value.
        return s.SRT_CosDeltaPrethodni.isEmpty()
                   ? QString()
                   : tr("%1 (%2)").arg(s.SRT_CosDeltaPrethodni, prikazDatuma(s.SRT_VldDeltaPrethodni));
    default: return {};
    }
}

// The reset around the swap makes attached views drop the old rows before the new list is in
// place.
void TStavkeModel::Postavi(QList<TStavka> nove)
{
    beginResetModel();
    stavke = std::move(nove);
    endResetModel();
}

// ---------------------------------------------------------------------------------------

TDataModule1::TDataModule1(QObject* parent)
    : QObject(parent)
    , ADOQPretragaZRT(fileName())
    , ADOQPretragaSRT(new TStavkeModel(this))
{
    setObjectName(QStringLiteral("DataModule1"));
    ADOQPretragaSRT->setObjectName(QStringLiteral("ADOQPretragaSRT"));
    // The global points to the most recently constructed module.
    DataModule1 = this;
}

TDataModule1::~TDataModule1()
{
    // The archive's connection is closed by its file name when the module is destroyed.
    Db::close(fileName());
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

QString TDataModule1::fileName()
{
    return Schema::fileName(Schema::File::Arhiva);
}

QSqlDatabase TDataModule1::Baza() const
{
    return Db::readOnlyConnection(fileName());
}

// Checks in order: that the file exists (SQLite only), that it opens, its schema version, the
// three required objects, then which optional ones exist, and last of all the pages of a SQLite
// file. Each failure returns its own outcome, which PorukaOtvaranja turns into text.
TDataModule1::Otvaranje TDataModule1::Otvori()
{
    // The archive counts as being on a server when Db::schemaOnServer names a schema for the file.
    const bool server = !Db::schemaOnServer(fileName()).isEmpty();
    if (!server && !QFileInfo(fileName()).isFile())
        return Otvaranje::NemaFajla;
    QSqlDatabase db = Baza();
    if (!db.isOpen())
        return Otvaranje::NijeBaza;
    const int verzija = Schema::version(db);
    // A negative version means no version could be read, so the file is treated as no database.
    if (verzija < 0)
        return Otvaranje::NijeBaza;
    // An archive written by a newer schema than this code knows is refused instead of being read
    // in part.
    if (verzija > Schema::latestVersion(Schema::File::Arhiva))
        return Otvaranje::NovijaVerzija;
    // Which of the archive's objects and columns there are, in the catalogue of each engine
    // (names folded to lower case on the server, as its schema made them).
    const auto ima = [&](const QString& objekat, const QString& kolona = {}) {
        const QString sql =
            !server ? (kolona.isEmpty() ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?")
                                        : QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"))
            : kolona.isEmpty() ? QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                                "c.relnamespace WHERE c.relname = lower(?) AND n.nspname = current_schema()")
                               : QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = "
                                                "current_schema() AND table_name = lower(?) AND column_name = lower(?)");
        QVariantList v{objekat};
        if (!kolona.isEmpty())
            v << kolona;
        const std::optional<QVariant> broj = vrednost(QStringLiteral("read the archive's catalogue"), sql, v);
        // A catalogue read that fails counts as the object being absent.
        return broj && broj->toInt() > 0;
    };
    if (!ima(QStringLiteral("ArhivaZRT")) || !ima(QStringLiteral("ArhivaSRT")) || !ima(QStringLiteral("qrySRT")))
        return Otvaranje::NijeArhiva;
    // The server's trigram indexes come with the schema (its form of the upgrade that made
    // SQLite's index).
    imaIndekse = ima(server ? QStringLiteral("ixArhivaZRT_TrazenjePrezime") : QStringLiteral("ArhivaZRTTrazenje"));
    // These flags decide later query shapes: full-text and dictionary search in NapraviFilter, and
    // the text, analyser, JMBG and delta columns in the item and header reads.
    imaRecnik = ima(QStringLiteral("ArhivaRecnik"));
    imaTekst = ima(QStringLiteral("qrySRT"), QStringLiteral("SRT_CosRezultatTekst"));
    ADOQPretragaZRT.imaAnalizator = ima(QStringLiteral("ArhivaZRT"), QStringLiteral("ZRT_OpiAnalizator"));
    // The JMBG column comes with schema version 6, and the delta and critical-value columns with
    // version 9.
    ADOQPretragaZRT.imaJmbg = verzija >= 6;
    imaDelta = verzija >= 9;
    // The server keeps its storage to itself.
    if (server)
        return Otvaranje::Otvorena;
    // Overwritten pages would otherwise only show as searches that end early.
    try {
        // quick_check(1) returns a single row: "ok", or the first problem it found.
        QSqlQuery q = Db::run(db, QStringLiteral("check the archive's pages"), QStringLiteral("PRAGMA quick_check(1)"));
        if (!q.next() || q.value(0).toString() != QLatin1String("ok")) {
            // What is kept is the query error if there was one, and otherwise the problem text the
            // check returned.
            poslednjaGreska = q.lastError().isValid() ? OpisGreske(q) : q.value(0).toString();
            return Otvaranje::Ostecena;
        }
    } catch (const Db::Error& e) {
        poslednjaGreska = OpisGreske(e);
        return Otvaranje::Ostecena;
    }
    return Otvaranje::Otvorena;
}

// Maps each outcome of Otvori to its message; Otvorena gives an empty string.
QString TDataModule1::PorukaOtvaranja(Otvaranje ishod)
{
    const QString putanja = QFileInfo(fileName()).absoluteFilePath();
    switch (ishod) {
    case Otvaranje::Otvorena: return {};
    case Otvaranje::NemaFajla:
        return QCoreApplication::translate("TDataModule1", "Arhiva ne postoji: nema datoteke %1. Program se zatvara.").arg(putanja);
    case Otvaranje::NijeBaza:
        return QCoreApplication::translate("TDataModule1", "Datoteka %1 nije baza podataka ili ne može da se otvori. Program se zatvara.")
            .arg(putanja);
    case Otvaranje::NijeArhiva:
        return QCoreApplication::translate("TDataModule1", "Datoteka %1 nije arhiva rezultata. Program se zatvara.").arg(putanja);
    case Otvaranje::NovijaVerzija:
        return QCoreApplication::translate("TDataModule1", "Arhivu %1 je zapisala novija verzija programa; ova verzija ne može da je čita. "
                              "Program se zatvara.")
            .arg(putanja);
    case Otvaranje::Ostecena:
        return QCoreApplication::translate("TDataModule1", "Arhiva %1 je oštećena: provera njenih stranica nije prošla, pa ne bi mogla da "
                              "prikaže sve rezultate. Vratite je iz rezervne kopije. Program se zatvara.")
            .arg(putanja);
    }
    return {};
}

QString TDataModule1::sqlSve()
{
    // Lists all headers, without the analyser and JMBG columns.
    return QStringLiteral(
        "SELECT ArhivaZRT.AZR_Cdi, ArhivaZRT.PAC_CdiPacijenti, ArhivaZRT.PAC_CosIdentNo, ArhivaZRT.PAC_DssIme, "
        "ArhivaZRT.PAC_DssPrezime, ArhivaZRT.ZRT_CosIdentNo, ArhivaZRT.PAC_DssPol, ArhivaZRT.PAC_VldDatumRodjenja, "
        "ArhivaZRT.PAC_OplStampaj, ArhivaZRT.ZRT_VldDatum, ArhivaZRT.PAC_StampajDatRodj, ArhivaZRT.PAC_DssKomentar, "
        "ArhivaZRT.PAC_DssOdelenje FROM ArhivaZRT");
}

// The items are reloaded even when the open failed; Otvori has emptied the window by then, so the
// items table is cleared.
bool TDataModule1::OtvoriZaglavlja(const TFilter& filter)
{
    const bool ok = ADOQPretragaZRT.Otvori(filter);
    if (!ok)
        poslednjaGreska = ADOQPretragaZRT.greska();
    return ADOQPretragaZRTAfterScroll() && ok;
}

bool TDataModule1::Sve()
{
    return OtvoriZaglavlja(TFilter{});
}

// Builds the filter from birth dates, then analysis dates, then texts, because the text plan
// depends on the key range and index chosen before it. Any failed read returns an empty optional,
// with the reason in poslednjaGreska.
std::optional<TFilter> TDataModule1::NapraviFilter(const TKriterijumi& k)
{
    TFilter f;
    QStringList opis;
    struct Tekst {
        QString kolona, t, indeks;
    };
    QList<Tekst> tekstovi;
    // An empty criterion adds neither description nor condition.
    const auto tekst = [&](const QString& t, const char* kolona, const char* naziv, const char* indeks) {
        if (t.isEmpty())
            return;
        opis << QStringLiteral("(%1=%2)").arg(QCoreApplication::translate("TDataModule1", naziv), t);
        tekstovi << Tekst{QString::fromLatin1(kolona), t, QString::fromLatin1(indeks)};
    };
    tekst(k.IdentBr, "ZRT_CosIdentNo", QT_TRANSLATE_NOOP("TDataModule1", "IdentNo"), "ixArhivaZRT_IdentDatum");
    tekst(k.Ime, "PAC_DssIme", QT_TRANSLATE_NOOP("TDataModule1", "Ime"), "ixArhivaZRT_Ime");
    tekst(k.Prezime, "PAC_DssPrezime", QT_TRANSLATE_NOOP("TDataModule1", "Prezime"), "ixArhivaZRT_Prezime");

    QSqlDatabase db = Baza();
    // The engine decides the pattern syntax and whether a column may carry SQLite's unary + to
    // stay off its index.
    const bool server = Db::isPostgres(db);
    // Keeps SQLite off an index where reading in key order is quicker; the server's planner
    // weighs that itself (and has no unary + on text).
    const QString bezIndeksa = server ? QStringLiteral("z.") : QStringLiteral("+z.");
    // Birth dates: few headers are found through the index, many by reading in key order
    // (where a page fills at once); a header without a birth date never matches.
    if (!k.DatumRodjenjaOd.isNull() || !k.DatumRodjenjaDo.isNull()) {
        QStringList u;
        QVariantList v;
        if (!k.DatumRodjenjaOd.isNull()) {
            opis << QCoreApplication::translate("TDataModule1", "(%1<=Datum rođenja)").arg(k.tekstDatumRodjenjaOd);
            // %1 is filled in later with "z." or with the no-index prefix, and with nothing for
            // the count below.
            u << QStringLiteral("%1PAC_VldDatumRodjenja >= ?");
            v << iso(k.DatumRodjenjaOd);
        }
        if (!k.DatumRodjenjaDo.isNull()) {
            opis << QCoreApplication::translate("TDataModule1", "(Datum rođenja<=%1)").arg(k.tekstDatumRodjenjaDo);
            // The upper bound is the next day, exclusive, so any time on the last day still
            // matches. The empty-text test is needed because '' sorts below every date, so with
            // only an upper bound, headers without a birth date would pass.
            u << QStringLiteral("%1PAC_VldDatumRodjenja < ?") << QStringLiteral("%1PAC_VldDatumRodjenja <> ''");
            v << iso(k.DatumRodjenjaDo.addDays(1));
        }
        bool mnogo = false;
        if (imaIndekse) {
            // The count is cut off at kGranicaIndeksaRodjenja; reaching it, for example 2000 of
            // 2000, is enough to choose reading in key order.
            const std::optional<QVariant> broj = vrednost(
                QStringLiteral("count the birth dates"),
                QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ArhivaZRT WHERE %1 LIMIT %2) AS r")
                    .arg(u.join(QStringLiteral(" AND ")).arg(QString()))
                    .arg(kGranicaIndeksaRodjenja),
                v);
            // A count that fails here makes the whole search fail.
            if (!broj)
                return std::nullopt;
            mnogo = broj->toInt() >= kGranicaIndeksaRodjenja;
        }
        // Many: read in key order, where a page fills at once; few: through the index, which
        // SQLite would not choose by itself.
        for (const QString& x : u)
            f.uslovi << x.arg(mnogo ? bezIndeksa : QStringLiteral("z."));
        // The birth-date index is forced only when few headers match; the text step below takes no
        // dictionary index when one is already set.
        if (imaIndekse && !mnogo)
            f.indeks = QStringLiteral("ixArhivaZRT_DatumRodjenja");
        f.vrednosti << v;
    }
    // Analysis dates: the archive grows day by day, so the headers of a range lie between
    // the lowest and the highest key of the range; the pages read only that stretch.
    if (!k.DatumOd.isNull() || !k.DatumDo.isNull()) {
        QStringList u;
        QVariantList v;
        if (!k.DatumOd.isNull()) {
            opis << QCoreApplication::translate("TDataModule1", "(%1<=Datum)").arg(k.tekstDatumOd);
            u << QStringLiteral("ZRT_VldDatum >= ?");
            v << iso(k.DatumOd);
        }
        if (!k.DatumDo.isNull()) {
            opis << QCoreApplication::translate("TDataModule1", "(Datum<=%1)").arg(k.tekstDatumDo);
            u << QStringLiteral("ZRT_VldDatum < ?");
            v << iso(k.DatumDo.addDays(1));
        }
        // Hops from day to day through the date index: as many lookups as days in the
        // range, never every header of a long range.
        const QString od = k.DatumOd.isNull() ? QString(QLatin1String("")) : iso(k.DatumOd);
        // The string "9999" sorts after every ISO date text, so an open upper end covers all days;
        // an empty lower bound matches every date.
        const QString doDatuma = k.DatumDo.isNull() ? QStringLiteral("9999") : iso(k.DatumDo.addDays(1));
        QSqlQuery q;
        try {
            // Each recursive step finds the next distinct date after the previous one. The outer
            // query then takes the lowest first key and the highest last key over those days, so
            // both are NULL when no day falls in the range.
            q = Db::run(db, QStringLiteral("find the keys of the analysis dates"), QStringLiteral(
            "WITH RECURSIVE dani(d) AS ("
            " SELECT (SELECT min(ZRT_VldDatum) FROM ArhivaZRT WHERE ZRT_VldDatum >= ?)"
            " UNION ALL"
            " SELECT (SELECT min(ZRT_VldDatum) FROM ArhivaZRT WHERE ZRT_VldDatum > dani.d) FROM dani WHERE dani.d < ?)"
            " SELECT min((SELECT AZR_Cdi FROM ArhivaZRT WHERE ZRT_VldDatum = dani.d ORDER BY AZR_Cdi LIMIT 1)),"
            " max((SELECT AZR_Cdi FROM ArhivaZRT WHERE ZRT_VldDatum = dani.d ORDER BY AZR_Cdi DESC LIMIT 1))"
            " FROM dani WHERE dani.d < ?"), {od, doDatuma, doDatuma});
        } catch (const Db::Error& e) {
            poslednjaGreska = OpisGreske(e);
            return std::nullopt;
        }
        if (!q.next()) {
            poslednjaGreska = OpisGreske(q);
            return std::nullopt;
        }
        // No day in the range means nothing can match, so the cursor skips its queries.
        if (q.value(0).isNull()) {
            f.nista = true;
        } else {
            f.kljucOd = q.value(0).toLongLong();
            f.kljucDo = q.value(1).toLongLong();
        }
        // The date conditions still apply inside the key range, because other days' headers can
        // lie between its ends; the no-index prefix keeps them from overriding the key order.
        for (const QString& x : u)
            f.uslovi << bezIndeksa + x;
        f.vrednosti << v;
    }
    // Text: through the trigram index, unless the analysis dates leave so few headers that
    // reading them is quicker, or a short text is rarer still.
    const bool uskiOpseg = f.kljucOd && *f.kljucDo - *f.kljucOd < kUskiOpsegKljuceva;
    // Shorter texts: the dictionary tells how many headers carry a value that holds them.
    // None: nothing matches. Few: those headers are found by their values' index, and the
    // other conditions are checked on them alone. Many: read in key order, where a page
    // fills after about kStrana * headers / many rows, while the index would read them all.
    int vodeci = -1;
    // Holds the smallest header count found so far among the short texts, and vodeci the index of
    // that text.
    qint64 najmanje = 0;
    bool krozRecnik = false;
    // The dictionary is consulted only when the date range is wide and the filter is not already
    // empty.
    if (imaRecnik && !uskiOpseg && !f.nista) {
        const std::optional<QVariant> najveci =
            vrednost(QStringLiteral("read the highest key"), QStringLiteral("SELECT max(AZR_Cdi) FROM ArhivaZRT"));
        if (!najveci)
            return std::nullopt;
        // The index reads about n rows for a value carried by n headers, while key order reads
        // about kStrana * highest key / n; the two costs meet at n = sqrt(kStrana * highest key).
        // If kStrana were 100 and the highest key 10,000,000, the limit would be about 31,622,
        // above the 20,000 floor.
        const qint64 granica = std::max(
            kRetkaVrednost, qint64(std::sqrt(double(TKursorZaglavlja::kStrana) * double(najveci->toLongLong()))));
        for (int i = 0; i < tekstovi.size(); ++i) {
            // Texts of three characters or more are left to the trigram index and are not counted
            // here.
            if (tekstovi[i].t.toUcs4().size() >= kNajkraciTrigram)
                continue;
            const std::optional<qint64> broj = BrojZaglavljaSaTekstom(tekstovi[i].kolona, tekstovi[i].t, granica);
            if (!broj)
                return std::nullopt;
            // The rarest short text leads, since its headers are the fewest to check.
            if (vodeci < 0 || *broj < najmanje) {
                vodeci = i;
                najmanje = *broj;
            }
        }
        // A short text that no value holds empties the whole search.
        f.nista = vodeci >= 0 && najmanje == 0;
        // A count above granica comes back as granica + 1, which fails the test here and leaves
        // key-order reading.
        krozRecnik = vodeci >= 0 && !f.nista && f.indeks.isEmpty() && najmanje <= granica;
    }
    QStringList fts;
    for (int i = 0; i < tekstovi.size(); ++i) {
        const Tekst& x = tekstovi[i];
        const QString obrazac = Pretraga::Obrazac(server, x.t);
        // For the leading text, the IN subquery narrows the rows through the column's index; the
        // plain pattern condition added below is still applied to them.
        if (krozRecnik && i == vodeci) {
            // NOCASE, as the index is; the condition below keeps exactly the headers that match.
            f.uslovi << QStringLiteral("z.%1 COLLATE NOCASE IN (SELECT ARE_DssVrednost FROM ArhivaRecnik "
                                       "WHERE ARE_CosKolona = ? AND %2)")
                            .arg(x.kolona, Pretraga::Sadrzi(server, QStringLiteral("ARE_DssVrednost")));
            // The column name and the pattern follow the subquery's two placeholders, in that
            // order.
            f.vrednosti << x.kolona << obrazac;
            f.indeks = x.indeks;
        }
        // The server's trigram indexes serve the condition itself.
        if (!server && imaIndekse && !uskiOpseg && !krozRecnik && x.t.toUcs4().size() >= kNajkraciTrigram) {
            // Long texts on SQLite, in a wide range, become phrases of a single MATCH and are not
            // checked again as conditions.
            fts << Pretraga::FtsFraza(x.kolona, x.t);
        } else {
            f.uslovi << Pretraga::Sadrzi(server, QStringLiteral("z.") + x.kolona);
            f.vrednosti << obrazac;
        }
    }
    // An empty string means no full-text join, as Upit tests.
    f.fts = fts.join(QStringLiteral(" AND "));
    f.opis = opis.join(QStringLiteral(" AND "));
    return f;
}

// Sums the headers carried by the dictionary values that hold the text. The result is capped at
// granica + 1, and that cap means "more than granica".
std::optional<qint64> TDataModule1::BrojZaglavljaSaTekstom(const QString& kolona, const QString& tekst,
                                                           qint64 granica) const
{
    // Each value has at least one header, so the first granica + 1 values are enough to
    // tell "more than granica" without reading a large dictionary to its end.
    const bool server = Db::isPostgres(Baza());
    QSqlQuery q;
    try {
        q = Db::run(Baza(), QStringLiteral("count the values of the dictionary"),
                    QStringLiteral("SELECT count(*), coalesce(sum(ARE_NuiBroj), 0) FROM (SELECT ARE_NuiBroj "
                                   "FROM ArhivaRecnik WHERE ARE_CosKolona = ? AND %1 LIMIT ?) AS r")
                        .arg(Pretraga::Sadrzi(server, QStringLiteral("ARE_DssVrednost"))),
                    {kolona, Pretraga::Obrazac(server, tekst), granica + 1});
    } catch (const Db::Error& e) {
        poslednjaGreska = OpisGreske(e);
        return std::nullopt;
    }
    if (!q.next()) {
        poslednjaGreska = OpisGreske(q);
        return std::nullopt;
    }
    // Since every value has at least one header, more than granica values means more than granica
    // headers. For example, with granica 20000 and 20001 values, the answer is 20001 whatever the
    // sum.
    return q.value(0).toLongLong() > granica ? granica + 1 : std::min(q.value(1).toLongLong(), granica + 1);
}

// Returns the first column of the first row. A query that fails, or returns no row, leaves its
// text in poslednjaGreska and gives an empty optional.
std::optional<QVariant> TDataModule1::vrednost(const QString& korak, const QString& sql, const QVariantList& v) const
{
    try {
        QSqlQuery q = Db::run(Baza(), korak, sql, v);
        if (q.next())
            return q.value(0);
        poslednjaGreska = OpisGreske(q);
    } catch (const Db::Error& e) {
        poslednjaGreska = OpisGreske(e);
    }
    return std::nullopt;
}

// The description is set only when the filter could be built.
bool TDataModule1::Pretrazi(const TKriterijumi& k, QString* opis)
{
    const std::optional<TFilter> f = NapraviFilter(k);
    if (!f)
        return false;
    if (opis)
        *opis = f->opis;
    return OtvoriZaglavlja(*f);
}

// A header without an ident number or a date has no items, and an empty list is returned without a
// query. Missing columns are replaced by NULL, so the indexes 15 to 23 below never shift; the
// items come in ASR_Cdi order.
std::optional<QList<TStavka>> TDataModule1::StavkeZaglavlja(const TZaglavlje& z) const
{
    QList<TStavka> out;
    if (z.ZRT_CosIdentNo.isEmpty() || z.ZRT_VldDatum.isEmpty())
        return out;
    QSqlQuery q;
    try {
        q = Db::run(Baza(), QStringLiteral("read the items of a header"), QStringLiteral(
        "SELECT ASR_Cdi, ZRT_CosIdentNo, SFK_CosSkracenica, SFK_DssNaziv, MAX_NusZeneOd, MAX_NusZeneDo, "
        "MAX_NusMuskarciOd, MAX_NusMuskarciDo, SFK_CosJedinice, SRT_CosRezultat, ARI_DssIme, SRT_OpiDisketa, "
        "SRT_CosPatVred, SRT_DssPrioritet, SRT_VldDatum, %1, %2 FROM qrySRT "
        "WHERE SRT_VldDatum = ? AND ZRT_CosIdentNo = ? ORDER BY ASR_Cdi")
                  .arg(imaTekst ? QStringLiteral("SRT_CosRezultatTekst, SRT_CosKanal")
                                : QStringLiteral("NULL, NULL"),
                       imaDelta ? QStringLiteral("SRT_CosDelta, SRT_CosDeltaPrethodni, SRT_VldDeltaPrethodni, "
                                                 "SRT_DssKriticnoJavljeno, SRT_DssKriticnoJavio, "
                                                 "SRT_VltKriticnoPotvrda, SRT_OplKriticnoProcitano")
                                : QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL")), {z.ZRT_VldDatum, z.ZRT_CosIdentNo});
    } catch (const Db::Error& e) {
        poslednjaGreska = OpisGreske(e);
        return std::nullopt;
    }
    while (q.next()) {
        TStavka s;
        s.ASR_Cdi = q.value(0).toLongLong();
        s.ZRT_CosIdentNo = q.value(1).toString();
        s.SFK_CosSkracenica = q.value(2).toString();
        s.SFK_DssNaziv = q.value(3).toString();
        s.MAX_NusZeneOd = q.value(4);
        s.MAX_NusZeneDo = q.value(5);
        s.MAX_NusMuskarciOd = q.value(6);
        s.MAX_NusMuskarciDo = q.value(7);
        s.SFK_CosJedinice = q.value(8).toString();
        s.SRT_CosRezultat = q.value(9);
        s.ARI_DssIme = q.value(10).toString();
        s.SRT_OpiDisketa = q.value(11);
        s.SRT_CosPatVred = q.value(12).toString();
        s.SRT_DssPrioritet = q.value(13).toString();
        s.SRT_VldDatum = q.value(14).toString();
        s.SRT_CosRezultatTekst = q.value(15);
        s.SRT_CosKanal = q.value(16).toString();
        s.SRT_CosDelta = q.value(17).toString();
        s.SRT_CosDeltaPrethodni = q.value(18).toString();
        s.SRT_VldDeltaPrethodni = q.value(19).toString();
        s.SRT_DssKriticnoJavljeno = q.value(20).toString();
        s.SRT_DssKriticnoJavio = q.value(21).toString();
        s.SRT_VltKriticnoPotvrda = q.value(22).toString();
        // A NULL flag reads as 0 and means not read back.
        s.SRT_OplKriticnoProcitano = q.value(23).toInt() != 0;
        out << s;
    }
    // A read that stopped on an error yields no partial list.
    if (q.lastError().isValid()) {
        poslednjaGreska = OpisGreske(q);
        return std::nullopt;
    }
    return out;
}

// A header without a patient gives an empty identity. The birth date is parsed from the first ten
// characters of the stored text.
Identitet::Pacijent TDataModule1::PacijentZaglavlja(const TZaglavlje& z) const
{
    if (z.BezPacijenta())
        return {};
    return {z.PAC_CosJmbg, z.PAC_DssPrezime, z.PAC_DssIme,
            QDate::fromString(z.PAC_VldDatumRodjenja.left(10), Qt::ISODate)};
}

// The history is looked up only when the archive has the JMBG column and the header has a patient;
// the search runs up to the day after the header's date, from the earliest QDate.
std::optional<Prethodni::Nalaz> TDataModule1::IstorijaPacijenta(const TZaglavlje& z) const
{
    Prethodni::Nalaz nalaz;
    if (ADOQPretragaZRT.imaJmbg && !z.BezPacijenta()) {
        try {
            // Every archived day up to the header's own, that one included.
            nalaz = Prethodni::ZaPacijenta(QSqlDatabase(), Baza(), PacijentZaglavlja(z), z.ZRT_CosIdentNo,
                                           QDate::fromString(z.ZRT_VldDatum.left(10), Qt::ISODate).addDays(1),
                                           QDate(1, 1, 1));
        } catch (const Db::Error& e) {
            poslednjaGreska = e.message();
            return std::nullopt;
        }
    }
    // When the patient was matched by JMBG or by name and date, the results of this very header
    // (same ident and day) are marked as current.
    if (nalaz.nacin == Identitet::Nacin::Jmbg || nalaz.nacin == Identitet::Nacin::ImeIDatum) {
        for (Prethodni::Rezultat& r : nalaz.rezultati)
            r.tekuci = r.identNo == z.ZRT_CosIdentNo && r.datum.toString(Qt::ISODate) == z.ZRT_VldDatum.left(10);
        return nalaz;
    }
    // Otherwise the history holds only this header's own items, each marked current and taken from
    // the archive.
    const std::optional<QList<TStavka>> svoje = StavkeZaglavlja(z);
    if (!svoje)
        return std::nullopt;
    for (const TStavka& s : *svoje) {
        Prethodni::Rezultat r;
        r.kanal = s.SRT_CosKanal;
        // A NULL value reads as 0.
        r.disketa = s.SRT_OpiDisketa.toInt();
        r.skracenica = s.SFK_CosSkracenica;
        r.naziv = s.SFK_DssNaziv;
        r.jedinice = s.SFK_CosJedinice;
        r.tekst = s.Rezultat();
        r.broj = Db::number(s.SRT_CosRezultat);
        r.datum = QDate::fromString(s.SRT_VldDatum.left(10), Qt::ISODate);
        r.identNo = s.ZRT_CosIdentNo;
        r.izArhive = true;
        r.tekuci = true;
        nalaz.rezultati << r;
    }
    return nalaz;
}

// With no current header, the table is emptied and the result is true. A failed item read also
// empties the table, but returns false.
bool TDataModule1::ADOQPretragaZRTAfterScroll()
{
    const TZaglavlje* z = ADOQPretragaZRT.Tekuce();
    std::optional<QList<TStavka>> stavke = z ? StavkeZaglavlja(*z) : QList<TStavka>{};
    ADOQPretragaSRT->Postavi(stavke ? *stavke : QList<TStavka>{});
    return stavke.has_value();
}

QString TDataModule1::BrojAnaliza() const
{
    // The count is the number of item rows of the current header, as text; "0" while the cursor is
    // closed.
    return ADOQPretragaZRT.Otvoren() ? QString::number(ADOQPretragaSRT->rowCount()) : QStringLiteral("0");
}

// Walks every filtered header with its items. An item read that fails stops the walk and returns
// false with that read's error; the cursor's own error is copied only when a page read failed.
bool TDataModule1::StampaniPodaci(
    const std::function<bool(const TZaglavlje&, const QList<TStavka>&)>& zaSvako) const
{
    bool ok = true;
    const bool prosao = ADOQPretragaZRT.ZaSvako([&](const TZaglavlje& z) {
        const std::optional<QList<TStavka>> stavke = StavkeZaglavlja(z);
        if (!stavke) {
            ok = false;
            return false;
        }
        return zaSvako(z, *stavke);
    });
    if (!prosao)
        poslednjaGreska = ADOQPretragaZRT.greska();
    return prosao && ok;
}

} // namespace Arhiva
