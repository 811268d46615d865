#pragma once
// Creates the three database files from the SQL compiled into the programs, and brings a
// laboratory's existing files up to this build's version in place.
//
// Versions: the creation script (db/<Name>.sql) makes version 1; every later version N is a
// folder db/<Name>/upgrade/<N>/ of .sql resources run in name order, one version per
// transaction, recorded in PRAGMA user_version. On PostgreSQL the same scripts run through
// PostgresDijalekt, except where a step's pg/ folder holds a file of the same name. A new file is created and then upgraded
// through the same steps, so a new file and an upgraded old one are the same.
#include <QSqlDatabase>
#include <QString>

namespace Schema {
enum class File { Zirevor902, Buffer, Arhiva };

// What the creation script records.
constexpr int kVersion = 1;

// The version this build brings `file` to: its last upgrade step.
int latestVersion(File file);
// The version recorded in an open database; -1 when it cannot be read.
int version(const QSqlDatabase& db);

// Outcome of creating or upgrading: `error` says what failed and where.
struct Result {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

// The bare file name of each database ("Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb").
QString fileName(File file);
// A numbered copy of a database: the backups and snapshots ("Zirevor9025.mdb" for 5).
QString numberedFileName(File file, int number);
// The folder of the program folder that holds the empty templates ("Prazne"), and the
// template of a file in it, relative to the program folder ("Prazne/Buffer.mdb").
QString templateFolder();
QString templateFile(File file);
// The creation script of a file, as compiled in.
QString script(File file);

// Runs every statement of `sql` on `db` in the caller's transaction. SQLite's own parser
// says where each statement ends, so triggers and semicolons inside strings are safe.
Result execScript(QSqlDatabase db, const QString& sql);

// Runs the creation script on an empty database in one transaction: a file of the first
// version, as the first release made it (upgrade() brings it further).
Result create(QSqlDatabase db, File file);
// Creates a new database file at `path`, readable and writable by its owner only, at this
// build's version. Refuses when a file already exists there: a laboratory's data is never
// overwritten.
Result createFile(const QString& path, File file);

// Brings an open database of `file` up to latestVersion(file), one version per transaction; a
// failed step leaves the file at the last version that went through. A file of a newer
// version than this build knows is refused (nothing is changed).
Result upgrade(QSqlDatabase db, File file);
// The same on the file at `path`, through a connection of its own that is closed again.
Result upgradeFile(const QString& path, File file);

// PostgreSQL: each file is a schema of one server database, named as the file's base name
// in lower case ("zirevor902"); its version stands in that schema's table labhost_verzija.
QString postgresSchema(File file);
// Creates the schema of `file` on the server when it is missing, with what every schema
// needs (CITEXT, the date helpers), and brings it to latestVersion(file) one version per
// transaction. `db`'s search path must name the schema first (Db::postgres sets it).
Result preparePostgres(QSqlDatabase db, File file);
} // namespace Schema
