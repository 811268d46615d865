#include "DbTransaction.h"

#include "DbConnection.h"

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

Db::Transaction::Transaction(QSqlDatabase database) : db(std::move(database))
{
    if (inTransaction(db))
        exec(db, QStringLiteral("ROLLBACK"));
    QSqlQuery q(db);
    open = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!open) {
        lastError = q.lastError().text();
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
        qWarning().noquote() << lastError;
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT"))) {
        open = false;
        return true;
    }
    lastError = q.lastError().text();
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

QSqlQuery Db::prepare(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        qWarning().noquote() << describeFailure(q);
    return q;
}
