#pragma once
// The settings of the group "Izvoz podataka", kept in DatotekaZaIzvoz.txt in the program
// folder. The file is UTF-8 text, one setting a line as Kljuc=vrednost; empty lines and
// lines starting with # are skipped, unknown keys are ignored, a missing key keeps its
// default. Written, for example:
//   Putanja=/home/lab/Izvoz
//   ImeDokumenta=Datum            (Datum: Rezultati_GGGG-MM-DD; Fiksno: the fixed name)
//   FiksnoIme=rezultati
//   Format=HL7                    (HL7 or CSV)
//   IzvozPriZatvaranjuDana=ne     (da or ne)
//   AplikacijaPosiljaoca=Velmar   (MSH-3)
//   UstanovaPosiljaoca=Laboratorija (MSH-4)
#include <QString>

namespace Izvoz {

enum class Format { HL7, CSV };

// "HL7" / "CSV"; parsed without regard to letter case.
QString imeFormata(Format format);
bool procitajFormat(const QString& tekst, Format& format);
// The extension the export file gets: ".hl7" or ".csv".
QString ekstenzija(Format format);

struct PodesavanjaIzvoza {
    static constexpr const char* kDatoteka = "DatotekaZaIzvoz.txt";

    // Empty: the folder "Izvoz" in the program folder.
    QString putanja;
    // true: the document is named by the date of the working day ("Datum"); false: by
    // fiksnoIme ("Fiksno").
    bool imePoDatumu = true;
    QString fiksnoIme;
    Format format = Format::HL7;
    bool izvozPriZatvaranjuDana = false;
    QString aplikacijaPosiljaoca = QStringLiteral("Velmar");
    QString ustanovaPosiljaoca;

    // The settings of DatotekaZaIzvoz.txt in `folder`; the defaults above when the file is
    // missing or unreadable; `greska` then says why, naming the file, when it was refused
    // (not a regular file, too large).
    static PodesavanjaIzvoza Ucitaj(const QString& folder, QString* greska = nullptr);
    // Replaces DatotekaZaIzvoz.txt in `folder` atomically; false with the file and the
    // reason when it cannot be written (the old file then stays as it was).
    bool Snimi(const QString& folder, QString* greska = nullptr) const;
    // The same with the audit row of what changed ("podešavanja", signed `ko`), in one
    // transaction: a row that cannot be written writes no file (false, and why in `greska`).
    bool Snimi(const QString& folder, const QString& ko, QString* greska) const;

    // The export folder, resolved against `programFolder` when relative or empty.
    QString folderIzvoza(const QString& programFolder) const;

    bool operator==(const PodesavanjaIzvoza&) const = default;

private:
    QByteArray sadrzaj() const;
};

} // namespace Izvoz
