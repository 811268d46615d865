#pragma once
// The schema's SQL is written once, for SQLite; PostgreSQL runs it through these rewrites.
// What cannot be rewritten (triggers, full-text search) stands beside a step as its own
// file in the step's pg/ folder.
#include <QHash>
#include <QString>
#include <QStringList>

namespace PostgresDijalekt {

// The statements of `sqliteSql` as PostgreSQL takes them: auto-numbers become identity
// columns, case-blind text CITEXT, SQLite's loose VARCHAR(n), DATE and DATETIME text (the
// programs store ISO text and SQLite never cut a value at n), DOUBLE DOUBLE PRECISION,
// SQLite's date functions, group_concat and last_insert_rowid PostgreSQL's, and a bound
// value tested only for NULL a type. typeof() and sqlite_sequence come from db/pg/prelude.sql.
QString Prevedi(const QString& sqliteSql);

// The statements of `sqliteSql`, rewritten, with every one that creates an object named in
// `svoje` (object name -> PostgreSQL's own statement) replaced by that statement: a view
// that SQLite takes and PostgreSQL does not.
QStringList PrevediNaredbe(const QString& sqliteSql, const QHash<QString, QString>& svoje);

// `sql` with each name qualified by a SQLite database name (`alias.table`, outside strings
// and quoted names) qualified instead by the schema that `seme` gives for that alias: the
// files that SQLite attaches to one connection are schemas of one PostgreSQL database.
QString Seme(const QString& sql, const QHash<QString, QString>& seme);

// The statements of a script, one by one: a semicolon inside a string, a quoted name, a
// comment or a dollar-quoted body does not end one.
QStringList Naredbe(const QString& sql);

} // namespace PostgresDijalekt
