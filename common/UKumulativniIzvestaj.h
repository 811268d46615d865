#pragma once
// The cumulative report: per channel, today's result with the last few earlier ones of the
// same patient (found by his identity), through the template KumulativniIzvestaj.frf.
#include "ReportEngine.h"
#include "URanijiRezultati.h"

#include <QHash>

namespace KumulativniIzvestaj {

inline QString Sablon() { return QStringLiteral("KumulativniIzvestaj.frf"); }
inline QString Redovi() { return QStringLiteral("frKumulativ"); }
// How many earlier results stand beside today's.
constexpr int kRanijih = 4;

// One row per channel, in the order of the channels' names: `Analiza`, `Naziv`, `Jedinice`,
// `Danas` (the newest result of the sample shown) and `Ranije1` ... `Ranije4` ("80
// (12.12.2026)", newest first). Variables [Pacijent], [Podudaranje] and [Tekuci], the
// heading of the sample's own column ("Danas" unless `promenljive` name it).
struct Priprema {
    bool ok = false;
    bool prazno = false;
    QString greska;
    Report::PreparedReport izvestaj;
};
// The patient as the report and the history window name him.
QString OpisPacijenta(const Identitet::Pacijent& pacijent, const QString& identNo);
Priprema Pripremi(const QString& sablon, const QString& pacijent, const Prethodni::Nalaz& nalaz,
                  const QHash<QString, QString>& promenljive = {});

} // namespace KumulativniIzvestaj
