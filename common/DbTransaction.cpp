#include "DbTransaction.h"

#include "DbConnection.h"
#include "DbQuery.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QtDebug>

#include <sqlite3.h>

sqlite3* Db::sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

bool Db::inTransaction(const QSqlDatabase& db)
{
    sqlite3* h = sqliteHandle(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

Db::Transaction::Transaction(QSqlDatabase database, Log log) : db(std::move(database)), log(log)
{
    if (inTransaction(db))
        exec(db, QStringLiteral("ROLLBACK"));
    QSqlQuery q(db);
    open = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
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
    sqlite3* h = sqliteHandle(db);
    return h ? sqlite3_get_autocommit(h) == 0 : open;
}

bool Db::Transaction::commit()
{
    if (!open)
        return false;
    if (!stillOpen()) {
        open = false;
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
    if (inTransaction(db))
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
    if (!inTransaction(db)) {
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
