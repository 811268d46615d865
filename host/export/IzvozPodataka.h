#pragma once
// Exporting the working day for the hospital system: reads the day, writes it in the
// chosen format under a temporary name and renames it into place, never over an existing
// file unless the caller says the user agreed, and records each export in the export log.
// No dialogs here: the caller asks (Ishod::Postoji) and reports.
#include "export/DanZaIzvoz.h"
#include "export/PodesavanjaIzvoza.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Izvoz {

// The export log in the program folder: one line per written export, UTF-8, appended:
//   2026-12-13 14:05:02<TAB>HL7<TAB>na zahtev<TAB>poruka: 3<TAB>stavki: 12<TAB>/path/Rezultati_2026-12-13.hl7
constexpr const char* kDnevnik = "DnevnikIzvoza.txt";

enum class Nacin { NaZahtev, ZatvaranjeDana, KomandnaLinija };
QString imeNacina(Nacin nacin);

struct Zahtev {
    Format format = Format::HL7;
    // Where DatotekaZaIzvoz.txt and the log are, and what a relative export folder means.
    QString programFolder;
    // The working database; empty: Zirevor902.mdb by bare name, in the current folder, on
    // the connection the program itself uses.
    QString baza;
    // The file to write; empty: the folder and document name of the settings.
    QString izlaz;
    // An existing file is replaced: the user was asked and agreed.
    bool prepisi = false;
    Nacin nacin = Nacin::NaZahtev;
    Granice granice;
    // The time of the export; invalid: now.
    QDateTime sada;
};

struct Ishod {
    enum Status {
        Zapisano, // written and logged
        Postoji, // the file exists: ask, then again with prepisi
        Prazno, // no header with a patient: nothing written
        Greska,
    } status = Greska;
    QString putanja; // the file written or found
    QString greska; // what failed (Greska), or a warning with Zapisano (the log line)
    int poruka = 0;
    int stavki = 0;
    int neizdatih = 0; // headers left out, not released yet
};

// The document name: "Rezultati_GGGG-MM-DD" for the day or the fixed name (only its file
// name part: a typed name never reaches another folder), with the format's extension
// unless the fixed name has one.
QString ImeDokumenta(const PodesavanjaIzvoza& podesavanja, Format format, const QDate& dan);

// Writes `sadrzaj` to a temporary file beside `putanja`, syncs it, and renames it into place;
// without `prepisi` an existing file is left alone (*postoji set). The folder is created.
bool ZapisiAtomski(const QString& putanja, const QByteArray& sadrzaj, bool prepisi, bool* postoji,
                   QString* greska);

// The content of the day in `format`.
QByteArray Sadrzaj(const DanZaIzvoz& dan, Format format, const PodesavanjaIzvoza& podesavanja,
                   const QDateTime& sada);

Ishod IzveziDan(const Zahtev& zahtev);

} // namespace Izvoz
