// The decoding worker as a thread: its own connection, one transaction per message,
// the order of its reports, and that nothing stops it.
#include "IntakeFixtures.h"
#include "Schema.h"
#include "TestSupport.h"
#include "intake/UGlobal.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/USkladistenjeRezultata.h"

#include <QtTest>

#include <memory>

using namespace intake;
using Poruka = TObradaPrimljenogKodaThread::Poruka;

namespace {
// Records the worker's reports in the order the main thread receives them.
class SignalLog : public QObject
{
public:
    // Each lambda has this SignalLog as its context object, so it runs in the SignalLog's thread.
    // The list therefore grows in the order the main thread's event loop delivers the worker's
    // signals, and that loop only turns while a QTRY_ macro is waiting.
    explicit SignalLog(TObradaPrimljenogKodaThread* w)
    {
        connect(w, &TObradaPrimljenogKodaThread::MessageCommitted, this,
                [this](qint64 id) { events << QStringLiteral("committed %1").arg(id); });
        connect(w, &TObradaPrimljenogKodaThread::WM_RESULT_STORED, this, [this] { events << "result"; });
        connect(w, &TObradaPrimljenogKodaThread::WM_DUPLICATE_STORED, this, [this] { events << "duplicate"; });
        connect(w, &TObradaPrimljenogKodaThread::WM_EMPTY_IDENT_STORED, this, [this] { events << "empty"; });
        connect(w, &TObradaPrimljenogKodaThread::WM_WORKER_IDLE, this, [this] { events << "idle"; });
    }
    QStringList events;
};

// The QTRY_ waits below return as soon as their condition holds, so this bound is reached only if
// the worker never reports.
constexpr int kCekanjeMs = 30000; // only a guard against a hang
} // namespace

class TestObradaThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void threePathsAreStoredInOrderAndSignalled();
    void skippedMessageStillMovesTheWatermark();
    void failingMessageIsRolledBackAndTheWorkerGoesOn();
    void messageWhoseWatermarkFailsIsNotReportedCommitted();
    void everyMessageOfARowIsStored_data();
    void everyMessageOfARowIsStored();
    void rowOfSeveralMessagesIsStoredWholeOrNotAtAll();
    void controlNumbersGoOnAcrossARestart();
    void failedControlPatientIsReportedAndTheResultKept();
    void suspendedWorkerWaitsForOneWake();
    void destructorLeavesTheQueueUnprocessed();

private:
    // Hands the messages over, wakes the worker and waits for its idle report.
    void handOver(TObradaPrimljenogKodaThread& w, SignalLog& z, const QList<Poruka>& poruke);

    // Recreated for every test in init and dropped in cleanup, so each test starts from a fresh
    // database file.
    std::unique_ptr<TestFolder> folder;
};

// Channel "101" of code list 1 gets one range from 0 days to 150 years. As the evaluation tests
// show, women's limits are 3.5 to 5.1 and men's are 4.0 to 6.0, so 6.5 is high and 3.0 is low for
// either sex.
void TestObradaThread::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    const int k = kanal(1, "101");
    opseg(k, 0, "dana", 150, "godina", 3.5, 5.1, 4.0, 6.0);
}

void TestObradaThread::cleanup()
{
    // The connection is closed before the folder holding the file is removed.
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

// The messages are queued while the worker is still asleep, so a single pass sees all of them.
void TestObradaThread::handOver(TObradaPrimljenogKodaThread& w, SignalLog& z, const QList<Poruka>& poruke)
{
    for (const Poruka& p : poruke)
        w.Enqueue(p);
    // WorkerResponded is cleared before the wake, so the check after the idle report shows that
    // this pass set it, not an earlier one.
    WorkerResponded = false;
    w.Wake();
    QTRY_VERIFY_WITH_TIMEOUT(z.events.contains("idle"), kCekanjeMs);
    QVERIFY(WorkerResponded);
    // By the idle report the whole queue must have been taken, including anything queued before
    // this call.
    QCOMPARE(w.QueueLength(), 0);
}

void TestObradaThread::threePathsAreStoredInOrderAndSignalled()
{
    // The worker starts suspended, so nothing runs until handOver calls Wake.
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    QVERIFY(w.IsSuspended());
    // Each Poruka holds the raw bytes, a second number and a row id. The row id is what
    // "committed" reports and what the watermark takes. "p1" repeats "P1" in lower case and goes
    // the duplicate way. The empty ident goes the empty-ident way.
    handOver(w, z,
           {{rezultati("A ", "P1", {stavka("101", "6.5")}), 1, 1},
            {rezultati("A ", "p1", {stavka("101", "3.0")}), 1, 2},
            {rezultati("A ", "", {stavka("101", "7")}), 2, 3}});
    // For each message the commit is reported before the store report, and idle comes once, after
    // the last message.
    QCOMPARE(z.events, (QStringList{"committed 1", "result", "committed 2", "duplicate", "committed 3",
                                       "empty", "idle"}));
    // The watermark ends at the highest row id handed over, 3.
    QCOMPARE(watermark(), 3);
    QCOMPARE(jedna("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova").toString(), QStringLiteral("H"));
    // The duplicate's value 3.0 is still evaluated: it is below both lower limits, so it gets "L".
    QCOMPARE(jedna("SELECT DIS_CosPatVred FROM tblDupliraniIdentNoStavke").toString(), QStringLiteral("L"));
    // The second Poruka field, 2, is what lands in the empty-ident table.
    QCOMPARE(jedna("SELECT PIS_OpiDisketa FROM tblPrazanIdentNoStavke").toInt(), 2);
    // Both flags must be back to false once the pass is over, even though the duplicate and
    // empty-ident paths were each taken.
    QVERIFY(!StoringDuplicates);
    QVERIFY(!StoringEmptyIdents);
}

// A message that stores nothing is still committed, so its row id still advances the watermark.
// Here that covers a header variant, bytes that are no message at all, and a "Z " header.
void TestObradaThread::skippedMessageStillMovesTheWatermark()
{
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    handOver(w, z,
           {{poruka(zaglavlje("A ", "1", "  1", "P1", "  0", ';')), 1, 4},
            {QByteArray("garbage"), 1, 5},
            {poruka(zaglavlje("Z ", "1", "  1", "P1", "  0")), 1, 6}});
    QCOMPARE(z.events, (QStringList{"committed 4", "committed 5", "committed 6", "idle"}));
    QCOMPARE(watermark(), 6);
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 0);
}

void TestObradaThread::failingMessageIsRolledBackAndTheWorkerGoesOn()
{
    // The range lookup fails for channel ERR: that message is rolled back and reported
    // in the error file; the worker goes on with the next one.
    const int k = kanal(1, "ERR");
    // The range for "ERR" is entered only so the channel exists for the lookup that
    // kvarOpsegaZaKanal makes fail.
    opseg(k, 0, "dana", 1, "dana", 1, 2, 1, 2);
    kvarOpsegaZaKanal("ERR");

    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    handOver(w, z,
           {{rezultati("A ", "P1", {stavka("ERR", "5")}), 1, 7},
            {rezultati("A ", "P2", {stavka("101", "9")}), 1, 8}});
    // Row 7 gets no "committed", yet row 8 does, and the watermark still reaches 8 afterwards.
    QCOMPARE(z.events, (QStringList{"committed 8", "result", "idle"}));
    QCOMPARE(sadrzaj(folder->file(TSkladistenjeRezultata::DatotekaObrade())),
             logBajtovi({"procedure TObradaPrimljenogKodaThread.ProveraPatVredZaMuskarceLiHThread;"}));
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'P1'"), 0);
    // The only item stored is P2's 9, above both upper limits, so "H".
    QCOMPARE(jedna("SELECT SRT_CosPatVred FROM tblStavkeRezultataTestova").toString(), QStringLiteral("H"));
    QCOMPARE(watermark(), 8);
}

// The trigger rejects exactly the watermark update that would set row 13, while the update to 14
// still passes.
void TestObradaThread::messageWhoseWatermarkFailsIsNotReportedCommitted()
{
    // The watermark of row 13 cannot be written: the message is not stored and not
    // reported as committed; its row stays in Buffer.mdb.
    izvrsi("CREATE TRIGGER trKvar BEFORE UPDATE ON tblPrijemBuffer WHEN NEW.PRB_CdiBufferZadnji = 13 "
           "BEGIN SELECT RAISE(ABORT, 'kvar'); END");
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    handOver(w, z,
           {{rezultati("A ", "P13", {stavka("101", "5")}), 1, 13},
            {rezultati("A ", "P14", {stavka("101", "5")}), 1, 14}});
    QCOMPARE(z.events, (QStringList{"committed 14", "result", "idle"}));
    // P13's header is rolled back together with the failed watermark write, so only P14's single
    // item remains.
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova WHERE ZRT_CosIdentNo = 'P13'"), 0);
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova"), 1);
    QCOMPARE(sadrzaj(folder->file(TSkladistenjeRezultata::DatotekaObrade())),
             logBajtovi({"procedure TObradaPrimljenogKodaThread.UpdateWatermark;"}));
    QCOMPARE(watermark(), 14);
}

// Each data row is a single buffer row, 21, holding several messages back to back. "committed 21"
// is reported once, before all of that row's store reports.
void TestObradaThread::everyMessageOfARowIsStored_data()
{
    QTest::addColumn<QByteArray>("red");
    QTest::addColumn<QStringList>("identi");
    QTest::addColumn<QStringList>("events");
    const QByteArray m1 = rezultati("A ", "R1", {stavka("101", "5")});
    // Two items in one message still give one "result", so the report is per message, not per
    // item.
    const QByteArray m2 = rezultati("N ", "R2", {stavka("101", "4"), stavka("101", "7")});
    const QByteArray m3 = rezultati("A ", "", {stavka("101", "5")});
    QTest::newRow("two messages") << m1 + m2 << QStringList{"R1", "R2"}
                                  << QStringList{"committed 21", "result", "result", "idle"};
    // Bytes between messages are skipped and do not hide either message.
    QTest::newRow("noise before each") << "\r\nxy" + m1 + "\x15" + m2 << QStringList{"R1", "R2"}
                                       << QStringList{"committed 21", "result", "result", "idle"};
    // A line drop: the start of a message glued to the next one, which is read whole.
    QTest::newRow("fragment of a cut message") << m1.left(30) + m2 << QStringList{"R2"}
                                               << QStringList{"committed 21", "result", "idle"};
    // In one row the same three paths as in the first test are taken in order: stored, empty
    // ident, then the second R1 as a duplicate. Only one R1 header reaches the header table.
    QTest::newRow("three paths in one row") << m1 + m3 + rezultati("A ", "R1", {stavka("101", "5")})
                                            << QStringList{"R1"}
                                            << QStringList{"committed 21", "result", "empty", "duplicate", "idle"};
}

void TestObradaThread::everyMessageOfARowIsStored()
{
    QFETCH(QByteArray, red);
    QFETCH(QStringList, identi);
    QFETCH(QStringList, events);
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    handOver(w, z, {{red, 1, 21}});
    QCOMPARE(z.events, events);
    QStringList stored;
    QSqlQuery q(baza());
    // ORDER BY 1 makes the comparison independent of insertion order.
    QVERIFY(q.exec("SELECT ZRT_CosIdentNo FROM tblZaglavljeRezultataTestova ORDER BY 1"));
    while (q.next())
        stored << q.value(0).toString();
    QCOMPARE(stored, identi);
    QCOMPARE(watermark(), 21);
}

// Both messages share row 22. Here the whole row fails, unlike the single-message failure above
// where neighbouring rows still commit.
void TestObradaThread::rowOfSeveralMessagesIsStoredWholeOrNotAtAll()
{
    // The second message of row 22 cannot be stored: the first is not kept either, and
    // the row is not committed, so that taking it again stores each message once.
    const int k = kanal(1, "ERR");
    opseg(k, 0, "dana", 1, "dana", 1, 2, 1, 2);
    kvarOpsegaZaKanal("ERR");
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    // The failing range lookup is on the second message, so the first, R1, must be rolled back
    // too.
    handOver(w, z, {{rezultati("A ", "R1", {stavka("101", "5")}) + rezultati("A ", "R2", {stavka("ERR", "5")}), 1, 22}});
    // No "committed" and no "result" is reported for the row, only the end of the pass.
    QCOMPARE(z.events, QStringList{"idle"});
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 0);
    // A watermark of 0 leaves row 22 to be taken again.
    QCOMPARE(watermark(), 0);
}

// An "F " message with an empty ident is stored under a generated control ident, numbered on from
// the ones already stored.
void TestObradaThread::controlNumbersGoOnAcrossARestart()
{
    const QByteArray f = rezultati("F ", "", {stavka("101", "5")});
    {
        TObradaPrimljenogKodaThread w;
        SignalLog z(&w);
        handOver(w, z, {{f, 1, 1}, {f, 1, 2}});
    }
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    // A new worker object still continues at 3, so the counter is not kept only in the worker's
    // memory.
    handOver(w, z, {{f, 1, 3}});
    QCOMPARE(z.events, (QStringList{"committed 3", "result", "idle"}));
    QSqlQuery q(baza());
    QVERIFY(q.exec("SELECT h.ZRT_CosIdentNo, p.PAC_DssOdelenje FROM tblZaglavljeRezultataTestova h "
                   "JOIN tblPacijenti p ON p.PAC_CosIdentNo = h.ZRT_CosIdentNo ORDER BY 1"));
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + '/' + q.value(1).toString();
    // Each control ident also gets a patient row with department "Kontrola".
    QCOMPARE(got, (QStringList{"Kontrola1/Kontrola", "Kontrola2/Kontrola", "Kontrola3/Kontrola"}));
}

void TestObradaThread::failedControlPatientIsReportedAndTheResultKept()
{
    // Dialogs are recorded in dialogs.shown, which the checks below read.
    ScriptedDialogs dialogs;
    // Only the insert of the first control patient is rejected, so the failure occurs on the first
    // "F " message.
    izvrsi("CREATE TRIGGER trKvar BEFORE INSERT ON tblPacijenti WHEN NEW.PAC_CosIdentNo = 'Kontrola1' "
           "BEGIN SELECT RAISE(ABORT, 'kvar'); END");
    TObradaPrimljenogKodaThread w;
    // The lines returned here are what Protok5.txt must contain after the failure.
    w.SetIntakeLog([] { return QStringList{"12:00:00:000 Primam: [STX]:F", QString::fromUtf8("12:00:00:001 Šaljem: [STX]>[ETX]")}; });
    SignalLog z(&w);
    handOver(w, z, {{rezultati("F ", "", {stavka("101", "5")}), 1, 1}});
    // The header and its items are stored all the same.
    QCOMPARE(z.events, (QStringList{"committed 1", "result", "idle"}));
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova"), 1);
    // The failed patient insert is not retried, and it does not roll back the header and item
    // above.
    QCOMPARE(broj("SELECT count(*) FROM tblPacijenti"), 0);

    // The dialog is waited for rather than checked at once, since it is not necessarily shown by
    // the time idle is reported.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.shown.size(), 1, kCekanjeMs);
    QCOMPARE(dialogs.shown[0].type, YUDlg::Request::Plain);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Greška u proc Ubaci kontrole u pacijente"));
    QCOMPARE(sadrzaj(folder->file("Greska5.txt")), logBajtovi({"proc UbaciKontroleUPacijente"}));
    QCOMPARE(sadrzaj(folder->file("Protok5.txt")),
             logBajtovi({"12:00:00:000 Primam: [STX]:F", QString::fromUtf8("12:00:00:001 Šaljem: [STX]>[ETX]")}));

    // The snapshot is a database of its own holding the stored header.
    {
        // A separate connection name keeps this database apart from the connection the fixtures
        // use.
        QSqlDatabase snimak = QSqlDatabase::addDatabase("QSQLITE", "snimak");
        snimak.setDatabaseName(folder->file("Zirevor9025.mdb"));
        QVERIFY(snimak.open());
        QSqlQuery q(snimak);
        QVERIFY(q.exec("SELECT ZRT_CosIdentNo FROM tblZaglavljeRezultataTestova"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Kontrola1"));
        // The query is finished and the connection closed inside the block, so no handle is left
        // when removeDatabase runs.
        q.finish();
        snimak.close();
    }
    QSqlDatabase::removeDatabase("snimak");
}

// Queueing while asleep processes nothing. Repeated Suspend calls are not counted, so a single
// Wake suffices.
void TestObradaThread::suspendedWorkerWaitsForOneWake()
{
    TObradaPrimljenogKodaThread w;
    SignalLog z(&w);
    // Created asleep: what is queued waits for a Wake.
    w.Enqueue({rezultati("A ", "P1", {stavka("101", "5")}), 1, 1});
    w.Enqueue({rezultati("A ", "P2", {stavka("101", "5")}), 1, 2});
    QCOMPARE(w.QueueLength(), 2);
    QVERIFY(w.IsSuspended());
    // Put to sleep again and again: one Wake still wakes it.
    w.Suspend();
    w.Suspend();
    // An empty list is handed over, so only the two messages queued above are processed.
    handOver(w, z, {});
    QVERIFY(!w.IsSuspended());
    QCOMPARE(z.events, (QStringList{"committed 1", "result", "committed 2", "result", "idle"}));
    w.Suspend();
    QVERIFY(w.IsSuspended());
    // A Wake with nothing queued still makes a pass and reports idle.
    z.events.clear();
    // A Wake with an empty queue still sets WorkerResponded and leaves the queue length at 0, as
    // handOver checks.
    handOver(w, z, {});
    QCOMPARE(z.events, QStringList{"idle"});
}

// The worker is never woken. Destroying it with a queued message stores nothing and leaves the
// watermark untouched.
void TestObradaThread::destructorLeavesTheQueueUnprocessed()
{
    {
        TObradaPrimljenogKodaThread w;
        w.Enqueue({rezultati("A ", "P1", {stavka("101", "5")}), 1, 1});
        QCOMPARE(w.QueueLength(), 1);
    }
    QCOMPARE(broj("SELECT count(*) FROM tblZaglavljeRezultataTestova"), 0);
    QCOMPARE(watermark(), 0);
}

QTEST_GUILESS_MAIN(TestObradaThread)
#include "test_obrada_thread.moc"
