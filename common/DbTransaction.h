#pragma once
// The one way to run a write transaction: BEGIN IMMEDIATE when made, ROLLBACK when it goes
// out of scope uncommitted, and a check that SQLite has not already rolled it back by itself
// (after SQLITE_FULL, an I/O error or a busy deadlock SQLite ends the transaction, and the
// statements that follow would each commit on their own).
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

struct sqlite3;

namespace Db {

class Transaction
{
public:
    // Begins at once. IMMEDIATE takes the write lock before anything is read, so a
    // transaction that reads and then writes cannot fail to upgrade its lock in WAL mode.
    // A transaction left open on the connection (a failed rollback earlier) is rolled
    // back first: every later BEGIN would fail otherwise.
    // Silent: a failed BEGIN or COMMIT is not logged; the caller reports error() in its
    // own way (once per run of failures, say, where a lock is retried every tick).
    enum class Log { Failures, Silent };
    explicit Transaction(QSqlDatabase db, Log log = Log::Failures);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // BEGIN went through and the transaction has not ended yet.
    bool active() const { return open && stillOpen(); }
    // SQLite still holds the transaction: false once it rolled it back by itself.
    bool stillOpen() const;
    // Commits; false (and rolled back) when SQLite had already ended the transaction or
    // COMMIT failed.
    bool commit();
    void rollback();
    // The driver's text of the last failure of BEGIN, COMMIT or the check.
    QString error() const { return lastError; }

private:
    QSqlDatabase db;
    Log log;
    bool open = false;
    QString lastError;
};

// A write transaction of a data unit whose every failure is thrown as Error under `step`
// (the driver's text as the database's words): a refused BEGIN when it is made, SQLite's own
// rollback at each check(), a failed COMMIT. Rolled back when it goes out of scope uncommitted.
class WriteTransaction
{
public:
    WriteTransaction(QSqlDatabase db, QString step);
    // Statements run after SQLite ended the transaction by itself would each commit alone.
    void check() const;
    void commit();

private:
    Transaction t;
    QString step;
};

// A part of the caller's transaction that can be undone on its own: SAVEPOINT when made,
// undone (ROLLBACK TO, then RELEASE) when it goes out of scope unreleased. `name` is a fixed
// identifier of the program's own, never typed text.
class Savepoint
{
public:
    Savepoint(QSqlDatabase db, const QString& name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // SAVEPOINT went through and the savepoint is neither released nor undone.
    bool active() const { return open; }
    // Keeps what was done since the savepoint, as part of the enclosing transaction. On a
    // failure the savepoint stays, to be undone.
    bool release();
    // Undoes what was done since the savepoint and ends it; the enclosing transaction goes on.
    bool rollback();
    // The driver's text of the last failure.
    QString error() const { return lastError; }

private:
    bool run(const QString& sql);

    QSqlDatabase db;
    QString name;
    bool open = false;
    QString lastError;
};

// True when the connection is inside a transaction (SQLite's own view, not the driver's).
bool inTransaction(const QSqlDatabase& db);
// SQLite's own handle of an open connection of the QSQLITE driver; null for any other.
sqlite3* sqliteHandle(const QSqlDatabase& db);
// A PostgreSQL connection whose server went away (restarted, or the line cut): libpq has
// given it up, and only a new connection works again.
bool postgresLost(const QSqlDatabase& db);

// A query prepared on `db`; a failed prepare is logged with its SQL and the driver's
// error, and the query's exec then fails.
QSqlQuery prepare(const QSqlDatabase& db, const QString& sql);

} // namespace Db
