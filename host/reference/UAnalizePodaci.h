#pragma once
// Results entered by hand ("Unos dodatnih analiza"): stored in the result tables under a
// result header of the patient's identification number, and flagged at once by the same
// evaluation as the analyser's results, so the main window and the reports show H and L.
// Every change is one transaction that re-reads the patient: a patient deleted meanwhile
// is reported, not written for.
#include <QSqlQuery>
#include <QString>

namespace AnalizePodaci {

// An analysis of the code list: the channel, its disk set and its unit.
struct Analiza {
    QString kanal;
    int disketa = 0;
    QString jedinice;
    bool operator==(const Analiza&) const = default;
};

// ADODSSifrarnikKanalaAnalize: every channel of all disk sets, by name.
QSqlQuery Analize();
// ADOQRezultatiAnaliza: the items of the headers of :IdentNo with their channel of the
// same disk set, the alarm's name where there is one; with the item and header keys and
// the channel number.
QSqlQuery Stavke(const QString& identNo);

struct Ishod {
    enum Stanje {
        Upisano,
        PacijentNePostoji, // deleted since the list was read
        BezIdentBroja,     // the patient has no identification number to file results under
        StavkaNePostoji,   // the item is gone or is not the patient's
        Greska
    } stanje = Greska;
    qint64 zaglavlje = 0;
    bool novoZaglavlje = false;
    qint64 stavka = 0;
    QString patVred;
    QString greska; // with Greska: the failed statement and the driver's text
};

// Adds an item for patient `pacijent` (PAC_CdiPacijenti) under the first result header of
// his identification number, creating that header when there is none. An empty result is
// stored as null.
// Each change writes one audit row signed `ko` in its transaction: "rucni unos" with the
// old and new result and flag, "brisanje" with the result deleted.
Ishod Dodaj(qint64 pacijent, const Analiza& analiza, const QString& rezultat, const QString& ko);
// Changes item `stavka` of the patient: analysis, result, print mark on, time stamp now,
// flag evaluated again.
Ishod Izmeni(qint64 pacijent, qint64 stavka, const Analiza& analiza, const QString& rezultat, const QString& ko);
// Deletes item `stavka` when it is under one of the patient's headers.
Ishod Obrisi(qint64 pacijent, qint64 stavka, const QString& ko);

} // namespace AnalizePodaci
