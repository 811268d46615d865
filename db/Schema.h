#pragma once
// Creates the three database files from the SQL scripts compiled into the programs.
#include <QSqlDatabase>
#include <QString>

namespace Schema {
enum class File { Zirevor902, Buffer, Arhiva };

// Version recorded in PRAGMA user_version, so a later release can upgrade in place.
constexpr int kVersion = 1;

// The script of a file, as compiled in.
QString script(File file);
// Runs the file's script on an empty database in one transaction and records the version.
bool create(QSqlDatabase db, File file, QString* error = nullptr);
// Creates a new database file at `path`, readable and writable by its owner only.
// Refuses (returns false) when a file already exists there: a laboratory's data is never
// overwritten.
bool createFile(const QString& path, File file, QString* error = nullptr);
// The bare file name of each database ("Zirevor902.mdb", "Buffer.mdb", "Arhiva.mdb").
QString fileName(File file);
} // namespace Schema
