#include "Schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace {
QStringList statements(const QString& sql)
{
    QStringList kept;
    for (const QString& line : sql.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            kept << line;
    }
    QStringList out;
    for (const QString& s : kept.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    }
    return out;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

QString Schema::fileName(File file)
{
    switch (file) {
    case File::Zirevor902: return QStringLiteral("Zirevor902.mdb");
    case File::Buffer: return QStringLiteral("Buffer.mdb");
    case File::Arhiva: return QStringLiteral("Arhiva.mdb");
    }
    return {};
}

QString Schema::script(File file)
{
    QFile f(QStringLiteral(":/db/") + fileName(file).replace(QLatin1String(".mdb"), QLatin1String(".sql")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool Schema::create(QSqlDatabase db, File file, QString* error)
{
    const QStringList list = statements(script(file));
    if (list.isEmpty()) {
        setError(error, QStringLiteral("no schema script for %1").arg(fileName(file)));
        return false;
    }
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    for (const QString& s : list) {
        if (!q.exec(s)) {
            setError(error, q.lastError().text() + QStringLiteral(" in: ") + s.left(200));
            q.finish();
            db.rollback();
            return false;
        }
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion))) {
        setError(error, q.lastError().text());
        db.rollback();
        return false;
    }
    q.finish();
    if (!db.commit()) {
        setError(error, db.lastError().text());
        return false;
    }
    return true;
}

bool Schema::createFile(const QString& path, File file, QString* error)
{
    if (QFile::exists(path)) {
        setError(error, QStringLiteral("%1 exists").arg(path));
        return false;
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
            setError(error, f.errorString());
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // WAL is a property of the file; every later connection finds it set.
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.finish();
            ok = ok && create(db, file, error);
            db.close();
        } else {
            setError(error, db.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(path);
    return ok;
}
