#pragma once
// Westgard's multirule on the z-scores of one control series (a material on one channel of
// one disk set): pure logic, no database. z = (value - target mean) / target SD.
#include <QList>
#include <QString>

#include <optional>

namespace Westgard {

enum class Pravilo {
    P1_2s, // one value beyond 2 SD: a warning
    P1_3s, // one value beyond 3 SD
    P2_2s, // two values in a row beyond 2 SD on the same side
    R_4s,  // one value beyond +2 SD and the next beyond -2 SD (or the reverse)
    P4_1s, // four values in a row beyond 1 SD on the same side
    P10x   // ten values in a row on the same side of the mean
};

// "1-2s", "1-3s", "2-2s", "R-4s", "4-1s", "10x".
QString ime(Pravilo p);
// Every rule but 1-2s rejects the run.
bool odbacuje(Pravilo p);

struct Ishod {
    QList<Pravilo> pravila; // in the order of the enum
    bool odbacivanje() const;
    bool upozorenje() const { return !pravila.isEmpty() && !odbacivanje(); }
    // "2-2s, R-4s"; empty when in control.
    QString tekst() const;
};

// The rules that the newest value `z` breaks. `prethodni`: the z-scores of the series'
// earlier values, oldest first (only the last nine matter). `drugiNivo`: the z-score of the
// other level's value in the same run, when the run has two levels; 2-2s and R-4s then also
// apply across the two levels. A limit is broken only beyond it: exactly 2 SD is not 1-2s.
// 1-2s is named only when no rejecting rule fires, as it is contained in each of them.
Ishod Proveri(const QList<double>& prethodni, double z, std::optional<double> drugiNivo = {});

// (value - mean) / sd; empty when sd is not positive.
std::optional<double> zScore(double vrednost, double srednja, double sd);

} // namespace Westgard
