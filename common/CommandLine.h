#pragma once
// The command line of the programs, in one place: --help, --version, --folder DIR and
// --lang. A new option is one more QCommandLineOption here and one more field in Options.
#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

namespace CommandLine {

struct Options {
    QString folder;   // --folder DIR, empty when not given
    QString language; // --lang: a language of Jezik::Podrzani(), empty when not given
    int analyser = 1; // --analyser N of the receiver: the analyser it serves
};

// What the program does after parsing.
struct Outcome {
    Options options;
    // Set: the program ends now with this code (help or version printed, or a wrong
    // argument, whose text is in `message` for the program to show).
    std::optional<int> exitCode;
    QString message;
};

// The --folder option every program takes.
QCommandLineOption folderOption();
// The receiver's --analyser N.
QCommandLineOption analyserOption();

// Parses `arguments` (argv, the program's name first) for a program described by
// `description`; `extra` are the program's own options besides the common ones. Help and
// version go to standard output.
Outcome parse(const QStringList& arguments, const QString& description, const QList<QCommandLineOption>& extra = {});

// Before the application object: asked only for help or the version, a window program
// needs no display (the offscreen platform serves).
void beforeApplication(int argc, char** argv);

// parse, then the program folder found from --folder (ProgramFolder::find) put to use and
// made the current folder, where the databases open by bare name. A folder that is not
// there ends the program with a message that says how to lay one out.
// `extra` as for parse.
Outcome start(const QString& description, const QList<QCommandLineOption>& extra = {});

} // namespace CommandLine
