// The re-evaluation of a working day (300 patients, 3 000 items, 30 channels with three age
// bands each) against the plain writing of the same 3 000 rows in one transaction, on the
// same database file in the same run: (a) one UPDATE statement over all of them, (b) a
// prepared single-row UPDATE once per row. The run is measured when every flag changes and
// when every flag stays. Prints the ratios, then runs the progress window offscreen over
// the same day and prints how often its bar was painted.
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "evaluation/UProgressProveraPatVred.h"
#include "evaluation/UProvera.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "VremenaIzvestaj.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {
constexpr int kPacijenata = 300;
constexpr int kStavkiPoPacijentu = 10;
constexpr int kKanala = 30;
const QString kBaza = QStringLiteral("Zirevor902.mdb");
QList<qint64> stavke;

// Stops the whole program through qFatal with the driver's failure text, so a failed statement
// ends the run instead of being timed as if it had worked.
void izvrsi(QSqlQuery& q)
{
    if (!q.exec())
        qFatal("%s", qPrintable(Db::describeFailure(q)));
}

// Prepares a new query on the kBaza connection for each call and binds the values by position in
// list order, so the list must match the `?` placeholders one for one.
void izvrsi(const QString& sql, const QVariantList& vrednosti = {})
{
    QSqlQuery q(Db::connection(kBaza));
    if (!q.prepare(sql))
        qFatal("%s", qPrintable(Db::describeFailure(q)));
    for (const QVariant& v : vrednosti)
        q.addBindValue(v);
    izvrsi(q);
}

// kBaza is a bare file name, so the current directory and the program folder are pointed at the
// temporary folder before any connection opens it.
void pripremi(const QString& folder)
{
    QDir::setCurrent(folder);
    ProgramFolder::setPathForTesting(folder);
    if (const Schema::Result r = Schema::createFile(QDir(folder).filePath(kBaza), Schema::File::Zirevor902); !r)
        qFatal("%s", qPrintable(r.error));
    // All setup inserts run between this BEGIN and the COMMIT below: 30 channels, 90 bands, 300
    // patients, 300 headers and 3 000 items.
    izvrsi(QStringLiteral("BEGIN"));
    for (int k = 0; k < kKanala; ++k) {
        // Channel codes run from 100 to 129, and the print order is the loop index.
        izvrsi(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal, SFK_DssNaziv, "
                              "SFK_NuiRedosledStampe) VALUES (1, ?, ?, ?)"),
               {QString::number(100 + k), QStringLiteral("Analiza %1").arg(k), k});
        // Three age bands per channel: 0 days to 12 months, 1 to 18 years and 18 to 150 years. The
        // limits rise by one per band, so band 0 is women 3.0–6.0 and men 3.5–6.5, and band 2 is
        // women 5.0–8.0 and men 5.5–8.5.
        const char* const bands[][4] = {{"0", "dana", "12", "meseci"},
                                        {"1", "godina", "18", "godina"},
                                        {"18", "godina", "150", "godina"}};
        // The sub-select ties each band to the channel inserted just before it, which relies on
        // the largest id being that newest row.
        for (int b = 0; b < 3; ++b)
            izvrsi(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                                  "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                                  "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) VALUES ("
                                  "(SELECT max(SFK_CdiSifrarnikKanala) FROM tblSifrarnikKanala), ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromLatin1(bands[b][0]), QString::fromLatin1(bands[b][1]), QString::fromLatin1(bands[b][2]),
                    QString::fromLatin1(bands[b][3]), 3.0 + b, 6.0 + b, 3.5 + b, 6.5 + b});
    }
    // Birth dates lie (p*97)%30000 days back. For example, p=1 gives 97 days (the first band) and
    // p=299 gives 29 003 days. Odd p are men, and every tenth patient (p%10==0) has the print flag
    // 0.
    const QDate danas = QDate::currentDate();
    for (int p = 0; p < kPacijenata; ++p) {
        const QString ident = QStringLiteral("P%1").arg(p);
        izvrsi(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja, "
                              "PAC_StampajDatRodj) VALUES (?, ?, ?, ?)"),
               {ident, p % 2 ? QStringLiteral("muški") : QStringLiteral("ženski"),
                danas.addDays(-(p * 97) % 30000).toString(Qt::ISODate), p % 10 ? 1 : 0});
        // One header per patient; the items below attach to it through the largest header id, as
        // the bands do.
        izvrsi(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"), {ident});
        // Patient p gets ten consecutive channels from 100+p%30, wrapping at 30. Results are 2.0
        // plus a tenth of (p*7+i*3)%90, so they run from 2.0 to 10.9. For example, p=1, i=2 gives
        // 13, which is 3.3. This spreads values below, inside and above the limits.
        for (int i = 0; i < kStavkiPoPacijentu; ++i)
            izvrsi(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                                  "SRT_CosKanal, SRT_CosRezultat, SRT_OpiDisketa) VALUES ("
                                  "(SELECT max(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova), "
                                  "?, ?, 1)"),
                   {QString::number(100 + (p + i) % kKanala), QString::number(2.0 + ((p * 7 + i * 3) % 90) / 10.0)});
    }
    izvrsi(QStringLiteral("COMMIT"));
    // Keeps the ids of all 3 000 items for the per-row benchmark and for checking the count the
    // re-evaluation reports.
    QSqlQuery q(QStringLiteral("SELECT SRT_CdiStavkeRezulataTestova FROM tblStavkeRezultataTestova"),
                Db::connection(kBaza));
    while (q.next())
        stavke << q.value(0).toLongLong();
}

// One statement writes the flag on every row inside BEGIN IMMEDIATE, which takes the write lock at
// the start.
void BM_JedanUpdate(benchmark::State& state)
{
    QSqlDatabase db = Db::connection(kBaza);
    QSqlQuery begin(db), update(db), commit(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    update.prepare(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = ?"));
    commit.prepare(QStringLiteral("COMMIT"));
    int n = 0;
    for (auto _ : state) {
        izvrsi(begin);
        // Alternates "H" and an empty flag, so each iteration changes the value of every row
        // rather than rewriting the same one.
        update.bindValue(0, n++ % 2 ? QStringLiteral("") : QStringLiteral("H"));
        izvrsi(update);
        izvrsi(commit);
    }
}

// Same transaction shape, but the prepared UPDATE is executed once per stored id: 3 000 executions
// per iteration.
void BM_UpdatePoRedu(benchmark::State& state)
{
    QSqlDatabase db = Db::connection(kBaza);
    QSqlQuery begin(db), update(db), commit(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    update.prepare(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = ? "
                                  "WHERE SRT_CdiStavkeRezulataTestova = ?"));
    commit.prepare(QStringLiteral("COMMIT"));
    int n = 0;
    for (auto _ : state) {
        izvrsi(begin);
        const QString z = n++ % 2 ? QStringLiteral("") : QStringLiteral("L");
        for (qint64 k : stavke) {
            update.bindValue(0, z);
            update.bindValue(1, k);
            izvrsi(update);
        }
        izvrsi(commit);
    }
}

// Every flag of the day changes (the ranges were all edited): every row is written.
void BM_PonovnaProvera(benchmark::State& state)
{
    // Untimed, every flag is set to 'x' before each run, so each row is written, as the comment
    // above requires.
    QSqlQuery obrisi(Db::connection(kBaza));
    obrisi.prepare(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'x'"));
    for (auto _ : state) {
        state.PauseTiming();
        izvrsi(obrisi);
        state.ResumeTiming();
        // An empty progress callback. A run counts only if it succeeds and reports exactly as many
        // items as were stored.
        const Provera::Ishod i = Provera::PonovnaProvera(QStringLiteral("bench"), [](int) {});
        if (!i.ok || i.stavki != stavke.size())
            state.SkipWithError(qPrintable(i.greska));
    }
}

// Real time with at least one second per benchmark, since the cost is mostly database and file
// work rather than CPU.
BENCHMARK(BM_JedanUpdate)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_UpdatePoRedu)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
// The usual case: the code list closed after a few edits, most flags stay.
void BM_PonovnaProveraBezPromena(benchmark::State& state)
{
    // The untimed first run stores the computed flags, so the timed runs find them already equal.
    if (!Provera::PonovnaProvera(QStringLiteral("bench")).ok)
        state.SkipWithError("first run failed");
    for (auto _ : state) {
        const Provera::Ishod i = Provera::PonovnaProvera(QStringLiteral("bench"), [](int) {});
        if (!i.ok || i.stavki != stavke.size())
            state.SkipWithError(qPrintable(i.greska));
    }
}

BENCHMARK(BM_PonovnaProvera)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PonovnaProveraBezPromena)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform so that QApplication, which the progress window needs,
    // starts without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    // The day is built once. The four benchmarks run in registration order on the same file and
    // rows, so their times can be compared.
    pripremi(folder.path());
    VremenaIzvestaj izvestaj;
    benchmark::RunSpecifiedBenchmarks(&izvestaj);
    const double jedan = izvestaj.vremena["BM_JedanUpdate"];
    const double poRedu = izvestaj.vremena["BM_UpdatePoRedu"];
    const double provera = izvestaj.vremena["BM_PonovnaProvera"];
    const double bezPromena = izvestaj.vremena["BM_PonovnaProveraBezPromena"];
    // Ratios are printed only when the three times they divide by, or are divided into, are
    // positive.
    if (jedan > 0 && poRedu > 0 && provera > 0) {
        std::printf("one UPDATE of the %lld rows:        %8.2f ms\n", qlonglong(stavke.size()), jedan);
        std::printf("single-row UPDATE of each row:      %8.2f ms\n", poRedu);
        std::printf("re-evaluation, every flag changes:  %8.2f ms\n", provera);
        std::printf("re-evaluation, flags stay:          %8.2f ms\n", bezPromena);
        // The goals: all flags changing costs at most three single UPDATEs, and flags staying
        // costs at most one and a half.
        std::printf("ratio every flag changes / one UPDATE:         %.2f (goal: at most 3)\n", provera / jedan);
        std::printf("ratio every flag changes / single-row UPDATEs: %.2f\n", provera / poRedu);
        std::printf("ratio flags stay / one UPDATE:                 %.2f (goal: at most 1.5)\n", bezPromena / jedan);
    }

    // The window over the same day, every flag to be written: the bar painted meanwhile.
    izvrsi(QStringLiteral("UPDATE tblStavkeRezultataTestova SET SRT_CosPatVred = 'x'"));
    TfrmProgressProveraPatVred prozor;
    QElapsedTimer sat;
    sat.start();
    prozor.Pokreni();
    // Events are processed in waits of up to 50 ms while the window works, so its paints happen
    // and BrojCrtanja can count them.
    while (prozor.Radi())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("progress window: %s, %d items, %lld ms, bar painted %d times\n",
                prozor.PoslednjiIshod().ok ? "ok" : "FAILED", prozor.PoslednjiIshod().stavki,
                qlonglong(sat.elapsed()), prozor.BrojCrtanja());
    // The connection is closed before QTemporaryDir removes the folder when main returns.
    Db::close(kBaza);
    benchmark::Shutdown();
    return 0;
}
