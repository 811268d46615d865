#include "DbConnection.h"

#include "DbPostgres.h"
#include "DbQuery.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QtDebug>

#include <map>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The named statements of one connection; they go before the connection closes, or when
// the connection was replaced by another of the same name.
struct Statements {
    QPointer<QSqlDriver> driver;
    std::map<const char*, QSqlQuery> bySql;
};

// Removes the thread's connections when the thread ends.
struct ThreadConnections {
    std::map<QString, QString> names; // absolute path -> connection name
    std::map<QString, Statements> statements; // connection name -> its named statements
    ~ThreadConnections()
    {
        statements.clear();
        for (const auto& entry : names) {
            {
                QSqlDatabase db = QSqlDatabase::database(entry.second, false);
                if (db.isValid())
                    db.close();
            }
            QSqlDatabase::removeDatabase(entry.second);
        }
    }
};

thread_local ThreadConnections threadConnections;
QAtomicInteger<quint64> counter;

QString absolutePath(const QString& fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}
} // namespace

namespace {
QString readOnlyKey(const QString& path)
{
    return path + QStringLiteral("?mode=ro");
}

QMutex serverLock;
std::optional<Baza::Podesavanja> serverInUse;

// The schema that stands for `fileName`; empty for a file that stays local.
QString schemaOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    for (const char* shared : {"Zirevor902.mdb", "Arhiva.mdb"}) {
        if (name.compare(QLatin1String(shared), Qt::CaseInsensitive) == 0)
            return name.chopped(4).toLower();
    }
    return {};
}

QSqlDatabase openConnection(const QString& fileName, bool readOnly)
{
    if (const std::optional<Baza::Podesavanja> server = Db::server()) {
        if (const QString schema = schemaOf(fileName); !schema.isEmpty()) {
            // While the server is away every tick asks; the log says it once per fault.
            thread_local QString zadnjaGreska;
            try {
                QSqlDatabase db = Db::postgres(*server, schema, readOnly);
                zadnjaGreska.clear();
                return db;
            } catch (const Db::Error& e) {
                // As for a file that cannot be opened: the caller finds it closed.
                if (e.message() != zadnjaGreska)
                    qWarning().noquote() << e.message();
                zadnjaGreska = e.message();
                return QSqlDatabase();
            }
        }
    }
    const QString path = absolutePath(fileName);
    const QString key = readOnly ? readOnlyKey(path) : path;
    auto it = threadConnections.names.find(key);
    if (it != threadConnections.names.end()) {
        QSqlDatabase db = QSqlDatabase::database(it->second, false);
        if (db.isOpen())
            return db;
        // Closed by its user: open it afresh, with every setting.
        db = QSqlDatabase();
        const QString name = it->second;
        threadConnections.statements.erase(name);
        threadConnections.names.erase(it);
        QSqlDatabase::removeDatabase(name);
    }
    // A missing or empty file is no database: opening it would make it one.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return QSqlDatabase();
    // A WAL file copied without its -wal and -shm files onto read-only media (a CD, a
    // read-only share) cannot be opened read-only: SQLite cannot create the -shm file. With
    // no -wal file beside it nobody is writing it, so it is then read as immutable.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    const bool bezWal = !wal.exists() || wal.size() == 0;
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList modes{readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")};
    if (readOnly && bezWal)
        modes << QStringLiteral("?mode=ro&immutable=1");
    for (const QString& mode : modes) {
        const QString name = QStringLiteral("%1#%2").arg(key).arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // mode=rw: a missing file is an error, never silently created empty.
        db.setDatabaseName(uri + mode);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(Db::kBusyTimeoutMs));
        bool usable = db.open();
        if (usable) {
            QSqlQuery q(db);
            // A file that is not a database fails here.
            usable = readOnly ? q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))
                              : q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                                    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            if (!usable)
                qWarning().noquote() << "cannot use" << path << q.lastError().text();
        } else {
            qWarning().noquote() << "cannot open" << path << db.lastError().text();
        }
        if (usable) {
            threadConnections.names.emplace(key, name);
            return db;
        }
        // Nothing is kept: the next call tries afresh with every setting.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase();
}
} // namespace

QSqlDatabase Db::connection(const QString& fileName)
{
    return openConnection(fileName, false);
}

QSqlDatabase Db::readOnlyConnection(const QString& fileName)
{
    return openConnection(fileName, true);
}

void Db::useServer(const std::optional<Baza::Podesavanja>& server)
{
    const QMutexLocker lock(&serverLock);
    serverInUse = server;
}

std::optional<Baza::Podesavanja> Db::server()
{
    const QMutexLocker lock(&serverLock);
    return serverInUse;
}

int Db::radnoMesto()
{
    const std::optional<Baza::Podesavanja> s = server();
    return s ? s->radnoMesto : 1;
}

QString Db::schemaOnServer(const QString& fileName)
{
    return server() ? schemaOf(fileName) : QString();
}

namespace {
// connection name -> alias -> schema, of the calling thread's attachments
thread_local std::map<QString, QHash<QString, QString>> attachments;
} // namespace

Db::Attachment::Attachment(QSqlDatabase database, QString name, const QString& fileName, const QString& step)
    : db(std::move(database))
    , alias(std::move(name))
{
    if (isPostgres(db)) {
        const QString schema = schemaOnServer(fileName);
        if (schema.isEmpty())
            throw Error(step, QStringLiteral("%1 is not on the server").arg(fileName));
        attachments[db.connectionName()].insert(alias, schema);
        return;
    }
    const QString path = absolutePath(fileName);
    if (!QFileInfo(path).isFile())
        throw Error(step, QStringLiteral("%1 does not exist").arg(path));
    // An earlier failure may have left it attached.
    bool attached = false;
    {
        QSqlQuery list = run(db, step, QStringLiteral("PRAGMA database_list"));
        while (list.next())
            attached = attached || list.value(1).toString() == alias;
    }
    // The alias is a fixed name of the program's own, never typed text.
    if (attached)
        run(db, step, QStringLiteral("DETACH DATABASE %1").arg(alias));
    run(db, step, QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {path});
}

Db::Attachment::~Attachment()
{
    if (isPostgres(db)) {
        if (auto it = attachments.find(db.connectionName()); it != attachments.end())
            it->second.remove(alias);
        return;
    }
    exec(db, QStringLiteral("DETACH DATABASE %1").arg(alias));
}

QHash<QString, QString> Db::detail::schemaAliases(const QSqlDatabase& db)
{
    QHash<QString, QString> aliases;
    if (const auto it = attachments.find(db.connectionName()); it != attachments.end())
        aliases = it->second;
    if (const QString own = postgresSchema(db.connectionName()); !own.isEmpty())
        aliases.insert(QStringLiteral("main"), own);
    return aliases;
}

void Db::close(const QString& fileName)
{
    if (const QString schema = schemaOnServer(fileName); !schema.isEmpty()) {
        Db::closePostgres(schema);
        return;
    }
    const QString path = absolutePath(fileName);
    for (const QString& key : {path, readOnlyKey(path)}) {
        auto it = threadConnections.names.find(key);
        if (it == threadConnections.names.end())
            continue;
        const QString name = it->second;
        threadConnections.names.erase(it);
        threadConnections.statements.erase(name);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlQuery& Db::detail::namedStatement(const QSqlDatabase& db, const Statement& statement)
{
    Statements& s = threadConnections.statements[db.connectionName()];
    if (s.driver != db.driver()) {
        s.bySql.clear();
        s.driver = db.driver();
    }
    auto it = s.bySql.find(statement.sql);
    if (it == s.bySql.end())
        it = s.bySql.emplace(statement.sql, QSqlQuery(db)).first;
    return it->second;
}

void Db::detail::forgetStatements(const QString& connectionName)
{
    threadConnections.statements.erase(connectionName);
}

QString Db::describeFailure(const QSqlQuery& query)
{
    QStringList values;
    const QVariantList bound = query.boundValues();
    for (const QVariant& v : bound)
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return QStringLiteral("SQL failed: %1 | values: [%2] | error: %3")
        .arg(query.lastQuery(), values.join(QStringLiteral(", ")), query.lastError().text());
}

bool Db::exec(QSqlQuery& query)
{
    if (query.exec())
        return true;
    qWarning().noquote() << describeFailure(query);
    return false;
}

bool Db::exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    qWarning().noquote() << describeFailure(query);
    return false;
}

QByteArray Db::identitet(const QString& fileName)
{
    // A schema on the server is not replaced under a connection as a file is: it is the
    // same database while the settings name it.
    if (const std::optional<Baza::Podesavanja> s = server(); s && !schemaOnServer(fileName).isEmpty())
        return QStringLiteral("pg:%1:%2/%3#%4").arg(s->host).arg(s->port).arg(s->baza, schemaOnServer(fileName)).toUtf8();
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
#else
    const QFileInfo info(fileName);
    if (!info.exists())
        return {};
    return QByteArray::number(info.birthTime().toMSecsSinceEpoch());
#endif
}
