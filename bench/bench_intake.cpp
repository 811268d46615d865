// Intake cost: decoding and storing one result message of 20 items for a registered
// patient with reference ranges (the code the decoding worker runs: decode, evaluate,
// one transaction with the intake watermark) against the raw insert of the same header
// and 20 item rows (prepared statements, one transaction), on the same database file in
// WAL mode with synchronous=FULL, in the same run. The same for the results as an ASTM E1394
// message, and the Hitachi 902 message stored without its audit row. Prints the ratios and
// messages per second.
#include "BenchPoruka.h"
#include "DbConnection.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "intake/UDekodiranje.h"
#include "UObradaPrimljenogKoda.h"
#include "intake/USkladistenjeRezultata.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {
using benchporuka::izvrsi;
using benchporuka::kanal;
constexpr int kStavki = 20;
const QString kBaza = QStringLiteral("Zirevor902.mdb");

struct Okruzenje {
    QTemporaryDir folder;
    std::unique_ptr<TObradaPrimljenogKoda> reader;
    std::unique_ptr<TSkladistenjeRezultata> skladiste;
    int controlCount = 0;
    qint64 red = 0;
    int pacijent = 0;
};
Okruzenje* okruzenje = nullptr;

QByteArray identZa(int n)
{
    return "B" + QByteArray::number(n);
}

// The message as the analyser sends it: header and 20 items of varying values.
QByteArray poruka(const QByteArray& ident)
{
    return benchporuka::poruka(ident, kStavki);
}

// A working day's worth of data already present, channels with three age bands each.
void pripremi()
{
    okruzenje = new Okruzenje;
    QDir::setCurrent(okruzenje->folder.path());
    ProgramFolder::setPathForTesting(okruzenje->folder.path());
    if (const Schema::Result r = Schema::createFile(okruzenje->folder.filePath(kBaza), Schema::File::Zirevor902); !r)
        qFatal("%s", qPrintable(r.error));
    QSqlDatabase db = Db::connection(kBaza);
    QSqlQuery q(db);
    q.exec(QStringLiteral("BEGIN"));
    for (int disketa = 1; disketa <= 4; ++disketa) {
        for (int i = 0; i < 60; ++i) {
            q.prepare(QStringLiteral("INSERT INTO tblSifrarnikKanala (SFK_OpiDisketa, SFK_CosKanal) VALUES (?, ?)"));
            q.bindValue(0, disketa);
            q.bindValue(1, kanal(i));
            izvrsi(q);
            const qint64 sfk = q.lastInsertId().toLongLong();
            q.prepare(QStringLiteral("INSERT INTO tblMaxMinVrednosti (MAX_CdiSifrarnikKanala, MAX_NusStarostOd, "
                                     "MAX_VldVremeStarostOd, MAX_NusStarostDo, MAX_VldVremeStarostDo, MAX_NusZeneOd, "
                                     "MAX_NusZeneDo, MAX_NusMuskarciOd, MAX_NusMuskarciDo) VALUES "
                                     "(?, 0, 'dana', 1, 'godina', 1, 5, 1, 5), (?, 1, 'godina', 18, 'godina', 2, 8, 2, 9), "
                                     "(?, 18, 'godina', 120, 'godina', 3, 10, 3, 11)"));
            q.bindValue(0, sfk);
            q.bindValue(1, sfk);
            q.bindValue(2, sfk);
            izvrsi(q);
        }
    }
    // 500 earlier samples of the day.
    for (int h = 0; h < 500; ++h) {
        q.prepare(QStringLiteral("INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosIdentNo) VALUES (?)"));
        q.bindValue(0, QStringLiteral("D%1").arg(h));
        izvrsi(q);
        const qint64 id = q.lastInsertId().toLongLong();
        for (int i = 0; i < kStavki; ++i) {
            q.prepare(QStringLiteral("INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, "
                                     "SRT_CosKanal, SRT_CosRezultat, SRT_OpiDisketa) VALUES (?, ?, '1.0', 1)"));
            q.bindValue(0, id);
            q.bindValue(1, kanal(i));
            izvrsi(q);
        }
    }
    q.exec(QStringLiteral("COMMIT"));
    q.finish();

    okruzenje->reader = std::make_unique<TObradaPrimljenogKoda>(TObradaPrimljenogKoda::Variant::Velmar);
    okruzenje->skladiste = std::make_unique<TSkladistenjeRezultata>(db);
}

void registrujPacijenta(const QByteArray& ident)
{
    QSqlQuery q(Db::connection(kBaza));
    q.prepare(QStringLiteral("INSERT INTO tblPacijenti (PAC_CosIdentNo, PAC_DssPol, PAC_VldDatumRodjenja) "
                             "VALUES (?, ?, ?)"));
    q.bindValue(0, QString::fromLatin1(ident));
    q.bindValue(1, QString::fromUtf8("ženski"));
    q.bindValue(2, QDate::currentDate().addDays(-15000).toString(Qt::ISODate));
    izvrsi(q);
}

// Decode and store of one Buffer row, `astm`: an E1394 message of the same results.
void dekodirajISkladisti(benchmark::State& state, bool astm)
{
    Okruzenje& o = *okruzenje;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray ident = identZa(o.pacijent++);
        registrujPacijenta(ident);
        const QByteArray tekst = astm ? benchporuka::astm(ident, kStavki) : poruka(ident);
        state.ResumeTiming();

        // The ASTM row as the worker takes it: told apart by its content first.
        const DekodiranaPoruka d =
            astm ? Dekodiranje::DekodirajRed(*o.reader, tekst).value(0) : Dekodiranje::Dekodiraj(*o.reader, tekst);
        const auto obrada = o.skladiste->ObradiPoruku(d, 1, ++o.red, o.controlCount);
        if (obrada.ishod != TSkladistenjeRezultata::Ishod::Rezultat || d.Rezultati.size() != kStavki)
            state.SkipWithError("the message was not stored on the normal path");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DekodiranjeISkladistenje(benchmark::State& state)
{
    dekodirajISkladisti(state, false);
}

// The same without the audit row the intake writes per stored header: what the trail costs.
void BM_DekodiranjeISkladistenjeBezRevizije(benchmark::State& state)
{
    okruzenje->skladiste->bezRevizijeZaMerenje = true;
    dekodirajISkladisti(state, false);
    okruzenje->skladiste->bezRevizijeZaMerenje = false;
}

void BM_AstmDekodiranjeISkladistenje(benchmark::State& state)
{
    dekodirajISkladisti(state, true);
}

void BM_SirovUpis(benchmark::State& state)
{
    Okruzenje& o = *okruzenje;
    QSqlDatabase db = Db::connection(kBaza);
    QSqlQuery begin(db), commit(db), zaglavlje(db), stavka(db);
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    commit.prepare(QStringLiteral("COMMIT"));
    zaglavlje.prepare(QStringLiteral(
        "INSERT INTO tblZaglavljeRezultataTestova (ZRT_CosFrame, ZRT_CosFunctionChr, ZRT_CosSampleNo, "
        "ZRT_CosPositionNo, ZRT_CosIdentNo, ZRT_CosResultCount) VALUES (?, ?, ?, ?, ?, ?)"));
    stavka.prepare(QStringLiteral(
        "INSERT INTO tblStavkeRezultataTestova (SRT_CdiZaglavljeRezultataTestova, SRT_CosKanal, SRT_CosRezultat, "
        "SRT_CosAlarm, SRT_CosPatVred, SRT_OpiDisketa, SRT_DssPrioritet) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (auto _ : state) {
        const QString ident = QString::fromLatin1(identZa(o.pacijent++));
        izvrsi(begin);
        zaglavlje.bindValue(0, QStringLiteral(":"));
        zaglavlje.bindValue(1, QStringLiteral("N"));
        zaglavlje.bindValue(2, QStringLiteral("123"));
        zaglavlje.bindValue(3, QStringLiteral("  1"));
        zaglavlje.bindValue(4, ident);
        zaglavlje.bindValue(5, QStringLiteral("20"));
        izvrsi(zaglavlje);
        const qint64 id = zaglavlje.lastInsertId().toLongLong();
        for (int i = 0; i < kStavki; ++i) {
            stavka.bindValue(0, id);
            stavka.bindValue(1, kanal(i));
            stavka.bindValue(2, QString::number(2.5 + i * 0.7, 'f', 1));
            stavka.bindValue(3, QString(""));
            stavka.bindValue(4, QString(""));
            stavka.bindValue(5, 1);
            stavka.bindValue(6, QStringLiteral("Normalan"));
            izvrsi(stavka);
        }
        izvrsi(commit);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SirovUpis)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DekodiranjeISkladistenje)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DekodiranjeISkladistenjeBezRevizije)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_AstmDekodiranjeISkladistenje)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// Keeps each benchmark's time per message, to print the ratio at the end.
class Izvestaj : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            // In the unit set above: microseconds per message.
            vremena[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
    }
    struct Vreme {
        double zid = 0; // wall clock: what the laboratory waits, the commit's flush included
        double cpu = 0; // this thread's own work
    };
    std::map<std::string, Vreme> vremena;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    pripremi();
    Izvestaj izvestaj;
    benchmark::RunSpecifiedBenchmarks(&izvestaj);
    const auto sirov = izvestaj.vremena.find("BM_SirovUpis");
    if (sirov != izvestaj.vremena.end()) {
        const auto& s = sirov->second;
        std::printf("raw insert:       %8.1f us/message wall (%5.0f messages/s), %7.1f us CPU\n", s.zid,
                    1e6 / s.zid, s.cpu);
        // The Hitachi 902 message, then the same results as an ASTM message.
        for (const auto& [ime, naziv] : {std::pair{"BM_DekodiranjeISkladistenje", ""},
                                         std::pair{"BM_AstmDekodiranjeISkladistenje", "ASTM "}}) {
            const auto program = izvestaj.vremena.find(ime);
            if (program == izvestaj.vremena.end())
                continue;
            const auto& p = program->second;
            std::printf("%sdecode and store: %8.1f us/message wall (%5.0f messages/s), %7.1f us CPU\n", naziv,
                        p.zid, 1e6 / p.zid, p.cpu);
            std::printf("ratio %sdecode-and-store / raw insert: %.2f wall, %.2f CPU (goal: at most 3)\n", naziv,
                        p.zid / s.zid, p.cpu / s.cpu);
        }
    }
    const auto sa = izvestaj.vremena.find("BM_DekodiranjeISkladistenje");
    const auto bez = izvestaj.vremena.find("BM_DekodiranjeISkladistenjeBezRevizije");
    if (sa != izvestaj.vremena.end() && bez != izvestaj.vremena.end())
        std::printf("ratio decode-and-store with / without the audit row: %.2f wall, %.2f CPU (goal: at most 1.2)\n",
                    sa->second.zid / bez->second.zid, sa->second.cpu / bez->second.cpu);
    okruzenje->skladiste.reset();
    Db::close(kBaza);
    delete okruzenje;
    benchmark::Shutdown();
    return 0;
}
