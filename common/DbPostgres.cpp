/*
 * Hands out the calling thread's PostgreSQL connections, one per server, user, schema and
 * read-only flag, in the same way DbConnection.cpp does for SQLite files. A connection that is
 * still open and not lost is reused; otherwise it is removed and opened afresh with session
 * settings (search path, time zone, message level and, for read-only, no writes). A failed open is
 * remembered per key and password file, and for two seconds it is thrown again without asking the
 * server. The per-thread maps also let closePostgres drop a schema's connections and let
 * postgresSchema tell DbConnection which schema stands for "main".
 */
#include "DbPostgres.h"

#include "DbQuery.h"
#include "DbTransaction.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>

#include <map>

namespace {
struct ThreadConnections {
    std::map<QString, QString> names; // server and schema -> connection name
    std::map<QString, QString> schemas; // connection name -> its schema
    ~ThreadConnections() { close({}); }
    void close(const QString& schema)
    {
        for (auto it = names.begin(); it != names.end();) {
            // An empty `schema` closes every connection of the thread; otherwise only those opened
            // for that schema are closed.
            if (!schema.isEmpty() && schemas[it->second] != schema) {
                ++it;
                continue;
            }
            // The cached statements are dropped first, because they hold the connection.
            Db::detail::forgetStatements(it->second);
            {
                // The copy lives in its own block so that no QSqlDatabase handle is left when
                // removeDatabase runs.
                QSqlDatabase db = QSqlDatabase::database(it->second, false);
                if (db.isValid())
                    db.close();
            }
            QSqlDatabase::removeDatabase(it->second);
            schemas.erase(it->second);
            // erase returns the next entry, so the loop goes on without advancing by hand.
            it = names.erase(it);
        }
    }
};
thread_local ThreadConnections threadConnections;
QAtomicInteger<quint64> counter;

// A server that is away is asked again only after a pause: the intake's timer asks every
// tick, and a connection that waits for its timeout each time would freeze the windows.
constexpr qint64 kPonovoPosleMs = 2000;
// The last failed open of one key: when it happened and the server's text.
struct Neuspeh {
    QElapsedTimer od;
    QString tekst;
};
thread_local std::map<QString, Neuspeh> neuspesi;

void setting(const QSqlDatabase& db, const char* name, const QString& value)
{
    // The third argument false makes the setting last for the whole session, not only the current
    // transaction.
    Db::run(db, QStringLiteral("postgres session"), QStringLiteral("SELECT set_config(?, ?, false)"),
            {QString::fromLatin1(name), value});
}
} // namespace

QSqlDatabase Db::postgres(const Baza::Podesavanja& p, const QString& shema, bool samoCitanje)
{
    // For example, host db, port 5432, database lab, user u, schema arhiva, read-only gives
    // "db:5432/lab@u#arhiva?ro".
    const QString key = QStringLiteral("%1:%2/%3@%4#%5%6")
                            .arg(p.host)
                            .arg(p.port)
                            .arg(p.baza, p.korisnik, shema, samoCitanje ? QStringLiteral("?ro") : QString());
    if (auto it = threadConnections.names.find(key); it != threadConnections.names.end()) {
        QSqlDatabase db = QSqlDatabase::database(it->second, false);
        // A connection that is closed, or that Db::postgresLost reports as lost, falls through and
        // is replaced.
        if (db.isOpen() && !Db::postgresLost(db))
            return db;
        const QString name = it->second;
        threadConnections.names.erase(it);
        threadConnections.schemas.erase(name);
        Db::detail::forgetStatements(name);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QString step = QStringLiteral("connect to PostgreSQL %1/%2").arg(p.host, p.baza);
    // A corrected password file is tried at once.
    const QString kljucNeuspeha = key + QLatin1Char('|') + p.lozinkaFajl;
    // For example, a failure at 0 ms is thrown again at 1500 ms, and at 2100 ms the server is
    // asked again.
    if (auto n = neuspesi.find(kljucNeuspeha); n != neuspesi.end() && n->second.od.isValid() &&
                                     n->second.od.elapsed() < kPonovoPosleMs)
        throw Error(step, n->second.tekst, n->second.tekst);
    const Baza::Lozinka lozinka = Baza::ProcitajLozinku(p);
    if (!lozinka.lozinka)
        throw Error(step, lozinka.greska, lozinka.greska);
    // The counter makes each reopen of the same key a new Qt connection name.
    const QString name = QStringLiteral("pg:%1#%2").arg(key).arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setDatabaseName(p.baza);
        db.setUserName(p.korisnik);
        if (!lozinka.lozinka->isEmpty())
            db.setPassword(*lozinka.lozinka);
        // A server that does not answer must not hang the workstation.
        db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=labhost"));
        // A failed open leaves no connection registered and starts the pause for this key.
        if (!db.open()) {
            const QString tekst = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            Neuspeh& n = neuspesi[kljucNeuspeha];
            n.od.start();
            n.tekst = tekst;
            throw Error(step, tekst, tekst);
        }
        // A success clears any remembered failure.
        neuspesi.erase(kljucNeuspeha);
        try {
            // The quoted schema comes first, and public stays on the path after it.
            setting(db, "search_path", db.driver()->escapeIdentifier(shema, QSqlDriver::TableName) +
                                           QStringLiteral(", public"));
            setting(db, "TimeZone", QString::fromUtf8(QTimeZone::systemTimeZoneId()));
            // The server's notices ("already exists, skipping") are no news to a workstation.
            setting(db, "client_min_messages", QStringLiteral("warning"));
            if (samoCitanje)
                setting(db, "default_transaction_read_only", QStringLiteral("on"));
        } catch (const Error&) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
    }
    // The connection is registered only after every setting has succeeded.
    threadConnections.names.emplace(key, name);
    threadConnections.schemas.emplace(name, shema);
    return QSqlDatabase::database(name, false);
}

void Db::closePostgres(const QString& shema)
{
    threadConnections.close(shema);
}

// DbConnection uses this schema as the one that "main" names.
QString Db::detail::postgresSchema(const QString& connectionName)
{
    const auto it = threadConnections.schemas.find(connectionName);
    return it == threadConnections.schemas.end() ? QString() : it->second;
}
