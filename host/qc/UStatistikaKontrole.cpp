/*
 * Computes count, mean, sample SD, CV and bias of a series, and proposes a target by running the
 * same computation over the most recent in-control values.
 */
#include "qc/UStatistikaKontrole.h"

#include <cmath>

namespace StatistikaKontrole {

Statistika Izracunaj(const QList<double>& vrednosti, std::optional<double> ciljnaSrednja)
{
    Statistika s;
    s.n = int(vrednosti.size());
    // With no values n is 0, the mean 0 and every optional stays empty.
    if (s.n == 0)
        return s;
    double zbir = 0;
    for (double v : vrednosti)
        zbir += v;
    s.srednja = zbir / s.n;
    if (s.n >= 2) {
        // Two passes: the textbook one-pass formula loses digits on values far from 0.
        double kvadrati = 0;
        for (double v : vrednosti)
            kvadrati += (v - s.srednja) * (v - s.srednja);
        s.sd = std::sqrt(kvadrati / (s.n - 1));
        // CV is skipped at a mean of 0 to avoid dividing by zero; bias percent is skipped for a
        // target mean of 0 likewise.
        if (s.srednja != 0)
            s.cvProcenat = *s.sd / std::abs(s.srednja) * 100;
    }
    if (ciljnaSrednja) {
        s.bias = s.srednja - *ciljnaSrednja;
        if (*ciljnaSrednja != 0)
            s.biasProcenat = *s.bias / std::abs(*ciljnaSrednja) * 100;
    }
    return s;
}

std::optional<Predlog> Predlozi(const QList<double>& uKontroli)
{
    // Example: 25 values keep indices 5 to 24, the last 20; 12 values are used as they are.
    const QList<double> poslednji =
        uKontroli.size() > kVrednostiZaPredlog ? uKontroli.mid(uKontroli.size() - kVrednostiZaPredlog)
                                               : uKontroli;
    const Statistika s = Izracunaj(poslednji);
    // !(sd > 0) also rejects a NaN SD.
    if (!s.sd || !(*s.sd > 0))
        return std::nullopt;
    return Predlog{s.n, s.srednja, *s.sd};
}

} // namespace StatistikaKontrole
