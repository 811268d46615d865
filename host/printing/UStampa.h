#pragma once
// The reports of the laboratory: the result report of the patients to print, the run
// protocol and the code list, with the settings file PodesavanjeStampe.txt and the
// settings that the print settings window writes into the result template. No window
// here: the windows and velmar-print call these and show what they return.
#include "ReportEngine.h"
#include "ReportTemplate.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Stampa {

// "-1" or any other non-zero number, or "True" in any case: true; "0" or "False": false;
// anything else: none.
std::optional<bool> ProcitajLogicku(const QString& line);

// PodesavanjeStampe.txt: four lines "-1"/"0" with CR LF.
struct PodesavanjeStampe {
    bool JedanList = false;         // "Štampaj rezultat na jednom listu"
    bool Footer = false;            // "Štampaj footer"
    bool Sve = false;               // "Štampaj sve"
    bool GranicneVrednosti = false; // "Štampaj granicne vrednosti"

    static QString Datoteka(const QString& folder);
    // A missing file gives the defaults (everything off); a file that cannot be read or
    // has a line that is no truth value gives none and the reason in `greska`.
    static std::optional<PodesavanjeStampe> Procitaj(const QString& folder, QString* greska = nullptr,
                                                     bool* postoji = nullptr);
    bool Snimi(const QString& folder, QString* greska = nullptr) const;
    // The same with the audit row of what changed ("podesavanja", signed `ko`): a row
    // that cannot be written writes no file (false, and why in `greska`).
    bool Snimi(const QString& folder, const QString& ko, QString* greska) const;
    bool operator==(const PodesavanjeStampe&) const = default;
};

// The result template of the choice "one patient per sheet" in `folder`.
QString SablonRezultata(const QString& folder, bool jedanList);
// The path of the current result template (the print run and the settings window share
// it); at start the program folder's StampanjeRezultata.frf.
QString PutanjaSablona();
void PostaviPutanjuSablona(const QString& path);

// A prepared report, or why there is none. `prazno`: the data had no rows (nothing to
// show and nothing wrong).
struct Priprema {
    bool ok = false;
    bool prazno = false;
    QString greska;
    Report::PreparedReport izvestaj;
};

// The result report over the patients to print (all patients when `sve`, else the
// marked ones) in the working database of the current folder, with template `sablon`.
// The template must hold Memo19: the print run places the "Mail" object by it.
// `promenljive` fill [name] placeholders that are no field (DATE and TIME included).
using Promenljive = QHash<QString, QString>;
Priprema PripremiRezultate(const QString& sablon, bool sve, const Promenljive& promenljive = {});
// The same over a template already loaded.
Priprema PripremiRezultate(Report::Template sablon, bool sve, const Promenljive& promenljive = {});
Priprema PripremiProtokol(const QString& folder, const Promenljive& promenljive = {});
Priprema PripremiSifrarnik(const QString& folder, const Promenljive& promenljive = {});
// Adds the empty text object "Mail" next to Memo19; false when there is no Memo19.
bool DodajMail(Report::Template& t);
// While results are released after validation: each patient on a sheet of his own, with
// "Nije provereno" or "Ispravljen nalaz" at the top of each sheet when it applies (a page
// header band is added when the template has none); false without the patients' band.
bool DodajNaznakuProvere(Report::Template& t);

// What the print settings window shows and writes into the result template.
struct PodesavanjaSablona {
    QString Tekst1, Font1;
    int Velicina1 = 10;
    QString Tekst2, Font2;
    int Velicina2 = 10;
    QString Tekst3, Font3;
    int Velicina3 = 10;
    bool Footer = false;
    bool GranicneVrednosti = false;
    double VisinaPodnozja = 0;
};
// The headers and the footer height as the template has them; none without Zaglavlje1.
std::optional<PodesavanjaSablona> ProcitajSablon(const Report::Template& t);
// Applies `p` (a template without Zaglavlje1 is left as it is); false with `greska` when
// an object that the settings change is missing.
bool PrimeniNaSablon(Report::Template& t, const PodesavanjaSablona& p, QString* greska);

} // namespace Stampa
