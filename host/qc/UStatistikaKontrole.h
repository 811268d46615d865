#pragma once
// Period statistics of one control series and the proposal of its target: pure logic.
#include <QList>

#include <optional>

namespace StatistikaKontrole {

struct Statistika {
    int n = 0;
    double srednja = 0;
    std::optional<double> sd;          // sample SD (n - 1); needs two values
    std::optional<double> cvProcenat;  // SD / mean * 100; needs a mean other than 0
    std::optional<double> bias;        // mean - target mean
    std::optional<double> biasProcenat; // bias / target mean * 100
};

Statistika Izracunaj(const QList<double>& vrednosti, std::optional<double> ciljnaSrednja = {});

// How many in-control values a proposed target is computed from.
constexpr int kVrednostiZaPredlog = 20;

struct Predlog {
    int n = 0;
    double srednja = 0;
    double sd = 0;
};
// Mean and SD of the last kVrednostiZaPredlog of `uKontroli` (oldest first); empty with
// fewer than two values or an SD of 0, which no rule could work with.
std::optional<Predlog> Predlozi(const QList<double>& uKontroli);

} // namespace StatistikaKontrole
