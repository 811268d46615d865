/*
 * Decides which reference limits apply to a result and turns a value into a flag; the same
 * decision is also available inside SQL. A channel's bands are read either per channel or all at
 * once by Opsezi::Ucitaj. GraniceZa picks one band by age in days, or spans all bands when there
 * is no age, then narrows by sex; Zastava compares. PoznajFunkcije registers two SQLite functions
 * that share one snapshot of the ranges and today's date. Each registration holds its own
 * shared_ptr copy, which SQLite frees.
 */
#include "evaluation/UReferentniOpseg.h"

#include "DbConnection.h"
#include "DbTransaction.h"
#include "evaluation/UProveraPatVred.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>

namespace RefOpseg {

namespace {
// Compared exactly, diacritics included and without case folding, by PolIz.
const QString kZenski = QStringLiteral("ženski");
const QString kMuski = QStringLiteral("muški");

// Disk set 3 and channel "12" give "3|12".
QString kljucKanala(int disketa, const QString& kanal)
{
    return QString::number(disketa) + QLatin1Char('|') + kanal;
}

// manja and veca leave a side open when either sex leaves it open. Example: women's lower 3.5 and
// men's 4.0 give 3.5, but a missing women's upper limit makes the combined upper limit missing.
std::optional<double> manja(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return std::nullopt;
    return std::min(*a, *b);
}

std::optional<double> veca(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b)
        return std::nullopt;
    return std::max(*a, *b);
}

// Lowest and highest limit over all bands, an absent limit left out.
Granice raspon(const Kanal& k, bool zene)
{
    // Unlike manja and veca, an absent limit is skipped rather than opening the side. Example:
    // lower limits 3 and 2.5 with upper limits 5 and none give 2.5-5.
    Granice r;
    for (const Band& b : k.bandovi) {
        const Granice& g = zene ? b.zene : b.muskarci;
        if (g.donja && (!r.donja || *g.donja < *r.donja))
            r.donja = g.donja;
        if (g.gornja && (!r.gornja || *g.gornja > *r.gornja))
            r.gornja = g.gornja;
        if (g.kriticnaDonja && (!r.kriticnaDonja || *g.kriticnaDonja < *r.kriticnaDonja))
            r.kriticnaDonja = g.kriticnaDonja;
        if (g.kriticnaGornja && (!r.kriticnaGornja || *g.kriticnaGornja > *r.kriticnaGornja))
            r.kriticnaGornja = g.kriticnaGornja;
    }
    return r;
}
} // namespace

std::optional<double> Granica(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

Pol PolIz(const QString& pacDssPol)
{
    if (pacDssPol == kZenski)
        return Pol::Zenski;
    if (pacDssPol == kMuski)
        return Pol::Muski;
    return Pol::Nepoznat;
}

// The birth date counts only with stampajDatRodj set. A QDate or QDateTime is used directly. Text
// is read from its first ten characters as yyyy-MM-dd, so a trailing time part is ignored. A birth
// date of today gives 0; a later one gives none.
std::optional<int> Starost(const Pacijent& p, const QDate& danas)
{
    if (!p.stampajDatRodj)
        return std::nullopt;
    QDate rodjen;
    const int tip = p.datumRodjenja.metaType().id();
    if (tip == QMetaType::QDate || tip == QMetaType::QDateTime)
        rodjen = p.datumRodjenja.toDate();
    else if (!p.datumRodjenja.isNull())
        rodjen = QDate::fromString(p.datumRodjenja.toString().trimmed().left(10), Qt::ISODate);
    if (!rodjen.isValid() || rodjen > danas)
        return std::nullopt;
    return int(rodjen.daysTo(danas));
}

// No bands means no limits, even without an age. A band lacking either age bound is never chosen.
// Example: bands 0-30 and 31-36500 with age 30 take the first, because both ends are inclusive.
// The sex is combined only after the band is chosen.
std::optional<Granice> GraniceZa(const Kanal& k, Pol pol, std::optional<int> starostDana)
{
    if (k.bandovi.isEmpty())
        return std::nullopt;
    Granice zene, muskarci;
    if (starostDana) {
        const double s = *starostDana;
        const Band* nadjen = nullptr;
        for (const Band& b : k.bandovi) {
            if (b.danaOd && b.danaDo && *b.danaOd <= s && *b.danaDo >= s) {
                nadjen = &b;
                break;
            }
        }
        if (!nadjen)
            return std::nullopt;
        zene = nadjen->zene;
        muskarci = nadjen->muskarci;
    } else {
        zene = raspon(k, true);
        muskarci = raspon(k, false);
    }
    switch (pol) {
    case Pol::Zenski: return zene;
    case Pol::Muski: return muskarci;
    case Pol::Nepoznat: break;
    }
    return Granice{manja(zene.donja, muskarci.donja), veca(zene.gornja, muskarci.gornja),
                   manja(zene.kriticnaDonja, muskarci.kriticnaDonja), veca(zene.kriticnaGornja, muskarci.kriticnaGornja)};
}

std::optional<Granice> ZaPacijenta(const Kanal& k, const Pacijent& p, const QDate& danas)
{
    return GraniceZa(k, PolIz(p.pol), Starost(p, danas));
}

// A known-sex patient gets the column's sex in his own age band, even for the other sex's column.
std::optional<Granice> ZaKolonu(const Kanal& k, const Pacijent& p, Pol kolona, const QDate& danas)
{
    if (PolIz(p.pol) == Pol::Nepoznat)
        return ZaPacijenta(k, p, danas);
    return GraniceZa(k, kolona, Starost(p, danas));
}

QString Zastava(double vrednost, const std::optional<Granice>& g)
{
    if (!g)
        return QStringLiteral("");
    if (g->kriticnaDonja && vrednost < *g->kriticnaDonja)
        return QStringLiteral("LL");
    if (g->kriticnaGornja && vrednost > *g->kriticnaGornja)
        return QStringLiteral("HH");
    if (g->donja && vrednost < *g->donja)
        return QStringLiteral("L");
    if (g->gornja && vrednost > *g->gornja)
        return QStringLiteral("H");
    return QStringLiteral("");
}

bool JeKriticna(const QString& zastava)
{
    return zastava == QLatin1String("HH") || zastava == QLatin1String("LL");
}

// Granice is filled as {lower, upper, critical lower, critical upper}. The women's limits come
// from offsets 2, 3, 6, 7 and the men's from 4, 5, 8, 9.
Band BandIz(const QSqlQuery& q, int od)
{
    const auto g = [&](int i) { return Granica(q.value(od + i)); };
    return Band{g(0), g(1), Granice{g(2), g(3), g(6), g(7)}, Granice{g(4), g(5), g(8), g(9)}};
}

// An unreadable result gives "" before the limits are looked at.
QString Zastava(const QString& rezultat, const std::optional<Granice>& g)
{
    double vrednost = 0;
    if (!ProcitajBroj(rezultat, vrednost))
        return QStringLiteral("");
    return Zastava(vrednost, g);
}

// The LEFT JOINs keep code-list rows without ranges. Sorting rows that have ranges first means the
// first insert into kljucevi, the one that is kept, points at a key with ranges whenever the disk
// set and channel have one.
Opsezi Opsezi::Ucitaj(QSqlDatabase db, const QString& korak)
{
    // Channels with ranges first, each band in the order the ranges were entered.
    QSqlQuery q = Db::run(
        db, korak,
        QStringLiteral("SELECT s.SFK_CdiSifrarnikKanala, s.SFK_OpiDisketa, s.SFK_CosKanal, d.MAX_CdiMaxMin,"
                       " d.DanaOd, d.DanaDo, d.MAX_NusZeneOd, d.MAX_NusZeneDo, d.MAX_NusMuskarciOd,"
                       " d.MAX_NusMuskarciDo, m.MAX_NusKriticnoZeneOd, m.MAX_NusKriticnoZeneDo,"
                       " m.MAX_NusKriticnoMuskarciOd, m.MAX_NusKriticnoMuskarciDo"
                       " FROM tblSifrarnikKanala s"
                       " LEFT JOIN qryDani d ON d.SFK_CdiSifrarnikKanala = s.SFK_CdiSifrarnikKanala"
                       " LEFT JOIN tblMaxMinVrednosti m ON m.MAX_CdiMaxMin = d.MAX_CdiMaxMin"
                       " ORDER BY d.MAX_CdiMaxMin IS NULL, d.MAX_CdiMaxMin, s.SFK_CdiSifrarnikKanala"));
    Opsezi o;
    while (q.next()) {
        const qint64 sfk = q.value(0).toLongLong();
        // operator[] creates the entry even for a row without ranges, so PoKljucu finds such a
        // channel with no bands, and GraniceZa answers it with none.
        Kanal& k = o.kanali[sfk];
        const QString kljuc = kljucKanala(q.value(1).toInt(), q.value(2).toString());
        if (!o.kljucevi.contains(kljuc))
            o.kljucevi.insert(kljuc, sfk);
        if (q.value(3).isNull())
            continue;
        k.bandovi << BandIz(q, 4);
    }
    return o;
}

// Key 0 means none, and PoKanalu treats it so.
qint64 Opsezi::Kljuc(int disketa, const QString& kanal) const
{
    return kljucevi.value(kljucKanala(disketa, kanal), 0);
}

const Kanal* Opsezi::PoKanalu(int disketa, const QString& kanal) const
{
    const qint64 k = Kljuc(disketa, kanal);
    return k ? PoKljucu(k) : nullptr;
}

// The pointer lives as long as this Opsezi does and stays valid only while it is not changed.
const Kanal* Opsezi::PoKljucu(qint64 sfk) const
{
    const auto it = kanali.constFind(sfk);
    return it == kanali.constEnd() ? nullptr : &*it;
}

namespace {
// The '!' flag of SQLite's printf keeps a ".0" on whole numbers, so 45 prints as "45.0". The
// buffer comes from sqlite3_mprintf and so must go back through sqlite3_free.
QString granica(double d)
{
    // SQLite's own rendering of a REAL as text, as the report showed it before.
    char* s = sqlite3_mprintf("%!.15g", d);
    const QString out = QString::fromUtf8(s);
    sqlite3_free(s);
    return out;
}
} // namespace

// Lower 3.5 with no upper limit gives "3.5 - ".
QString Tekst(const std::optional<Granice>& g)
{
    if (!g)
        return QStringLiteral("");
    return (g->donja ? granica(*g->donja) : QString()) + QStringLiteral(" - ") +
           (g->gornja ? granica(*g->gornja) : QString());
}

namespace {
// The snapshot both SQL functions read: the ranges and the date that ages are counted to.
struct Funkcije {
    Opsezi opsezi;
    QDate danas;
};

QString tekstVrednosti(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    // The byte count bounds the read, so the text is taken at its exact length.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Arguments 0-3: sfk, sex, birth date, PAC_StampajDatRodj; null without the channel.
const Kanal* kanalIPacijent(sqlite3_context* ctx, sqlite3_value** argv, Pacijent& p, const Funkcije*& f)
{
    // f is set before the NULL check, so callers always have it. A NULL key gives no channel, and
    // the functions then answer "" or NULL.
    f = static_cast<const std::shared_ptr<Funkcije>*>(sqlite3_user_data(ctx))->get();
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return nullptr;
    p.pol = tekstVrednosti(argv[1]);
    if (sqlite3_value_type(argv[2]) != SQLITE_NULL)
        p.datumRodjenja = tekstVrednosti(argv[2]);
    p.stampajDatRodj = sqlite3_value_int(argv[3]) != 0;
    return f->opsezi.PoKljucu(sqlite3_value_int64(argv[0]));
}

void kolona(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Pacijent p;
    const Funkcije* f = nullptr;
    const Kanal* k = kanalIPacijent(ctx, argv, p, f);
    // Anything other than 'Z' selects the men's column.
    const Pol pol = tekstVrednosti(argv[4]) == QLatin1String("Z") ? Pol::Zenski : Pol::Muski;
    const QByteArray t = Tekst(k ? ZaKolonu(*k, p, pol, f->danas) : std::nullopt).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since t dies when this function returns.
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}

void granicaFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Pacijent p;
    const Funkcije* f = nullptr;
    const Kanal* k = kanalIPacijent(ctx, argv, p, f);
    const std::optional<Granice> g = k ? ZaPacijenta(*k, p, f->danas) : std::nullopt;
    // A non-zero fifth argument asks for the upper limit and zero for the lower; a missing one
    // becomes SQL NULL.
    const std::optional<double> v = !g ? std::nullopt : sqlite3_value_int(argv[4]) ? g->gornja : g->donja;
    if (v)
        sqlite3_result_double(ctx, *v);
    else
        sqlite3_result_null(ctx);
}

void oslobodi(void* p)
{
    // Deletes one registration's shared_ptr copy; Funkcije itself goes with the last copy.
    delete static_cast<std::shared_ptr<Funkcije>*>(p);
}
} // namespace

void PoznajFunkcije(QSqlDatabase db, const QString& korak)
{
    sqlite3* h = Db::sqliteHandle(db);
    if (!h)
        throw Db::Error(korak, QStringLiteral("the connection is not an open SQLite database"));
    // The ranges and today's date are fixed now; later changes are seen only after another call.
    auto podaci = std::make_shared<Funkcije>(Funkcije{Opsezi::Ucitaj(db, korak), QDate::currentDate()});
    const auto registruj = [&](const char* ime, void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
        // Each function gets its own heap copy of the shared_ptr. SQLite destroys each copy
        // through oslobodi when that function is replaced or the connection closes. With five
        // declared arguments, calls with another count do not match these functions.
        if (sqlite3_create_function_v2(h, ime, 5, SQLITE_UTF8, new std::shared_ptr<Funkcije>(podaci), fn, nullptr,
                                       nullptr, oslobodi) != SQLITE_OK)
            throw Db::Error(korak, QString::fromUtf8(sqlite3_errmsg(h)));
    };
    registruj("RefOpsegKolone", kolona);
    registruj("RefOpsegGranica", granicaFn);
}

} // namespace RefOpseg
