// End to end with the real programs: analyser-sim on a pseudo-terminal, Zelvan started by
// Velmar, Buffer.mdb, Velmar's intake and decoding worker, Zirevor902.mdb. What the
// analyser saw answered must be stored exactly once, with its items and flags; killing
// either program with SIGKILL at any moment loses nothing and stores nothing twice.
#include "Laboratorija.h"
#include "LokalnaVeza.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <QScopeGuard>

#include <functional>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;

namespace {
constexpr int kCekanjeMs = 120000; // only a guard against a hang

// All answers look alike: after a message whose answer did not come in time, the answer
// seen for the next one may be that late answer, so only an answer that follows an answer
// surely belongs to its message.
bool sigurnoOdgovoren(const Analizator& sim, int n)
{
    const auto it = sim.odgovori.constFind(n);
    if (it == sim.odgovori.cend() || *it != QLatin1String("ok"))
        return false;
    // The message before it that expected an answer (a cut one expects none).
    return it == sim.odgovori.cbegin() || *std::prev(it) == QLatin1String("ok");
}

// A program folder with the real programs; analyser-sim sends on its pseudo-terminal to
// the Zelvan that Velmar starts.
struct Postava {
    QTemporaryDir dir;
    std::unique_ptr<Laboratorija> lab;
    std::unique_ptr<Analizator> sim;
};

void pokreni(Postava& p, const QStringList& args, const QString& odgovori = {})
{
    if (qEnvironmentVariableIsSet("E2E_KEEP")) {
        p.dir.setAutoRemove(false);
        qInfo("program folder kept: %s", qPrintable(p.dir.path()));
    }
    p.lab = std::make_unique<Laboratorija>(p.dir.path(), binDir(), 10);
    QVERIFY2(p.lab->ok(), qPrintable(p.lab->greska));
    p.sim = std::make_unique<Analizator>(binDir() + QStringLiteral("/analyser-sim"));
    QVERIFY(p.sim->Pokreni(QStringList{"--items", "3", "--print-sent", "--open-timeout-ms", "60000"} + args));
    const QByteArray pty = p.sim->Pty();
    QVERIFY(!pty.isEmpty());
    const qsizetype protokol = args.indexOf(QStringLiteral("--protocol"));
    QVERIFY(p.lab->PostaviPort(pty, protokol < 0 ? QByteArray() : args.value(protokol + 1).toUpper().toLatin1()));
    QVERIFY(p.lab->PokreniVelmar(odgovori));
}

int odgovorenih(const Analizator& sim)
{
    int broj = 0;
    for (auto it = sim.odgovori.begin(); it != sim.odgovori.end(); ++it)
        broj += sigurnoOdgovoren(sim, it.key());
    return broj;
}

// Compares what analyser-sim reports with what Zirevor902.mdb holds. `samoOdgovoreni`:
// messages that were never answered may be missing (never more than once either).
void uporedi(const Analizator& sim, const Laboratorija& lab, bool samoOdgovoreni)
{
    const QMap<QString, int> zaglavlja = lab.ZaglavljaPoIdentu();
    const QMap<QString, QList<Stavka>> stavke = lab.StavkePoIdentu();
    QSet<QString> poslatiIdenti;
    int odgovoreno = 0;
    for (const Poslato& p : sim.poslato) {
        poslatiIdenti.insert(p.ident);
        const bool odgovoren = sigurnoOdgovoren(sim, p.n);
        odgovoreno += odgovoren;
        const int puta = zaglavlja.value(p.ident);
        if (odgovoren || !samoOdgovoreni)
            QVERIFY2(puta == 1, qPrintable(QStringLiteral("message %1 (%2) stored %3 times").arg(p.n).arg(p.ident).arg(puta)));
        else
            QVERIFY2(puta <= 1, qPrintable(QStringLiteral("unanswered message %1 stored %2 times").arg(p.n).arg(puta)));
        if (puta == 1)
            QCOMPARE(stavke.value(p.ident), p.stavke);
    }
    QVERIFY(odgovoreno > 0);
    for (auto it = zaglavlja.begin(); it != zaglavlja.end(); ++it)
        QVERIFY2(poslatiIdenti.contains(it.key()), qPrintable(QStringLiteral("stored %1 was never sent").arg(it.key())));
    // A second copy of a message would have gone to the duplicates.
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblDupliraniIdentNoZaglavlje").toInt(), 0);
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblPrazanIdentNoZaglavlje").toInt(), 0);
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblStavkeRezultataTestova "
                                            "WHERE SRT_OpiDisketa <> 1 OR SRT_DssPrioritet <> 'Normalan'")
                 .toInt(),
             0);
}

// The moments of the kills: from E2E_SEED when it is set, so that a failure can be replayed.
QRandomGenerator slucajSaSemenom()
{
    const quint32 seme = qEnvironmentVariableIsSet("E2E_SEED") ? qEnvironmentVariable("E2E_SEED").toUInt()
                                                                : QRandomGenerator::global()->generate();
    qInfo("E2E_SEED=%u", seme);
    return QRandomGenerator(seme);
}

// Waits until Velmar has taken every row of Buffer.mdb over and stored at least `barem`
// headers.
bool cekajDaSePrimi(const Laboratorija& lab, int barem)
{
    QElapsedTimer sat;
    sat.start();
    while (sat.elapsed() < kCekanjeMs) {
        if (lab.RedovaUBufferu() == 0 && lab.BrojZaglavlja() >= barem)
            return true;
        QTest::qWait(200);
    }
    return false;
}

// The simulator ends with all of its `broj` messages answered, and Velmar takes each over
// and stores it once.
void sveOdgovorenoIUpisano(Analizator& sim, const Laboratorija& lab, int broj)
{
    QVERIFY2(sim.Cekaj(kCekanjeMs), qPrintable(sim.linije.join('\n')));
    QCOMPARE(sim.poslato.size(), broj);
    QCOMPARE(odgovorenih(sim), broj);
    QVERIFY2(cekajDaSePrimi(lab, broj), lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
}
} // namespace

class TestE2ePrijem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyMessageStoredOnceWithItsItemsAndFlags();
    void killedAtRandomMomentsNothingLostNothingTwice();
    void killedVelmarItsReceiverAnswersAndTheNextTakesItOver_data();
    void killedVelmarItsReceiverAnswersAndTheNextTakesItOver();
    void killedWhileABacklogDrainsNothingLostNothingTwice();
    void orderlyCloseDrainsTheBufferAndStopsZelvan();
    void burstsAndLineDropsEveryAnsweredMessageStoredOnce();
    void workingDatabaseRemovedWhileMessagesFlow();
    void readOnlyDatabasesWritableAgainIntakeResumes();
    void astmEveryMessageStoredOnceThroughLineFaults();
    void astmReceiverKilledMidMessageNothingLostNothingTwice();
    void twoAnalysersEveryMessageStoredOnceUnderItsAnalyser();
};

void TestE2ePrijem::initTestCase()
{
    // Zelvan outlives a killed Velmar; as its subreaper this test can end and reap it.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

void TestE2ePrijem::everyMessageStoredOnceWithItsItemsAndFlags()
{
    Postava p;
    pokreni(p, {"--count", "200", "--answer-timeout-ms", "5000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;

    sveOdgovorenoIUpisano(sim, lab, 200);
    if (QTest::currentTestFailed()) {
        qWarning().noquote() << lab.Log().right(3000);
        qWarning().noquote() << sim.linije.filter(QRegularExpression(QStringLiteral("^(?!SENT|ANSWER \\d+ ok)"))).join('\n');
    }
    // The fixture does flag both ways, so the comparison above covered the flags.
    QVERIFY(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CosPatVred = 'H'").toInt() > 0);
    QVERIFY(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_CosPatVred = 'L'").toInt() > 0);
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer").toInt(), 200);
}

void TestE2ePrijem::killedAtRandomMomentsNothingLostNothingTwice()
{
    QRandomGenerator slucaj = slucajSaSemenom();

    Postava p;
    // Paced, so that the line and the intake are both busy while the programs are killed.
    pokreni(p, {"--count", "120", "--interval-ms", "80", "--answer-timeout-ms", "3000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;

    int ubijanja = 0;
    while (!sim.Zavrsen()) {
        QTest::qWait(300 + int(slucaj.bounded(1700)));
        if (sim.Zavrsen())
            break;
        // Velmar alone (its Zelvan goes on and keeps the line), or both, in either order.
        switch (slucaj.bounded(3)) {
        case 0:
            lab.UbijVelmar();
            break;
        case 1:
            lab.UbijZelvane();
            QTest::qWait(int(slucaj.bounded(300)));
            lab.UbijVelmar();
            break;
        default:
            lab.UbijVelmar();
            QTest::qWait(int(slucaj.bounded(300)));
            lab.UbijZelvane();
            break;
        }
        ++ubijanja;
        QVERIFY(lab.PokreniVelmar());
    }
    QVERIFY(sim.Cekaj(kCekanjeMs));
    qInfo("killed %d times; %d of %d messages answered", ubijanja, odgovorenih(sim), int(sim.poslato.size()));
    QVERIFY(ubijanja >= 3);
    QCOMPARE(sim.poslato.size(), 120);

    QVERIFY2(cekajDaSePrimi(lab, odgovorenih(sim)), lab.Log().right(3000).constData());
    uporedi(sim, lab, true);
    if (QTest::currentTestFailed()) {
        qWarning().noquote() << lab.Log().right(5000);
        qWarning().noquote() << sim.linije.join('\n');
    }
}

namespace {
// A process that holds the receiver's pause the way Velmar does while it moves a held
// set, and stays in it until it is killed. Its id once the receiver has confirmed; 0 when
// it did not. Only system calls after the fork: the test's threads do not exist there.
pid_t drziPauzu(const QString& imeServera)
{
    const QByteArray put = QFile::encodeName(imeServera);
    const QByteArray zahtev = QByteArray(LokalnaVeza::kPauza) + ' ' + QByteArray::number(LokalnaVeza::kNajduzaPauzaMs) + '\n';
    const QByteArray potvrda = QByteArray(LokalnaVeza::kPauzirano) + '\n';
    int cev[2];
    if (::pipe(cev) != 0 || put.size() >= int(sizeof(sockaddr_un::sun_path)))
        return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(cev[0]);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un adresa{};
        adresa.sun_family = AF_UNIX;
        std::memcpy(adresa.sun_path, put.constData(), size_t(put.size()));
        char odgovor[32] = {};
        ssize_t procitano = 0;
        if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&adresa), sizeof adresa) == 0 &&
            ::write(s, zahtev.constData(), size_t(zahtev.size())) == zahtev.size()) {
            while (procitano < potvrda.size()) {
                const ssize_t n = ::read(s, odgovor + procitano, size_t(potvrda.size() - procitano));
                if (n <= 0)
                    break;
                procitano += n;
            }
        }
        const char ishod = procitano == potvrda.size() && std::memcmp(odgovor, potvrda.constData(), size_t(procitano)) == 0 ? 'y' : 'n';
        if (::write(cev[1], &ishod, 1) != 1 || ishod != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(cev[1]);
    char ishod = 'n';
    pollfd p{cev[0], POLLIN, 0};
    const bool stiglo = pid > 0 && ::poll(&p, 1, kCekanjeMs) == 1 && ::read(cev[0], &ishod, 1) == 1;
    ::close(cev[0]);
    if (pid > 0 && (!stiglo || ishod != 'y')) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    return pid;
}
} // namespace

void TestE2ePrijem::killedVelmarItsReceiverAnswersAndTheNextTakesItOver_data()
{
    QTest::addColumn<bool>("usredPremestanja");
    QTest::newRow("while receiving") << false;
    QTest::newRow("during a held-set move") << true;
}

// Velmar killed with SIGKILL, also while it holds the receiver to move a held set: its
// receiver is never left stopped, answers every message within the analyser's wait, and
// the next Velmar of the folder takes that receiver over instead of failing on the port.
void TestE2ePrijem::killedVelmarItsReceiverAnswersAndTheNextTakesItOver()
{
    QFETCH(bool, usredPremestanja);
    Postava p;
    pokreni(p, {"--count", "60", "--interval-ms", "100", "--answer-timeout-ms", "2000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;
    QTRY_VERIFY_WITH_TIMEOUT(lab.BrojZaglavlja() >= 5, kCekanjeMs);
    const QList<pid_t> zelvan = lab.Zelvani();
    QCOMPARE(zelvan.size(), 1);

    pid_t pauza = 0;
    if (usredPremestanja) {
        // Zelvan finds the runtime folder through the environment Velmar gave it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(lab.fajl(QStringLiteral("runtime"))));
        pauza = drziPauzu(LokalnaVeza::ImeServeraPrijemnika(p.dir.path()));
        QVERIFY2(pauza > 0, "the receiver did not confirm the pause");
    }
    lab.UbijVelmar();
    if (pauza > 0) {
        ::kill(pauza, SIGKILL);
        QCOMPARE(::waitpid(pauza, nullptr, 0), pauza);
    }
    QCOMPARE(lab.Zelvani(), zelvan);
    QVERIFY(stanjeProcesa(zelvan.first()) != 'T');

    QVERIFY(lab.PokreniVelmar());
    QVERIFY2(sim.Cekaj(kCekanjeMs), qPrintable(sim.linije.join('\n')));
    QCOMPARE(sim.poslato.size(), 60);
    // Every answer came within the analyser's wait: none timed out, none was lost.
    QVERIFY2(sim.linije.filter(QRegularExpression(QStringLiteral("^ANSWER \\d+ (?!ok)"))).isEmpty(),
             qPrintable(sim.linije.join('\n')));
    QCOMPARE(odgovorenih(sim), 60);
    QVERIFY2(cekajDaSePrimi(lab, 60), lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
    // The same receiver went on: taken over, not a second one failing on the busy port.
    QCOMPARE(lab.Zelvani(), zelvan);
    const QByteArray log = lab.Log();
    QVERIFY2(!log.contains("text=Ne mogu da otvorim serijski port"), log.right(3000).constData());
    QVERIFY2(log.contains("took over the receiver"), log.right(3000).constData());
}

void TestE2ePrijem::killedWhileABacklogDrainsNothingLostNothingTwice()
{
    QRandomGenerator slucaj = slucajSaSemenom();

    Postava p;
    pokreni(p, {"--count", "200", "--answer-timeout-ms", "5000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;
    // Velmar away, as after an outage, once the line runs: its Zelvan answers and the rows
    // pile up.
    QElapsedTimer radi;
    radi.start();
    while (lab.BrojZaglavlja() < 3 && radi.elapsed() < kCekanjeMs)
        QTest::qWait(5);
    lab.UbijVelmar();
    QVERIFY(sim.Cekaj(kCekanjeMs));
    QCOMPARE(sim.poslato.size(), 200);
    int cekaju = lab.RedovaUBufferu();
    QVERIFY2(cekaju >= 100, qPrintable(QString::number(cekaju)));

    // Killed again and again while it takes the backlog up, each time with rows left.
    int usredPraznjenja = 0;
    for (int i = 0; i < 4 && cekaju > 0; ++i) {
        QVERIFY(lab.PokreniVelmar());
        const int do_ = cekaju - 5 - int(slucaj.bounded(25));
        QElapsedTimer sat;
        sat.start();
        while (lab.RedovaUBufferu() > do_ && sat.elapsed() < kCekanjeMs)
            QTest::qWait(5);
        lab.UbijVelmar();
        cekaju = lab.RedovaUBufferu();
        usredPraznjenja += cekaju > 0;
    }
    QVERIFY(usredPraznjenja >= 2);
    QVERIFY(lab.PokreniVelmar());
    QVERIFY2(cekajDaSePrimi(lab, odgovorenih(sim)), lab.Log().right(3000).constData());
    uporedi(sim, lab, true);
    if (QTest::currentTestFailed())
        qWarning().noquote() << lab.Log().right(5000);
}

void TestE2ePrijem::orderlyCloseDrainsTheBufferAndStopsZelvan()
{
    Postava p;
    // The closing asks whether to archive first: No, so the backup runs instead.
    pokreni(p, {"--count", "40", "--answer-timeout-ms", "5000"}, QStringLiteral("No"));
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;
    QVERIFY(sim.Cekaj(kCekanjeMs));
    QCOMPARE(odgovorenih(sim), 40);
    const QList<pid_t> zelvan = lab.Zelvani();
    QCOMPARE(zelvan.size(), 1);
    // Up to two rows still waiting take the normal way out, which drains them.
    QElapsedTimer sat;
    sat.start();
    while (lab.RedovaUBufferu() > 2 && sat.elapsed() < kCekanjeMs)
        QTest::qWait(20);

    QCOMPARE(lab.ZatvoriVelmar(kCekanjeMs), 0);
    QVERIFY2(lab.Log().contains("answer=No text=Da li želite pre izlaska da prebacim podatke u arhivu?"),
             lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
    // Zelvan was stopped and Buffer.mdb is the empty template again, numbered from 0.
    QVERIFY(lab.Zelvani().isEmpty());
    lab.ZatvoriVeze();
    QCOMPARE(lab.RedovaUBufferu(), 0);
    QCOMPARE(lab.Vrednost("Buffer.mdb", "SELECT count(*) FROM sqlite_sequence").toInt(), 0);
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT PRB_CdiBufferZadnji FROM tblPrijemBuffer").toInt(), 0);
    QVERIFY(QFile::exists(lab.fajl(QStringLiteral("Backup/Zirevor9021.mdb"))));
}

void TestE2ePrijem::burstsAndLineDropsEveryAnsweredMessageStoredOnce()
{
    Postava p;
    // Six messages in one write, without waiting for the answers in between, so that
    // Zelvan reads several in one go; three messages lose their second half on the line
    // and the next message follows the fragment at once.
    pokreni(p, {"--count", "90", "--burst", "6", "--cut", "8,27,61", "--answer-timeout-ms", "5000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;
    QVERIFY2(sim.Cekaj(kCekanjeMs), qPrintable(sim.linije.join('\n')));
    QCOMPARE(sim.poslato.size(), 87);
    QCOMPARE(sim.linije.filter(QRegularExpression(QStringLiteral("^CUT \\d+ "))).size(), 3);
    QCOMPARE(odgovorenih(sim), 87);
    QVERIFY2(cekajDaSePrimi(lab, 87), lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
    // A cut message was never answered and is not stored in part either.
    for (const char* ident : {"ID8", "ID27", "ID61"})
        QVERIFY(!lab.ZaglavljaPoIdentu().contains(QLatin1String(ident)));
    qInfo("burst with line drops: sent %d, answered %d, stored %d", int(sim.poslato.size()), odgovorenih(sim),
          lab.BrojZaglavlja());
}

namespace {

// Write protection that holds for root as well: the immutable flag, else the mode bits.
bool zasticeno(const QString& path, bool da)
{
    if (::geteuid() != 0)
        return QFile::setPermissions(path, da ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = da ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}
} // namespace

void TestE2ePrijem::workingDatabaseRemovedWhileMessagesFlow()
{
    Postava p;
    pokreni(p, {"--count", "60", "--interval-ms", "60", "--answer-timeout-ms", "5000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;
    QVERIFY2(CekajUslov([&] { return lab.BrojZaglavlja() >= 5; }), lab.Log().right(3000).constData());

    // The working database goes away while the analyser goes on sending.
    lab.ZatvoriVeze();
    const QString baza = lab.fajl(QStringLiteral("Zirevor902.mdb"));
    QVERIFY(QFile::rename(baza, baza + QStringLiteral(".sklonjen")));
    const QByteArray nestala = "text=Radna baza Zirevor902.mdb ne postoji (obrisana je ili premeštena)!";
    QVERIFY2(CekajUslov([&] { return lab.Log().contains(nestala); }), lab.Log().right(3000).constData());
    // From now on no row leaves Buffer.mdb, while new ones keep coming.
    const int pre = lab.RedovaUBufferu();
    QVERIFY(CekajUslov([&] { return lab.RedovaUBufferu() >= pre + 10; }));
    const int posle = lab.RedovaUBufferu();
    QVERIFY2(posle >= pre + 10, qPrintable(QStringLiteral("%1 rows, then %2").arg(pre).arg(posle)));
    QVERIFY(lab.VelmarRadi());

    QVERIFY(QFile::rename(baza + QStringLiteral(".sklonjen"), baza));
    QVERIFY2(sim.Cekaj(kCekanjeMs), qPrintable(sim.linije.join('\n')));
    QCOMPARE(odgovorenih(sim), 60);
    QVERIFY2(cekajDaSePrimi(lab, 60), lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
    const QByteArray log = lab.Log();
    QCOMPARE(log.count(nestala), 1);
    QCOMPARE(log.count("text=Radna baza Zirevor902.mdb je ponovo tu; prijem se nastavlja."), 1);
    qInfo("working database removed while messages flow: sent %d, answered %d, stored %d; %d rows kept in "
          "Buffer.mdb while it was away",
          int(sim.poslato.size()), odgovorenih(sim), lab.BrojZaglavlja(), posle);
}

void TestE2ePrijem::readOnlyDatabasesWritableAgainIntakeResumes()
{
    Postava p;
    p.lab = std::make_unique<Laboratorija>(p.dir.path(), binDir(), 10);
    QVERIFY2(p.lab->ok(), qPrintable(p.lab->greska));
    Laboratorija& lab = *p.lab;
    lab.ZatvoriVeze();
    const QString buffer = lab.fajl(QStringLiteral("Buffer.mdb"));
    const QString baza = lab.fajl(QStringLiteral("Zirevor902.mdb"));
    if (!zasticeno(buffer, true) || !zasticeno(baza, true))
        QSKIP("this file system cannot write-protect a file for this user");
    const auto skini = qScopeGuard([&] {
        zasticeno(buffer, false);
        zasticeno(baza, false);
    });
    // Both programs open both files while they cannot be written.
    p.sim = std::make_unique<Analizator>(binDir() + QStringLiteral("/analyser-sim"));
    Analizator& sim = *p.sim;
    QVERIFY(sim.Pokreni({"--items", "3", "--print-sent", "--open-timeout-ms", "60000", "--count", "20",
                         "--interval-ms", "50", "--answer-timeout-ms", "20000"}));
    const QByteArray pty = sim.Pty();
    QVERIFY(!pty.isEmpty());
    QVERIFY(lab.PostaviPort(pty));
    QVERIFY(lab.PokreniVelmar());

    const QByteArray zelvanKvar = "text=Ne mogu da upišem primljenu poruku u Buffer.mdb!";
    QVERIFY2(CekajUslov([&] { return lab.Log().contains(zelvanKvar); }), lab.Log().right(3000).constData());
    QVERIFY(sim.odgovori.isEmpty());
    QVERIFY(zasticeno(buffer, false));
    const QByteArray velmarKvar = "text=Ne mogu da upišem rezultate u radnu bazu Zirevor902.mdb!";
    QVERIFY2(CekajUslov([&] { return lab.Log().contains(velmarKvar); }), lab.Log().right(3000).constData());
    QCOMPARE(lab.BrojZaglavlja(), 0);
    QVERIFY(lab.RedovaUBufferu() > 0);
    QVERIFY(zasticeno(baza, false));

    QVERIFY2(sim.Cekaj(kCekanjeMs), qPrintable(sim.linije.join('\n')));
    QCOMPARE(odgovorenih(sim), 20);
    QVERIFY2(cekajDaSePrimi(lab, 20), lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
    const QByteArray log = lab.Log();
    QCOMPARE(log.count(zelvanKvar), 1);
    QCOMPARE(log.count(velmarKvar), 1);
    QCOMPARE(log.count("text=Upis u Buffer.mdb ponovo radi"), 1);
    QCOMPARE(log.count("text=Upis u radnu bazu Zirevor902.mdb ponovo radi; prijem se nastavlja."), 1);
    qInfo("read-only databases made writable: sent %d, answered %d, stored %d", int(sim.poslato.size()),
          odgovorenih(sim), lab.BrojZaglavlja());
}

QTEST_GUILESS_MAIN(TestE2ePrijem)
#include "test_e2e_prijem.moc"

// ASTM E1381/E1394: a wrong checksum is refused and the frame sent again, an ACK taken as
// garbled brings the frame again, records go over several frames, the analyser's ENQ meets
// an ENQ: every message stored once, with its items, as the Hitachi 902 ones are.
void TestE2ePrijem::astmEveryMessageStoredOnceThroughLineFaults()
{
    Postava p;
    pokreni(p, {"--protocol", "astm", "--count", "40", "--frame-text", "30", "--bad-checksum", "2,9",
                "--drop-ack", "4,11", "--contention", "6", "--answer-timeout-ms", "5000"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;

    sveOdgovorenoIUpisano(sim, lab, 40);
    // The refused frames were refused by the receiver, and sent again.
    QCOMPARE(sim.linije.filter(QRegularExpression(QStringLiteral("^NAK "))).size(), 4);
    QVERIFY(sim.linije.contains(QStringLiteral("CONTENTION 6")));
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosSampleNo = '7'").toInt(), 1);
    if (QTest::currentTestFailed())
        qWarning().noquote() << lab.Log().right(3000) << sim.linije.join('\n');
}

// Zelvan killed while frames come: the message it was taking is never stored in part; the
// analyser, answered no more, sends it again from its ENQ to the next receiver. Every
// message ends up stored once.
void TestE2ePrijem::astmReceiverKilledMidMessageNothingLostNothingTwice()
{
    QRandomGenerator slucaj = slucajSaSemenom();
    Postava p;
    // Back to back and in short frames, so that the line is nearly always inside a transfer.
    // The analyser keeps asking for minutes, as a real one is set to: on a loaded machine a
    // restart of both programs can outlast a minute of retries.
    constexpr int kPoruka = 300;
    pokreni(p, {"--protocol", "astm", "--count", QString::number(kPoruka), "--frame-text", "20", "--answer-timeout-ms", "1500",
                "--retry-ms", "300", "--attempts", "150"});
    if (QTest::currentTestFailed())
        return;
    Laboratorija& lab = *p.lab;
    Analizator& sim = *p.sim;

    int ubijanja = 0;
    while (!sim.Zavrsen() && ubijanja < 5) {
        // A few messages answered by this receiver first (on a fast machine a fixed pause
        // outlasts the whole run), then a moment into the next one.
        const int jos = odgovorenih(sim) + 3;
        QTRY_VERIFY_WITH_TIMEOUT(sim.Zavrsen() || odgovorenih(sim) >= jos, 60000);
        QTest::qWait(int(slucaj.bounded(80)));
        if (sim.Zavrsen())
            break;
        lab.UbijZelvane();
        QTest::qWait(int(slucaj.bounded(300)));
        lab.UbijVelmar();
        ++ubijanja;
        QVERIFY(lab.PokreniVelmar());
    }
    QVERIFY(sim.Cekaj(kCekanjeMs));
    const qsizetype prekinuto = sim.linije.filter(QRegularExpression(QStringLiteral("^GAVEUP "))).size();
    qInfo("killed %d times; %d of %d messages answered; %lld transfers given up", ubijanja, odgovorenih(sim),
          int(sim.poslato.size()), qlonglong(prekinuto));
    QVERIFY(ubijanja >= 2);
    // A receiver was killed inside a transfer at least once.
    QVERIFY(prekinuto >= 1);
    QCOMPARE(odgovorenih(sim), kPoruka);
    QVERIFY2(cekajDaSePrimi(lab, kPoruka), lab.Log().right(3000).constData());
    uporedi(sim, lab, false);
    if (QTest::currentTestFailed())
        qWarning().noquote() << lab.Log().right(5000) << sim.linije.join('\n');
}

// A Hitachi 902 as analyser 1 and an ASTM analyser as analyser 2, each on its own line:
// Velmar starts a receiver for each, and every message lands in the one day once, with its
// items, under the analyser that sent it.
void TestE2ePrijem::twoAnalysersEveryMessageStoredOnceUnderItsAnalyser()
{
    QTemporaryDir dir;
    Laboratorija lab(dir.path(), binDir(), 10);
    QVERIFY2(lab.ok(), qPrintable(lab.greska));
    const auto ugasi = qScopeGuard([&lab] { lab.Ugasi(); });
    struct Linija {
        QString prefiks;
        QStringList args;
        QByteArray protokol;
        std::unique_ptr<Analizator> sim;
    };
    Linija linije[2] = {{QStringLiteral("HI"), {}, {}, nullptr},
                        {QStringLiteral("AS"), {"--protocol", "astm", "--frame-text", "40"}, "ASTM", nullptr}};
    constexpr int kPoruka = 30;
    for (int a = 0; a < 2; ++a) {
        Linija& l = linije[a];
        l.sim = std::make_unique<Analizator>(binDir() + QStringLiteral("/analyser-sim"));
        QVERIFY(l.sim->Pokreni(QStringList{"--items", "3", "--print-sent", "--open-timeout-ms", "60000", "--count",
                                           QString::number(kPoruka), "--ident-prefix", l.prefiks,
                                           "--answer-timeout-ms", "5000"} +
                               l.args));
        const QByteArray pty = l.sim->Pty();
        QVERIFY(!pty.isEmpty());
        QVERIFY(lab.PostaviPort(pty, l.protokol, a + 1));
    }
    QVERIFY(lab.PokreniVelmar());

    for (Linija& l : linije) {
        QVERIFY2(l.sim->Cekaj(kCekanjeMs), qPrintable(l.sim->linije.join('\n')));
        QCOMPARE(l.sim->poslato.size(), kPoruka);
        QCOMPARE(odgovorenih(*l.sim), kPoruka);
    }
    QVERIFY2(cekajDaSePrimi(lab, 2 * kPoruka), lab.Log().right(3000).constData());
    // Two receivers ran, one per analyser.
    QCOMPARE(lab.Zelvani().size(), 2);

    const QMap<QString, int> zaglavlja = lab.ZaglavljaPoIdentu();
    const QMap<QString, QList<Stavka>> stavke = lab.StavkePoIdentu();
    const QMap<QString, int> analizatori = lab.AnalizatorPoIdentu();
    QCOMPARE(zaglavlja.size(), 2 * kPoruka);
    for (int a = 0; a < 2; ++a) {
        for (const Poslato& poslato : linije[a].sim->poslato) {
            QCOMPARE(zaglavlja.value(poslato.ident), 1);
            QCOMPARE(stavke.value(poslato.ident), poslato.stavke);
            QCOMPARE(analizatori.value(poslato.ident), a + 1);
        }
    }
    QCOMPARE(lab.Vrednost("Zirevor902.mdb", "SELECT count(*) FROM tblDupliraniIdentNoZaglavlje").toInt(), 0);
    if (QTest::currentTestFailed())
        qWarning().noquote() << lab.Log().right(3000);
}
