#pragma once
// Moves a laboratory's SQLite folder onto a PostgreSQL server: the working day (with its
// quality control, audit trail, code list, users and settings tables) and the archive are
// copied table by table into their schemas, and each table is checked afterwards by its
// row count and a checksum of its rows read back from both engines. A server schema that
// already holds rows is never written into.
#include "BazaPodesavanja.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace PrelazakNaServer
{

struct Ishod {
    bool ok = true;
    QStringList linije; // one line per table and step, for the user
};

// Copies Zirevor902.mdb and Arhiva.mdb of `folder` into the schemas of `server`, all of it
// in one transaction (nothing stays on the server when any table fails or does not check
// out). The SQLite files are only read. `server` must be in use (Db::useServer).
Ishod Prenesi(const QString& folder, const Baza::Podesavanja& server);

// The checksum of a table's rows, the same on both engines for the same data: independent
// of the rows' order; each value in its text form (Tekst), as PostgreSQL casts it to text.
class Kontrolni
{
public:
    void Dodaj(const QStringList& red);
    QString Vrednost() const;

private:
    quint64 zbir = 0;
};
// A value read from SQLite as PostgreSQL writes the same value as text; a null as itself.
QString Tekst(const QVariant& vrednost);

} // namespace PrelazakNaServer
