// velmar-folder DIR: lays out a program folder with the built programs and fresh databases.
#include "VelmarFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        QTextStream(stderr) << "usage: velmar-folder DIR\n"
                               "Creates DIR with the programs found next to this tool and fresh "
                               "database files; existing database files are kept.\n";
        return 2;
    }
    const VelmarFolder::Result r = VelmarFolder::layOut(args[1], QCoreApplication::applicationDirPath());
    for (const QString& line : r.lines)
        out << line << '\n';
    return r.ok ? 0 : 1;
}
