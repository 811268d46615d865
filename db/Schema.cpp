#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <algorithm>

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

namespace {
QString baseName(Schema::File file)
{
    return QFileInfo(Schema::fileName(file)).completeBaseName();
}

QString upgradeFolder(Schema::File file)
{
    return QStringLiteral(":/db/%1/upgrade").arg(baseName(file));
}

// The versions that have upgrade steps, ascending.
QList<int> upgradeVersions(Schema::File file)
{
    QList<int> versions;
    for (const QString& name : QDir(upgradeFolder(file)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int n = name.toInt(&ok);
        if (ok && n > Schema::kVersion)
            versions << n;
    }
    std::sort(versions.begin(), versions.end());
    return versions;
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

int Schema::latestVersion(File file)
{
    const QList<int> versions = upgradeVersions(file);
    return versions.isEmpty() ? kVersion : versions.last();
}

int Schema::version(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool Schema::upgrade(QSqlDatabase db, File file, QString* error)
{
    const int current = version(db);
    if (current < 0) {
        setError(error, QStringLiteral("%1 is not a database: %2").arg(fileName(file), db.lastError().text()));
        return false;
    }
    const int latest = latestVersion(file);
    if (current > latest) {
        setError(error, QStringLiteral("%1 is of version %2, newer than this program (version %3): "
                                       "use the program that wrote it")
                            .arg(fileName(file))
                            .arg(current)
                            .arg(latest));
        return false;
    }
    for (const int n : upgradeVersions(file)) {
        if (n <= current)
            continue;
        const QDir steps(QStringLiteral("%1/%2").arg(upgradeFolder(file)).arg(n));
        if (!db.transaction()) {
            setError(error, db.lastError().text());
            return false;
        }
        QSqlQuery q(db);
        QString failed;
        for (const QString& name : steps.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(steps.filePath(name));
            if (!f.open(QIODevice::ReadOnly) || !q.exec(QString::fromUtf8(f.readAll()))) {
                failed = QStringLiteral("step %1: %2").arg(name, f.isOpen() ? q.lastError().text() : f.errorString());
                break;
            }
        }
        if (failed.isEmpty() && !q.exec(QStringLiteral("PRAGMA user_version = %1").arg(n)))
            failed = q.lastError().text();
        q.finish();
        if (!failed.isEmpty()) {
            setError(error, QStringLiteral("upgrade of %1 to version %2 failed, %3")
                                .arg(fileName(file))
                                .arg(n)
                                .arg(failed));
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            setError(error, db.lastError().text());
            db.rollback();
            return false;
        }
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
            ok = ok && create(db, file, error) && upgrade(db, file, error);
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
