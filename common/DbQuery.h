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
    Error(QString step, const QString& description, QString databaseText = {});
    const QString& step() const { return korak; }
    QString description() const { return QString::fromUtf8(what()); }
    const QString& databaseText() const { return tekstBaze; }
    // "step: description", as error files and messages put it.
    QString message() const;

private:
    QString korak;
    QString tekstBaze;
};

// A statement with a name of its own: prepared on a connection's first use of the name and
// reused while that connection lives. The name is the program's, never typed text.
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
// Runs a query prepared by the caller, with the values already bound; throws as above.
void run(QSqlQuery& query, const QString& step);
// The first column of the first row, or nullopt when there is no row; the query is finished.
std::optional<QVariant> first(QSqlQuery& query);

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
// The named statements of the calling thread's connection `db`; emptied before the
// connection closes.
QSqlQuery& namedStatement(const QSqlDatabase& db, const char* name, bool& fresh);
} // namespace detail

} // namespace Db
