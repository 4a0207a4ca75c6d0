#include "rectifier/calculation.h"

#include "common/number_text.h"
#include "rectifier/diode_catalogue.h"
#include "rectifier/extended80.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace rectifier {
namespace {

using common::FormatNumber;
using common::ParseNumber;
using X = Extended80;

// Between two stores every operation is carried out in the 80-bit extended
// format; each store rounds to binary64. Spelling each store as ToDouble()
// keeps the sequence of roundings visible and independent of the compiler.
double Store(X value) { return value.ToDouble(); }

// The cut of a value already scaled and stored: drop the fraction, divide
// back by the scale and store.
double Cut(double scaled, double scale) { return Store(X(std::trunc(scaled)) / X(scale)); }

struct Run {
    double first;
    X step;
    int entries;
};

std::vector<std::string> Ladder(std::initializer_list<Run> runs, std::string_view decimalSeparator) {
    std::vector<std::string> entries;
    for (const Run& run : runs) {
        double value = run.first;  // binary64, drifting from the decimal it stands for
        for (int k = 0; k < run.entries; ++k) {
            entries.push_back(FormatNumber(value, decimalSeparator));
            value = Store(X(value) + run.step);
        }
    }
    return entries;
}

enum class Band { Low, Middle, High };

// The low-band threshold is the extended value nearest 0.1, just above 0.1
// and below the binary64 0.1, so the current read from "0,1" is middle band.
Band BandOf(double loadCurrent) {
    if (loadCurrent < X::kOneTenth) return Band::Low;
    if (loadCurrent > 1.0) return Band::High;
    return Band::Middle;
}

double VoltageFactorOf(Band band) {
    switch (band) {
        case Band::Low: return 0.8;
        case Band::Middle: return 1.3;
        case Band::High: return 1.7;
    }
    return 0;
}

double CurrentFactorOf(Band band) {
    switch (band) {
        case Band::Low: return 2.4;
        case Band::Middle: return 1.8;
        case Band::High: return 2;
    }
    return 0;
}

}  // namespace

std::vector<std::string> VoltageLadder(std::string_view decimalSeparator) {
    return Ladder({{1, X(0.5), 20}, {10, X(1.0), 140}, {150, X(5.0), 70}, {500, X(50.0), 11}}, decimalSeparator);
}

std::vector<std::string> CurrentLadder(std::string_view decimalSeparator) {
    return Ladder({{0.05, X::kOneTwentieth, 19}, {1, X::kOneTenth, 40}, {5, X(5.0), 19}, {100, X(10.0), 41}},
                  decimalSeparator);
}

Results Count(std::string_view loadVoltageText, std::string_view loadCurrentText, const DiodeCatalogue& catalogue,
              std::string_view decimalSeparator) {
    const double loadVoltage = ParseNumber(loadVoltageText, decimalSeparator);
    const double loadCurrent = ParseNumber(loadCurrentText, decimalSeparator);
    const Band band = BandOf(loadCurrent);

    Results results{};
    const double voltageFactor = VoltageFactorOf(band);
    // The product is stored before it is scaled by ten.
    const double inputVoltage = Cut(Store(X(Store(X(voltageFactor) * X(loadVoltage))) * X(10.0)), 10);
    results.inputVoltage = FormatNumber(inputVoltage, decimalSeparator);

    // Both products and the quotient stay extended until the one store; the
    // extended 0.1 decides many results (binary64 would lose a microfarad).
    const double filterCapacitance =
        std::trunc(Store((X(3200.0) * X(loadCurrent)) / (X::kOneTenth * X(loadVoltage))));
    results.filterCapacitance = FormatNumber(filterCapacitance, decimalSeparator);

    const double currentFactor = CurrentFactorOf(band);
    results.currentWindowMin = Cut(Store(X(0.5) * X(currentFactor) * X(loadCurrent) * X(100.0)), 100);
    results.currentWindowMax = Store(X(results.currentWindowMin) * X(5.0));
    results.voltageWindowMin = Cut(Store(X(1.5) * X(loadVoltage) * X(10.0)), 10);
    results.voltageWindowMax = Store(X(results.voltageWindowMin) * X(10.0));

    // The ratings are the program's own data and always carry a comma, so
    // they are read with the comma rather than with the user's separator.
    // The built-in catalogue's were read once, when it was built; any other
    // catalogue's are read on every pass, and a text that does not parse
    // throws before a result is returned.
    const bool builtIn = &catalogue == &BuiltInCatalogue();
    std::vector<RatedValues> readNow;
    if (!builtIn) readNow = ReadRatings(catalogue);
    const std::vector<RatedValues>& ratings = builtIn ? BuiltInRatings() : readNow;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const RatedValues& rated = ratings[i];
        if (rated.current > results.currentWindowMin && rated.current < results.currentWindowMax &&
            rated.voltage > results.voltageWindowMin && rated.voltage < results.voltageWindowMax) {
            results.diodeTypes.push_back(catalogue[i].designation);
        }
    }
    if (results.diodeTypes.empty()) results.diodeTypes.emplace_back(kNoFittingType);
    return results;
}

}  // namespace rectifier
