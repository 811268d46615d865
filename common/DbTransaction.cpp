#include "DbTransaction.h"

#include "DbConnection.h"
#include "DbQuery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QtDebug>

#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

sqlite3* Db::sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

namespace {
PGconn* postgresHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "pg_conn*") == 0) // PGconn, as Qt names it
        return *static_cast<PGconn* const*>(handle.constData());
    return nullptr;
}

} // namespace

bool Db::postgresLost(const QSqlDatabase& db)
{
    PGconn* c = postgresHandle(db);
    return c && PQstatus(c) == CONNECTION_BAD;
}

namespace {
// Whether the engine itself holds a transaction open on `db`; nullopt for an engine that
// does not say. PostgreSQL's aborted transaction (after a failed statement) counts as
// closed: its COMMIT would roll back without an error.
std::optional<bool> engineInTransaction(const QSqlDatabase& db)
{
    if (sqlite3* h = Db::sqliteHandle(db))
        return sqlite3_get_autocommit(h) == 0;
    if (PGconn* c = postgresHandle(db)) {
        const PGTransactionStatusType s = PQtransactionStatus(c);
        return s == PQTRANS_INTRANS || s == PQTRANS_ACTIVE;
    }
    return std::nullopt;
}

bool engineHasTransaction(const QSqlDatabase& db)
{
    if (PGconn* c = postgresHandle(db))
        return PQtransactionStatus(c) != PQTRANS_IDLE;
    return Db::inTransaction(db);
}
} // namespace

bool Db::inTransaction(const QSqlDatabase& db)
{
    return engineInTransaction(db).value_or(false);
}

Db::Transaction::Transaction(QSqlDatabase database, Log log) : db(std::move(database)), log(log)
{
    if (engineHasTransaction(db))
        exec(db, QStringLiteral("ROLLBACK"));
    QSqlQuery q(db);
    // SQLite takes the write lock at once, so that a transaction never fails half way for
    // a lock; PostgreSQL locks rows as they are written.
    open = q.exec(postgresHandle(db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    if (!open) {
        lastError = q.lastError().text();
        if (log == Log::Failures)
            qWarning().noquote() << describeFailure(q);
    }
}

Db::Transaction::~Transaction()
{
    rollback();
}

bool Db::Transaction::stillOpen() const
{
    return engineInTransaction(db).value_or(open);
}

bool Db::Transaction::commit()
{
    if (!open)
        return false;
    if (!stillOpen()) {
        open = false;
        // PostgreSQL keeps an aborted transaction until it is rolled back.
        if (engineHasTransaction(db))
            exec(db, QStringLiteral("ROLLBACK"));
        lastError = QStringLiteral("the transaction was rolled back by the database");
        if (log == Log::Failures)
            qWarning().noquote() << lastError;
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT"))) {
        open = false;
        return true;
    }
    lastError = q.lastError().text();
    if (log == Log::Failures)
        qWarning().noquote() << describeFailure(q);
    rollback();
    return false;
}

void Db::Transaction::rollback()
{
    if (!open)
        return;
    open = false;
    if (engineHasTransaction(db))
        exec(db, QStringLiteral("ROLLBACK"));
}

Db::Savepoint::Savepoint(QSqlDatabase database, const QString& savepoint)
    : db(std::move(database))
    , name(QLatin1Char('"') + QString(savepoint).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'))
{
    open = run(QStringLiteral("SAVEPOINT ") + name);
}

Db::Savepoint::~Savepoint()
{
    rollback();
}

bool Db::Savepoint::run(const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    lastError = q.lastError().text();
    qWarning().noquote() << describeFailure(q);
    return false;
}

bool Db::Savepoint::release()
{
    if (!open)
        return false;
    if (!run(QStringLiteral("RELEASE ") + name))
        return false;
    open = false;
    return true;
}

bool Db::Savepoint::rollback()
{
    if (!open)
        return false;
    open = false;
    // SQLite may have rolled the whole transaction back by itself: nothing is left to undo.
    // (A PostgreSQL transaction aborted by a failed statement is undone to the savepoint.)
    if (!engineHasTransaction(db)) {
        lastError = QStringLiteral("the transaction was rolled back by the database");
        return false;
    }
    const bool undone = run(QStringLiteral("ROLLBACK TO ") + name);
    return run(QStringLiteral("RELEASE ") + name) && undone;
}

QSqlQuery Db::prepare(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qWarning().noquote() << describeFailure(q);
    return q;
}

Db::WriteTransaction::WriteTransaction(QSqlDatabase db, QString step) : t(std::move(db)), step(std::move(step))
{
    if (!t.active())
        throw Error(this->step, t.error());
}

void Db::WriteTransaction::check() const
{
    if (!t.stillOpen())
        throw Error(step, QStringLiteral("the transaction was rolled back by the database"));
}

void Db::WriteTransaction::commit()
{
    if (!t.commit())
        throw Error(step, t.error());
}
