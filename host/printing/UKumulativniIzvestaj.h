#pragma once
// The cumulative report: per channel, today's result with the last few earlier ones of the
// same patient (found by his identity), through the template KumulativniIzvestaj.frf.
#include "day/UPrethodniRezultati.h"
#include "printing/UStampa.h"

namespace KumulativniIzvestaj {

inline QString Sablon() { return QStringLiteral("KumulativniIzvestaj.frf"); }
inline QString Redovi() { return QStringLiteral("frKumulativ"); }
// How many earlier results stand beside today's.
constexpr int kRanijih = 4;

// One row per channel, in the order of the channels' names: `Analiza`, `Naziv`, `Jedinice`,
// `Danas` (the newest result of the day's sample) and `Ranije1` ... `Ranije4` ("80
// (12.12.2026)", newest first). Variables [Pacijent] and [Podudaranje].
Stampa::Priprema Pripremi(const QString& sablon, const QString& pacijent, const Prethodni::Nalaz& nalaz,
                          const Stampa::Promenljive& promenljive = {});

} // namespace KumulativniIzvestaj
