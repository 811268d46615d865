#pragma once
// Creates the three database files from the SQL scripts compiled into the programs.
#include <QSqlDatabase>
#include <QString>

namespace Schema {
enum class File { Zirevor902, Buffer, Arhiva };

// Version recorded in PRAGMA user_version by the creation script; the upgrade steps of a
// file (db/<file>/upgrade/<N>/, N > 1) raise it one version at a time.
constexpr int kVersion = 1;

// The script of a file, as compiled in.
QString script(File file);
// Runs the file's script on an empty database in one transaction and records the version.
bool create(QSqlDatabase db, File file, QString* error = nullptr);
// The version a file has once every upgrade step compiled in has run.
int latestVersion(File file);
// The version recorded in the file; -1 when it cannot be read.
int version(QSqlDatabase db);
// Brings the file up to latestVersion: the steps of each version N in db/<file>/upgrade/<N>/
// run in the order of their names, one statement per step, one transaction per version, so
// an interruption leaves the file at the last whole version. A file of a newer version than
// this program knows is refused (false, with a message in `error`), as is a failed step.
bool upgrade(QSqlDatabase db, File file, QString* error = nullptr);
// Creates a new database file at `path` at its latest version, readable and writable by its owner only.
// Refuses (returns false) when a file already exists there: a laboratory's data is never
// overwritten.
bool createFile(const QString& path, File file, QString* error = nullptr);
// The bare file name of each database ("Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb").
QString fileName(File file);
} // namespace Schema
