// The transaction helper and its savepoints on a real SQLite file: what is kept, what is
// undone, and what happens when SQLite ends the transaction by itself or another
// connection holds the lock.
#include "DbConnection.h"
#include "DbQuery.h"
#include "DbTransaction.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <optional>

namespace {
// Exercises Db::Transaction, Db::Savepoint and Db::WriteTransaction against one SQLite file that
// is made fresh for each test function. init builds the file with a single-column table t through
// a throwaway connection. Each test then works through the shared connection from db(): it writes
// with insert() and reads back with rows() to see which rows survived. The _data tables drive the
// cases: committing or not, a savepoint released or rolled back, a trigger that makes SQLite end
// the transaction itself, and a second connection that finds the write lock taken. cleanup closes
// the shared connection before the folder goes.
const QString kFile = QStringLiteral("transakcije.db");

QSqlDatabase db()
{
    return Db::connection(kFile);
}

// Returns column v in rowid order, which is insertion order here; a failed SELECT gives an empty
// list rather than failing the test, so only the comparison with the expected list catches it.
QStringList rows()
{
    QSqlQuery q(db());
    QStringList out;
    if (q.exec(QStringLiteral("SELECT v FROM t ORDER BY rowid")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Binds the value as a parameter and returns exec's result, so a test can expect a failed insert
// (the trigger case) as well as a successful one.
bool insert(const QString& v)
{
    QSqlQuery q = Db::prepare(db(), QStringLiteral("INSERT INTO t (v) VALUES (?)"));
    q.addBindValue(v);
    return q.exec();
}
} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keptOnlyWhenCommitted_data();
    void keptOnlyWhenCommitted();
    void transactionLeftOpenIsRolledBackFirst();
    void savepointUndoesOnlyItsOwnPart_data();
    void savepointUndoesOnlyItsOwnPart();
    void rollbackBySqliteItselfMakesTheCommitFail();
    void lockHeldElsewhereFailsTheBeginAndIsLoggedUnlessSilent_data();
    void lockHeldElsewhereFailsTheBeginAndIsLoggedUnlessSilent();
    void writeTransactionThrowsEachFailureUnderItsStep_data();
    void writeTransactionThrowsEachFailureUnderItsStep();

private:
    // Recreated in init and destroyed in cleanup, so every test function starts from an empty
    // table.
    std::unique_ptr<TestFolder> folder;
};

void TestTransaction::init()
{
    folder = std::make_unique<TestFolder>();
    QFile f(folder->file(kFile));
    QVERIFY(f.open(QIODevice::WriteOnly)); // an empty file is never made a database
    // A separate named connection creates the table, so the connection under test is first opened
    // only at the last check, on a file that already has the schema.
    QSqlDatabase setup = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
    setup.setDatabaseName(folder->file(kFile));
    QVERIFY(setup.open());
    QVERIFY(QSqlQuery(setup).exec(QStringLiteral("CREATE TABLE t (v TEXT)")));
    setup.close();
    // The handle is dropped before removeDatabase; Qt warns when a connection is removed while a
    // QSqlDatabase still refers to it.
    setup = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    QVERIFY(db().isOpen());
}

void TestTransaction::cleanup()
{
    // The shared connection is closed before the folder is reset, so the database file can be
    // removed with it.
    Db::close(kFile);
    folder.reset();
}

void TestTransaction::keptOnlyWhenCommitted_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("committed") << true << QStringList{"a", "b"};
    QTest::newRow("out of scope uncommitted") << false << QStringList{};
}

void TestTransaction::keptOnlyWhenCommitted()
{
    QFETCH(bool, commit);
    QFETCH(QStringList, kept);
    {
        // In the uncommitted row, leaving the block destroys t without commit, and the empty kept
        // list shows that both inserts are undone.
        Db::Transaction t(db());
        QVERIFY(t.active());
        QVERIFY(Db::inTransaction(db()));
        QVERIFY(insert("a"));
        QVERIFY(insert("b"));
        if (commit) {
            QVERIFY(t.commit());
            QVERIFY(!t.active());
        }
    }
    // In both rows no transaction is left open once t is gone, whether it committed or was
    // discarded.
    QVERIFY(!Db::inTransaction(db()));
    QCOMPARE(rows(), kept);
}

void TestTransaction::transactionLeftOpenIsRolledBackFirst()
{
    // A raw BEGIN opens a transaction that the helper did not start; the expected rows show that
    // its insert is undone when Transaction is constructed, not folded into the new transaction.
    QVERIFY(QSqlQuery(db()).exec(QStringLiteral("BEGIN")));
    QVERIFY(insert("left open"));
    Db::Transaction t(db());
    QVERIFY(t.active());
    QVERIFY(insert("new"));
    QVERIFY(t.commit());
    QCOMPARE(rows(), QStringList{"new"});
}

void TestTransaction::savepointUndoesOnlyItsOwnPart_data()
{
    QTest::addColumn<QString>("end"); // how the savepoint ends
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("released") << "release" << QStringList{"before", "inside", "after"};
    QTest::newRow("rolled back") << "rollback" << QStringList{"before", "after"};
    QTest::newRow("out of scope unreleased") << "scope" << QStringList{"before", "after"};
}

void TestTransaction::savepointUndoesOnlyItsOwnPart()
{
    QFETCH(QString, end);
    QFETCH(QStringList, kept);
    Db::Transaction t(db());
    QVERIFY(insert("before"));
    {
        // Nested inside t; only the 'inside' row depends on how this savepoint ends.
        Db::Savepoint sp(db(), QStringLiteral("part"));
        QVERIFY(sp.active());
        QVERIFY(insert("inside"));
        if (end == QLatin1String("release"))
            QVERIFY(sp.release());
        else if (end == QLatin1String("rollback"))
            QVERIFY(sp.rollback());
        // Release and rollback both end the savepoint, so only the scope case is still active
        // here, and its destructor does the undo, as the kept list without 'inside' shows.
        QCOMPARE(sp.active(), end == QLatin1String("scope"));
    }
    // However the savepoint ended, the outer transaction stays active, so 'after' is written
    // inside it.
    QVERIFY(t.active());
    QVERIFY(insert("after"));
    QVERIFY(t.commit());
    QCOMPARE(rows(), kept);
}

void TestTransaction::rollbackBySqliteItselfMakesTheCommitFail()
{
    // RAISE(ROLLBACK) ends the whole transaction, as SQLITE_FULL or an I/O error does.
    QVERIFY(QSqlQuery(db()).exec(QStringLiteral(
        "CREATE TRIGGER kvar BEFORE INSERT ON t WHEN NEW.v = 'kvar' BEGIN SELECT RAISE(ROLLBACK, 'kvar'); END")));
    Db::Transaction t(db());
    QVERIFY(insert("a"));
    Db::Savepoint sp(db(), QStringLiteral("part"));
    // The trigger raises ROLLBACK, so this insert fails and SQLite ends t's transaction underneath
    // the helper.
    QVERIFY(!insert("kvar"));
    QVERIFY(!t.stillOpen());
    QVERIFY(!sp.rollback()); // nothing left to undo
    // Without the check this row would commit on its own.
    QVERIFY(!t.active());
    // ignoreMessage makes the test fail if this warning is not logged, so commit must both warn
    // and return false.
    QTest::ignoreMessage(QtWarningMsg, "the transaction was rolled back by the database");
    QVERIFY(!t.commit());
    QVERIFY(!t.error().isEmpty());
    // 'a', inserted before the savepoint, is gone along with the rest of the transaction.
    QCOMPARE(rows(), QStringList{});
}

void TestTransaction::lockHeldElsewhereFailsTheBeginAndIsLoggedUnlessSilent_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("logged") << false;
    QTest::newRow("silent") << true;
}

void TestTransaction::lockHeldElsewhereFailsTheBeginAndIsLoggedUnlessSilent()
{
    QFETCH(bool, silent);
    // Another connection holds the write lock; this one does not wait for it.
    Db::Transaction held(db());
    QVERIFY(held.active());
    {
        QSqlDatabase mine = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mine"));
        mine.setDatabaseName(folder->file(kFile));
        // A busy timeout of zero makes the begin fail at once with a 'locked' error instead of
        // waiting for held, which stays open for the whole block.
        mine.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(mine.open());
        // In the silent case any warning fails the test; in the logged case a warning that
        // mentions BEGIN IMMEDIATE is expected.
        if (silent)
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BEGIN IMMEDIATE")));
        Db::Transaction t(mine, silent ? Db::Transaction::Log::Silent : Db::Transaction::Log::Failures);
        QVERIFY(!t.active());
        QVERIFY(t.error().contains(QStringLiteral("locked")));
        // A transaction that never began cannot commit.
        QVERIFY(!t.commit());
    }
    // Runs after the block, so mine and t no longer exist when the connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("mine"));
}

void TestTransaction::writeTransactionThrowsEachFailureUnderItsStep_data()
{
    QTest::addColumn<QString>("fault");   // what goes wrong
    QTest::addColumn<QString>("thrown");  // part of the error's text; empty: nothing thrown
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("none") << "" << "" << QStringList{"a"};
    QTest::newRow("left uncommitted") << "scope" << "" << QStringList{};
    QTest::newRow("lock held elsewhere") << "lock" << "locked" << QStringList{};
    QTest::newRow("rolled back by SQLite") << "rollback" << "rolled back by the database" << QStringList{};
}

void TestTransaction::writeTransactionThrowsEachFailureUnderItsStep()
{
    QFETCH(QString, fault);
    QFETCH(QString, thrown);
    QFETCH(QStringList, kept);
    // The same trigger as above, used only by the rollback row.
    QVERIFY(QSqlQuery(db()).exec(QStringLiteral(
        "CREATE TRIGGER kvar BEFORE INSERT ON t WHEN NEW.v = 'kvar' BEGIN SELECT RAISE(ROLLBACK, 'kvar'); END")));
    // Empty except in the lock case, where it keeps the first connection's write lock until the
    // reset below.
    std::optional<Db::Transaction> held;
    // The shared connection, unless the lock case replaces it with a second one.
    QSqlDatabase mine = db();
    if (fault == QLatin1String("lock")) {
        held.emplace(db());
        QVERIFY(held->active());
        mine = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mine"));
        mine.setDatabaseName(folder->file(kFile));
        mine.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(mine.open());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BEGIN IMMEDIATE")));
    }
    QString error;
    try {
        // Every failure is thrown as Db::Error carrying this step name, which the catch block
        // checks.
        Db::WriteTransaction t(mine, QStringLiteral("Korak"));
        if (fault == QLatin1String("rollback"))
            QVERIFY(!insert("kvar"));
        // In the rollback case the database has already ended the transaction, so check throws
        // here and 'a' is never written.
        t.check();
        QVERIFY(insert("a"));
        // In the scope case t is destroyed uncommitted; this rolls 'a' back without throwing, so
        // error stays empty.
        if (fault != QLatin1String("scope"))
            t.commit();
    } catch (const Db::Error& e) {
        QCOMPARE(e.step(), QStringLiteral("Korak"));
        // The description is the database's own text, and that text is what the thrown column is
        // matched against.
        QCOMPARE(e.databaseText(), e.description());
        error = e.description();
    }
    // An empty thrown value requires that nothing was thrown; otherwise the description must
    // contain it, and it is printed if the check fails.
    QVERIFY2(thrown.isEmpty() ? error.isEmpty() : error.contains(thrown), qPrintable(error));
    // The lock is released before the second connection is removed and before rows() reads through
    // the shared connection.
    held.reset();
    if (fault == QLatin1String("lock")) {
        mine.close();
        mine = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("mine"));
    }
    QCOMPARE(rows(), kept);
}

QTEST_GUILESS_MAIN(TestTransaction)
#include "test_transaction.moc"
