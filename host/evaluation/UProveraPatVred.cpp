/*
 * Parses result text as a number and turns it into a reference-range flag for one channel of a
 * disk set. TProveraPatVred holds one connection. KanalZa and ProveriOpste read a channel's bands
 * through the private kanal helper, which keeps the rows of only the first channel key the query
 * returns. RefOpseg then picks the limits and compares. Proveri reports an unreadable result to
 * its operation's error file and overwrites the flag only when there is one; ProveriOpste clears
 * it first; OceniZaPacijenta returns it. The free functions build a fresh evaluator on the calling
 * thread's Zirevor902 connection for each call.
 */
#include "evaluation/UProveraPatVred.h"

#include "DbConnection.h"
#include "ErrorLog.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QByteArray>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {
// A channel's bands in the order the ranges were entered, of the first code-list row that
// has ranges. An inner join, so that only the rows of this channel are computed.
const Db::Statement kKanal{"ProveraPatVred.kanal",
    "SELECT s.SFK_CdiSifrarnikKanala, d.MAX_CdiMaxMin, d.DanaOd, d.DanaDo, d.MAX_NusZeneOd, d.MAX_NusZeneDo,"
    " d.MAX_NusMuskarciOd, d.MAX_NusMuskarciDo, m.MAX_NusKriticnoZeneOd, m.MAX_NusKriticnoZeneDo,"
    " m.MAX_NusKriticnoMuskarciOd, m.MAX_NusKriticnoMuskarciDo"
    " FROM tblSifrarnikKanala s INNER JOIN qryDani d ON d.SFK_CdiSifrarnikKanala = s.SFK_CdiSifrarnikKanala"
    " INNER JOIN tblMaxMinVrednosti m ON m.MAX_CdiMaxMin = d.MAX_CdiMaxMin"
    " WHERE s.SFK_CosKanal = ? AND s.SFK_OpiDisketa = ?"
    " ORDER BY d.MAX_CdiMaxMin"};
// The same bands selected by the code-list key itself instead of by channel number and disk set;
// ProveriOpste looks channels up this way.
const Db::Statement kKljuc{"ProveraPatVred.kljuc",
    "SELECT s.SFK_CdiSifrarnikKanala, d.MAX_CdiMaxMin, d.DanaOd, d.DanaDo, d.MAX_NusZeneOd, d.MAX_NusZeneDo,"
    " d.MAX_NusMuskarciOd, d.MAX_NusMuskarciDo, m.MAX_NusKriticnoZeneOd, m.MAX_NusKriticnoZeneDo,"
    " m.MAX_NusKriticnoMuskarciOd, m.MAX_NusKriticnoMuskarciDo"
    " FROM tblSifrarnikKanala s INNER JOIN qryDani d ON d.SFK_CdiSifrarnikKanala = s.SFK_CdiSifrarnikKanala"
    " INNER JOIN tblMaxMinVrednosti m ON m.MAX_CdiMaxMin = d.MAX_CdiMaxMin"
    " WHERE s.SFK_CdiSifrarnikKanala = ?"
    " ORDER BY d.MAX_CdiMaxMin"};

// A plain range test, so no locale setting can widen what counts as a digit.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The blanks QString::trimmed removes that plain ASCII can hold.
bool isBlank(char c)
{
    // The range '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

// Accepts [sign] digits [. digits] [e|E [sign] digits] between ASCII blanks, with at least one
// mantissa digit. Example: " -1.5e3 " is trimmed to "-1.5e3" (two mantissa digits, one exponent
// digit, i reaches n) and gives -1500. Any byte at 0x80 or above answers nullopt, not false, so
// the caller knows to retry with the QString form.
std::optional<bool> ProcitajBroj(std::string_view tekst, double& vrednost)
{
    for (const char c : tekst)
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt; // a non-ASCII blank may surround the number
    while (!tekst.empty() && isBlank(tekst.front()))
        tekst.remove_prefix(1);
    while (!tekst.empty() && isBlank(tekst.back()))
        tekst.remove_suffix(1);
    // i walks the text once. digits counts mantissa digits on both sides of the point, so ".5" and
    // "5." pass, while "." or a lone "+" does not.
    size_t i = 0;
    const size_t n = tekst.size();
    if (i < n && (tekst[i] == '+' || tekst[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && isDigit(tekst[i])) {
        ++i;
        ++digits;
    }
    if (i < n && tekst[i] == '.') {
        ++i;
        while (i < n && isDigit(tekst[i])) {
            ++i;
            ++digits;
        }
    }
    // This also catches empty or all-blank text. It therefore guarantees that tekst is non-empty
    // for tekst.front() below. "<5" ends here too, with no digit before the '<'.
    if (digits == 0)
        return false;
    // The exponent needs a digit of its own: "1e" and "1e+" are false.
    if (i < n && (tekst[i] == 'e' || tekst[i] == 'E')) {
        ++i;
        if (i < n && (tekst[i] == '+' || tekst[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && isDigit(tekst[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over fails. Examples: "5,1" stops at the comma, and "5 mg" stops at the inner
    // blank, which trimming did not remove.
    if (i != n)
        return false;
    // from_chars rounds as QString::toDouble does and costs a fraction of it, which a
    // re-evaluation of the whole day pays once per item. Out of range it leaves the
    // decision to toDouble.
    const char* pocetak = tekst.data() + (tekst.front() == '+' ? 1 : 0);
    double d = 0;
    const auto [kraj, greska] = std::from_chars(pocetak, tekst.data() + n, d);
    bool ok = greska == std::errc() && kraj == tekst.data() + n;
    if (!ok)
        d = QString::fromLatin1(tekst.data(), qsizetype(n)).toDouble(&ok); // always the C format
    if (!ok || !std::isfinite(d))
        return false;
    // vrednost is written only on success; on false the caller's variable keeps what it held.
    vrednost = d;
    return true;
}

// Trimming with QString first removes Unicode blanks. Any non-ASCII character that is left then
// fails. So the byte form below always gets pure ASCII, always answers, and value_or(false) only
// unwraps its result.
bool ProcitajBroj(const QString& tekst, double& vrednost)
{
    const QString s = tekst.trimmed();
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false; // a number is ASCII between its blanks
    const QByteArray ascii = s.toLatin1();
    return ProcitajBroj(std::string_view(ascii.constData(), size_t(ascii.size())), vrednost).value_or(false);
}

TProveraPatVred::TProveraPatVred(QSqlDatabase database)
    : db(database)
{
}

// The operation's name as it appears in the error message; empty for a value outside the enum.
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

// Each operation writes to its own file, so a logged failure shows which caller hit it; empty for
// a value outside the enum.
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

// Two translatable parts in the TProveraPatVred context, with the untranslated operation name
// between them.
QString TProveraPatVred::PorukaGreske(Operacija op)
{
    return QCoreApplication::translate("TProveraPatVred", "Došlo je do greške u proc. ") + ImeOperacije(op) +
           QCoreApplication::translate("TProveraPatVred", ", verovatno parametri regionalnih podešavanja nisu u redu. \r"
                          "Decimal symbol mora biti tačka, digit grouping symbol mora biti "
                          "zarez i list separator mora biti tačka zarez!");
}

// The first row's code-list key (column 0) is taken as the channel. Bands come only from rows with
// that same key, read from column 2 on. A second code-list row for the same channel and disk set
// is skipped. The inner joins mean no rows, and so nullopt, both for an unknown channel and for
// one without ranges.
std::optional<RefOpseg::Kanal> TProveraPatVred::kanal(const Db::Statement& upit, const QVariantList& vrednosti,
                                                      const QString& korak)
{
    QSqlQuery& q = Db::run(db, korak, upit, vrednosti);
    std::optional<RefOpseg::Kanal> k;
    qint64 sfk = 0;
    while (q.next()) {
        if (!k) {
            k.emplace();
            sfk = q.value(0).toLongLong();
        }
        if (q.value(0).toLongLong() != sfk)
            continue;
        k->bandovi << RefOpseg::BandIz(q, 2);
    }
    // Db::run hands back a query that outlives this call, so the driver is told that no more rows
    // will be fetched.
    q.finish();
    return k;
}

std::optional<RefOpseg::Kanal> TProveraPatVred::KanalZa(int disketa, const QString& kanalBr, const QString& korak)
{
    return kanal(kKanal, {kanalBr, disketa}, korak);
}

// Empty channel or result returns before any lookup. The lookup runs before the number is read, so
// a Db::Error from it propagates even for a non-numeric result. The age is always given, so only a
// band covering it applies. Example: band 0..36500 days with women 3.5-5.0; a result of 5.1 gives
// "H". A result of 4.0 gives "", which leaves patVred as it was.
void TProveraPatVred::Proveri(Operacija op, int starostDana, int disketa, const QString& kanalBr,
                              const QString& rezultat, QString& patVred)
{
    if (kanalBr.isEmpty() || rezultat.isEmpty())
        return;
    // The Thread variants pick the sex exactly as their main-thread twins do.
    const bool zene = op == Operacija::ZaZeneLiH || op == Operacija::ZaZeneLiHThread;
    const std::optional<RefOpseg::Kanal> k =
        KanalZa(disketa, kanalBr, zene ? QStringLiteral("ADOQProveraPatVredZLiH") : QStringLiteral("ADOQProveraPatVredMLiH"));

    double vrednost = 0;
    if (!ProcitajBroj(rezultat, vrednost)) {
        ErrorLog::write(DatotekaGreske(op), {PorukaGreske(op)});
        return;
    }
    if (!k)
        return;
    const QString z = RefOpseg::Zastava(
        vrednost, RefOpseg::GraniceZa(*k, zene ? RefOpseg::Pol::Zenski : RefOpseg::Pol::Muski, starostDana));
    if (!z.isEmpty())
        patVred = z;
}

void TProveraPatVred::ProveriOpste(bool zene, int sfkCdi, QString& patVred, double rezultat)
{
    patVred.clear();
    const QString korak = QStringLiteral("ADOQProveraPatVredOpsteM");
    if (const std::optional<RefOpseg::Kanal> k = kanal(kKljuc, {sfkCdi}, korak))
        patVred = RefOpseg::Zastava(
            rezultat, RefOpseg::GraniceZa(*k, zene ? RefOpseg::Pol::Zenski : RefOpseg::Pol::Muski, std::nullopt));
}

// Returns "" without querying when the channel is empty or the result is unreadable, and writes
// nothing to an error file. Otherwise the patient's sex and, when allowed, age in days as of today
// choose the limits through ZaPacijenta.
QString TProveraPatVred::OceniZaPacijenta(const RefOpseg::Pacijent& p, int disketa, const QString& kanalBr,
                                          const QString& rezultat, const QString& korak)
{
    double vrednost = 0;
    if (kanalBr.isEmpty() || !ProcitajBroj(rezultat, vrednost))
        return QStringLiteral("");
    const std::optional<RefOpseg::Kanal> k = KanalZa(disketa, kanalBr, korak);
    return k ? RefOpseg::Zastava(vrednost, RefOpseg::ZaPacijenta(*k, p, QDate::currentDate())) : QStringLiteral("");
}

namespace {
// A new evaluator on this thread's Zirevor902 connection for every call, so nothing is kept
// between calls.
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

// false selects the men's limits; the women's twin below passes true.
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
