#pragma once
// The first day of a laboratory: a fresh program folder has an empty code list, the port
// COM1 and the end code [ETX]. The setup writes what the settings windows write, through
// their own writers: the report headers into the result templates, the port and the end
// code into ComPodesavanja.Ini and EndOfDataCode.txt, and a starting code list.
#include "reference/UDMSifrarnik.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace PrviDan {

// The code list of every disk set is empty (the setup is offered). A database that cannot
// be read is not empty: the start-up reports it.
bool Potreban();

// What the form shows at first: the headers of the result template, the port and end code
// in use.
struct Podaci {
    QString laboratorija; // first header line (Zaglavlje1)
    QString ustanova;     // second header line (Zaglavlje2)
    QString adresa;       // the address lines (Zaglavlje3)
    QString port;
    QByteArray endCode;
    bool standardniSifrarnik = true;
};
Podaci Procitaj();

// The starting code list, disk set 1: channel, abbreviation, name and unit of the
// analyser's common tests, print order as the channel; the base range of each covers every
// age with no limits (the laboratory enters its own).
QList<DMSifrarnik::Kanal> StandardniSifrarnik();

// The message that refuses `p`, before anything is written; empty when it may be written.
QString Proveri(const Podaci& p);

struct Upis {
    QStringList upisane;   // the files written (and the code list, as its database)
    QStringList neupisane; // what could not be written, with the reason
};
// Writes `p`; nothing when Proveri refuses it.
Upis Upisi(const Podaci& p, const QString& ko);

} // namespace PrviDan
