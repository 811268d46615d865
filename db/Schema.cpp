#include "Schema.h"

#include "DbTransaction.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <sqlite3.h>

namespace {
Schema::Result failed(const QString& error)
{
    return {false, error};
}

QString baseName(Schema::File file)
{
    QString name = Schema::fileName(file);
    name.chop(4); // ".mdb"
    return name;
}

QString upgradeFolder(Schema::File file, int version)
{
    return QStringLiteral(":/db/%1/upgrade/%2").arg(baseName(file)).arg(version);
}

QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

int Schema::version(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}

namespace {

// One version: its scripts in name order and the new number, committed together.
Schema::Result runStep(QSqlDatabase db, Schema::File file, int version)
{
    const QDir folder(upgradeFolder(file, version));
    const QStringList scripts = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (scripts.isEmpty())
        return failed(QStringLiteral("no upgrade step %1 for %2").arg(version).arg(Schema::fileName(file)));
    Db::Transaction t(db);
    if (!t.active())
        return failed(t.error());
    // Another program of the folder (a second receiver) took the step while this one
    // waited for the lock.
    if (Schema::version(db) >= version)
        return {true, {}};
    for (const QString& name : scripts) {
        const Schema::Result r = Schema::execScript(db, readResource(folder.filePath(name)));
        if (!r)
            return failed(QStringLiteral("%1 upgrade %2/%3: %4")
                              .arg(Schema::fileName(file)).arg(version).arg(name, r.error));
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
        return failed(q.lastError().text());
    q.finish();
    if (!t.commit())
        return failed(t.error());
    return {true, {}};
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

QString Schema::numberedFileName(File file, int number)
{
    return baseName(file) + QString::number(number) + QStringLiteral(".mdb");
}

QString Schema::templateFolder()
{
    return QStringLiteral("Prazne");
}

QString Schema::templateFile(File file)
{
    return templateFolder() + QLatin1Char('/') + fileName(file);
}

QString Schema::script(File file)
{
    return readResource(QStringLiteral(":/db/%1.sql").arg(baseName(file)));
}

int Schema::latestVersion(File file)
{
    int v = kVersion;
    while (QDir(upgradeFolder(file, v + 1)).exists())
        ++v;
    return v;
}

Schema::Result Schema::execScript(QSqlDatabase db, const QString& sql)
{
    sqlite3* h = Db::sqliteHandle(db);
    if (!h)
        return failed(QStringLiteral("not an open SQLite connection"));
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    while (next && *next) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(h, next, -1, &stmt, &tail) != SQLITE_OK)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" in: ") +
                          QString::fromUtf8(next).trimmed().left(200));
        if (stmt) { // null for white space and comments
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                return failed(error + QStringLiteral(" in: ") +
                              QString::fromUtf8(next, int(tail - next)).trimmed().left(200));
        }
        next = tail;
    }
    return {true, {}};
}

Schema::Result Schema::create(QSqlDatabase db, File file)
{
    const QString sql = script(file);
    if (sql.trimmed().isEmpty())
        return failed(QStringLiteral("no schema script for %1").arg(fileName(file)));
    {
        Db::Transaction t(db);
        if (!t.active())
            return failed(t.error());
        if (Result r = execScript(db, sql); !r)
            return r;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion)))
            return failed(q.lastError().text());
        q.finish();
        if (!t.commit())
            return failed(t.error());
    }
    return {true, {}};
}

Schema::Result Schema::upgrade(QSqlDatabase db, File file)
{
    const int current = version(db);
    const int target = latestVersion(file);
    if (current < kVersion)
        return failed(QStringLiteral("%1 is not a database of this program").arg(fileName(file)));
    if (current > target)
        return failed(QStringLiteral("%1 je verzije %2, a ovaj program zna samo do verzije %3: "
                                     "potreban je noviji program.")
                          .arg(fileName(file)).arg(current).arg(target));
    for (int v = current + 1; v <= target; ++v) {
        if (Result r = runStep(db, file, v); !r)
            return r;
    }
    return {true, {}};
}

Schema::Result Schema::upgradeFile(const QString& path, File file)
{
    const QString name = QStringLiteral("upgrade-") + QUuid::createUuid().toString();
    Result r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!QFile::exists(path))
            r = failed(QStringLiteral("%1 does not exist").arg(path));
        else if (!db.open())
            r = failed(db.lastError().text());
        else
            r = upgrade(db, file);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

Schema::Result Schema::createFile(const QString& path, File file)
{
    if (QFile::exists(path))
        return failed(QStringLiteral("%1 exists").arg(path));
    {
        QFile f(path);
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            return failed(f.errorString());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString();
    Result r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // WAL is a property of the file; every later connection finds it set.
            const bool wal = q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            const QString error = q.lastError().text();
            q.finish();
            r = wal ? create(db, file) : failed(error);
            if (r)
                r = upgrade(db, file);
            db.close();
        } else {
            r = failed(db.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!r)
        QFile::remove(path);
    return r;
}
