// Latency of the intake, end to end: from the last byte of a result message on the
// pseudo-terminal to its results committed in Zirevor902.mdb, through the real Zelvan and
// Velmar in a program folder of their own. The bytes are paced as a 9600 baud line sends
// them (10 bits a character). A thread polls the working database every millisecond on a
// connection of its own and notes when each header becomes visible, which is when its
// transaction (items and watermark included) has committed; as a cross-check the items'
// own time stamp SRT_VltVreme (taken inside that transaction) is compared with the wall
// clock of the last byte.
//
// Each message is sent once the one before it is committed, after a random pause of up to
// one polling interval, so that every phase of Velmar's 150 ms tick is met and no message
// waits behind another. The design's bound is the answer delay plus one tick; the answer
// latency measured in the same run is the baseline.
//
// It runs three times: patients' messages only, then every second message a control sample
// (two levels in turn, each a registered material with targets on its channels, so that the
// QC record and the Westgard rules run in the intake's transaction), then the patients'
// messages from an ASTM analyser (E1394 records in E1381 frames; its answer is the ACK of
// the last frame, sent once the message is stored). The ratio of the first two runs' commit
// latencies is printed at the end. A fourth run sends the patients' messages with delta
// limits on their channels and five earlier days of each patient in Arhiva.mdb; its ratio
// to the first is printed as well.
//
//   bench_latency [--benchmark_...]   (env: LATENCY_COUNT=200, LATENCY_DELAY_MS=100)
#include "AnalyserMessage.h"
#include "AstmE1381.h"
#include "DbConnection.h"
#include "Laboratorija.h"
#include "PseudoTerminal.h"
#include "intake/UPrijemIzBuffera.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <sys/prctl.h>

namespace {
using Clock = std::chrono::steady_clock;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

QString binDir()
{
    const QString env = qEnvironmentVariable("LABHOST_BIN");
    return env.isEmpty() ? QStringLiteral(LABHOST_BIN_DIR) : env;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Notes the moment each new result header becomes visible to a reader.
class Posmatrac
{
public:
    explicit Posmatrac(QString path)
        : path(std::move(path))
        , nit([this] { radi(); })
    {
    }
    ~Posmatrac()
    {
        kraj = true;
        nit.join();
    }
    // Time at which header number `n` (1, 2, ...) was first seen; waits up to `cekajMs`.
    bool Cekaj(qint64 n, Clock::time_point& kada, int cekajMs)
    {
        QElapsedTimer sat;
        sat.start();
        while (sat.elapsed() < cekajMs) {
            {
                QMutexLocker lock(&mutex);
                if (qint64(vremena.size()) >= n) {
                    kada = vremena[size_t(n - 1)];
                    return true;
                }
            }
            QThread::msleep(1);
        }
        return false;
    }

private:
    void radi()
    {
        {
            QSqlQuery q(Db::connection(path));
            q.prepare(QStringLiteral("SELECT max(ZRT_CdiZaglavljeRezultataTestova) FROM tblZaglavljeRezultataTestova"));
            while (!kraj) {
                if (q.exec() && q.next()) {
                    const qint64 max = q.value(0).toLongLong();
                    const Clock::time_point sada = Clock::now();
                    QMutexLocker lock(&mutex);
                    while (qint64(vremena.size()) < max)
                        vremena.push_back(sada);
                }
                q.finish();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        Db::close(path);
    }

    QString path;
    std::atomic<bool> kraj{false};
    QMutex mutex;
    std::vector<Clock::time_point> vremena;
    std::thread nit;
};

// Writes `bytes` at the pace of a 9600 baud line; returns the moment of the last byte.
Clock::time_point posaljiNa9600(int fd, const QByteArray& bytes)
{
    constexpr auto kZnak = std::chrono::microseconds(1042); // 10 bits at 9600 baud
    const Clock::time_point pocetak = Clock::now();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        std::this_thread::sleep_until(pocetak + kZnak * i);
        PseudoTerminal::writeAll(fd, bytes.mid(i, 1));
    }
    return Clock::now();
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Commit latency percentiles of the runs of patients' Hitachi messages: plain, with control
// samples, with delta checks.
struct Procenti {
    double p50 = 0;
    double p99 = 0;
};
std::map<std::string, Procenti> rezultati;

// Delta limits on `kanala` channels, and five earlier days of every patient of the day in
// Arhiva.mdb with results on them, so that each check finds the patient by names and birth
// date and compares.
bool UpisiDeltu(const QString& baza, const QString& arhiva, int kanala)
{
    QSqlQuery q(Db::connection(baza));
    if (!q.exec(QStringLiteral("UPDATE tblSifrarnikKanala SET SFK_NusDeltaGranica = 20, SFK_CosDeltaVrsta = '%',"
                               " SFK_OpiDeltaDani = 30 WHERE CAST(SFK_CosKanal AS INTEGER) BETWEEN 1 AND %1").arg(kanala)))
        return false;
    if (!q.exec(QStringLiteral("SELECT PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime, PAC_VldDatumRodjenja FROM tblPacijenti")))
        return false;
    QSqlDatabase a = Db::connection(arhiva);
    if (!a.isOpen() || !a.transaction())
        return false;
    QSqlQuery z(a);
    QSqlQuery s(a);
    z.prepare(QStringLiteral("INSERT INTO ArhivaZRT (ZRT_CosIdentNo, PAC_CosIdentNo, PAC_DssIme, PAC_DssPrezime,"
                             " PAC_VldDatumRodjenja, ZRT_VldDatum) VALUES (?, ?, ?, ?, ?, ?)"));
    s.prepare(QStringLiteral("INSERT INTO ArhivaSRT (ZRT_CosIdentNo, SRT_VldDatum, SRT_CosKanal, SRT_OpiDisketa,"
                             " SRT_CosRezultat, SRT_CosRezultatTekst) VALUES (?, ?, ?, 1, ?, ?)"));
    bool ok = true;
    while (ok && q.next()) {
        for (int d = 1; ok && d <= 5; ++d) {
            const QString dan = QDate::currentDate().addDays(-d).toString(Qt::ISODate);
            const QString ident = QStringLiteral("A%1").arg(d) + q.value(0).toString();
            for (const QVariant& v : {QVariant(ident), q.value(0), q.value(1), q.value(2), q.value(3), QVariant(dan)})
                z.addBindValue(v);
            ok = z.exec();
            for (int k = 1; ok && k <= kanala; ++k) {
                for (const QVariant& v : {QVariant(ident), QVariant(dan), QVariant(QString::number(k)), QVariant(5.0 * k),
                                          QVariant(QString::number(5 * k))})
                    s.addBindValue(v);
                ok = s.exec();
            }
        }
    }
    q.finish();
    if (!ok) {
        a.rollback();
        return false;
    }
    return a.commit();
}

// The materials of the two control levels with their targets on `kanala` channels.
bool UpisiKontrole(const QString& baza, int kanala)
{
    QSqlQuery q(Db::connection(baza));
    if (!q.exec(QStringLiteral("INSERT INTO tblKontrolniMaterijali (KMA_DssNaziv, KMA_OpiNivo, KMA_CosSampleNo) "
                               "VALUES ('Normal', 1, '%1'), ('Patoloski', 2, '%2')")
                    .arg(QLatin1String(AnalyserMessage::kControlSample1), QLatin1String(AnalyserMessage::kControlSample2))))
        return false;
    if (!q.prepare(QStringLiteral("INSERT INTO tblKontrolniCiljevi (KCI_CdiKontrolniMaterijal, KCI_OpiDisketa, "
                                  "KCI_CosKanal, KCI_NusSrednja, KCI_NusSD, KCI_VldOd) SELECT KMA_CdiKontrolniMaterijal, "
                                  "1, ?, ?, ?, date('now', 'localtime', '-1 day') FROM tblKontrolniMaterijali "
                                  "WHERE KMA_OpiNivo = ?")))
        return false;
    for (int nivo = 1; nivo <= 2; ++nivo) {
        for (int c = 1; c <= kanala; ++c) {
            q.addBindValue(QString::number(c));
            q.addBindValue(AnalyserMessage::controlMean(c, nivo));
            q.addBindValue(AnalyserMessage::controlSd(c, nivo));
            q.addBindValue(nivo);
            if (!q.exec())
                return false;
        }
    }
    return true;
}

void BM_LastByteToCommit(benchmark::State& state, bool kontrole, bool astm, bool delta)
{
    const int delayMs = envInt("LATENCY_DELAY_MS", 100);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);

    QTemporaryDir dir;
    e2e::Laboratorija lab(dir.path(), binDir(), delayMs);
    if (!lab.ok()) {
        state.SkipWithError(qPrintable(lab.greska));
        return;
    }
    AnalyserMessage::Generator gen;
    gen.items = 3;
    if (kontrole) {
        const bool upisano = UpisiKontrole(lab.fajl(QStringLiteral("Zirevor902.mdb")), gen.items);
        lab.ZatvoriVeze();
        if (!upisano) {
            state.SkipWithError("the control materials could not be written");
            return;
        }
    }
    if (delta) {
        const bool upisano = UpisiDeltu(lab.fajl(QStringLiteral("Zirevor902.mdb")), lab.fajl(QStringLiteral("Arhiva.mdb")),
                                        gen.items);
        lab.ZatvoriVeze();
        Db::close(lab.fajl(QStringLiteral("Arhiva.mdb")));
        if (!upisano) {
            state.SkipWithError("the delta limits or the earlier days could not be written");
            return;
        }
    }
    QByteArray pty;
    QByteArray error;
    const int fd = PseudoTerminal::open(pty, error);
    if (fd < 0 || !lab.PostaviPort(pty, astm ? QByteArrayLiteral("ASTM") : QByteArray()) || !lab.PokreniVelmar() || !PseudoTerminal::waitPeerOpen(fd, 60000)) {
        state.SkipWithError("the programs did not start");
        return;
    }
    Posmatrac posmatrac(lab.fajl(QStringLiteral("Zirevor902.mdb")));
    const QByteArray endCode("\x03\r\n");
    const QByteArray answer = QByteArray(1, '\x02') + '>' + endCode;

    std::vector<double> doUpisa;
    std::vector<double> doOdgovora;
    std::vector<double> poVremenu; // SRT_VltVreme - wall clock of the last byte
    QList<QDateTime> zidni;
    qint64 poslato = 0;
    int greske = 0;

    // One message before the measured ones: the programs' first statements warm up.
    // ASTM: the host's ACK of the last frame is the answer; it comes once the message is stored.
    const auto astmPrenos = [&](const AnalyserMessage::Fields& poruka, Clock::time_point& poslednji, QDateTime& kad) {
        const auto potvrda = [&] { return PseudoTerminal::readFor(fd, 1, 10000) == QByteArray(1, '\x06'); };
        PseudoTerminal::writeAll(fd, QByteArray(1, '\x05'));
        bool ok = potvrda();
        for (const QByteArray& okvir : AstmE1381::Okviri(AnalyserMessage::astm(poruka))) {
            if (!ok)
                break;
            poslednji = posaljiNa9600(fd, okvir);
            kad = QDateTime::currentDateTime();
            ok = potvrda();
        }
        PseudoTerminal::writeAll(fd, QByteArray(1, '\x04'));
        return ok;
    };
    auto jedna = [&](const AnalyserMessage::Fields& poruka, Clock::time_point& poslednji, Clock::time_point& odgovor,
                     Clock::time_point& upis) {
        PseudoTerminal::drain(fd);
        bool odgovoren = false;
        QDateTime kad;
        if (astm) {
            odgovoren = astmPrenos(poruka, poslednji, kad);
        } else {
            poslednji = posaljiNa9600(fd, AnalyserMessage::frame(poruka, endCode));
            kad = QDateTime::currentDateTime();
            odgovoren = PseudoTerminal::readFor(fd, answer.size(), 10000) == answer;
        }
        zidni << kad;
        odgovor = Clock::now();
        ++poslato;
        return posmatrac.Cekaj(poslato, upis, 30000) && odgovoren;
    };
    {
        Clock::time_point a, b, c;
        if (!jedna(gen.message(1000000), a, b, c)) {
            state.SkipWithError("the first message was not stored");
            return;
        }
        zidni.clear();
    }

    QRandomGenerator slucaj(12345);
    int n = 0;
    for (auto _ : state) {
        ++n;
        Clock::time_point poslednji, odgovor, upis;
        // With controls every second message is one, the two levels in turn.
        const AnalyserMessage::Fields poruka =
            kontrole && n % 2 == 0 ? AnalyserMessage::control(n / 2, gen.items) : gen.message(n);
        if (!jedna(poruka, poslednji, odgovor, upis)) {
            ++greske;
            state.SetIterationTime(0);
            continue;
        }
        const double d = ms(upis - poslednji);
        doUpisa.push_back(d);
        doOdgovora.push_back(ms(odgovor - poslednji));
        state.SetIterationTime(d / 1000.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(slucaj.bounded(TPrijemIzBuffera::kIntervalMs)));
    }

    // The cross-check by the time stamps the worker wrote.
    {
        QSqlQuery q(Db::connection(lab.fajl(QStringLiteral("Zirevor902.mdb"))));
        q.exec(QStringLiteral("SELECT min(i.SRT_VltVreme) FROM tblStavkeRezultataTestova i "
                              "JOIN tblZaglavljeRezultataTestova h ON h.ZRT_CdiZaglavljeRezultataTestova = "
                              "i.SRT_CdiZaglavljeRezultataTestova WHERE h.ZRT_CosIdentNo <> 'ID1000000' "
                              "GROUP BY h.ZRT_CdiZaglavljeRezultataTestova ORDER BY h.ZRT_CdiZaglavljeRezultataTestova"));
        int i = 0;
        while (q.next() && i < zidni.size()) {
            const QDateTime upisano = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            if (upisano.isValid())
                poVremenu.push_back(double(zidni[i].msecsTo(upisano)));
            ++i;
        }
    }
    Db::close(lab.fajl(QStringLiteral("Zirevor902.mdb")));
    PseudoTerminal::close(fd);

    const double granica = delayMs + TPrijemIzBuffera::kIntervalMs;
    state.counters["messages"] = double(doUpisa.size());
    state.counters["failed"] = greske;
    state.counters["commit_p50_ms"] = percentile(doUpisa, 0.50);
    state.counters["commit_p99_ms"] = percentile(doUpisa, 0.99);
    state.counters["stamp_p50_ms"] = percentile(poVremenu, 0.50);
    state.counters["stamp_p99_ms"] = percentile(poVremenu, 0.99);
    state.counters["answer_p50_ms"] = percentile(doOdgovora, 0.50);
    state.counters["bound_ms"] = granica;
    state.counters["p99_per_bound"] = percentile(doUpisa, 0.99) / granica;
    state.counters["p50_per_answer"] = percentile(doUpisa, 0.50) / std::max(1.0, percentile(doOdgovora, 0.50));
    if (kontrole) {
        QSqlQuery q(Db::connection(lab.fajl(QStringLiteral("Zirevor902.mdb"))));
        if (q.exec(QStringLiteral("SELECT (SELECT count(*) FROM tblKontrolniRezultati), "
                                  "(SELECT count(*) FROM tblKontrolnaKrsenja)")) && q.next()) {
            state.counters["qc_results"] = q.value(0).toDouble();
            state.counters["qc_rule_breaks"] = q.value(1).toDouble();
        }
        Db::close(lab.fajl(QStringLiteral("Zirevor902.mdb")));
    }
    if (delta) {
        QSqlQuery q(Db::connection(lab.fajl(QStringLiteral("Zirevor902.mdb"))));
        if (q.exec(QStringLiteral("SELECT count(SRT_CosDelta), count(SRT_CosDeltaPrethodni) FROM tblStavkeRezultataTestova")) &&
            q.next()) {
            state.counters["delta_checked"] = q.value(0).toDouble();
            state.counters["delta_compared"] = q.value(1).toDouble();
        }
        Db::close(lab.fajl(QStringLiteral("Zirevor902.mdb")));
    }
    if (!doUpisa.empty() && !astm)
        rezultati[kontrole ? "controls" : delta ? "delta" : "patients"] = {percentile(doUpisa, 0.50),
                                                                          percentile(doUpisa, 0.99)};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const struct {
        const char* ime;
        bool kontrole, astm, delta;
    } varijante[] = {{"BM_LastByteToCommit/patients", false, false, false},
                     {"BM_LastByteToCommit/controls", true, false, false},
                     {"BM_LastByteToCommit/astm", false, true, false},
                     {"BM_LastByteToCommit/delta", false, false, true}};
    for (const auto& v : varijante)
        benchmark::RegisterBenchmark(v.ime, BM_LastByteToCommit, v.kontrole, v.astm, v.delta)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(envInt("LATENCY_COUNT", 200));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Each run against the plain one of the same run of the program.
    for (const auto& [ime, opis] : {std::pair<std::string, const char*>{"controls", "with control samples"},
                                    std::pair<std::string, const char*>{"delta", "with delta checks"}}) {
        if (!rezultati.count("patients") || !rezultati.count(ime))
            continue;
        const Procenti& bez = rezultati["patients"];
        const Procenti& sa = rezultati[ime];
        std::printf("commit latency %s / without: p50 %.2f (%.1f / %.1f ms), "
                    "p99 %.2f (%.1f / %.1f ms)\n",
                    opis, sa.p50 / std::max(0.001, bez.p50), sa.p50, bez.p50, sa.p99 / std::max(0.001, bez.p99), sa.p99,
                    bez.p99);
    }
    return 0;
}
