#pragma once
#include "ZelvanSettings.h"
// The communication settings as the laboratory confirms them: what may be written, and the
// writing of ComPodesavanja.Ini, EndOfDataCode.txt and VremeOdziva.txt. Nothing that is
// refused here reaches a file, so Zelvan never starts on a value it does not know.
#include "ZelvanSettingsWriter.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>

namespace SnimanjePodesavanja {

// The end-of-data codes offered, in the order of the radio group; the caption is the line
// written to EndOfDataCode.txt.
const QByteArrayList& EndOfDataCodes();

// The longest answer delay accepted is the receiver's own bound (ZelvanSettings::kMaxDelayMs).
// The delay field's text as milliseconds: a whole number from 0 to the longest, blanks
// around allowed. Empty when it is not one.
std::optional<int> VremeOdziva(const QString& tekst);

// What the dialog shows, as the user left it.
struct Izbor {
    QString port;
    ZelvanSettings::Texts tekstovi;
    QByteArray endCode;
    QString vremeOdziva;
    // Whose files: analyser 1's are ComPodesavanja.Ini and the others without a number.
    int analizator = 1;
    // How the analyser speaks; written into the port file only when it changes.
    ZelvanSettings::Protocol protokol = ZelvanSettings::Protocol::Hitachi902;
};

// The message that refuses the choice, for the first value that cannot be written; empty
// when everything may be written.
QString Proveri(const Izbor& izbor);

// What Upisi did.
struct Upis {
    QStringList upisane;   // full paths of the files written
    QStringList neupisane; // full path and reason of each file that could not be written
    bool endCodeUpisan = false;
    QByteArray ini;        // the port settings file's new content
};

// Writes the three files of an accepted choice, each through a temporary file renamed over
// the old one. `dosadasnjiIni` is the port settings file as loaded: its other lines and
// sections are kept. What changed goes into the audit trail ("podesavanja", signed `ko`)
// with the files: a row that cannot be written writes no file.
Upis Upisi(const Izbor& izbor, const QByteArray& dosadasnjiIni, const QString& ko);

QString DatotekaPorta(int analizator = 1);
QString DatotekaEndCode(int analizator = 1);
QString DatotekaVremena(int analizator = 1);

} // namespace SnimanjePodesavanja
