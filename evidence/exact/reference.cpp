#include "evidence/exact/reference.h"

#include <stdexcept>

namespace evidence {
namespace {

Rat Dec(const char* text) { return ReadDecimal(text, "."); }
Rat Int(std::uint64_t n) { return Rat::Integer(n); }

// The extended value nearest to 0.1: the low-band threshold and the factor of
// the capacitance's denominator.
const Rat& ExtendedTenth() {
    static const Rat value = Ext(Dec("0.1"));
    return value;
}

enum class Band { Low, Middle, High };

Band BandOf(const Rat& loadCurrent) {
    if (loadCurrent < ExtendedTenth()) return Band::Low;
    if (loadCurrent > Int(1)) return Band::High;
    return Band::Middle;
}

Rat VoltageFactor(Band band) {
    static const Rat factors[] = {Store(Dec("0.8")), Store(Dec("1.3")), Store(Dec("1.7"))};
    return factors[static_cast<int>(band)];
}

Rat CurrentFactor(Band band) {
    static const Rat factors[] = {Store(Dec("2.4")), Store(Dec("1.8")), Store(Dec("2"))};
    return factors[static_cast<int>(band)];
}

// The cut of a stored value already scaled: whole part, divided back in the
// extended format, stored.
Rat Cut(const Rat& scaled, unsigned scale) { return Store(Ext(Rat::Integer(Floor(scaled)) / Int(scale))); }

}  // namespace

// --- Rectifier -----------------------------------------------------------------

const std::vector<LadderRun>& VoltageRuns() {
    static const std::vector<LadderRun> runs = {{"1", "0.5", 20}, {"10", "1", 140}, {"150", "5", 70}, {"500", "50", 11}};
    return runs;
}

const std::vector<LadderRun>& CurrentRuns() {
    static const std::vector<LadderRun> runs = {
        {"0.05", "0.05", 19}, {"1", "0.1", 40}, {"5", "5", 19}, {"100", "10", 41}};
    return runs;
}

std::vector<LadderEntry> ReferenceLadder(const std::vector<LadderRun>& runs, std::string_view separator) {
    std::vector<LadderEntry> entries;
    for (const LadderRun& run : runs) {
        const Rat first = Dec(run.first);
        const Rat step = Dec(run.step);
        const Rat extendedStep = Ext(step);  // 0.05 and 0.1 are not exact
        Rat running = Store(first);
        for (int k = 0; k < run.entries; ++k) {
            // The exact decimal has few digits, so its 15-digit text is itself.
            entries.push_back({FifteenDigits(first + step * Int(static_cast<std::uint64_t>(k)), separator), running});
            running = Store(Ext(running + extendedStep));
        }
    }
    return entries;
}

Rat ReferenceCurrentWindowMin(const Rat& loadCurrent) {
    const Rat factor = CurrentFactor(BandOf(loadCurrent));
    const Rat scaled = Store(Ext(Ext(Ext(Dec("0.5") * factor) * loadCurrent) * Int(100)));
    return Cut(scaled, 100);
}

Rat ReferenceVoltageWindowMin(const Rat& loadVoltage) {
    const Rat scaled = Store(Ext(Ext(Dec("1.5") * loadVoltage) * Int(10)));
    return Cut(scaled, 10);
}

int ReferenceCurrentBand(const Rat& loadCurrent) { return static_cast<int>(BandOf(loadCurrent)); }

Rat ReferenceTimes(const Rat& storedValue, unsigned factor) { return Store(Ext(storedValue * Int(factor))); }

Rat ReferenceInputVoltage(const Rat& loadVoltage, const Rat& loadCurrent) {
    const Rat product = Store(Ext(VoltageFactor(BandOf(loadCurrent)) * loadVoltage));
    return Cut(Store(Ext(product * Int(10))), 10);
}

Rat ReferenceFilterCapacitance(const Rat& loadVoltage, const Rat& loadCurrent) {
    const Rat numerator = Ext(Int(3200) * loadCurrent);
    const Rat denominator = Ext(ExtendedTenth() * loadVoltage);
    return Rat::Integer(Floor(Store(Ext(numerator / denominator))));
}

// --- Fuse ----------------------------------------------------------------------

const std::vector<FuseRun>& DiameterRuns() {
    static const std::vector<FuseRun> runs = {{"0.01", "0.01", "0.5"}, {"0.5", "0.01", "1"}, {"1", "0.1", "5"}};
    return runs;
}

const std::vector<FuseRun>& CurrentListRuns() {
    static const std::vector<FuseRun> runs = {{"0.001", "0.001", "0.05"},
                                              {"0.05", "0.001", "0.1"},
                                              {"0.1", "0.05", "0.95"},
                                              {"1", "0.5", "9.5"},
                                              {"10", "5", "100"}};
    return runs;
}

std::vector<Rat> ReferenceFuseList(const std::vector<FuseRun>& runs) {
    std::vector<Rat> values;
    for (const FuseRun& run : runs) {
        const Rat step = Store(Dec(run.step));
        const Rat end = Store(Dec(run.end));
        for (Rat value = Store(Dec(run.start)); !(value > end); value = Store(value + step)) values.push_back(value);
    }
    return values;
}

const std::vector<FuseMaterial>& FuseMaterials() {
    static const std::vector<FuseMaterial> materials = {
        {"Медь", Store(Dec("0.034")), Store(Dec("80"))},
        {"Латунь", Store(Dec("0.05")), Store(Dec("70"))},
        {"Алюминий", Store(Dec("0.09")), Store(Dec("59.2"))},
        {"Железо", Store(Dec("0.127")), Store(Dec("24.6"))},
    };
    return materials;
}

FuseEvaluation ReferenceFuse(bool diameterMode, const Rat& input, const FuseMaterial& material,
                             const std::optional<Rat>& power) {
    static const Rat kOffset = Store(Dec("0.005"));
    static const Rat kDiameterThreshold = Store(Dec("0.2"));
    FuseEvaluation e;
    Rat value;
    if (diameterMode) {
        if (input >= Int(5)) {
            e.usesPower = true;
            e.powerArgument = Store(input / material.preece);
            if (!CorrectPowTwoThirds(e.powerArgument, e.correctPower))
                throw std::runtime_error("the correctly rounded power is not decided");
            value = power ? *power : e.correctPower;
        } else {
            value = Store(Store(material.linear * input) + kOffset);
        }
    } else {
        if (input >= kDiameterThreshold) {
            e.usesPower = true;
            e.powerArgument = input;
            e.correctPower = Store(input * input * input);
            value = Store(material.preece * CorrectSqrt(power ? *power : e.correctPower));
        } else {
            value = Store(Store(input - kOffset) / material.linear);
        }
    }
    e.beforeCut = value;
    e.result = Store(Rat::Integer(Floor(Store(value * Int(1000)))) / Int(1000));
    return e;
}

}  // namespace evidence
