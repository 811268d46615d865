#pragma once
// Connections to a PostgreSQL server, handed out per thread like the SQLite files' ones.
// Each of the program folder's databases is a schema of one server database, so that a
// statement may join the working day with the archive in one transaction where SQLite
// attaches the archive's file.
#include "BazaPodesavanja.h"

#include <QSqlDatabase>
#include <QString>

namespace Db {

// The calling thread's connection to the server of `p`, with `shema` first on its search
// path and the workstation's time zone as the session's, so that "today" is the
// laboratory's day. Opened on first use; throws Db::Error with the server's words when it
// cannot be (no password ever stands in the error). A read-only connection refuses every
// statement that would write.
QSqlDatabase postgres(const Baza::Podesavanja& p, const QString& shema, bool samoCitanje = false);
// Closes the calling thread's connections to the schema `shema` (every schema when empty).
void closePostgres(const QString& shema = {});

namespace detail {
// The schema a connection of this thread was opened for; empty for any other connection.
QString postgresSchema(const QString& connectionName);
} // namespace detail

} // namespace Db
