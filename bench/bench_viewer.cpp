// The archive viewer on the ten-year archive (750 000 headers, 7.5 million items; --small:
// one year): from start to the first header with its items on screen, one step with its
// items, and each kind of search (with its first header and items), against a point lookup
// of one header by its key in the same run. Goals: first paint < 1 s, step < 20 ms, search
// < 100 ms, memory < 150 MB.
//
//   bench_viewer [--small] [--iter N] [--archive FILE] [benchmark flags]
//
// --archive reads FILE instead of the generated archive (for instance a copy of it with one
// index dropped, to see what that index is worth).
//
// The archive is the one bench_archive generates, cached in the build folder's bench-cache.
#include "ArhivaGenerator.h"
#include "DbConnection.h"
#include "UDataModule.h"
#include "UMain.h"
#include "YUDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace Arhiva;

namespace {
// Header count of the generated archive, 75 000 with --small. The point lookup draws keys 1 to
// this count, so an --archive file lacking a header at one of those keys ends the run.
qint64 zaglavlja = 750000;
// Set by --iter, at least 1. The point lookup and the step run ten times this many iterations, and
// each search runs this many.
int iteracija = 50;
// Set in main only after the window has shown its first header, so the benchmarks can run only
// after startup.
TDataModule1* dm = nullptr;
TfrmMain* prozor = nullptr;
// Filled by zabelezi and by the step loop in BM_Pretraga. The report in main walks it in name
// order because it is a std::map.
std::map<std::string, std::vector<double>> vremena; // ms per run, by benchmark
std::map<std::string, int> nadjeno; // headers found by each search, up to 1000

using ArhivaGenerator::umri;

// Takes a copy because it sorts. For an even count it takes the upper middle: {1, 2, 3, 4} gives
// 3. An empty list gives 0.
double medijana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double najvise(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Records one run twice: in seconds as the manual time the benchmark library reports, and in
// milliseconds under `ime` for the summary in main.
void zabelezi(benchmark::State& state, const std::string& ime, qint64 ns)
{
    state.SetIterationTime(ns / 1e9);
    vremena[ime].push_back(ns / 1e6);
}

// Each iteration opens a read-only connection, prepares and runs a query for one header by its
// key, and reads one field. The timer covers all of it. The fixed seed 42 repeats the same keys on
// every run.
void BM_TackastoCitanje(benchmark::State& state)
{
    QRandomGenerator slucajno(42);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(Db::readOnlyConnection(TDataModule1::fileName()));
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT AZR_Cdi, PAC_CdiPacijenti, PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, "
                                 "ZRT_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja, PAC_OplStampaj, ZRT_VldDatum, "
                                 "PAC_StampajDatRodj, PAC_DssKomentar, PAC_DssOdelenje FROM ArhivaZRT WHERE AZR_Cdi = ?"));
        q.addBindValue(qint64(slucajno.bounded(zaglavlja)) + 1);
        if (!q.exec() || !q.next())
            umri(Db::describeFailure(q));
        benchmark::DoNotOptimize(q.value(3).toString());
        zabelezi(state, "point lookup by key", t.nsecsElapsed());
    }
}

// Sve must succeed before stepping, or the run ends with the data module's error. Each iteration
// is one actSledeciExecute.
void BM_Korak(benchmark::State& state)
{
    if (!dm->Sve())
        umri(dm->greska());
    const QLineEdit* ident = prozor->findChild<QLineEdit*>(QStringLiteral("edtIdentBr"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        prozor->actSledeciExecute(); // the panel, the items and their count
        zabelezi(state, "step (next header with its items)", t.nsecsElapsed());
        benchmark::DoNotOptimize(ident->text());
    }
    // Only the state after the last step is checked for items.
    if (dm->ADOQPretragaSRT->rowCount() == 0)
        umri(QStringLiteral("a step showed no items"));
}

// One kind of search: the name under which it is registered and reported, and its criteria.
struct VrstaPretrage {
    std::string ime;
    TKriterijumi k;
};

QList<VrstaPretrage> pretrage()
{
    // The analysis-date ranges are relative to today, so they move with the day of the run. The
    // birth-date ranges are fixed.
    const QDate danas = QDate::currentDate();
    // Dates left out stay null QDate values.
    const auto k = [](QString ident, QString ime, QString prezime, QDate rOd = {}, QDate rDo = {}, QDate od = {},
                      QDate dd = {}) {
        TKriterijumi x;
        x.IdentBr = ident;
        x.Ime = ime;
        x.Prezime = prezime;
        x.DatumRodjenjaOd = rOd;
        x.DatumRodjenjaDo = rDo;
        x.DatumOd = od;
        x.DatumDo = dd;
        return x;
    };
    // A single day five years back; the one-month searches run from it to one month later.
    const QDate mesec = danas.addYears(-5);
    return {
        {"ident number, part", k("P00012", "", "")},
        {"ident number, 2 characters, frequent", k("07", "", "")},
        {"ident number, 1 character, nowhere", k("Z", "", "")},
        {"first name, part", k("", "ilja", "")},
        {"first name, 1 letter, frequent", k("", "a", "")},
        {"first name, 2 letters, nowhere", k("", "xq", "")},
        {"surname, part", k("", "", "đorđ")},
        {"surname, part, rare", k("", "", "šaqi")},
        {"surname, 1 letter, frequent", k("", "", "Č")},
        {"surname, 1 letter, rare", k("", "", "q")},
        {"surname, 1 letter, nowhere", k("", "", "x")},
        {"surname, 2 letters, frequent", k("", "", "ić")},
        {"surname, 2 letters, rare", k("", "", "aq")},
        {"surname, 2 letters, nowhere", k("", "", "xq")},
        {"surname, apostrophe", k("", "", "'")},
        {"surname, no match", k("", "", "Zzyzx")},
        {"first name and surname, 1 and 2 letters, rare", k("", "a", "aq")},
        {"birth date, one day", k("", "", "", QDate(1970, 5, 5), QDate(1970, 5, 5))},
        {"birth dates, ten years", k("", "", "", QDate(1950, 1, 1), QDate(1959, 12, 31))},
        {"analysis dates, one month", k("", "", "", {}, {}, mesec, mesec.addMonths(1))},
        {"analysis dates, ten years", k("", "", "", {}, {}, danas.addYears(-10), danas)},
        {"surname and one month", k("", "", "vić", {}, {}, mesec, mesec.addMonths(1))},
        {"surname, 2 letters, rare, and ten years", k("", "", "aq", {}, {}, danas.addYears(-10), danas)},
        {"ident, name and birth years", k("P0001", "Ana", "", QDate(1950, 1, 1), QDate(1979, 12, 31))},
    };
}

// Each iteration runs the search and hands its description to the window, timing both. Afterwards
// it counts the matches, capped at 1000, or -1 when Prebroj gives no value. It then times 20 steps
// through the result.
void BM_Pretraga(benchmark::State& state, const VrstaPretrage& p)
{
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QString opis;
        if (!dm->Pretrazi(p.k, &opis)) // filter, first header, its items
            umri(dm->greska());
        prozor->PretragaPrimenjena(opis);
        zabelezi(state, "search: " + p.ime, t.nsecsElapsed());
    }
    // How many it found (up to 1000), to tell rare from frequent.
    nadjeno["search: " + p.ime] = dm->ADOQPretragaZRT.Prebroj(1000).value_or(-1);
    // Stepping inside the result.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        // After a successful Sledeci the after-scroll handler shows that header's items. At the
        // end of the result only the failed call is timed. These times bypass the benchmark state,
        // so they appear only in main's summary.
        if (dm->ADOQPretragaZRT.Sledeci())
            dm->ADOQPretragaZRTAfterScroll();
        vremena["step inside: " + p.ime].push_back(t.nsecsElapsed() / 1e6);
    }
}

// ru_maxrss is the peak resident size, read as kilobytes, which is Linux's unit; main divides by
// 1024 to get MB.
long najvecaMemorijaKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}
} // namespace

int main(int argc, char** argv)
{
    // Only an unset variable is replaced; a set but empty one is left as it is.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString zadataArhiva;
    // Runs after benchmark::Initialize has removed the library's own flags, so any argument left
    // that is not one of these three ends the run.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--small")
            zaglavlja = 75000;
        else if (arg == "--archive" && i + 1 < argc)
            zadataArhiva = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (arg == "--iter" && i + 1 < argc)
            iteracija = std::max(1, std::atoi(argv[++i]));
        else
            umri(QStringLiteral("unknown argument %1").arg(QString::fromLocal8Bit(arg)));
    }
    const QString kes = QStringLiteral(LABHOST_BENCH_CACHE);
    const QString arhiva = zadataArhiva.isEmpty() ? ArhivaGenerator::kesirana(kes, zaglavlja, 10) : zadataArhiva;
    const QString radni = QDir(kes).filePath(QStringLiteral("viewer-run"));
    QDir().mkpath(radni);
    // An earlier link or file is removed first, because QFile::link does not overwrite an existing
    // entry.
    QFile::remove(QDir(radni).filePath(QStringLiteral("Arhiva.mdb")));
    // The viewer only reads: the cached file itself, under the name it opens.
    if (!QFile::link(arhiva, QDir(radni).filePath(QStringLiteral("Arhiva.mdb"))))
        umri(QStringLiteral("cannot link %1").arg(arhiva));
    QDir::setCurrent(radni);
    // Every dialog is printed to stderr and answered mrOk, so nothing waits for a user.
    YUDlg::setHandler([](const YUDlg::Request& r) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(r.text));
        return int(mrOk);
    });

    // Start to the first header with its items on screen, as the program does it.
    QElapsedTimer start;
    // The timer spans opening the data module, building and showing the window, and one round of
    // event processing.
    start.start();
    TDataModule1 dataModule;
    if (dataModule.Otvori() != TDataModule1::Otvaranje::Otvorena)
        umri(QStringLiteral("cannot open the archive"));
    TfrmMain glavni(&dataModule);
    glavni.JaviVelmaru = [] {};
    glavni.show();
    QCoreApplication::processEvents();
    const double prviPrikaz = start.nsecsElapsed() / 1e6;
    dm = &dataModule;
    prozor = &glavni;
    // The first paint counts only if the ident field shows text and the items query has rows.
    if (glavni.findChild<QLineEdit*>(QStringLiteral("edtIdentBr"))->text().isEmpty() ||
        dataModule.ADOQPretragaSRT->rowCount() == 0)
        umri(QStringLiteral("the first header or its items are missing"));

    // Registered at run time rather than by macro, since the benchmarks need dm and prozor and the
    // searches are built here. Manual time makes only the span measured by zabelezi count.
    benchmark::RegisterBenchmark("point lookup by key", BM_TackastoCitanje)
        ->Iterations(iteracija * 10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("step", BM_Korak)->Iterations(iteracija * 10)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const VrstaPretrage& p : pretrage())
        benchmark::RegisterBenchmark(("search/" + p.ime).c_str(), BM_Pretraga, p)
            ->Iterations(iteracija)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The median of the point lookup divides every median in the "x point" column; if it is 0,
    // that column prints 0.
    const double tacka = medijana(vremena["point lookup by key"]);
    const double memorija = najvecaMemorijaKb() / 1024.0;
    std::printf("\narchive: %lld headers, %lld items\n", zaglavlja, zaglavlja * 10);
    std::printf("%-55s %10s %10s %12s %8s\n", "", "median ms", "max ms", "x point", "goal");
    std::printf("%-55s %10.2f %10s %12s %8s\n", "first header with its items (start to screen)", prviPrikaz, "",
                "", prviPrikaz < 1000 ? "ok" : "MISSED");
    bool sviCiljevi = prviPrikaz < 1000;
    for (const auto& [ime, v] : vremena) {
        const double m = medijana(v);
        // Names starting with "step" get the 20 ms goal, which covers both the plain step and
        // every "step inside" line. Names starting with "search" get 100 ms, and the point lookup
        // gets none.
        const bool korak = ime.rfind("step", 0) == 0;
        const bool pretraga = ime.rfind("search", 0) == 0;
        const double cilj = korak ? 20 : pretraga ? 100 : 0;
        const bool ok = cilj == 0 || m < cilj;
        sviCiljevi = sviCiljevi && ok;
        const auto n = nadjeno.find(ime);
        // The found column shows 1000+ once the capped count reaches 1000, and -1 when counting
        // gave no value.
        std::printf("%-55s %10.3f %10.3f %12.1f %8s%s\n", ime.c_str(), m, najvise(v), tacka > 0 ? m / tacka : 0,
                    cilj == 0 ? "" : ok ? "ok" : "MISSED",
                    n == nadjeno.end() ? ""
                    : n->second >= 1000 ? "   (found 1000+)"
                                        : qPrintable(QStringLiteral("   (found %1)").arg(n->second)));
    }
    std::printf("%-55s %10.1f MB %19s %8s\n", "peak memory (resident)", memorija, "",
                memorija < 150 ? "ok" : "MISSED");
    // "All met" needs the first paint, every step and search median, and the memory peak within
    // their goals.
    std::printf("goals: first paint < 1000 ms, step < 20 ms, search < 100 ms (medians), memory < 150 MB: %s\n",
                sviCiljevi && memorija < 150 ? "all met" : "NOT all met");
    glavni.close();
    return 0;
}
