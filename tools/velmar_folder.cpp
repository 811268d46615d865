// velmar-folder DIR: lays out a program folder with the built programs and fresh databases.
#include "VelmarFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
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
    if (!alarms && (args.size() != 2 || args[1].startsWith(QLatin1Char('-')))) {
        QTextStream(stderr) << "usage: velmar-folder DIR\n"
                               "       velmar-folder --alarms FILE DIR\n"
                               "       velmar-folder --access-code DIR   (reads the new code from standard input)\n"
                               "Creates DIR with the programs found next to this tool and fresh "
                               "database files, report templates and the access code of the report "
                               "designer; existing files are kept.\n"
                               "--alarms replaces the alarm codes of DIR/Zirevor902.mdb by those of FILE "
                               "(e.g. Alarmi.csv): code page 1250, one alarm a line as "
                               "code;name;priority, for example\n"
                               "  H;Alarm H;1\n"
                               "Empty lines and lines starting with # are skipped; a bad line or a "
                               "code given twice changes nothing.\n";
        return 2;
    }
    const VelmarFolder::Result r = alarms ? VelmarFolder::loadAlarms(args[2], args[3])
                                          : VelmarFolder::layOut(args[1], QCoreApplication::applicationDirPath());
    for (const QString& line : r.lines)
        out << line << '\n';
    return r.ok ? 0 : 1;
}
