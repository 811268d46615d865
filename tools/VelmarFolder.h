#pragma once
// Lays out a program folder: the programs and fresh database files. A laboratory's
// existing database file is never replaced.
#include <QString>
#include <QStringList>

namespace VelmarFolder {

// The programs copied when they are found next to the tool.
QStringList programs();

struct Result {
    bool ok = true;
    QStringList lines; // what was done, one line per step, for the user
};

// Creates `folder`, copies the programs found in `programsFolder` into it (replacing older
// copies), and creates Buffer.mdb, Prazne/Buffer.mdb, Zirevor902.mdb and Arhiva.mdb where
// they do not exist yet.
Result layOut(const QString& folder, const QString& programsFolder);

} // namespace VelmarFolder
