#pragma once
// The program folder: where the laboratory's databases, settings files and error logs live.
// Run from a laid-out folder (the executables copied into it), it is the executables' own
// folder; run from an installation, it is the folder named on the command line, in the
// user's setting, or the default under the user's data folder.
#include <QString>
#include <QStringList>

namespace ProgramFolder {
// The folder in use: set by use(), else the folder of the running executable.
QString path();
// `name` resolved in the program folder.
QString file(const QString& name);
// From now on the program folder is `folder`.
void use(const QString& folder);
// Tests run the units against a temporary program folder, laid out as if the programs
// were in it.
void setPathForTesting(const QString& folder);

// The running executables come from an installation (a desktop entry of the package lies
// beside them), so their folder holds no laboratory data.
bool installed();
// The folder of the laboratory: `option` when given (from --folder); the executables'
// folder when they were laid out into it or are not installed; else the user's setting;
// else defaultFolder().
QString find(const QString& option);
// The user's data folder for the laboratory (~/.local/share/velmar).
QString defaultFolder();
// The folder recorded in the user's settings (~/.config/velmar/velmar.ini, key Folder);
// empty when none.
QString setting();
// Records `folder` as the user's folder; false with the reason when it cannot be written.
bool remember(const QString& folder, QString* error);

// The program `name`: in the program folder, else beside the running executable, else
// (when these two differ) found on PATH.
QString executable(const QString& name);
// The arguments that point `program` (a path from executable()) at the folder in use: none
// when it lies in that folder, which it then finds as its own.
QStringList arguments(const QString& program);
} // namespace ProgramFolder
