// The transfer of a working day (300 patients, 3 000 items) into an archive that already
// holds ten years, against a plain INSERT of the same rows into the same archive.
//
//   bench_archive [--small] [--iter N] [benchmark flags]
//
// The ten-year archive (750 000 headers, 7.5 million items; --small: one year) is generated
// once into the build folder's bench-cache and copied for every run, so every run starts
// from the same file. Before timing, the query plans of the transfer are checked against
// that archive: the archive must be entered only by its keys, never scanned.
#include "ArchiveFixture.h"
#include "ArhivaGenerator.h"
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "archiving/UDMPrebacivanjeUArhivu.h"
#include "YUDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {
struct Velicina {
    qint64 zaglavlja; // headers already in the archive
    int stavkiPoZaglavlju;
};
Velicina velicina{750000, 10};
int iteracija = 3;
constexpr int kPacijenata = 300;
constexpr int kStavkiPoPacijentu = 10;

QString kes; // bench-cache folder
QString sablonDana; // folder with the day's Zirevor902.mdb
QString radni; // folder of one run
QList<QVariantList> redoviZRT, redoviSRT; // the rows the transfer writes
const QStringList kKoloneZRT = {"PAC_CdiPacijenti", "PAC_CosIdentNo", "PAC_DssIme", "PAC_DssPrezime",
                                "ZRT_CosIdentNo", "PAC_DssPol", "PAC_VldDatumRodjenja", "PAC_OplStampaj",
                                "PAC_StampajDatRodj", "PAC_DssOdelenje", "PAC_DssKomentar"};
const QStringList kKoloneSRT = {"SRT_CosPatVred", "SRT_OpiDisketa", "ZRT_CosIdentNo", "SFK_CosSkracenica",
                                "SFK_DssNaziv", "SRT_CosRezultat", "SRT_DssPrioritet", "MAX_NusZeneOd",
                                "MAX_NusZeneDo", "MAX_NusMuskarciOd", "MAX_NusMuskarciDo", "SFK_CosJedinice",
                                "ARI_DssIme"};
double sekundiPrenos = 0, sekundiKopiranje = 0, sekundiInsert = 0;
int brojPrenos = 0, brojInsert = 0;

using ArhivaGenerator::izvrsi;
using ArhivaGenerator::umri;

// QFile::copy does not overwrite an existing file, so the target is removed first; a failed copy
// ends the program.
void kopiraj(const QString& od, const QString& u)
{
    QFile::remove(u);
    if (!QFile::copy(od, u))
        umri(QStringLiteral("cannot copy %1 to %2").arg(od, u));
}

// Empties the run folder, which stays the current folder.
void isprazni()
{
    // Both connections are closed first, because the files under them are deleted below and
    // replaced by fresh copies.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    Db::close(QStringLiteral("Arhiva.mdb"));
    QDir dir(radni);
    // Hidden entries are removed too, and subfolders are removed whole, so the folder is left
    // empty apart from the folder itself.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

// A fresh run folder: the ten years and the day, no connections open on them.
void novaFascikla()
{
    isprazni();
    // kesirana generates the archive on the first call and returns the cached file after that. The
    // cache is only copied, never written, so every iteration starts from the same archive.
    kopiraj(ArhivaGenerator::kesirana(kes, velicina.zaglavlja, velicina.stavkiPoZaglavlju), QDir(radni).filePath(QStringLiteral("Arhiva.mdb")));
    kopiraj(QDir(sablonDana).filePath(QStringLiteral("Zirevor902.mdb")),
            QDir(radni).filePath(QStringLiteral("Zirevor902.mdb")));
}

// Reads every row of `tabela`, with each row's values in the order of `kolone`. ORDER BY 1 gives
// the same row order on every call. The table and column names are spliced into the SQL, not
// bound.
QList<QVariantList> citaj(const QString& putanja, const QString& tabela, const QStringList& kolone)
{
    QList<QVariantList> out;
    QSqlDatabase db = Db::connection(putanja);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(kolone.join(QLatin1String(", ")), tabela)))
        umri(Db::describeFailure(q));
    while (q.next()) {
        QVariantList red;
        for (int i = 0; i < kolone.size(); ++i)
            red << q.value(i);
        out << red;
    }
    return out;
}

// The day, and the rows its transfer writes (taken from a transfer into an empty archive).
void pripremiDan()
{
    QDir().mkpath(sablonDana);
    const QString dan = QDir(sablonDana).filePath(QStringLiteral("Zirevor902.mdb"));
    QFile::remove(dan);
    if (const Schema::Result r = Schema::createFile(dan, Schema::File::Zirevor902); !r)
        umri(r.error);
    // The template day is closed after filling, so the copy below takes the complete file.
    ArchiveFixture::velikiDan(Db::connection(dan), kPacijenata, kStavkiPoPacijentu, kStavkiPoPacijentu, 0);
    Db::close(dan);

    // The transfer runs in the run folder, into a freshly created empty archive. Its rows are then
    // read back as the rows the plain INSERT will write.
    isprazni();
    kopiraj(dan, QDir(radni).filePath(QStringLiteral("Zirevor902.mdb")));
    if (const Schema::Result r = Schema::createFile(QDir(radni).filePath(QStringLiteral("Arhiva.mdb")), Schema::File::Arhiva); !r)
        umri(r.error);
    if (const auto r = DMPrebacivanjeUArhivu->PrebaciUArhivu({}, TDMPrebacivanjeUArhivu::Potvrda::Data); r.greska)
        umri(r.greska->message());
    const QString arh = QDir(radni).filePath(QStringLiteral("Arhiva.mdb"));
    redoviZRT = citaj(arh, QStringLiteral("ArhivaZRT"), kKoloneZRT);
    redoviSRT = citaj(arh, QStringLiteral("ArhivaSRT"), kKoloneSRT);
    Db::close(arh);
    // A day must give 300 headers and 300 × 10 = 3 000 items. Otherwise the baseline would insert
    // a different number of rows than the transfer writes.
    if (redoviZRT.size() != kPacijenata || redoviSRT.size() != kPacijenata * kStavkiPoPacijentu)
        umri(QStringLiteral("the day wrote %1 headers and %2 items").arg(redoviZRT.size()).arg(redoviSRT.size()));
}

// The transfer's statements on the large archive: no archive table may be scanned.
bool proveriPlanove()
{
    // The plans are taken on a fresh copy of the full archive, so they reflect its size and
    // indexes.
    novaFascikla();
    QSqlDatabase db = Db::connection(QStringLiteral("Zirevor902.mdb"));
    // The transfer's statements are planned on the day's connection, with the archive attached
    // under the name arh.
    izvrsi(db, QStringLiteral("ATTACH DATABASE ? AS arh"), {QDir(radni).filePath(QStringLiteral("Arhiva.mdb"))});
    bool ok = true;
    for (const QString& sql : {TDMPrebacivanjeUArhivu::sqlAppendArhivaZaglavljeRezTest(),
                               TDMPrebacivanjeUArhivu::sqlAppendStavkeRezTest(),
                               TDMPrebacivanjeUArhivu::sqlBrojeviKaoBroj()}) {
        QSqlQuery plan(db);
        if (!plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            umri(Db::describeFailure(plan));
        // Each named parameter a statement contains gets the value 1, so that the statement can
        // run.
        for (const char* name : {":pac", ":zrt", ":srt", ":prije", ":datum"})
            if (sql.contains(QLatin1String(name)))
                plan.bindValue(QLatin1String(name), 1);
        if (!plan.exec())
            umri(Db::describeFailure(plan));
        std::printf("plan of %s ...\n", qPrintable(sql.left(40)));
        while (plan.next()) {
            // Column 3 of EXPLAIN QUERY PLAN is its detail text. "SCAN ArhivaSRT" counts as a
            // scan, while "SEARCH ArhivaSRT USING INDEX …" does not. A scan of a table whose name
            // lacks "Arhiva" also passes.
            const QString detail = plan.value(3).toString();
            const bool scan = detail.startsWith(QLatin1String("SCAN")) && detail.contains(QLatin1String("Arhiva"));
            // Once any step scans, ok stays false, but every plan is still printed.
            ok = ok && !scan;
            std::printf("  %s%s\n", qPrintable(detail), scan ? "   <-- scans the archive" : "");
        }
    }
    // The archive is detached before the benchmarks, whose first step closes the connections and
    // empties the run folder.
    izvrsi(db, QStringLiteral("DETACH DATABASE arh"));
    std::printf("index check: %s\n", ok ? "the archive is entered only by its keys" : "FAILED");
    return ok;
}

void BM_Prenos(benchmark::State& state)
{
    for (auto _ : state) {
        // Copying the archive and the day is outside the timed part.
        state.PauseTiming();
        novaFascikla();
        state.ResumeTiming();
        QElapsedTimer ukupno, kopiranje;
        qint64 kopiranjeNs = 0;
        PrenosHooks hooks;
        // The copy-and-delete share runs from pocetakKopiranja to kraj. If the hooks are not
        // called, kopiranjeNs stays 0.
        hooks.pocetakKopiranja = [&kopiranje] { kopiranje.start(); };
        hooks.kraj = [&kopiranje, &kopiranjeNs] { kopiranjeNs = kopiranje.nsecsElapsed(); };
        ukupno.start();
        if (const auto r = DMPrebacivanjeUArhivu->PrebaciUArhivu(hooks, TDMPrebacivanjeUArhivu::Potvrda::Data); r.greska)
            umri(r.greska->message());
        const double s = ukupno.nsecsElapsed() / 1e9;
        // The benchmarks are registered with UseManualTime, so this elapsed time is what the
        // library reports.
        state.SetIterationTime(s);
        sekundiPrenos += s;
        sekundiKopiranje += kopiranjeNs / 1e9;
        ++brojPrenos;
    }
}

void BM_ObicanInsert(benchmark::State& state)
{
    const auto insert = [](const QString& tabela, const QStringList& kolone) {
        QStringList mesta;
        for (int i = 0; i < kolone.size(); ++i)
            mesta << QStringLiteral("?");
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tabela, kolone.join(QLatin1String(", ")), mesta.join(QLatin1String(", ")));
    };
    for (auto _ : state) {
        state.PauseTiming();
        novaFascikla();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QSqlDatabase db = Db::connection(QStringLiteral("Arhiva.mdb"));
        // One transaction for all 3 300 rows, so the baseline pays a single commit.
        izvrsi(db, QStringLiteral("BEGIN IMMEDIATE"));
        // Each table is paired with its column list and a pointer to its rows, so the loop does
        // not copy the row lists.
        for (const auto& [tabela, kolone, redovi] :
             {std::tuple{QStringLiteral("ArhivaZRT"), kKoloneZRT, &redoviZRT},
              std::tuple{QStringLiteral("ArhivaSRT"), kKoloneSRT, &redoviSRT}}) {
            QSqlQuery q(db);
            if (!q.prepare(insert(tabela, kolone)))
                umri(Db::describeFailure(q));
            for (const QVariantList& red : *redovi) {
                // Values are bound by position; citaj stored them in the same order as `kolone`.
                for (int i = 0; i < red.size(); ++i)
                    q.bindValue(i, red[i]);
                if (!q.exec())
                    umri(Db::describeFailure(q));
            }
        }
        izvrsi(db, QStringLiteral("COMMIT"));
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        sekundiInsert += s;
        ++brojInsert;
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--small")
            velicina = {75000, 10};
        else if (arg == "--iter" && i + 1 < argc)
            iteracija = std::max(1, std::atoi(argv[++i]));
        else
            umri(QStringLiteral("unknown argument %1").arg(QString::fromLocal8Bit(arg)));
    }
    kes = QStringLiteral(LABHOST_BENCH_CACHE);
    QDir().mkpath(kes);
    sablonDana = QDir(kes).filePath(QStringLiteral("dan"));
    radni = QDir(kes).filePath(QStringLiteral("run"));
    QDir().mkpath(radni);
    // The run folder becomes the current folder here and stays so; the bare file names used below
    // refer to it.
    QDir::setCurrent(radni);
    // Every dialog is answered yes, so no prompt stops the run.
    YUDlg::setHandler([](const YUDlg::Request&) { return int(mrYes); });
    // The run folder is the program folder: databases, backups and error files go there.
    ProgramFolder::setPathForTesting(radni);

    // This must come before the benchmarks, since it fills redoviZRT and redoviSRT.
    pripremiDan();
    // The benchmarks run even when the plan check fails; only the exit code reports the failure.
    const bool planoviOk = proveriPlanove();

    benchmark::RegisterBenchmark("transfer/day 300 patients 3000 items", BM_Prenos)
        ->Iterations(iteracija)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("plain INSERT/same rows", BM_ObicanInsert)
        ->Iterations(iteracija)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Db::close(QStringLiteral("Zirevor902.mdb"));
    Db::close(QStringLiteral("Arhiva.mdb"));
    // The averages are in milliseconds. For example, three transfers totalling 1.5 s give 500 ms.
    // If either benchmark did not run, nothing is printed.
    if (brojPrenos && brojInsert) {
        const double prenos = sekundiPrenos / brojPrenos * 1000;
        const double kopiranje = sekundiKopiranje / brojPrenos * 1000;
        const double insert = sekundiInsert / brojInsert * 1000;
        std::printf("archive: %lld headers, %lld items already in it\n", velicina.zaglavlja,
                    velicina.zaglavlja * velicina.stavkiPoZaglavlju);
        std::printf("transfer (whole, with the backup): %.1f ms\n", prenos);
        std::printf("transfer (copy and delete only):   %.1f ms\n", kopiranje);
        std::printf("plain INSERT of the same rows:     %.1f ms\n", insert);
        // For example, a 500 ms transfer against a 250 ms plain INSERT prints 2.00.
        std::printf("ratio transfer / plain INSERT: %.2f (copy and delete only: %.2f)\n", prenos / insert,
                    kopiranje / insert);
    }
    // The exit code depends only on the plan check, not on the timings.
    return planoviOk ? 0 : 1;
}
