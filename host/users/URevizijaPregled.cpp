/*
 * Reads the audit table `tblRevizija` for both the window and the print. `Procitaj` binds a
 * `Filter` into one SELECT and maps the rows into `Red` with local times. `Vrste` and `Korisnici`
 * list the distinct values offered as choices. `Pripremi` loads the template (the folder's file
 * first, else the built-in resource), reads the rows, passes them as the `frRevizija` dataset with
 * a `Uslov` variable describing the filter, and prepares the report. Database calls throw
 * `Db::Error`; `Pripremi` turns that into `greska`.
 */
#include "users/URevizijaPregled.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "RegionalFormat.h"
#include "ReportData.h"
#include "ReportEngine.h"
#include "ReportTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

// Outside any namespace, as the resource's own registration is.
static void ucitajSablon()
{
    // Registers the `revizija` resource, without which the `:/revizija/` path does not open.
    Q_INIT_RESOURCE(revizija);
}

namespace RevizijaPregled {

namespace {
const QString kKorak = QStringLiteral("RevizijaPregled");

// The times are stored in UTC as ISO text, so a bound in the same form compares as text. An
// empty condition may come bound as NULL.
const Db::Statement kRedovi{"RevizijaPregled.redovi",
    "SELECT REV_CdiRevizija, REV_VltVreme, REV_DssKorisnik, REV_DssVrsta, REV_DssPredmet, REV_DssStaro, REV_DssNovo"
    " FROM tblRevizija WHERE REV_VltVreme >= COALESCE(?, '') AND REV_VltVreme < ?"
    " AND (COALESCE(?, '') = '' OR instr(lower(REV_DssPredmet), lower(?)) > 0)"
    " AND (COALESCE(?, '') = '' OR REV_DssKorisnik = ? COLLATE NOCASE)"
    " AND (COALESCE(?, '') = '' OR REV_DssVrsta = ?)"
    " ORDER BY REV_CdiRevizija"};
// The same query runs on every call; the kinds come out sorted by text.
const Db::Statement kVrste{"RevizijaPregled.vrste",
    "SELECT DISTINCT REV_DssVrsta FROM tblRevizija ORDER BY REV_DssVrsta"};
const Db::Statement kKorisnici{"RevizijaPregled.korisnici",
    "SELECT DISTINCT REV_DssKorisnik FROM tblRevizija ORDER BY REV_DssKorisnik COLLATE NOCASE"};

QString granica(const QDate& dan)
{
    // Local midnight in UTC, ISO text with milliseconds. In UTC+1, for example, the bound falls at
    // 23:00 UTC the day before.
    return dan.startOfDay().toUTC().toString(Qt::ISODateWithMs);
}

QStringList kolona(const QSqlDatabase& db, const Db::Statement& s)
{
    QStringList out;
    QSqlQuery& q = Db::run(db, kKorak, s);
    while (q.next())
        out << q.value(0).toString();
    // Finished so the shared query no longer holds its result set.
    q.finish();
    return out;
}

QString tekst(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("–") : v.toString();
}
} // namespace

QList<Red> Procitaj(const QSqlDatabase& db, const Filter& f)
{
    // An empty `od` compares as `''`, below every time. The end bound is the start of the day
    // after `do_`, exclusive, so the whole last day counts; an open end is "9999", which sorts
    // after ISO times of any four-digit year below it.
    const QString od = f.od.isValid() ? granica(f.od) : QString();
    const QString do_ = f.do_.isValid() ? granica(f.do_.addDays(1)) : QStringLiteral("9999");
    const QString pacijent = f.pacijent.trimmed();
    const QString korisnik = f.korisnik.trimmed();
    // Each optional condition takes its value twice: once to test for empty and once to match,
    // eight bindings in all.
    QSqlQuery& q = Db::run(db, kKorak, kRedovi, {od, do_, pacijent, pacijent, korisnik, korisnik, f.vrsta, f.vrsta});
    QList<Red> out;
    while (q.next()) {
        // Stored in UTC and converted here, so both the window and the print show local time.
        QDateTime vreme = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        out << Red{q.value(0).toLongLong(), vreme.toLocalTime(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5), q.value(6)};
    }
    q.finish();
    return out;
}

QStringList Vrste(const QSqlDatabase& db)
{
    return kolona(db, kVrste);
}

QStringList Korisnici(const QSqlDatabase& db)
{
    return kolona(db, kKorisnici);
}

QString Vreme(const QDateTime& vreme)
{
    return kratakDatum(vreme.date()) + QLatin1Char(' ') + vreme.toString(QStringLiteral("HH:mm:ss"));
}

Stampa::Priprema Pripremi(const QString& folder, const Filter& f, const Stampa::Promenljive& promenljive)
{
    Stampa::Priprema out;
    Report::Template t;
    // A laboratory's own design of the print wins over the one the program brings.
    const QString sablon = QDir(folder).filePath(Sablon());
    // A folder template that fails to load ends here with its error; the built-in one is not tried
    // instead.
    if (QFile::exists(sablon)) {
        if (!Report::load(sablon, t, &out.greska))
            return out;
    } else {
        ucitajSablon();
        QFile ugradjen(QStringLiteral(":/revizija/Revizija.frf"));
        if (!ugradjen.open(QIODevice::ReadOnly) || !Report::loadFromData(ugradjen.readAll(), Sablon(), t, &out.greska)) {
            // Sets a message when the open failed or the loader gave no reason, so a failure never
            // comes back without one.
            if (out.greska.isEmpty())
                out.greska = QStringLiteral("the built-in template Revizija.frf cannot be read");
            return out;
        }
    }
    QList<Red> redovi;
    try {
        // The rows come from the `Zirevor902.mdb` connection; `folder` only locates the template.
        redovi = Procitaj(Db::connection(QStringLiteral("Zirevor902.mdb")), f);
    } catch (const Db::Error& e) {
        out.greska = e.description();
        return out;
    }
    QList<QVariantList> podaci;
    for (const Red& r : redovi)
        podaci << QVariantList{Vreme(r.vreme), r.korisnik, r.vrsta, r.predmet, tekst(r.staro), tekst(r.novo)};
    Report::MemoryDataSource skup({QStringLiteral("Vreme"), QStringLiteral("Korisnik"), QStringLiteral("Vrsta"),
                                   QStringLiteral("Predmet"), QStringLiteral("Staro"), QStringLiteral("Novo")},
                                  podaci);
    QStringList uslovi;
    // For example "d1 – …, korisnik: x", with "…" marking an open end.
    uslovi << (f.od.isValid() ? kratakDatum(f.od) : QStringLiteral("…")) + QStringLiteral(" – ")
                  + (f.do_.isValid() ? kratakDatum(f.do_) : QStringLiteral("…"));
    if (!f.pacijent.trimmed().isEmpty())
        uslovi << QCoreApplication::translate("RevizijaPregled", "pacijent: %1").arg(f.pacijent.trimmed());
    if (!f.korisnik.trimmed().isEmpty())
        uslovi << QCoreApplication::translate("RevizijaPregled", "korisnik: %1").arg(f.korisnik.trimmed());
    if (!f.vrsta.isEmpty())
        uslovi << QCoreApplication::translate("RevizijaPregled", "vrsta: %1").arg(f.vrsta);
    Report::Data data;
    data.variables = {{QStringLiteral("Uslov"), uslovi.join(QStringLiteral(", "))}};
    // The caller's variables are added after `Uslov`.
    data.variables.insert(promenljive);
    data.add(Skup(), &skup);
    out.ok = Report::prepare(t, data, out.izvestaj, &out.greska);
    // `prazno` holds only on success: either no row matched or the engine produced no page.
    out.prazno = out.ok && (redovi.isEmpty() || out.izvestaj.pages.isEmpty());
    return out;
}

} // namespace RevizijaPregled
