#pragma once
// The database kit: every statement of the programs is prepared, bound and run here, and
// every failure leaves here as one error type. A second SQL engine is added in this one
// place, not in the data units.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <stdexcept>

namespace Db {

// A statement that could not run. `step` names what was being done (the data unit's own
// name for it); `what()` is everything the error file needs (the statement, its values and
// the driver's error); `databaseText` is the database's own words, what a person is shown.
class Error : public std::runtime_error
{
public:
    Error(QString step, const QString& description, QString databaseText = {}, bool damaged = false);
    const QString& step() const { return korak; }
    QString description() const { return QString::fromUtf8(what()); }
    const QString& databaseText() const { return tekstBaze; }
    // SQLite found the file damaged (its pages, or no database at all): what was read of it
    // is not complete.
    bool damaged() const { return ostecena; }
    // "step: what failed", as error files and messages put it; only what failed where
    // the caller names no step.
    QString message() const;

private:
    QString korak;
    QString tekstBaze;
    bool ostecena = false;
};

// A statement with a name of its own: prepared on a connection's first use and reused while
// that connection lives. One definition is one statement (two units may use one name).
struct Statement {
    const char* name;
    const char* sql;
};

// Throws Error(step, "<fileName> is not open") unless `db` is open.
void requireOpen(const QSqlDatabase& db, const QString& step, const QString& fileName);

// Prepares `sql` on `db`, binds `values` in order and runs it (forward only). A failure is
// logged with the statement, its values and the driver's error, and thrown as Error.
QSqlQuery run(const QSqlDatabase& db, const QString& step, const QString& sql, const QVariantList& values = {});
// The same for a named statement. The query returned is the connection's own: valid until
// the next run of the same statement on it; finish() it once its rows are read.
QSqlQuery& run(const QSqlDatabase& db, const QString& step, const Statement& statement,
               const QVariantList& values = {});
// The connection's named statement, prepared (on its first use) but not run: for a caller
// that tells a statement that cannot be prepared from one that fails when run.
QSqlQuery& prepared(const QSqlDatabase& db, const QString& step, const Statement& statement);
// A named statement whose name is the step it is reported under.
QSqlQuery& run(const QSqlDatabase& db, const Statement& statement, const QVariantList& values = {});
// Runs a prepared query with `values` bound in order; throws as above.
void run(QSqlQuery& query, const QString& step, const QVariantList& values = {});
// The key the database gave the row that `query` (an INSERT just run on `db`) added; ask
// before the next INSERT on the connection (PostgreSQL answers with the session's last
// drawn key). Throws Error when there is none.
qint64 insertedKey(const QSqlDatabase& db, const QSqlQuery& query, const QString& step);
// Whether the statement of `failed` found SQLite's file damaged (see Error::damaged).
bool damaged(const QSqlQuery& failed);
// Makes the caller `table`'s only writer until its transaction ends, so that a key or a
// counter it reads from the table (max() + 1) stays its own while another workstation
// writes too; on SQLite the write transaction already is that. `table` is the program's own
// name, never outside input. Throws Error.
void lockForWriting(const QSqlDatabase& db, const QString& table, const QString& step);
// Whether `db` is a connection to a PostgreSQL server.
bool isPostgres(const QSqlDatabase& db);
// The statement `sql` as `db`'s engine takes it: SQLite's own text, rewritten for PostgreSQL.
QString sqlFor(const QSqlDatabase& db, const QString& sql);
// The first column of the first row, or nullopt when there is no row; the query is finished.
std::optional<QVariant> first(QSqlQuery& query);
inline std::optional<QVariant> first(QSqlQuery&& query) { return first(query); }

// Values read from rows.
// Text; NULL reads as the empty string.
QString text(const QVariant& v);
// A number; NULL and text that is not a number read as nullopt.
std::optional<double> number(const QVariant& v);
// An ISO date ("YYYY-MM-DD", a time after it ignored); invalid when NULL or not a date.
QDate date(const QVariant& v);
// An ISO date and time, with or without milliseconds; invalid when NULL or not one.
QDateTime dateTime(const QVariant& v);

// Values bound to statements.
// Text columns take the empty string for an empty field, never NULL.
QVariant textValue(const QString& s);
// An empty text binds as NULL.
QVariant textOrNull(const QString& s);
// A date as ISO text; an invalid date binds as NULL.
QVariant dateValue(const QDate& d);

namespace detail {
// The calling thread's query of `statement` on connection `db`, unprepared when new; the
// queries go before the connection closes.
QSqlQuery& namedStatement(const QSqlDatabase& db, const Statement& statement);
// Drops the calling thread's named statements of a connection about to be removed.
void forgetStatements(const QString& connectionName);
} // namespace detail

} // namespace Db
