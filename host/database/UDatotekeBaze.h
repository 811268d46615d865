#pragma once
// Velmar's care of its database files: opening the working database, the fresh
// intermediate store at shutdown, the rotating backups of the working database and the
// snapshot taken by the handler of uncaught errors. Logic only; the main window calls
// these and shows the lists.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace DatotekeBaze {

// A query prepared on the calling thread's Db::connection(fileName); a failed prepare is
// logged and the query's exec then fails.
QSqlQuery Pripremi(const QString& fileName, const QString& sql);

// Opens (or reuses) the calling thread's connection to Zirevor902.mdb and checks that
// the file is a working database of this schema version. False when the file is
// missing, is not a database, or is of another version; a missing file is not created.
bool OtvoriKonekciju();
// The three steps of opening at start-up: the connection, then the two lists of the
// main window (opened by the callers' functions). Each failure shows its plain message
// and the next step still runs. Returns the messages shown, in order.
QStringList OtvoriBazu(std::function<bool()> openPrikaz, std::function<bool()> openRezultati);

// Buffer.mdb exists but cannot be read: the drain ends as failed and the file stays.
class GreskaBuffera : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One step of the drain at shutdown, after the receiver was stopped. While Buffer.mdb
// holds rows: runs `pollingStep` once and returns false. Once it is empty (or missing):
// resets the intake watermark, closes this thread's connection to it, replaces it
// atomically by Prazne/Buffer.mdb (stale -wal, -shm and -journal companions removed
// first) and returns true. Without the folder or the template: the warning, and
// Buffer.mdb stays as it is (the drain is still done). Throws GreskaBuffera when
// Buffer.mdb cannot be read.
[[nodiscard]] bool DrainBuffer(const std::function<void()>& pollingStep);

// Puts a copy of Prazne/Buffer.mdb in the place of Buffer.mdb (stale companions removed
// first). Empty text when done; otherwise the warning for the user (no folder, no
// template) or, for a failed copy, a description.
QString ZameniBufferSablonom();

// Rotating backup 1 to 99 of Zirevor902.mdb into <program folder>/Backup/Zirevor902N.mdb,
// N from BrBekapa.txt (on a server: pg_dump's Zirevor902N.dump). Never throws: a failure is written to GreskaBekap.txt, and the
// counter advances only past a backup that was taken.
void NapraviBekap();

// An online copy of Zirevor902.mdb (every transaction committed before it starts, none
// in part; on a server pg_dump's snapshot) that atomically replaces `target`. False when no copy was taken; `target`
// is then as it was.
bool SnimiKopiju(const QString& target);

// The application-wide handler of uncaught errors: dated line in Greska/Greska.txt, the
// intake log in Greska/Protok.txt, a snapshot Greska/Zirevor902.mdb, then the warning.
// A failure while writing its files does not stop it; a call made while one is already
// running only adds its line to Greska.txt.
void AppException(const QString& message, const QString& intakeLog);

// Error log files of these operations, in the program folder.
inline QString greskaBekapFile() { return QStringLiteral("GreskaBekap.txt"); }
inline QString greskaDrainFile() { return QStringLiteral("DrainBuffer.txt"); }

} // namespace DatotekeBaze
