/*
 * Command-line handling shared by the programs: option definitions, parsing into an Outcome, and
 * startup that finds and enters the program folder. beforeApplication reads raw argv before the Qt
 * application exists. start then parses the application's arguments and, unless parsing ended the
 * run, checks the folder, registers it with ProgramFolder and makes it the current directory.
 */
#include "CommandLine.h"

#include "Analizatori.h"
#include "Jezik.h"
#include "ProgramFolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace CommandLine {

QCommandLineOption folderOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("folder")},
                              QStringLiteral("The laboratory's program folder (default: the folder of the "
                                             "executable when the folder was laid out there, else the Folder "
                                             "key of ~/.config/velmar/velmar.ini, else ~/.local/share/velmar)."),
                              QStringLiteral("DIR"));
}

// parse reads an analyser number only when an option of this name is among the `extra` options it
// is given.
QCommandLineOption analyserOption()
{
    return QCommandLineOption(QStringList{QStringLiteral("analyser")},
                              QStringLiteral("The analyser this receiver serves, 1 to %1 (default 1): analyser N "
                                             "has its settings in ComPodesavanjaN.Ini, VremeOdzivaN.txt and "
                                             "EndOfDataCodeN.txt, analyser 1 in the files without a number.")
                                  .arg(Analizatori::kNajvise),
                              QStringLiteral("N"));
}

Outcome parse(const QStringList& arguments, const QString& description, const QList<QCommandLineOption>& extra)
{
    Outcome o;
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption folder = folderOption();
    parser.addOption(folder);
    const QCommandLineOption language(QStringList{QStringLiteral("lang")},
                                      QStringLiteral("Jezik prozora i poruka: %1 (bez opcije: Jezik.txt u folderu "
                                                     "programa, pa jezik sistema).")
                                          .arg(Jezik::Podrzani().join(QStringLiteral(", "))),
                                      QStringLiteral("jezik"));
    parser.addOption(language);
    parser.addOptions(extra);
    // Every usage error gives exit code 2: a parse failure, stray positional arguments, an unknown
    // analyser or an unknown language. Help and version print to stdout and give 0.
    if (!parser.parse(arguments)) {
        o.exitCode = 2;
        o.message = parser.errorText();
        return o;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        o.exitCode = 0;
        return o;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
                            << '\n';
        o.exitCode = 0;
        return o;
    }
    if (!parser.positionalArguments().isEmpty()) {
        o.exitCode = 2;
        o.message = QStringLiteral("Nepoznat argument: %1").arg(parser.positionalArguments().join(QLatin1Char(' ')));
        return o;
    }
    o.options.folder = parser.value(folder);
    for (const QCommandLineOption& e : extra) {
        // A 0 from IzTeksta means the text was not accepted. Without the option, options.analyser
        // keeps its default.
        if (e.names().contains(QStringLiteral("analyser")) && parser.isSet(e)) {
            o.options.analyser = Analizatori::IzTeksta(parser.value(e));
            if (o.options.analyser == 0) {
                o.exitCode = 2;
                o.message = QStringLiteral("Nepoznat analizator: \"%1\" (poznati: 1 do %2).")
                                .arg(parser.value(e))
                                .arg(Analizatori::kNajvise);
                return o;
            }
        }
    }
    if (parser.isSet(language)) {
        o.options.language = Jezik::Normalizuj(parser.value(language));
        // Normalizuj yields empty for a language it does not know. The error then falls through to
        // the same final return, with the folder already stored.
        if (o.options.language.isEmpty()) {
            o.exitCode = 2;
            o.message = QStringLiteral("Nepoznat jezik: \"%1\" (poznati: %2).")
                            .arg(parser.value(language), Jezik::Podrzani().join(QStringLiteral(", ")));
        }
    }
    return o;
}

void beforeApplication(int argc, char** argv)
{
    // Only exact spellings match, so "--help=x" or combined short flags do not. The first match
    // sets the variable and stops the loop.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all" || a == "--version" || a == "-v") {
            // QT_QPA_PLATFORM only takes effect before the application object is built. This lets
            // a graphical program print its help or version without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
    }
}

Outcome start(const QString& description, const QList<QCommandLineOption>& extra)
{
    Outcome o = parse(QCoreApplication::arguments(), description, extra);
    if (o.exitCode)
        return o;
    // An empty folder value lets ProgramFolder::find apply its own defaults.
    const QString folder = ProgramFolder::find(o.options.folder);
    if (!QFileInfo(folder).isDir()) {
        o.exitCode = 1;
        // Without the folder there is no Jezik.txt: the option or the system chooses.
        Jezik::Postavi(Jezik::Izaberi(o.options.language, QString(), QLocale::system()));
        o.message = QCoreApplication::translate("CommandLine", "Programski folder %1 ne postoji.\rNapravite ga komandom: velmar-folder %1")
                        .arg(QDir::toNativeSeparators(folder));
        return o;
    }
    ProgramFolder::use(folder);
    // The current directory becomes the folder, so relative paths opened later resolve inside it.
    QDir::setCurrent(folder);
    return o;
}

} // namespace CommandLine
