// velmar-print: reports and exports of a program folder from the command line.
#include "export/IzvozKomanda.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args[1] == QLatin1String("export"))
        return Izvoz::runExportCommand(args);
    QTextStream(stderr) << Izvoz::upotrebaKomande();
    return 2;
}
