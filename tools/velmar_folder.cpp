// velmar-folder [DIR]: lays out a program folder with fresh databases (and, from a build,
// the built programs).
#include "ProgramFolder.h"
#include "RadnaBaza.h"
#include "VelmarFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
// The usage text goes to standard output with exit status 0 when asked for by --help or -h as the
// only argument, and to standard error with exit status 2 after any argument list that matches no
// command.
const char kUsage[] =
    "usage: velmar-folder [DIR]\n"
    "       velmar-folder --default DIR\n"
    "       velmar-folder --alarms FILE DIR\n"
    "       velmar-folder --access-code DIR   (reads the new code from standard input)\n"
    "       velmar-folder --user DIR CODE NAME ROLE   (reads the password from standard input)\n"
    "       velmar-folder --verify-audit DIR\n"
    "       velmar-folder --postgres HOST PORT DATABASE USER DIR [PASSWORD-FILE]\n"
    "       velmar-folder --migrate-to-postgres DIR HOST PORT DATABASE USER [PASSWORD-FILE]\n"
    "Lays out the laboratory's program folder DIR (default ~/.local/share/velmar, where the "
    "installed programs look for it) with fresh database files, report templates and the "
    "access code of the report designer; existing files are kept. Run from a build, it also "
    "copies the programs found next to it into DIR, which then runs on its own.\n"
    "--default lays out DIR and records it in ~/.config/velmar/velmar.ini as the folder the "
    "installed programs use; otherwise start them with --folder DIR.\n"
    "--alarms replaces the alarm codes of DIR/Zirevor902.mdb by those of FILE "
    "(e.g. Alarmi.csv): code page 1250, one alarm a line as "
    "code;name;priority, for example\n"
    "  H;Alarm H;1\n"
    "Empty lines and lines starting with # are skipped; a bad line or a "
    "code given twice changes nothing.\n"
    "--user adds the user CODE or resets his name, role (tehnicar, lekar or administrator) and "
    "password; a fresh folder has one user, admin, whose initial password is said once.\n"
    "--verify-audit checks the audit trail's chain of hashes and names the first row that was "
    "edited, removed or slipped in (exit 1).\n"
    "--postgres lays out DIR with its working day and archive on a PostgreSQL server (HOST a "
    "name or the folder of the server's socket): it writes DIR/Baza.ini, makes the schemas in "
    "DATABASE (kept when another workstation made them) and the first user. The password is "
    "read from standard input into DIR/Lozinka.txt (mode 0600), or taken from PASSWORD-FILE "
    "(mode 0600) when given; an empty line leaves it to ~/.pgpass. USER and DATABASE must exist "
    "and USER may create schemas in DATABASE, e.g. as the server's administrator:\n"
    "  CREATE ROLE lab LOGIN PASSWORD '...'; CREATE DATABASE lab OWNER lab;\n"
    "--migrate-to-postgres copies the SQLite working day (with quality control, audit trail, "
    "code list, users and settings) and archive of DIR into empty schemas of DATABASE, checks "
    "each table's row count and checksum, and only then writes DIR/Baza.ini; the SQLite files "
    "stay as they were. A schema that already holds rows is refused.\n"
    "Every other command on a DIR whose Baza.ini names a server works on that server.\n"
    "The serial port needs the user in the group dialout (sudo adduser USER dialout, then log in again).\n";

// Lays out `folder`; an installed tool copies no programs (they are found on PATH).
VelmarFolder::Result layOut(const QString& folder)
{
    // From a build, the folder holding this executable is the source from which the programs are
    // copied. When ProgramFolder::installed() holds, an empty string is passed instead.
    return VelmarFolder::layOut(folder, ProgramFolder::installed() ? QString() : QCoreApplication::applicationDirPath());
}
} // namespace

// Arguments are matched in a fixed order: help, then the two server commands, then setting up the
// folder's Baza.ini through RadnaBaza::Postavi, then access code, user, audit check, alarms and
// finally the plain layout. Each branch writes the result's lines to standard output and exits 0
// on success, 1 on failure, 2 on wrong arguments.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    // Help is recognised only when it is the sole argument; "--help DIR" falls through to the
    // usage error further down.
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        out << kUsage;
        return 0;
    }
    const bool postgres = args.size() >= 2 && args[1] == QLatin1String("--postgres");
    const bool migrate = args.size() >= 2 && args[1] == QLatin1String("--migrate-to-postgres");
    if (postgres || migrate) {
        // The program name, the command and five operands make 7 arguments; the optional
        // PASSWORD-FILE makes 8.
        if (args.size() != 7 && args.size() != 8) {
            QTextStream(stderr) << kUsage;
            return 2;
        }
        // --postgres HOST PORT DATABASE USER DIR, --migrate-to-postgres DIR HOST PORT DATABASE USER
        const QStringList s = postgres ? args.mid(2, 4) : args.mid(3, 4);
        // The folder sits at a different position in the two forms: "--postgres h 5432 lab lab
        // DIR" has it at args[6], "--migrate-to-postgres DIR h 5432 lab lab" at args[2].
        const QString folder = QDir(postgres ? args[6] : args[2]).absolutePath();
        bool portOk = false;
        // toInt clears portOk on text that is no number. The last field, the password file, starts
        // empty and is filled only when an eighth argument is given.
        Baza::Podesavanja server{Baza::Motor::PostgreSQL, s[0], s[1].toInt(&portOk), s[2], s[3], {}};
        // For example "abc" fails toInt, and "0" or "70000" fall outside 1..65535; each is refused
        // with exit status 2 before anything is written.
        if (!portOk || server.port < 1 || server.port > 65535) {
            QTextStream(stderr) << "not a port number: " << s[1] << '\n' << kUsage;
            return 2;
        }
        std::optional<QString> password;
        // With a PASSWORD-FILE there is no prompt, and the password optional stays empty.
        if (args.size() == 8) {
            server.lozinkaFajl = args[7];
        } else {
            // From the standard input, never from the command line.
            QTextStream err(stderr);
            QTextStream in(stdin);
            err << "Password of " << server.korisnik << " on the server (empty: ~/.pgpass): " << Qt::flush;
            const QString line = in.readLine();
            // An empty line leaves the optional empty, which the usage text says hands the
            // password over to ~/.pgpass.
            if (!line.isEmpty())
                password = line;
        }
        // Laying out on a server passes the same program source as layOut does; migration is given
        // no program folder.
        const VelmarFolder::Result r =
            postgres ? VelmarFolder::layOutOnServer(
                           folder, ProgramFolder::installed() ? QString() : QCoreApplication::applicationDirPath(),
                           server, password)
                     : VelmarFolder::migrateToServer(folder, server, password);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    // A folder whose Baza.ini names a server is worked on there.
    const QString folderArgument = args.size() == 1                                             ? ProgramFolder::defaultFolder()
                                   : args.size() >= 3 && args[1] == QLatin1String("--user") ? args[2]
                                                                                             : args.last();
    // The folder is the default one with no arguments, args[2] for --user (whose last argument is
    // ROLE), and otherwise the last argument. Only a directory that already exists is set up here,
    // so a plain layout of a new folder gets past this step and creates it below.
    if (QFileInfo(folderArgument).isDir()) {
        const QString folder = QFileInfo(folderArgument).absoluteFilePath();
        if (const RadnaBaza::Ishod baza = RadnaBaza::Postavi(folder); !baza.ok) {
            // The message's carriage returns are turned into line breaks before it is printed to
            // the terminal.
            QTextStream(stderr) << QString(baza.poruka).replace(QLatin1Char('\r'), QLatin1Char('\n')) << '\n';
            return 1;
        }
    }
    // --alarms needs exactly FILE and DIR; any other count ends in the usage error below.
    const bool alarms = args.size() == 4 && args[1] == QLatin1String("--alarms");
    const bool accessCode = args.size() == 3 && args[1] == QLatin1String("--access-code");
    if (accessCode) {
        // Read from the standard input, never from the command line (where the shell's
        // history and the process list would keep it).
        QTextStream err(stderr);
        QTextStream in(stdin);
        err << "New access code for the report designer: " << Qt::flush;
        const QString code = in.readLine();
        // The line is passed on exactly as it was read, including when it is empty; setAccessCode
        // decides what it accepts.
        const VelmarFolder::Result r = VelmarFolder::setAccessCode(args[2], code);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    // Only the full form DIR CODE NAME ROLE gets here; "--user DIR CODE" has four arguments and
    // ends in the usage error below.
    if (args.size() == 6 && args[1] == QLatin1String("--user")) {
        // As the access code: from the standard input, never from the command line.
        QTextStream err(stderr);
        QTextStream in(stdin);
        // The prompt goes to standard error, so standard output holds only the result lines.
        err << "Password or PIN for " << args[3] << ": " << Qt::flush;
        const QString password = in.readLine();
        const VelmarFolder::Result r = VelmarFolder::setUser(args[2], args[3], args[4], args[5], password);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--verify-audit")) {
        const VelmarFolder::Result r = VelmarFolder::verifyAudit(args[2]);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    if (alarms) {
        // args[2] is the alarm FILE and args[3] the folder.
        const VelmarFolder::Result r = VelmarFolder::loadAlarms(args[2], args[3]);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    const bool remember = args.size() == 3 && args[1] == QLatin1String("--default");
    // Without --default, anything beyond one argument, or a single argument starting with '-', is
    // a wrong command line. For example "--alarms FILE" with its DIR missing, or an unknown "--x",
    // exits 2 here.
    if (!remember && (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-'))))) {
        QTextStream(stderr) << kUsage;
        return 2;
    }
    const QString folder = QDir(args.size() == 1 ? ProgramFolder::defaultFolder() : args.last()).absolutePath();
    VelmarFolder::Result r = layOut(folder);
    QString error;
    // The folder is recorded only after a layout that succeeded. If recording fails, the result
    // turns into a failure that keeps the layout's lines and adds the error.
    if (r.ok && remember) {
        if (ProgramFolder::remember(folder, &error))
            r.lines << QStringLiteral("the installed programs now use %1").arg(folder);
        else
            r = {false, r.lines + QStringList{error}};
    }
    for (const QString& line : r.lines)
        out << line << '\n';
    // The hint appears only for an installed tool, and only when ProgramFolder::find without a
    // folder yields a path other than the one just laid out.
    if (r.ok && ProgramFolder::installed() && ProgramFolder::find(QString()) != folder)
        out << "start the programs on this folder with: Velmar --folder " << folder << '\n';
    return r.ok ? 0 : 1;
}
