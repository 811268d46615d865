/*
 * Runs SQL for the program's databases and turns every failure into a Db::Error that carries the
 * step, the logged description, the driver's text and whether the SQLite file looks damaged. run
 * prepares the statement (on PostgreSQL after sqlFor rewrites aliases and dialect), binds
 * positional values and executes it. prepared keeps one QSqlQuery per named statement and
 * connection through detail::namedStatement and prepares it only once. The remaining functions
 * convert between QVariant and text, numbers and dates, treating NULL in a fixed way.
 */
#include "DbQuery.h"

#include "DbConnection.h"
#include "PostgresDijalekt.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QtDebug>

#include <utility>

// When the driver gave no text of its own, the description serves as the database text too.
Db::Error::Error(QString step, const QString& description, QString databaseText, bool damaged)
    : std::runtime_error(description.toStdString())
    , korak(std::move(step))
    , tekstBaze(databaseText.isEmpty() ? description : std::move(databaseText))
    , ostecena(damaged)
{
}

QString Db::Error::message() const
{
    // For example, step "save" and description "disk full" give "save: disk full".
    return korak.isEmpty() ? description() : korak + QStringLiteral(": ") + description();
}

namespace {
// The full SQL and values go to the log; the exception carries the driver's own text, or the whole
// error text when the driver gave none.
[[noreturn]] void fail(const QSqlQuery& q, const QString& step)
{
    const QString opis = Db::describeFailure(q);
    qWarning().noquote() << opis;
    const QString baza = q.lastError().databaseText();
    throw Db::Error(step, opis, baza.isEmpty() ? q.lastError().text() : baza, Db::damaged(q));
}

void bind(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
}
} // namespace

void Db::requireOpen(const QSqlDatabase& db, const QString& step, const QString& fileName)
{
    if (!db.isOpen())
        throw Error(step, QStringLiteral("%1 is not open").arg(fileName));
}

// Forward-only, so the driver need not keep rows for going back; the caller reads the rows from
// the returned query.
QSqlQuery Db::run(const QSqlDatabase& db, const QString& step, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sqlFor(db, sql)))
        fail(q, step);
    run(q, step, values);
    return q;
}

QSqlQuery& Db::prepared(const QSqlDatabase& db, const QString& step, const Statement& statement)
{
    // An empty lastQuery marks a cached statement that has never been prepared.
    QSqlQuery& q = detail::namedStatement(db, statement);
    if (q.lastQuery().isEmpty()) {
        q.setForwardOnly(true);
        if (!q.prepare(sqlFor(db, QString::fromUtf8(statement.sql)))) {
            // The failed query is kept for the error text, while its slot gets a fresh, unprepared
            // query.
            QSqlQuery failed = std::move(q);
            // Prepared afresh on the next use.
            q = QSqlQuery(db);
            fail(failed, step);
        }
    } else {
        // Rows left unread from the last run would hold the connection's read snapshot.
        q.finish();
    }
    return q;
}

QSqlQuery& Db::run(const QSqlDatabase& db, const QString& step, const Statement& statement,
                   const QVariantList& values)
{
    // The same object comes back on every call for this statement, so a caller must be done with
    // its rows before running it again.
    QSqlQuery& q = prepared(db, step, statement);
    run(q, step, values);
    return q;
}

QSqlQuery& Db::run(const QSqlDatabase& db, const Statement& statement, const QVariantList& values)
{
    // The statement's name serves as the step.
    return run(db, QString::fromLatin1(statement.name), statement, values);
}

void Db::run(QSqlQuery& query, const QString& step, const QVariantList& values)
{
    bind(query, values);
    if (!query.exec())
        fail(query, step);
}

bool Db::damaged(const QSqlQuery& failed)
{
    // SQLite's primary result code is the low byte of the extended one: SQLITE_CORRUPT and
    // SQLITE_NOTADB. The server keeps its storage to itself.
    const int kod = failed.lastError().nativeErrorCode().toInt() & 0xff;
    // For example, extended code 267 & 0xff gives 11, so it counts as damaged; a non-numeric code
    // reads as 0.
    return failed.driver() && failed.driver()->dbmsType() == QSqlDriver::SQLite && (kod == 11 || kod == 26);
}

void Db::lockForWriting(const QSqlDatabase& db, const QString& table, const QString& step)
{
    if (!isPostgres(db))
        return;
    // A LOCK is not a statement PostgreSQL prepares.
    QSqlQuery lock(db);
    // EXCLUSIVE mode still lets other sessions read but blocks other writers until the transaction
    // ends.
    if (!lock.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table)))
        throw Error(step, describeFailure(lock), lock.lastError().text());
}

bool Db::isPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

QString Db::sqlFor(const QSqlDatabase& db, const QString& sql)
{
    // Aliases are replaced with schemas first, then the text is translated to PostgreSQL's
    // dialect.
    return isPostgres(db) ? PostgresDijalekt::Prevedi(PostgresDijalekt::Seme(sql, detail::schemaAliases(db))) : sql;
}

qint64 Db::insertedKey(const QSqlDatabase& db, const QSqlQuery& query, const QString& step)
{
    bool ok = false;
    qint64 key = 0;
    if (isPostgres(db)) {
        // The identity column's sequence, as this session last drew from it.
        QSqlQuery q(db);
        // lastval is per session, so this must follow the insert on the same connection with no
        // other draw from a sequence in between.
        if (q.exec(QStringLiteral("SELECT lastval()")) && q.next())
            key = q.value(0).toLongLong(&ok);
        if (!ok)
            fail(q, step);
        return key;
    }
    key = query.lastInsertId().toLongLong(&ok);
    if (!ok)
        throw Error(step, QStringLiteral("the database gave no key for: %1").arg(query.lastQuery()));
    return key;
}

std::optional<QVariant> Db::first(QSqlQuery& query)
{
    std::optional<QVariant> v;
    if (query.next())
        v = query.value(0);
    // finish releases the result even when more rows were left.
    query.finish();
    return v;
}

QString Db::text(const QVariant& v)
{
    // NULL reads as an empty, non-null string.
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

std::optional<double> Db::number(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QDate Db::date(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate();
    // Text keeps its first ten characters, so a "yyyy-MM-dd HH:mm:ss" value gives its date part.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QDateTime Db::dateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    // The form with milliseconds is tried first, then the first 19 characters without them.
    QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!t.isValid())
        t = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t;
}

QVariant Db::textValue(const QString& s)
{
    // A null string is stored as empty text, never as NULL.
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(s);
}

QVariant Db::textOrNull(const QString& s)
{
    // An empty string is stored as a NULL of string type.
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QVariant Db::dateValue(const QDate& d)
{
    // An invalid date is stored as NULL; a valid one as ISO text.
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>());
}
