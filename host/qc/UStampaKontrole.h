#pragma once
// The print of a control series through the report engine: the template
// KontrolaKvaliteta.frf of the program folder over the series' rows, its period
// statistics and its Levey-Jennings chart as a picture. No window: the QC window draws the
// chart and shows the pages in the engine's preview.
#include "printing/UStampa.h"
#include "qc/UDMKontrola.h"
#include "qc/UStatistikaKontrole.h"

#include <QImage>
#include <QSizeF>

#include <functional>

namespace StampaKontrole {

inline QString Sablon() { return QStringLiteral("KontrolaKvaliteta.frf"); }
// Dataset names of the template, and the source name of the chart's picture.
inline QString Tacke() { return QStringLiteral("frKontrolaTacke"); }
inline QString Statistika() { return QStringLiteral("frKontrolaStatistika"); }
inline QString Grafikon() { return QStringLiteral("Grafikon"); }

// One series over a period, as the QC window shows it.
struct Podaci {
    QString materijal; // as the window names it: "Precinorm (nivo 1, lot L1)"
    KontrolnaSerija serija;
    QDate od;
    QDate do_;
    QList<KontrolnaTacka> tacke;
    std::optional<KontrolniCilj> cilj; // in force at the end of the period
    // Draws the chart for a picture of this size (report units, 1/96 inch).
    std::function<QImage(const QSizeF&)> grafikon;
};

// The period's statistics over the numeric values, bias against the target in force.
StatistikaKontrole::Statistika Izracunaj(const Podaci& p);

// How a row shows its time and its acknowledgement, on screen and on paper: "" when it
// rejected nothing, "ne" while it waits, else the time and the note.
QString Vreme(const KontrolnaTacka& t);
QString Potvrda(const KontrolnaTacka& t);

// Prepares the template at `sablon`. Fails with the reason (naming the file) when the
// template cannot be read; `prazno` when the period has no results.
Stampa::Priprema Pripremi(const QString& sablon, const Podaci& p, const Stampa::Promenljive& promenljive = {});

} // namespace StampaKontrole
