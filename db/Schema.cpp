#include "Schema.h"

#include "DbQuery.h"
#include "DbTransaction.h"
#include "PostgresDijalekt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// Removes the four characters of ".mdb", so "Buffer.mdb" gives "Buffer". That name picks the
// resource folders and the PostgreSQL schema.
QString baseName(Schema::File file)
{
    QString name = Schema::fileName(file);
    name.chop(4); // ".mdb"
    return name;
}

// For example, Arhiva step 3 is the folder :/db/Arhiva/upgrade/3.
QString upgradeFolder(Schema::File file, int version)
{
    return QStringLiteral(":/db/%1/upgrade/%2").arg(baseName(file)).arg(version);
}

// A resource that cannot be opened reads as an empty string. create() refuses an empty script,
// while execScript simply runs nothing.
QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// PostgreSQL's own statements for objects whose SQLite form it does not take:
// db/pg/<Name>/<object>.sql.
QHash<QString, QString> ownObjects(Schema::File file)
{
    // Keyed by file name without extension, so pg/Buffer/foo.sql gives the key "foo".
    QHash<QString, QString> own;
    const QDir folder(QStringLiteral(":/db/pg/") + baseName(file));
    for (const QString& name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files))
        own.insert(QFileInfo(name).completeBaseName(), readResource(folder.filePath(name)));
    return own;
}

// Runs the statements one by one, naming the first that fails.
Schema::Result execStatements(QSqlDatabase db, const QStringList& statements)
{
    // Each statement runs on its own QSqlQuery. The error quotes at most the first 200 characters
    // of the failing statement.
    for (const QString& statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return failed(q.lastError().text() + QStringLiteral(" in: ") + statement.left(200));
    }
    return {true, {}};
}

// A step's script as `db`'s engine runs it: on PostgreSQL the step's own pg/ file when
// there is one, else the SQLite script rewritten.
Schema::Result execStepScript(QSqlDatabase db, Schema::File file, const QString& path)
{
    if (!Db::isPostgres(db))
        return Schema::execScript(db, readResource(path));
    const QFileInfo info(path);
    const QString own = info.path() + QStringLiteral("/pg/") + info.fileName();
    return execStatements(db, QFile::exists(own)
                                  ? PostgresDijalekt::Naredbe(readResource(own))
                                  : PostgresDijalekt::PrevediNaredbe(readResource(path), ownObjects(file)));
}

bool setVersion(QSqlDatabase db, int version, QString* error)
{
    QSqlQuery q(db);
    const bool ok = Db::isPostgres(db)
                        ? q.prepare(QStringLiteral("UPDATE labhost_verzija SET verzija = ?")) &&
                              (q.addBindValue(version), q.exec())
                        : q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    if (!ok)
        *error = q.lastError().text();
    return ok;
}

} // namespace

QString Schema::postgresSchema(File file)
{
    // Zirevor902 gives the schema name zirevor902.
    return baseName(file).toLower();
}

int Schema::version(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (Db::isPostgres(db)) {
        // Asked first, so that a missing table does not abort the caller's transaction.
        if (!q.exec(QStringLiteral("SELECT to_regclass('labhost_verzija') IS NOT NULL")) || !q.next() ||
            !q.value(0).toBool())
            return -1;
        return q.exec(QStringLiteral("SELECT verzija FROM labhost_verzija")) && q.next() ? q.value(0).toInt() : -1;
    }
    // -1 means the version could not be read.
    return q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
}

namespace {

// One version: its scripts in name order and the new number, committed together.
Schema::Result runStep(QSqlDatabase db, Schema::File file, int version)
{
    const QDir folder(upgradeFolder(file, version));
    const QStringList scripts = folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // A folder that latestVersion counted but that holds no .sql file fails here, instead of
    // raising the version with no change.
    if (scripts.isEmpty())
        return failed(QStringLiteral("no upgrade step %1 for %2").arg(version).arg(Schema::fileName(file)));
    Db::Transaction t(db);
    if (!t.active())
        return failed(t.error());
    // Another program of the folder (a second receiver) took the step while this one
    // waited for the lock.
    if (Schema::version(db) >= version)
        return {true, {}};
    // Scripts run in name order, so 01_a.sql runs before 02_b.sql. The first failure returns
    // before commit, naming the file, the step and the script.
    for (const QString& name : scripts) {
        const Schema::Result r = execStepScript(db, file, folder.filePath(name));
        if (!r)
            return failed(QStringLiteral("%1 upgrade %2/%3: %4")
                              .arg(Schema::fileName(file)).arg(version).arg(name, r.error));
    }
    QString error;
    if (!setVersion(db, version, &error))
        return failed(error);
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
    // Arhiva with 3 gives "Arhiva3.mdb".
    return baseName(file) + QString::number(number) + QStringLiteral(".mdb");
}

QString Schema::templateFolder()
{
    return QStringLiteral("Prazne");
}

QString Schema::templateFile(File file)
{
    // A relative path, such as "Prazne/Buffer.mdb".
    return templateFolder() + QLatin1Char('/') + fileName(file);
}

QString Schema::script(File file)
{
    return readResource(QStringLiteral(":/db/%1.sql").arg(baseName(file)));
}

int Schema::latestVersion(File file)
{
    int v = kVersion;
    // Counts up while the next step's folder exists. If kVersion+1 and kVersion+2 exist but
    // kVersion+3 does not, the result is kVersion+2, and a folder after a gap is never reached.
    while (QDir(upgradeFolder(file, v + 1)).exists())
        ++v;
    return v;
}

Schema::Result Schema::execScript(QSqlDatabase db, const QString& sql)
{
    if (Db::isPostgres(db))
        return execStatements(db, PostgresDijalekt::Naredbe(sql));
    sqlite3* h = Db::sqliteHandle(db);
    if (!h)
        return failed(QStringLiteral("not an open SQLite connection"));
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    // sqlite3_prepare_v2 compiles one statement and points `tail` past it. The loop therefore
    // walks the whole script without splitting it in Qt, which keeps semicolons inside strings and
    // trigger bodies intact.
    while (next && *next) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(h, next, -1, &stmt, &tail) != SQLITE_OK)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" in: ") +
                          QString::fromUtf8(next).trimmed().left(200));
        if (stmt) { // null for white space and comments
            int rc;
            // Rows a statement returns are stepped through and discarded; only SQLITE_DONE counts
            // as success. The message is read before sqlite3_finalize, while it still describes
            // this statement.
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
        // The base script and the version number share one transaction, so a failure commits
        // neither.
        if (Result r = execScript(db, sql); !r)
            return r;
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion)))
            return failed(q.lastError().text());
        // Releases the statement, so no active query is left when the transaction commits.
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
    // A database newer than this program knows is refused, so this program never runs steps
    // against a schema it does not know.
    if (current > target)
        return failed(QStringLiteral("%1 je verzije %2, a ovaj program zna samo do verzije %3: "
                                     "potreban je noviji program.")
                          .arg(fileName(file)).arg(current).arg(target));
    // Each step commits on its own. A failure at step v keeps the steps before it, and a later
    // call resumes from the stored version.
    for (int v = current + 1; v <= target; ++v) {
        if (Result r = runStep(db, file, v); !r)
            return r;
    }
    return {true, {}};
}

Schema::Result Schema::upgradeFile(const QString& path, File file)
{
    // A unique connection name keeps this temporary connection apart from every other connection
    // in the process, and lets removeDatabase drop it afterwards.
    const QString name = QStringLiteral("upgrade-") + QUuid::createUuid().toString();
    Result r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Waits up to 5000 ms for a lock held by another program on the same file, instead of
        // failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        // Checked before open, because opening a missing path with QSQLITE would create an empty
        // database.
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
        // NewOnly fails if the file has appeared since the check above, so an existing database is
        // never overwritten.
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
            // create() stamps kVersion, then upgrade() brings the new file to latestVersion, so a
            // fresh file ends up like an upgraded one.
            r = wal ? create(db, file) : failed(error);
            if (r)
                r = upgrade(db, file);
            db.close();
        } else {
            r = failed(db.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Any failure deletes the half-made file, so the next attempt does not stop at the exists
    // check.
    if (!r)
        QFile::remove(path);
    return r;
}

Schema::Result Schema::preparePostgres(QSqlDatabase db, File file)
{
    if (!Db::isPostgres(db) || !db.isOpen())
        return failed(QStringLiteral("not an open PostgreSQL connection"));
    {
        Db::Transaction t(db);
        if (!t.active())
            return failed(t.error());
        // Another workstation may be creating it at the same moment: it waits for this
        // lock and then finds the schema made.
        QSqlQuery lock(db);
        // The transaction-level lock is released when the transaction ends. hashtext turns the
        // fixed name into the key that every workstation shares.
        if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('labhost schema'))")))
            return failed(lock.lastError().text());
        lock.finish();
        // A negative version means labhost_verzija is missing, so the whole schema is made.
        // Otherwise only the upgrade below runs.
        if (version(db) < 0) {
            const QString schema = db.driver()->escapeIdentifier(postgresSchema(file), QSqlDriver::TableName);
            QStringList statements{QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema)};
            // Order: the schema, the shared prelude, the translated base script, then the version
            // table stamped with kVersion. execStatements stops at the first failure, and nothing
            // is committed.
            statements << PostgresDijalekt::Naredbe(readResource(QStringLiteral(":/db/pg/prelude.sql")))
                       << PostgresDijalekt::PrevediNaredbe(script(file), ownObjects(file))
                       << QStringLiteral("CREATE TABLE labhost_verzija (verzija INTEGER NOT NULL)")
                       << QStringLiteral("INSERT INTO labhost_verzija VALUES (%1)").arg(kVersion);
            if (Result r = execStatements(db, statements); !r)
                return failed(QStringLiteral("%1 on PostgreSQL: %2").arg(fileName(file), r.error));
            if (!t.commit())
                return failed(t.error());
        }
    }
    // Runs after the creating transaction has committed, so each upgrade step opens its own
    // transaction.
    return upgrade(db, file);
}
