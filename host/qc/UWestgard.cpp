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
    if (!(sd > 0) || !std::isfinite(vrednost) || !std::isfinite(srednja))
        return std::nullopt;
    return (vrednost - srednja) / sd;
}

namespace {
// The last `n` values including `z` all lie beyond `granica` on one side.
bool nizIznad(const QList<double>& prethodni, double z, int n, double granica)
{
    if (prethodni.size() < n - 1)
        return false;
    const bool gore = z > granica;
    const bool dole = z < -granica;
    if (!gore && !dole)
        return false;
    for (qsizetype i = prethodni.size() - (n - 1); i < prethodni.size(); ++i) {
        const double p = prethodni[i];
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

Ishod Proveri(const QList<double>& prethodni, double z, std::optional<double> drugiNivo)
{
    Ishod r;
    if (!std::isfinite(z))
        return r;
    if (std::abs(z) > 3)
        r.pravila << Pravilo::P1_3s;
    const bool imaPrethodni = !prethodni.isEmpty();
    if ((imaPrethodni && istaStranaPreko2(prethodni.last(), z)) ||
        (drugiNivo && istaStranaPreko2(*drugiNivo, z)))
        r.pravila << Pravilo::P2_2s;
    if ((imaPrethodni && suprotnePreko2(prethodni.last(), z)) ||
        (drugiNivo && suprotnePreko2(*drugiNivo, z)))
        r.pravila << Pravilo::R_4s;
    if (nizIznad(prethodni, z, 4, 1))
        r.pravila << Pravilo::P4_1s;
    if (nizIznad(prethodni, z, 10, 0))
        r.pravila << Pravilo::P10x;
    if (r.pravila.isEmpty() && std::abs(z) > 2)
        r.pravila << Pravilo::P1_2s;
    return r;
}

} // namespace Westgard
