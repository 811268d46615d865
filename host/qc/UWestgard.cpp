/*
 * Names the rules, tells which of them reject, computes z-scores, and judges a new z-score against
 * earlier ones. Proveri splits the earlier finite z-scores into the same material's, the other
 * materials' of the same run, and all, then tests each rule on these lists. Rules are appended in
 * enum order, and 1-2s only when no other rule fired.
 */
#include "qc/UWestgard.h"

#include <QStringList>

#include <cmath>

namespace Westgard {

QString ime(Pravilo p)
{
    switch (p) {
    case Pravilo::P1_2s: return QStringLiteral("1-2s");
    case Pravilo::P1_3s: return QStringLiteral("1-3s");
    case Pravilo::P2_2s: return QStringLiteral("2-2s");
    case Pravilo::R_4s: return QStringLiteral("R-4s");
    case Pravilo::P4_1s: return QStringLiteral("4-1s");
    case Pravilo::P10x: return QStringLiteral("10x");
    }
    // A value outside the enum gives an empty name.
    return {};
}

bool odbacuje(Pravilo p)
{
    return p != Pravilo::P1_2s;
}

bool Ishod::odbacivanje() const
{
    for (Pravilo p : pravila)
        if (odbacuje(p))
            return true;
    return false;
}

QString Ishod::tekst() const
{
    QStringList imena;
    for (Pravilo p : pravila)
        imena << ime(p);
    return imena.join(QStringLiteral(", "));
}

std::optional<double> zScore(double vrednost, double srednja, double sd)
{
    // A NaN SD also fails sd > 0; a non-finite value or mean gives no z-score.
    if (!(sd > 0) || !std::isfinite(vrednost) || !std::isfinite(srednja))
        return std::nullopt;
    return (vrednost - srednja) / sd;
}

namespace {
// The last `n` values of `niz`, which ends with the new one, all lie beyond `granica` on
// one side.
bool nizIznad(const QList<double>& niz, int n, double granica)
{
    if (niz.size() < n)
        return false;
    // The side is set by the newest value, and all n values must lie strictly beyond the limit on
    // that side. Example n = 4, granica 1: 1.2, 1.5, 0.9, 1.1 is not a run, as 0.9 is not above 1;
    // with granica 0 a value of exactly 0 breaks a 10x run.
    const bool gore = niz.last() > granica;
    const bool dole = niz.last() < -granica;
    if (!gore && !dole)
        return false;
    for (qsizetype i = niz.size() - n; i < niz.size(); ++i) {
        const double p = niz[i];
        if (gore ? !(p > granica) : !(p < -granica))
            return false;
    }
    return true;
}

bool istaStranaPreko2(double a, double b)
{
    return (a > 2 && b > 2) || (a < -2 && b < -2);
}

bool suprotnePreko2(double a, double b)
{
    return (a > 2 && b < -2) || (a < -2 && b > 2);
}
} // namespace

Ishod Proveri(const QList<Mera>& ranije, const Mera& nova)
{
    Ishod r;
    const double z = nova.z;
    // A non-finite z breaks no rule: the result is empty.
    if (!std::isfinite(z))
        return r;

    QList<double> materijal; // within the material, across runs
    QList<double> svi;       // across materials and runs, in the order measured
    QList<double> run;       // the other materials of this run
    for (const Mera& m : ranije) {
        // Non-finite earlier values are left out of every list.
        if (!std::isfinite(m.z))
            continue;
        svi << m.z;
        // A result of the same material never counts as another member of the run, even from the
        // same run.
        if (m.materijal == nova.materijal)
            materijal << m.z;
        else if (m.run == nova.run)
            run << m.z;
    }
    svi << z;

    // 2-2s within the material compares only its immediately previous value.
    bool p2_2s = !materijal.isEmpty() && istaStranaPreko2(materijal.last(), z);
    bool r_4s = false;
    for (double d : run) {
        p2_2s = p2_2s || istaStranaPreko2(d, z);
        r_4s = r_4s || suprotnePreko2(d, z);
    }
    // Appended only after the pair checks, so z is never paired with itself; both lists now end
    // with z as nizIznad expects.
    materijal << z;

    if (std::abs(z) > 3)
        r.pravila << Pravilo::P1_3s;
    if (p2_2s)
        r.pravila << Pravilo::P2_2s;
    if (r_4s)
        r.pravila << Pravilo::R_4s;
    if (nizIznad(materijal, 4, 1) || nizIznad(svi, 4, 1))
        r.pravila << Pravilo::P4_1s;
    if (nizIznad(materijal, 10, 0) || nizIznad(svi, 10, 0))
        r.pravila << Pravilo::P10x;
    if (r.pravila.isEmpty() && std::abs(z) > 2)
        r.pravila << Pravilo::P1_2s;
    return r;
}

} // namespace Westgard
