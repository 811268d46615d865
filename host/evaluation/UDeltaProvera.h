#pragma once
// The delta check of one result: its change against the same patient's previous result of
// the channel, as an absolute difference or as a percentage of the previous value, counted
// only when the previous result lies within the channel's period. The mark "D" stands
// beside the H/L flag, never in it.
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace Delta {

enum class Vrsta { Apsolutna, Procenat };

struct Granica {
    double granica = 0; // the largest change that passes
    Vrsta vrsta = Vrsta::Apsolutna;
    int dani = 0;       // how old the previous result may be; 0 is the same day only
};

struct Prethodni {
    double vrednost = 0;
    QDate datum;
};

enum class Ishod { BezGranice, BezPrethodnog, IzvanPerioda, UGranici, Prekoracena };

// The mark of a result that exceeds its channel's limit.
inline QString Oznaka()
{
    return QStringLiteral("D");
}

Ishod Proveri(const std::optional<Granica>& granica, double sada, const QDate& danas,
              const std::optional<Prethodni>& prethodni);

// The limit of a channel as its columns hold it (SFK_NusDeltaGranica, SFK_CosDeltaVrsta
// 'A' or '%', SFK_OpiDeltaDani); none unless the limit and the period are both given.
std::optional<Granica> IzPolja(const QVariant& granica, const QVariant& vrsta, const QVariant& dani);
QString KodVrste(Vrsta vrsta);

} // namespace Delta
