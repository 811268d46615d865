#pragma once
// One place that hands out database connections: a named connection per thread and file,
// opened lazily and removed when the thread ends. No class keeps a QSqlDatabase member.
#include "BazaPodesavanja.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlQuery;

namespace Db {
// The calling thread's connection to `fileName` (a bare name resolves in the current
// folder). Opened on first use with WAL, synchronous=FULL and a busy timeout, so a
// commit survives a power cut and a short lock by the other process is waited out.
// A missing or empty file is never turned into a database: check isOpen(), a file that
// is missing, empty or not a database gives an invalid, closed connection.
QSqlDatabase connection(const QString& fileName);
// The calling thread's read-only connection to `fileName`, for a program that only reads:
// it sets nothing that would write the file, and any statement that writes fails. A WAL
// file is read as of the last commit, never half of one. Missing or empty: as above.
QSqlDatabase readOnlyConnection(const QString& fileName);
// Closes and removes the calling thread's connections to `fileName` (before the file is
// replaced or reopened).
void close(const QString& fileName);
// Executes a prepared query; on failure logs its SQL, bound values and the driver's error.
bool exec(QSqlQuery& query);
// Executes plain SQL text (no bound values) with the same logging.
bool exec(QSqlDatabase db, const QString& sql);
// The text that exec logs for a failed query.
QString describeFailure(const QSqlQuery& query);
// Which file a name stands for right now (device and inode); empty when there is none. A
// file deleted or replaced under an open connection gets another identity (or none), while
// the connection goes on writing into the old one. A database on the server keeps one
// identity while the settings name it.
QByteArray identitet(const QString& fileName);
// From now on the working day and the archive ("Zirevor902.mdb", "Arhiva.mdb") live on
// this PostgreSQL server, each as a schema of its database; nullopt: in their SQLite
// files again. Buffer.mdb stays a local file either way: the receiver must store what
// the analyser sends while the server is away.
void useServer(const std::optional<Baza::Podesavanja>& server);
// The server in use; nullopt while the files are.
std::optional<Baza::Podesavanja> server();
// This workstation's own row of the intake watermark (tblPrijemBuffer.PRB_Cdi): each
// workstation on a server reads its own local buffer, whose row numbers start at 1 on
// every one of them. 1 on the SQLite files.
int radnoMesto();
// The schema that stands for `fileName` on the server in use; empty while the files are
// used, and for a file that stays local.
QString schemaOnServer(const QString& fileName);

// Another database of the program folder, reached from `db`'s statements as `alias.table`
// while the object lives (`main.table` names db's own). SQLite attaches the file, which must
// exist (ATTACH would make a missing one an empty database); on PostgreSQL both are schemas
// of one database, so the kit writes the schema in place of the alias and nothing is
// attached. Throws Error under `step` when it cannot be reached.
class Attachment
{
public:
    Attachment(QSqlDatabase db, QString alias, const QString& fileName, const QString& step);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    QSqlDatabase db;
    QString alias;
};

namespace detail {
// The schema of each name that qualifies tables in `db`'s statements, for PostgreSQL.
QHash<QString, QString> schemaAliases(const QSqlDatabase& db);
} // namespace detail

// Busy timeout in milliseconds used for new connections.
constexpr int kBusyTimeoutMs = 5000;
} // namespace Db
