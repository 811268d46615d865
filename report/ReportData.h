#pragma once
// The rows a report walks. A data source is a cursor over rows with named fields (names
// compare without regard to letter case). A detail source is opened again for each row
// of its master and may read the master's current row for its parameters.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QSqlQuery>

#include <functional>
#include <optional>

namespace Report {

class DataSource
{
public:
    virtual ~DataSource() = default;

    // Reads the rows afresh; `master` is the current row's source of a detail, else null.
    // Positioned on the first row. False with `error` set when the rows cannot be read.
    virtual bool open(const DataSource* master, QString* error) = 0;

    int rowCount() const { return int(rows.size()); }
    int row() const { return current; }
    bool eof() const { return current >= rows.size(); }
    void first() { current = 0; }
    void next() { ++current; }
    const QStringList& fields() const { return names; }
    bool hasField(const QString& field) const { return index.contains(field.toLower()); }
    // The current row's value; invalid when the field is unknown or the cursor is off the rows.
    QVariant value(const QString& field) const;

protected:
    void setRows(const QStringList& fieldNames, QList<QVariantList> data);

private:
    QStringList names;
    QHash<QString, int> index;
    QList<QVariantList> rows;
    int current = 0;
};

// Rows given by the caller (tests, the archive viewer's dataset read elsewhere).
class MemoryDataSource : public DataSource
{
public:
    MemoryDataSource() = default;
    MemoryDataSource(const QStringList& fieldNames, const QList<QVariantList>& data) { setData(fieldNames, data); }
    void setData(const QStringList& fieldNames, const QList<QVariantList>& data);
    bool open(const DataSource* master, QString* error) override;

private:
    QStringList pendingNames;
    QList<QVariantList> pendingRows;
};

// The rows of a query. Each parameter takes the master row's field of the same name
// (without the colon) unless a fixed value is given for it.
class SqlDataSource : public DataSource
{
public:
    using Connection = std::function<QSqlDatabase()>;
    SqlDataSource(Connection connection, const QString& sql);
    void setValue(const QString& parameter, const QVariant& value) { fixed.insert(parameter, value); }
    // Takes the parameter from the master field of another name.
    void linkField(const QString& parameter, const QString& masterField) { links.insert(parameter, masterField); }
    bool open(const DataSource* master, QString* error) override;

private:
    Connection connection;
    QString sql;
    // Prepared once and run again for every master row (a detail opens once a row).
    std::optional<QSqlQuery> query;
    QString queryConnection;
    QHash<QString, QVariant> fixed;
    QHash<QString, QString> links;
};

} // namespace Report
