#pragma once
// What an export carries: the result headers of the working day that have a patient, each
// with its items marked for printing (those whose channel is in the code list of the
// item's disk set), in print order. Control samples stay in the laboratory, and so do
// results not yet released while they are released after validation.
#include "DbQuery.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <limits>
#include <optional>

namespace Izvoz {

struct StavkaIzvoza {
    QString kanal;
    int disketa = 0;
    QString skracenica;
    QString naziv;
    QString rezultat; // as stored, blanks around it removed
    QString jedinica;
    // The reference range the item's flag was judged by (RefOpseg::ZaPacijenta).
    std::optional<double> donja;
    std::optional<double> gornja;
    QString patVred; // SRT_CosPatVred
    QString vreme; // SRT_VltVreme, ISO text
};

struct PorukaIzvoza {
    qint64 zaglavlje = 0;
    QString datum; // ZRT_VldDatum
    QString brojUzorka;
    QString identNo;
    QString ime;
    QString prezime;
    QString pol; // "muški", "ženski" or as typed
    QString datumRodjenja; // ISO date or empty
    int analizator = 1; // ZRT_OpiAnalizator
    QList<StavkaIzvoza> stavke;
};

struct DanZaIzvoz {
    QList<PorukaIzvoza> poruke;
    // Headers left out: not released while results are released after validation.
    int neizdatih = 0;
    int brojStavki() const;
    // A header of another analyser than the first: only then do the exports name the
    // analyser, so a laboratory of one analyser gets the files it always got.
    bool viseAnalizatora() const;
    // The working day: the date of its oldest header; invalid for an empty day.
    QDate dan() const;
};

// The highest keys of the day tables that an export covers (the day close exports exactly
// what it then archives); no limit by default.
struct Granice {
    qint64 pacijenti = std::numeric_limits<qint64>::max();
    qint64 zaglavlja = std::numeric_limits<qint64>::max();
    qint64 stavke = std::numeric_limits<qint64>::max();
};

// Reads the day from the working database in one statement (one consistent snapshot).
// Throws Db::Error when the statement fails.
DanZaIzvoz ProcitajDan(QSqlDatabase db, const Granice& granice = {});

} // namespace Izvoz
