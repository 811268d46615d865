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
    explicit Transaction(QSqlDatabase db);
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
    bool open = false;
    QString lastError;
};

// True when the connection is inside a transaction (SQLite's own view, not the driver's).
bool inTransaction(const QSqlDatabase& db);
// SQLite's own handle of an open connection of the QSQLITE driver; null for any other.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// A query prepared on `db`; a failed prepare is logged with its SQL and the driver's
// error, and the query's exec then fails.
QSqlQuery prepare(const QSqlDatabase& db, const QString& sql);

} // namespace Db
