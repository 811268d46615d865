#pragma once
// Westgard's multirule on the z-scores of the control results of one channel of one disk
// set: pure logic, no database. z = (value - target mean) / target SD.
//
// The rules look at the results in three ways: within one material across runs, across the
// materials (levels) of one run, and across materials and runs together. 1-3s and 1-2s judge
// the single value; 2-2s the material's previous run and the other materials of this run;
// R-4s only the other materials of this run, never an earlier run; 4-1s and 10x the
// material's own last results and the channel's last results of every material in the
// order they were measured (so 4-1s fires over 2 runs of 2 levels, 10x over 5 runs of 2).
// What a run is, is decided where results are recorded (DMKontrola); here it is a number.
#include <QList>
#include <QString>

#include <optional>

namespace Westgard {

enum class Pravilo {
    P1_2s, // one value beyond 2 SD: a warning
    P1_3s, // one value beyond 3 SD
    P2_2s, // two values beyond 2 SD on the same side
    R_4s,  // within one run, one value beyond +2 SD and another beyond -2 SD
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

// One judged control result of the channel.
struct Mera {
    qint64 materijal = 0;
    qint64 run = 0;
    double z = 0;
};

// The rules that `nova` breaks. `ranije`: the channel's earlier results of every material,
// in the order they were measured; it must hold at least the last nine of `nova`'s
// material, the last nine of all, and every earlier result of `nova`'s run. A limit is
// broken only beyond it: exactly 2 SD is not 1-2s. 1-2s is named only when no rejecting
// rule fires, as it is contained in each of them.
Ishod Proveri(const QList<Mera>& ranije, const Mera& nova);

// (value - mean) / sd; empty when sd is not positive.
std::optional<double> zScore(double vrednost, double srednja, double sd);

} // namespace Westgard
