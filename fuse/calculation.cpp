#include "fuse/calculation.h"

#include "common/number_text.h"
#include "fuse/binary64.h"

#include <cmath>

namespace fuse {
namespace {

// One counted run: the running value starts at `start`, is appended while it
// is not greater than `end`, and grows by `step` with the sum rounded and
// stored as binary64 each time. The value is deliberately not start + k * step:
// the rounding error of the additions drifts the running value a few units in
// the last place above or below the nominal decimal, and that drift decides
// where a run stops (e.g. 0.01 plus 49 steps of 0.01 is 0.5000000000000002 > 0.5, so
// 0,5 is left to the next run). The entry counts and the default indices depend
// on it. The drift stays far below 15 significant digits, so no text shows it.
// The sum is fuse::binary64's, so the drift is the same on every target.
void AppendRun(std::vector<std::string>& list, double start, double step, double end,
               std::string_view decimalSeparator) {
    double value = start;
    for (;;) {
        if (value > end) break;
        list.push_back(common::FormatNumber(value, decimalSeparator));
        value = binary64::Add(value, step);
    }
}

struct Factors {
    double linear;  // mm per A, thin wires and small currents
    double preece;  // A per mm^1.5, thick wires and large currents
};

// Compared in this order; a text matching none of the first three takes the
// last row, so iron's own text is never compared.
Factors MaterialFactors(std::string_view material) {
    if (material == kMaterialCopper) return {0.034, 80.0};
    if (material == kMaterialBrass) return {0.05, 70.0};
    if (material == kMaterialAluminium) return {0.09, 59.2};
    return {0.127, 24.6};
}

constexpr double kCurrentThreshold = 5.0;   // A: at and above it the diameter follows the power law
constexpr double kDiameterThreshold = 0.2;  // mm: at and above it the current follows the power law
constexpr double kLinearOffset = 0.005;     // mm
constexpr double kScale = 1000.0;           // cut to thousandths

}  // namespace

std::vector<std::string> DiameterList(std::string_view decimalSeparator) {
    std::vector<std::string> list;
    AppendRun(list, 0.01, 0.01, 0.5, decimalSeparator);
    AppendRun(list, 0.5, 0.01, 1.0, decimalSeparator);
    AppendRun(list, 1.0, 0.1, 5.0, decimalSeparator);
    return list;
}

std::vector<std::string> CurrentList(std::string_view decimalSeparator) {
    std::vector<std::string> list;
    AppendRun(list, 0.001, 0.001, 0.05, decimalSeparator);
    AppendRun(list, 0.05, 0.001, 0.1, decimalSeparator);
    // Ends at 0.9500000000000003 > 0.95, so 0,95 never appears and "0,9" is
    // followed directly by "1".
    AppendRun(list, 0.1, 0.05, 0.95, decimalSeparator);
    AppendRun(list, 1.0, 0.5, 9.5, decimalSeparator);
    AppendRun(list, 10.0, 5.0, 100.0, decimalSeparator);
    return list;
}

// Every step is rounded to binary64 by fuse::binary64, never carried wider (the
// x87 unit of 32-bit x86 would otherwise carry a 64-bit significand and round
// twice), and the powers are our own correctly rounded ones rather than the
// platform's pow: several results depend on the last bit, see the comments at
// the cut. Comparisons and the whole part are exact on any target.
std::string Calculate(std::string_view mode, std::string_view diameterText, std::string_view currentText,
                      std::string_view material, std::string_view decimalSeparator) {
    // Both inputs are read whatever the mode, the current first: a text that
    // does not parse fails even in the list the mode does not use.
    double fuseCurrent = common::ParseNumber(currentText, decimalSeparator);
    double wireDiameter = common::ParseNumber(diameterText, decimalSeparator);
    const Factors factors = MaterialFactors(material);

    double result;
    if (mode == kModeDiameter) {
        if (fuseCurrent >= kCurrentThreshold) {
            // Preece's law solved for the diameter: d = (I / k)^(2/3). The
            // exponent is the binary64 quotient 2/3, just below two thirds.
            const double quotient = binary64::Divide(fuseCurrent, factors.preece);
            wireDiameter = binary64::PowerTwoThirds(quotient);
        } else {
            const double product = binary64::Multiply(factors.linear, fuseCurrent);
            wireDiameter = binary64::Add(product, kLinearOffset);
        }
        result = wireDiameter;
    } else {
        if (wireDiameter >= kDiameterThreshold) {
            // I = k * sqrt(d^3): the root of the cube, the factor afterwards.
            const double cube = binary64::Cube(wireDiameter);
            const double root = binary64::SquareRoot(cube);
            fuseCurrent = binary64::Multiply(factors.preece, root);
        } else {
            const double difference = binary64::Subtract(wireDiameter, kLinearOffset);
            fuseCurrent = binary64::Divide(difference, factors.linear);
        }
        result = fuseCurrent;
    }

    // Cut, never round, to thousandths, in two stores. The cut works on
    // binary64 values: when the exact result is a whole number of thousandths
    // (copper at 0,09 mm is exactly 2,5 A) the computed value or its product by
    // 1000 can land just below it, and the floor then shows one thousandth less
    // ("2,499").
    const double scaled = binary64::Multiply(result, kScale);
    result = binary64::Divide(std::floor(scaled), kScale);
    return common::FormatNumber(result, decimalSeparator);
}

}  // namespace fuse
