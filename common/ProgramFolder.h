#pragma once
// The program folder: where the executables, settings files and error logs live.
#include <QString>

namespace ProgramFolder {
// The folder of the running executable, unless a test has pointed it elsewhere.
QString path();
// `name` resolved in the program folder.
QString file(const QString& name);
// Tests run the units against a temporary program folder.
void setPathForTesting(const QString& folder);
} // namespace ProgramFolder
