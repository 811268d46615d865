#pragma once
// Which database a program of the folder works on, chosen by the folder's Baza.ini before
// anything opens: the SQLite files beside the programs, or a PostgreSQL server that several
// workstations share. Every program reads it the same way and tells the same faults.
#include "BazaPodesavanja.h"

#include <QString>

namespace RadnaBaza
{

struct Ishod {
    bool ok = true;
    QString poruka; // for the user; the error file holds the same line with its time
};

// The error file of this step, in the program folder.
inline QString greskaFile()
{
    return QStringLiteral("GreskaBaza.txt");
}

// Reads Baza.ini of `folder` and puts its server to use (Db::useServer); without the file
// the SQLite files stay. A file that cannot be used, or a password file that is refused,
// is not passed over for the SQLite files (that would be another laboratory's data): the
// program ends with the message. The password is checked, never kept or shown.
Ishod Postavi(const QString& folder);

// Whether the server in use answers; ok while the SQLite files are used. A failure is
// written to the error file with the server's words.
Ishod Proveri(const QString& folder);

// "PostgreSQL: baza X na serveru Y" for the title bar; empty while the SQLite files are used.
QString Opis();

} // namespace RadnaBaza
