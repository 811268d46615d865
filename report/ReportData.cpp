/*
 * Fills the cursors a report walks. DataSource holds its rows together with a lower-cased
 * name-to-column index; setRows replaces both and rewinds the cursor. MemoryDataSource keeps the
 * caller's rows, and opening it again only rewinds. SqlDataSource prepares its query once per
 * connection name. It binds each named parameter from a fixed value, or else from the master's
 * current row, runs the query and copies every row into memory.
 */
#include "ReportData.h"

#include "DbConnection.h"
#include "DbQuery.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Report {

QVariant DataSource::value(const QString& field) const
{
    // After next() has passed the last row, the cursor is out of range, so every value is invalid.
    if (current < 0 || current >= rows.size())
        return {};
    const auto it = index.constFind(field.toLower());
    if (it == index.constEnd())
        return {};
    return rows[current].value(*it);
}

void DataSource::setRows(const QStringList& fieldNames, QList<QVariantList> data)
{
    names = fieldNames;
    index.clear();
    // When two names differ only in case, the later column takes the index.
    for (int i = 0; i < names.size(); ++i)
        index.insert(names[i].toLower(), i);
    rows = std::move(data);
    current = 0;
}

void MemoryDataSource::setData(const QStringList& fieldNames, const QList<QVariantList>& data)
{
    pendingNames = fieldNames;
    pendingRows = data;
    setRows(pendingNames, pendingRows);
}

// The master is ignored; the rows stay exactly as setData left them.
bool MemoryDataSource::open(const DataSource*, QString*)
{
    first();
    return true;
}

SqlDataSource::SqlDataSource(Connection c, const QString& text) : connection(std::move(c)), sql(text) {}

bool SqlDataSource::open(const DataSource* master, QString* error)
{
    QSqlDatabase db = connection();
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        // A failed open leaves no rows, so rows read for an earlier master row are not shown
        // again.
        setRows({}, {});
        return false;
    };
    if (!db.isOpen())
        return fail(QCoreApplication::translate("Report", "Baza podataka nije otvorena."));
    // The query is prepared again when the connection yields a database with a different
    // connection name.
    if (!query || queryConnection != db.connectionName()) {
        query.emplace(db);
        query->setForwardOnly(true);
        queryConnection = db.connectionName();
        if (!query->prepare(sql)) {
            const QString why = Db::describeFailure(*query);
            query.reset();
            return fail(why);
        }
    }
    QSqlQuery& q = *query;
    static const QRegularExpression param(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QSet<QString> done;
    for (auto m = param.globalMatch(sql); m.hasNext();) {
        const QString name = m.next().captured(1);
        // A parameter that appears several times in the text is bound only once.
        if (done.contains(name))
            continue;
        done.insert(name);
        QVariant v;
        if (fixed.contains(name))
            v = fixed.value(name);
        else if (master)
            v = master->value(links.value(name, name));
        // With no fixed value and no master, `v` stays invalid and the parameter is bound as null.
        q.bindValue(QLatin1Char(':') + name, v);
    }
    try {
        Db::run(q, QString());
    } catch (const Db::Error& e) {
        return fail(e.description());
    }
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    QList<QVariantList> data;
    while (q.next()) {
        QVariantList r;
        r.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            r << q.value(i);
        data << r;
    }
    // Releases the result so the same prepared query can run again on the next open.
    q.finish();
    setRows(names, std::move(data));
    return true;
}

} // namespace Report
