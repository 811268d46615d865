#pragma once
// Lays out a program folder: the programs and fresh database files. A laboratory's
// existing database file is never replaced.
#include "BazaPodesavanja.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace VelmarFolder {

// The programs copied when they are found next to the tool.
QStringList programs();

struct Result {
    bool ok = true;
    QStringList lines; // what was done, one line per step, for the user
};

// The report templates a fresh program folder gets.
QStringList templates();
// The access code written into a fresh program folder (only its hash is stored).
QString initialAccessCode();

// The list of units of the code list, one a line, UTF-8.
inline QString unitsFile() { return QStringLiteral("Jedinice.txt"); }

// Creates `folder`, copies the programs found in `programsFolder` (none when it is empty)
// into it (replacing older copies), and creates Buffer.mdb, Prazne/Buffer.mdb, Zirevor902.mdb, Arhiva.mdb,
// Jedinice.txt, the report templates and the access code file where they do not exist yet.
Result layOut(const QString& folder, const QString& programsFolder);

// The password file that layOutOnServer writes into the folder.
inline QString passwordFile() { return QStringLiteral("Lozinka.txt"); }

// A folder whose working day and archive live on the PostgreSQL `server`: writes Baza.ini
// (and, with `password`, the password into Lozinka.txt, readable by its owner only, named
// in Baza.ini; without it the server's own password file named in `server`, or ~/.pgpass),
// checks that the server answers, and lays the folder out as layOut does, with the
// schemas made on the server (kept and upgraded when another workstation made them).
// The role and the database must exist and the role may create schemas in it.
Result layOutOnServer(const QString& folder, const QString& programsFolder, Baza::Podesavanja server,
                      const std::optional<QString>& password);

// Copies the SQLite working day and archive of `folder` into the schemas of `server`
// (which must hold no rows yet), checks every table by its row count and checksum, and
// only then writes Baza.ini (and the password as layOutOnServer does), so the folder works
// on the server from its next start. The SQLite files are kept as they were.
Result migrateToServer(const QString& folder, Baza::Podesavanja server, const std::optional<QString>& password);

// Replaces the access code of the report designer in `folder` by `code` (not empty).
Result setAccessCode(const QString& folder, const QString& code);

// Replaces the alarm codes in `folder`/Zirevor902.mdb by those of `csvFile`: code page
// 1250, one alarm a line as code;name;priority (priority may be left out), empty lines
// and lines starting with # skipped. All or nothing: a bad line or a code given twice
// (letter case ignored) changes nothing.
Result loadAlarms(const QString& csvFile, const QString& folder);

// A folder without users gets one administrator ("admin") with a random initial password,
// said once in the result; a folder that has users is left alone.
Result ensureAdministrator(const QString& folder);

// Adds the user `code` or resets his name, role ("tehnicar", "lekar", "administrator")
// and password; the audit trail records it as done from the command line.
Result setUser(const QString& folder, const QString& code, const QString& name, const QString& role,
               const QString& password);

// Walks the audit trail's hash chain; not ok, naming the first broken row, when a row was
// edited, removed or slipped in.
Result verifyAudit(const QString& folder);

} // namespace VelmarFolder
