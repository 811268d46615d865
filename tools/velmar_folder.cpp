// velmar-folder [DIR]: lays out a program folder with fresh databases (and, from a build,
// the built programs).
#include "ProgramFolder.h"
#include "VelmarFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {
const char kUsage[] =
    "usage: velmar-folder [DIR]\n"
    "       velmar-folder --default DIR\n"
    "       velmar-folder --alarms FILE DIR\n"
    "       velmar-folder --access-code DIR   (reads the new code from standard input)\n"
    "       velmar-folder --user DIR CODE NAME ROLE   (reads the password from standard input)\n"
    "       velmar-folder --verify-audit DIR\n"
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
    "The serial port needs the user in the group dialout (sudo adduser USER dialout, then log in again).\n";

// Lays out `folder`; an installed tool copies no programs (they are found on PATH).
VelmarFolder::Result layOut(const QString& folder)
{
    return VelmarFolder::layOut(folder, ProgramFolder::installed() ? QString() : QCoreApplication::applicationDirPath());
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"))) {
        out << kUsage;
        return 0;
    }
    const bool alarms = args.size() == 4 && args[1] == QLatin1String("--alarms");
    const bool accessCode = args.size() == 3 && args[1] == QLatin1String("--access-code");
    if (accessCode) {
        // Read from the standard input, never from the command line (where the shell's
        // history and the process list would keep it).
        QTextStream err(stderr);
        QTextStream in(stdin);
        err << "New access code for the report designer: " << Qt::flush;
        const QString code = in.readLine();
        const VelmarFolder::Result r = VelmarFolder::setAccessCode(args[2], code);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    if (args.size() == 6 && args[1] == QLatin1String("--user")) {
        // As the access code: from the standard input, never from the command line.
        QTextStream err(stderr);
        QTextStream in(stdin);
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
        const VelmarFolder::Result r = VelmarFolder::loadAlarms(args[2], args[3]);
        for (const QString& line : r.lines)
            out << line << '\n';
        return r.ok ? 0 : 1;
    }
    const bool remember = args.size() == 3 && args[1] == QLatin1String("--default");
    if (!remember && (args.size() > 2 || (args.size() == 2 && args[1].startsWith(QLatin1Char('-'))))) {
        QTextStream(stderr) << kUsage;
        return 2;
    }
    const QString folder = QDir(args.size() == 1 ? ProgramFolder::defaultFolder() : args.last()).absolutePath();
    VelmarFolder::Result r = layOut(folder);
    QString error;
    if (r.ok && remember) {
        if (ProgramFolder::remember(folder, &error))
            r.lines << QStringLiteral("the installed programs now use %1").arg(folder);
        else
            r = {false, r.lines + QStringList{error}};
    }
    for (const QString& line : r.lines)
        out << line << '\n';
    if (r.ok && ProgramFolder::installed() && ProgramFolder::find(QString()) != folder)
        out << "start the programs on this folder with: Velmar --folder " << folder << '\n';
    return r.ok ? 0 : 1;
}
