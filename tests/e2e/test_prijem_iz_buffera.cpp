// The polling of Buffer.mdb with the real decoding worker: one row per tick, the older
// first; a row leaves Buffer.mdb only after its message is committed; a restart takes up
// exactly where the committed watermark stands; locks and a missing file never stop it.
#include "DbTransaction.h"
#include "IntakeFixtures.h"
#include "LazniPrijemnik.h"
#include "Schema.h"
#include "TestSupport.h"
#include "database/UDatotekeBaze.h"
#include "intake/UGlobal.h"
#include "intake/UObradaPrimljenogKodaThread.h"
#include "intake/UPrijemIzBuffera.h"
#include "intake/UProcesPrijemnika.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

using namespace intake;

namespace {
// Shared timeout for every QTRY wait in this file. A normal run finishes long before it, so it
// only limits how long a hung test blocks; the drain-failure test adds kPraznjenjeBezNapretkaMs to
// it to bound its loop.
constexpr int kCekanjeMs = 30000; // only a guard against a hang

// Zelvan's side of Buffer.mdb: a connection of its own, as another process has.
class Zelvan
{
public:
    // Each instance takes a new connection name from the static counter, for example "zelvan-2"
    // for the second one in the run. A Zelvan re-created after reset therefore never reuses a name
    // Qt may still hold.
    Zelvan()
        : ime(QStringLiteral("zelvan-%1").arg(++broj))
    {
        // A named connection of its own keeps its transactions and locks apart from the receiver's
        // connection to the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(QStringLiteral("Buffer.mdb"));
        db.open();
    }
    // The held transaction is dropped first so it ends while its connection is still open; the
    // connection is closed before removeDatabase drops the name.
    ~Zelvan()
    {
        brava.reset();
        QSqlDatabase::database(ime, false).close();
        QSqlDatabase::removeDatabase(ime);
    }
    // Inserts a row as the external receiver would, with the bytes passed through Cp1250 to match
    // the encoding the intake reads. It returns the new BUF_CdiBuffer, which the tests use as both
    // row id and watermark value. A failed insert ends the whole run through qFatal instead of
    // failing one test.
    qint64 addRow(const QByteArray& tekst)
    {
        QSqlQuery q(QSqlDatabase::database(ime));
        q.prepare(QStringLiteral("INSERT INTO Buffer (BUF_DssCode) VALUES (?)"));
        q.addBindValue(Cp1250::toUnicode(tekst));
        if (!q.exec())
            qFatal("insert: %s", qPrintable(q.lastError().text()));
        return q.lastInsertId().toLongLong();
    }
    // Holds the write lock as a receiver in the middle of an insert does.
    void lock() { brava.emplace(QSqlDatabase::database(ime)); }
    // Commits the held transaction and releases the lock; calling it without a prior lock does
    // nothing.
    void unlock()
    {
        if (brava)
            brava->commit();
        brava.reset();
    }
    // Returns the ids left in Buffer, ascending and comma-joined, for example "1,2". An empty
    // table gives an empty string, which the tests compare with QString().
    QString rowIds()
    {
        QSqlQuery q(QSqlDatabase::database(ime));
        q.exec(QStringLiteral("SELECT BUF_CdiBuffer FROM Buffer ORDER BY BUF_CdiBuffer"));
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids.join(',');
    }

private:
    // Only ever grows during the run, so names stay distinct across tests.
    static inline int broj = 0;
    QString ime;
    // Engaged only between lock and unlock. While it holds a transaction, the receiver's deletes
    // on Buffer cannot get the write lock.
    std::optional<Db::Transaction> brava;
};

// Builds one framed result message with identity ident and a single item whose value is n followed
// by ".5", so n=2 gives "2.5". Each message differs, and the stored header order shows which rows
// went through.
QByteArray poruka(int n, const QByteArray& ident)
{
    return rezultati("N", ident, {stavka("1", QByteArray::number(n) + ".5")});
}

// Renders bytes as the intake log prints them, through TextToTokens, so control bytes appear as
// names such as [CR][LF]. Log captures are compared against this, not against raw text.
QString tokeni(const QByteArray& tekst)
{
    return Cp1250::toUnicode(TObradaPrimljenogKoda::TextToTokens(tekst));
}

// Stored header identities, ordered by their key, which is the order the worker committed the
// messages.
QStringList zaglavlja()
{
    QSqlQuery q(baza());
    q.exec(QStringLiteral("SELECT ZRT_CosIdentNo FROM tblZaglavljeRezultataTestova "
                          "ORDER BY ZRT_CdiZaglavljeRezultataTestova"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

// Every slot runs between init and cleanup, so each test starts with new databases, a new worker
// and a receiver already started.
class TestPrijemIzBuffera : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsOneATickOlderFirst();
    void partsOfAMessageOnlyTheLastRowIsHandedOver();
    void everyMessageOfARowIsStored();
    void diskSetOfTheMomentOfHandOver();
    void restartTakesUpAtTheWatermark_data();
    void restartTakesUpAtTheWatermark();
    void messageNotStoredIsTakenAgain();
    void oneMessageAtATimeWithTheWorker();
    void watermarkOfAReplacedBufferIsReset();
    void missingBufferIsReplacedByTheTemplate_data();
    void missingBufferIsReplacedByTheTemplate();
    void lockedBufferDelaysOnlyTheDelete();
    void deleteFailingStopsTheReceiverUntilItGoesThrough();
    void drainTakesEverythingAndDropsTheUnfinishedPart();
    void drainEndsAsFailedWhenNothingIsCommitted();
    void countsRowsNotYetTaken();
    void commitAboveTheLastHandOverIsIgnored();

private:
    // Ticks up to 50 times, waiting one polling interval between tries, and returns the first step
    // that handed a message over. A default Korak, with predato false, means none did. Used where
    // a busy worker or a lock may make the first ticks return without handing anything over.
    TPrijemIzBuffera::Korak tickUntilHandedOver(int disketa = 1);
    // Blocks until the committed watermark reaches id, failing after kCekanjeMs.
    void waitForCommit(qint64 id);

    // cleanup resets these explicitly: receiver, worker, Zelvan, then the folder.
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TObradaPrimljenogKodaThread> worker;
    std::unique_ptr<TPrijemIzBuffera> prijem;
    std::unique_ptr<Zelvan> zelvan;
};

void TestPrijemIzBuffera::init()
{
    folder = std::make_unique<TestFolder>();
    folder->createDatabase(QStringLiteral("Zirevor902.mdb"), int(Schema::File::Zirevor902));
    // Buffer.mdb is the live file; the copy under Prazne is the empty template that the
    // missing-buffer and drain tests expect to be copied in.
    folder->createDatabase(QStringLiteral("Buffer.mdb"), int(Schema::File::Buffer));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Prazne")));
    folder->createDatabase(QStringLiteral("Prazne/Buffer.mdb"), int(Schema::File::Buffer));
    // kanal is called for 1 and 3, the two disk-set numbers the tests pass to Tick.
    const int k = kanal(1, "1");
    opseg(k, 0, "dana", 200, "godina", 2.0, 6.0, 3.0, 7.0);
    kanal(3, "1");
    worker = std::make_unique<TObradaPrimljenogKodaThread>();
    // As the main window does on WM_WORKER_IDLE; a late report never puts it to sleep
    // with a message queued.
    connect(worker.get(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE, this, [this] {
        if (worker->QueueLength() == 0)
            worker->Suspend();
        // Set on every idle report, whether or not the worker was suspended.
        WorkerResponded = true;
    });
    // Zelvan connects before the receiver is built and started.
    zelvan = std::make_unique<Zelvan>();
    // A null second argument means no receiver process is attached; only the delete-failure test
    // passes one.
    prijem = std::make_unique<TPrijemIzBuffera>(worker.get(), nullptr);
    // Pokreni must succeed before the first Tick; tests that rebuild prijem call it again.
    QVERIFY(prijem->Pokreni());
}

void TestPrijemIzBuffera::cleanup()
{
    // The receiver goes before the worker it was given. The named database connections are closed
    // before the folder and its files are removed.
    prijem.reset();
    worker.reset();
    zelvan.reset();
    Db::close(QStringLiteral("Buffer.mdb"));
    Db::close(QStringLiteral("Zirevor902.mdb"));
    folder.reset();
}

TPrijemIzBuffera::Korak TestPrijemIzBuffera::tickUntilHandedOver(int disketa)
{
    // At most 50 tries, so at most 50 × kIntervalMs of waiting before an empty Korak is returned.
    for (int i = 0; i < 50; ++i) {
        TPrijemIzBuffera::Korak k = prijem->Tick(disketa);
        if (k.predato)
            return k;
        QTest::qWait(TPrijemIzBuffera::kIntervalMs);
    }
    return {};
}

void TestPrijemIzBuffera::waitForCommit(qint64 id)
{
    // QTRY processes events while polling, which lets the worker's commit reports reach the
    // receiver.
    QTRY_VERIFY_WITH_TIMEOUT(prijem->Potvrdjeno() >= id, kCekanjeMs);
}

void TestPrijemIzBuffera::rowsOneATickOlderFirst()
{
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    const qint64 r2 = zelvan->addRow(poruka(2, "ID2"));

    // One tick takes only the oldest row, r1, even though r2 is already there.
    TPrijemIzBuffera::Korak k = prijem->Tick(1);
    QVERIFY(k.uzet);
    QVERIFY(k.predato);
    // Three log lines: the received text as tokens, the reply sent, and a blank separator.
    QCOMPARE(k.linije.size(), 3);
    const QRegularExpression primam(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d Primam: (.*)$"));
    const QRegularExpression saljem(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d Šaljem: (.*)$"));
    const auto m1 = primam.match(k.linije[0]);
    QVERIFY2(m1.hasMatch(), qPrintable(k.linije[0]));
    QCOMPARE(m1.captured(1), tokeni(poruka(1, "ID1")));
    const auto m2 = saljem.match(k.linije[1]);
    QVERIFY2(m2.hasMatch(), qPrintable(k.linije[1]));
    QCOMPARE(m2.captured(1), QStringLiteral("[STX]>[ETX]"));
    QCOMPARE(k.linije[2], QString());
    // Handed over, not yet known to be stored: the row is still there.
    QCOMPARE(zelvan->rowIds(), QStringLiteral("%1,%2").arg(r1).arg(r2));

    // After r1 is committed, the next tick deletes r1 and hands over r2 in the same step.
    waitForCommit(r1);
    k = prijem->Tick(1);
    QVERIFY(k.predato);
    QCOMPARE(zelvan->rowIds(), QString::number(r2));
    waitForCommit(r2);
    // With both committed, a tick finds nothing new to take and logs nothing, but it still deletes
    // r2.
    k = prijem->Tick(1);
    QVERIFY(!k.uzet);
    QVERIFY(k.linije.isEmpty());
    QCOMPARE(zelvan->rowIds(), QString());
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
    // The watermark ends at the last committed row id, not at a count of messages.
    QCOMPARE(watermark(), r2);
}

void TestPrijemIzBuffera::partsOfAMessageOnlyTheLastRowIsHandedOver()
{
    // The first row never ends; handing the two rows over together would put it in front
    // of the STX and the message would fail its framing.
    zelvan->addRow("ostatak bez kraja");
    const qint64 r2 = zelvan->addRow(poruka(2, "ID2"));
    TPrijemIzBuffera::Korak k = prijem->Tick(1);
    QVERIFY(k.uzet);
    QVERIFY(!k.predato);
    // Only the received line is logged; with no complete message there is no reply.
    QCOMPARE(k.linije.size(), 1);
    QVERIFY(k.linije[0].endsWith(QStringLiteral(" Primam: ostatak bez kraja")));
    // The unfinished text waits in the accumulator for later rows.
    QCOMPARE(prijem->IntakeAccumulator().Received, QByteArray("ostatak bez kraja"));
    k = prijem->Tick(1);
    QVERIFY(k.predato);
    // After the full message is handed over, the accumulator is empty and the unfinished text does
    // not reach the worker.
    QVERIFY(prijem->IntakeAccumulator().Received.isEmpty());
    waitForCommit(r2);
    prijem->Tick(1);
    // The row holding only the unfinished text is deleted too once r2 is committed, so Buffer ends
    // empty.
    QCOMPARE(zaglavlja(), QStringList({"ID2"}));
    QCOMPARE(zelvan->rowIds(), QString());
}

void TestPrijemIzBuffera::everyMessageOfARowIsStored()
{
    // As an earlier receiver stored a burst: noise, two messages and the start of a third
    // cut by a line drop, glued to a fourth, in one row.
    const qint64 r1 = zelvan->addRow("\r\n" + poruka(1, "ID1") + poruka(2, "ID2") + poruka(3, "ID3").left(20) +
                                  poruka(4, "ID4"));
    // A single tick hands over every complete message found in the row.
    const TPrijemIzBuffera::Korak k = prijem->Tick(1);
    QVERIFY(k.predato);
    // Three replies: ID1, ID2 and ID4, which starts right after the cut fragment.
    QCOMPARE(k.linije.filter(QStringLiteral(" Šaljem: [STX]>[ETX]")).size(), 3);
    const QStringList odbaceno = k.linije.filter(QStringLiteral(" Odbačeno: "));
    // Two discards: the leading CR LF and the truncated start of ID3.
    QCOMPARE(odbaceno.size(), 2);
    QVERIFY2(odbaceno[0].endsWith(QStringLiteral(" Odbačeno: [CR][LF]")), qPrintable(odbaceno[0]));
    QVERIFY2(odbaceno[1].endsWith(tokeni(poruka(3, "ID3").left(20))), qPrintable(odbaceno[1]));
    waitForCommit(r1);
    prijem->Tick(1);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2", "ID4"}));
    QCOMPARE(zelvan->rowIds(), QString());
    // The watermark is the row id, so one row with three messages moves it only to r1.
    QCOMPARE(watermark(), r1);
}

void TestPrijemIzBuffera::diskSetOfTheMomentOfHandOver()
{
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    const qint64 r2 = zelvan->addRow(poruka(2, "ID2"));
    // The argument is the disk set in force when the row is handed over.
    QVERIFY(prijem->Tick(3).predato);
    waitForCommit(r1);
    // No button down: the previous disk set stays.
    QVERIFY(prijem->Tick(0).predato);
    waitForCommit(r2);
    // Both items carry disk set 3, including the one handed over with 0.
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova WHERE SRT_OpiDisketa = 3"), 2);
}

void TestPrijemIzBuffera::restartTakesUpAtTheWatermark_data()
{
    // zapisano is the committed watermark at restart, ostaje the rows left after Pokreni, and
    // upisuje the headers stored afterwards. Row ids run 1 to 4 because each test gets a new
    // Buffer.mdb.
    QTest::addColumn<int>("zapisano");
    QTest::addColumn<QString>("ostaje");
    QTest::addColumn<QStringList>("upisuje");
    // The worker had committed this many of the four rows when the program died.
    QTest::newRow("none") << 0 << "1,2,3,4" << QStringList({"ID1", "ID2", "ID3", "ID4"});
    QTest::newRow("two") << 2 << "3,4" << QStringList({"ID3", "ID4"});
    QTest::newRow("all") << 4 << "" << QStringList();
}

void TestPrijemIzBuffera::restartTakesUpAtTheWatermark()
{
    QFETCH(int, zapisano);
    QFETCH(QString, ostaje);
    QFETCH(QStringList, upisuje);
    for (int i = 1; i <= 4; ++i)
        zelvan->addRow(poruka(i, "ID" + QByteArray::number(i)));
    // Stands in for what the worker had committed before the program died.
    izvrsi(QStringLiteral("UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = ?"), {zapisano});

    // Pokreni on a new receiver deletes the rows at or below the stored watermark and starts
    // taking from the next one. With zapisano 2, rows 1 and 2 go and "3,4" remain.
    prijem = std::make_unique<TPrijemIzBuffera>(worker.get(), nullptr);
    QVERIFY(prijem->Pokreni());
    QCOMPARE(zelvan->rowIds(), ostaje);
    QCOMPARE(prijem->ZadnjiUzet(), qint64(zapisano));
    // Row ids equal i here, so waitForCommit(i) waits for each remaining row in turn.
    for (int i = zapisano + 1; i <= 4; ++i) {
        QVERIFY(tickUntilHandedOver().predato);
        waitForCommit(i);
    }
    QVERIFY(!prijem->Tick(1).uzet);
    QCOMPARE(zaglavlja(), upisuje);
    QCOMPARE(zelvan->rowIds(), QString());
}

void TestPrijemIzBuffera::messageNotStoredIsTakenAgain()
{
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    const qint64 r2 = zelvan->addRow(poruka(2, "ID2"));
    // The items cannot be stored: the worker rolls the message back and commits nothing.
    izvrsi(QStringLiteral("ALTER TABLE tblStavkeRezultataTestova RENAME TO privremeno"));
    QSignalSpy idle(worker.get(), &TObradaPrimljenogKodaThread::WM_WORKER_IDLE);
    QVERIFY(prijem->Tick(1).predato);
    // The first idle report shows the worker has finished with the failed message.
    QTRY_VERIFY_WITH_TIMEOUT(idle.count() > 0, kCekanjeMs);
    // Not the next message: the same one again, so that nothing after it can push the
    // watermark past it.
    TPrijemIzBuffera::Korak k = prijem->Tick(1);
    QVERIFY(k.predato);
    QVERIFY(k.linije.value(0).endsWith(tokeni(poruka(1, "ID1"))));
    // The hand-over mark stays at r1, so r2 is not taken while r1 is unstored.
    QCOMPARE(prijem->ZadnjiPredat(), r1);
    QTRY_VERIFY_WITH_TIMEOUT(idle.count() > 1, kCekanjeMs);
    // Nothing was committed, so neither row may be deleted.
    QCOMPARE(prijem->Potvrdjeno(), qint64(0));
    QCOMPARE(zelvan->rowIds(), QStringLiteral("%1,%2").arg(r1).arg(r2));

    izvrsi(QStringLiteral("ALTER TABLE privremeno RENAME TO tblStavkeRezultataTestova"));
    // The worker may still be suspended or busy, so several ticks may be needed.
    QVERIFY(tickUntilHandedOver().predato);
    waitForCommit(r1);
    // Only after r1 commits does the next tick move on to r2.
    QCOMPARE(prijem->Tick(1).linije.value(0).endsWith(tokeni(poruka(2, "ID2"))), true);
    waitForCommit(r2);
    prijem->Tick(1);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
    // Two items in all shows the failed attempts stored none.
    QCOMPARE(broj("SELECT count(*) FROM tblStavkeRezultataTestova"), 2);
    QCOMPARE(zelvan->rowIds(), QString());
}

void TestPrijemIzBuffera::oneMessageAtATimeWithTheWorker()
{
    // The other program holds the SQLite file's write lock (BEGIN IMMEDIATE); on a server the
    // worker would wait for a row lock instead.
    if (TestFolder::onServer())
        QSKIP("a SQLite file's lock");
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    zelvan->addRow(poruka(2, "ID2"));
    // Another program holds the working database: the worker waits with the first message.
    const QString ime = QStringLiteral("drugi-program");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ime);
        db.setDatabaseName(QStringLiteral("Zirevor902.mdb"));
        QVERIFY(db.open());
    }
    // Empty until the lock is taken; the scope guard below clears it on every exit path, including
    // a failed QVERIFY.
    std::optional<Db::Transaction> drugi;
    const auto kraj = qScopeGuard([&ime, &drugi] {
        drugi.reset();
        QSqlDatabase::database(ime).close();
        QSqlDatabase::removeDatabase(ime);
    });
    // Opening a transaction on the working database blocks the worker's writes.
    drugi.emplace(QSqlDatabase::database(ime));
    QVERIFY(drugi->active());
    QVERIFY(prijem->Tick(1).predato);
    // The first message is still queued because the worker cannot write.
    QCOMPARE(worker->QueueLength(), 1);
    // With a message still in the worker's queue, the tick takes nothing, so ZadnjiUzet stays at
    // r1.
    const TPrijemIzBuffera::Korak k = prijem->Tick(1);
    QVERIFY(!k.uzet);
    QVERIFY(k.linije.isEmpty());
    QCOMPARE(prijem->ZadnjiUzet(), r1);

    drugi.reset(); // rolled back: the lock goes
    QVERIFY(tickUntilHandedOver().predato);
    // Row ids are consecutive, so r1 + 1 is the second row.
    QCOMPARE(prijem->ZadnjiPredat(), r1 + 1);
    waitForCommit(r1 + 1);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
}

void TestPrijemIzBuffera::watermarkOfAReplacedBufferIsReset()
{
    // The watermark of an earlier Buffer.mdb; this one has numbered only two rows.
    izvrsi(QStringLiteral("UPDATE tblPrijemBuffer SET PRB_CdiBufferZadnji = 50"));
    zelvan->addRow(poruka(1, "ID1"));
    zelvan->addRow(poruka(2, "ID2"));
    prijem = std::make_unique<TPrijemIzBuffera>(worker.get(), nullptr);
    QVERIFY(prijem->Pokreni());
    // Pokreni resets a watermark higher than the file's rows to 0 and deletes nothing.
    QCOMPARE(watermark(), qint64(0));
    QCOMPARE(zelvan->rowIds(), QStringLiteral("1,2"));
    QVERIFY(tickUntilHandedOver().predato);
    waitForCommit(1);
    QVERIFY(tickUntilHandedOver().predato);
    waitForCommit(2);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
}

void TestPrijemIzBuffera::missingBufferIsReplacedByTheTemplate_data()
{
    // prazan leaves a zero-length Buffer.mdb in place of the file; sablon keeps the template under
    // Prazne.
    QTest::addColumn<bool>("prazan");
    QTest::addColumn<bool>("sablon");
    QTest::addColumn<QString>("tekst");
    const QString zamenjen =
        "Buffer.mdb nije postojao ili je bio prazan i zamenjen je praznim iz foldera Prazne; prijem se nastavlja.";
    QTest::newRow("missing") << false << true << zamenjen;
    QTest::newRow("empty file") << true << true << zamenjen;
    QTest::newRow("missing, no template") << false << false
                                          << "Buffer.mdb ne postoji ili je prazan; prijem stoji.\rU folderu prazne ne "
                                             "postoji Buffer.mdb! Moguće su greške!";
}

void TestPrijemIzBuffera::missingBufferIsReplacedByTheTemplate()
{
    QFETCH(bool, prazan);
    QFETCH(bool, sablon);
    QFETCH(QString, tekst);
    zelvan->addRow(poruka(1, "ID1"));
    // Commits one row so the old file leaves a watermark of 1.
    QVERIFY(tickUntilHandedOver().predato);
    waitForCommit(1);
    prijem->Tick(1);
    QCOMPARE(watermark(), 1);

    // The helper connection and the named one must be closed before the file can be removed. The
    // -wal and -shm companions go too, so SQLite finds no leftover journal.
    zelvan.reset();
    Db::close(QStringLiteral("Buffer.mdb"));
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(folder->file(QStringLiteral("Buffer.mdb") + QLatin1String(s)));
    if (prazan) {
        // Opening for writing creates a zero-length file, which QFile closes when it leaves scope.
        QFile f(folder->file("Buffer.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (!sablon)
        QVERIFY(QFile::remove(folder->file("Prazne/Buffer.mdb")));
    // The first tick after the loss reports exactly the expected message.
    TPrijemIzBuffera::Korak k = prijem->Tick(1);
    QCOMPARE(k.poruke, QStringList{tekst});
    // Told once; without a template nothing is created.
    k = prijem->Tick(1);
    QVERIFY(k.poruke.isEmpty());
    if (!sablon) {
        // Without a template, the missing file is not created by the receiver.
        QVERIFY(!QFile::exists(folder->file("Buffer.mdb")));
        return;
    }
    // The template numbers its rows from 1 again: the watermark of the old file is gone.
    zelvan = std::make_unique<Zelvan>();
    const qint64 r = zelvan->addRow(poruka(2, "ID2"));
    // The template numbers rows from 1 again, and the watermark of the old file does not skip this
    // row.
    QCOMPARE(r, 1);
    QVERIFY(tickUntilHandedOver().predato);
    waitForCommit(1);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
}

void TestPrijemIzBuffera::lockedBufferDelaysOnlyTheDelete()
{
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    const qint64 r2 = zelvan->addRow(poruka(2, "ID2"));
    QVERIFY(prijem->Tick(1).predato);
    waitForCommit(r1);

    // From here the receiver's deletes on Buffer cannot get the lock.
    zelvan->lock();
    // The delete waits out its short timeout and gives up; reading goes on.
    QVERIFY(prijem->Tick(1).predato);
    waitForCommit(r2);
    // Both rows remain, yet neither is taken again: taking goes by ZadnjiUzet, not by what is left
    // in the table.
    QVERIFY(!prijem->Tick(1).uzet);
    QCOMPARE(zelvan->rowIds(), QStringLiteral("%1,%2").arg(r1).arg(r2));
    zelvan->unlock();
    // Once the lock is gone, a single tick deletes both committed rows.
    prijem->Tick(1);
    QCOMPARE(zelvan->rowIds(), QString());
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
}

void TestPrijemIzBuffera::deleteFailingStopsTheReceiverUntilItGoesThrough()
{
    napraviPrijemnik(folder->file("Zelvan"));
    TProcesPrijemnika prijemnik;
    // Stops the receiver process on every exit from the test, including a failed check.
    const auto kraj = qScopeGuard([&prijemnik] { prijemnik.StopReceiver(); });
    QVERIFY(prijemnik.StartReceiver());
    // Kept to show later that the process was ended and a new one started.
    const pid_t prvi = prijemnik.Pid();
    prijem = std::make_unique<TPrijemIzBuffera>(worker.get(), &prijemnik);
    QVERIFY(prijem->Pokreni());

    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    QVERIFY(prijem->Tick(1).predato);
    waitForCommit(r1);
    zelvan->lock();
    // The comma expression ticks on each poll and then checks the flag. Ticking continues until
    // repeated failed deletes have stopped the receiver.
    QTRY_VERIFY_WITH_TIMEOUT((prijem->Tick(1), prijem->PrijemnikZaustavljen()), kCekanjeMs);
    QCOMPARE(prijemnik.Pid(), pid_t(0));
    // kill with signal 0 only checks whether the process exists; -1 means the first receiver is
    // gone.
    QCOMPARE(::kill(prvi, 0), -1);

    zelvan->unlock();
    // One tick with the lock gone deletes the rows and starts the receiver again under a new pid.
    prijem->Tick(1);
    QVERIFY(!prijem->PrijemnikZaustavljen());
    QVERIFY(prijemnik.Radi());
    QVERIFY(prijemnik.Pid() != prvi);
    QCOMPARE(zelvan->rowIds(), QString());
}

void TestPrijemIzBuffera::drainTakesEverythingAndDropsTheUnfinishedPart()
{
    zelvan->addRow(poruka(1, "ID1"));
    zelvan->addRow(poruka(2, "ID2"));
    zelvan->addRow("pocetak poruke koja se nije zavrsila");
    // The helper connection is closed so the drain can replace the file.
    zelvan.reset();

    bool done = false;
    QStringList log;
    // DrainBuffer is called again with a callback that runs one drain step and collects its log,
    // until it reports done or 200 calls have passed.
    for (int i = 0; i < 200 && !done; ++i)
        done = DatotekeBaze::DrainBuffer([&] { log << prijem->KorakPraznjenja(1).linije; });
    QVERIFY(done);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2"}));
    // All three rows are received, but only the two complete messages get a reply; the unfinished
    // part is dropped.
    QCOMPARE(log.filter(QStringLiteral(" Primam: ")).size(), 3);
    QCOMPARE(log.filter(QStringLiteral(" Šaljem: ")).size(), 2);
    // Buffer.mdb is the empty template now and the watermark starts again.
    QCOMPARE(watermark(), qint64(0));
    QCOMPARE(queryValue(folder->file("Buffer.mdb"), "SELECT count(*) FROM Buffer").toInt(), 0);

    // The intake goes on with the new file's numbers.
    zelvan = std::make_unique<Zelvan>();
    const qint64 r = zelvan->addRow(poruka(3, "ID3"));
    // The new file numbers from 1, matching the reset watermark.
    QCOMPARE(r, qint64(1));
    QVERIFY(tickUntilHandedOver().predato);
    waitForCommit(r);
    QCOMPARE(zaglavlja(), QStringList({"ID1", "ID2", "ID3"}));
}

void TestPrijemIzBuffera::drainEndsAsFailedWhenNothingIsCommitted()
{
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    // With items unstorable, the drain can make no progress.
    izvrsi(QStringLiteral("ALTER TABLE tblStavkeRezultataTestova RENAME TO privremeno"));
    bool done = false;
    bool pao = false;
    QElapsedTimer sat;
    sat.start();
    try {
        // Bounds the loop past the point where the drain should give up without progress, so a
        // drain that never fails cannot hang the test.
        while (!done && sat.elapsed() < kCekanjeMs + TPrijemIzBuffera::kPraznjenjeBezNapretkaMs)
            done = DatotekeBaze::DrainBuffer([&] { prijem->KorakPraznjenja(1); });
    } catch (const DatotekeBaze::GreskaBuffera&) {
        pao = true;
    }
    QVERIFY(pao);
    QVERIFY(!done);
    // The message is kept for the next start.
    QCOMPARE(zelvan->rowIds(), QString::number(r1));
}

void TestPrijemIzBuffera::countsRowsNotYetTaken()
{
    // BrojRedova counts rows not yet taken, so it drops as soon as a row is handed over, even
    // before it is committed and deleted.
    QCOMPARE(prijem->BrojRedova(), 0);
    QVERIFY(prijem->Prazan());
    for (int i = 1; i <= 3; ++i)
        zelvan->addRow(poruka(i, "ID" + QByteArray::number(i)));
    QCOMPARE(prijem->BrojRedova(), 3);
    QVERIFY(prijem->Tick(1).predato);
    // Three rows still sit in Buffer, but only two are untaken.
    QCOMPARE(prijem->BrojRedova(), 2);
    QVERIFY(!prijem->Prazan());
}

void TestPrijemIzBuffera::commitAboveTheLastHandOverIsIgnored()
{
    const qint64 r1 = zelvan->addRow(poruka(1, "ID1"));
    const qint64 r2 = zelvan->addRow(poruka(2, "ID2"));
    // A late report from before Buffer.mdb was replaced must not count these rows as stored.
    prijem->MessageCommitted(r2);
    QCOMPARE(prijem->Potvrdjeno(), qint64(0));
    QVERIFY(prijem->Tick(1).predato);
    waitForCommit(r1);
    prijem->Tick(1);
    // Only r1, which really was committed, is deleted; r2 stays because the earlier report was
    // ignored.
    QCOMPARE(zelvan->rowIds(), QString::number(r2));
}

// A QCoreApplication without a GUI still supplies the event loop that QTRY waits and the worker's
// queued signals need.
QTEST_GUILESS_MAIN(TestPrijemIzBuffera)
#include "test_prijem_iz_buffera.moc"
