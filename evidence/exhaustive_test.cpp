// Every input either calculator can be given, checked against an independent
// exact evaluation (evidence/exact) and against the relations that must hold
// for every result.

#include "common/number_text.h"
#include "evidence/exact/exact.h"
#include "evidence/exact/reference.h"
#include "fuse/binary64.h"
#include "fuse/calculation.h"
#include "rectifier/calculation.h"
#include "rectifier/diode_catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace evidence {
namespace {

constexpr std::string_view kComma = ",";

Rat Dec(const char* text) { return ReadDecimal(text, "."); }

// The binary64 value that a list or result text stands for, read exactly.
Rat Parsed(std::string_view text, std::string_view separator = kComma) { return Store(ReadDecimal(text, separator)); }

// A text that reads back to a value whose text is itself, both through the
// production helpers and through the exact ones.
::testing::AssertionResult ReadsBack(const std::string& text) {
    const double value = common::ParseNumber(text, kComma);
    if (common::FormatNumber(value, kComma) != text)
        return ::testing::AssertionFailure() << "'" << text << "' reads back as " << common::FormatNumber(value, kComma);
    if (FifteenDigits(Parsed(text), kComma) != text)
        return ::testing::AssertionFailure() << "'" << text << "' is not the 15-digit text of its own value";
    return ::testing::AssertionSuccess();
}

std::size_t FractionDigits(std::string_view text) {
    const std::size_t at = text.find(kComma);
    return at == std::string_view::npos ? 0 : text.size() - at - kComma.size();
}

// --- The reference itself --------------------------------------------------------

TEST(ReferenceArithmetic, KnowsTheBinaryConstants) {
    // The extended 0.1 is 0xCCCCCCCCCCCCCCCD * 2^-67, the binary64 2/3 is (2^54 - 1) / (3 * 2^53).
    EXPECT_TRUE(Ext(Dec("0.1")) == Rat::Dyadic(0xCCCCCCCCCCCCCCCDu, -67));
    EXPECT_TRUE(Ext(Dec("0.05")) == Rat::Dyadic(0xCCCCCCCCCCCCCCCDu, -68));
    EXPECT_TRUE(FromDouble(2.0 / 3.0) == (Rat{Nat::PowerOfTwo(54) - Nat(1), Nat(3) << 53}));
    // Decimal constants rounded to binary64 agree with the compiler's literals.
    const std::pair<const char*, double> literals[] = {{"0.1", 0.1},   {"0.05", 0.05},   {"1.7", 1.7},
                                                       {"0.034", 0.034}, {"59.2", 59.2}, {"24.6", 24.6},
                                                       {"0.005", 0.005}, {"4.9", 4.9},   {"0.95", 0.95}};
    for (auto [text, literal] : literals) EXPECT_TRUE(Store(Dec(text)) == FromDouble(literal)) << text;
    EXPECT_EQ(ToDouble(Store(Dec("0.1"))), 0.1);
}

TEST(ReferenceArithmetic, RoundsToFifteenDigits) {
    EXPECT_EQ(FifteenDigits(FromDouble(0.95000000000000029), kComma), "0,95");
    EXPECT_EQ(FifteenDigits(FromDouble(4.0000000000000027), kComma), "4");
    EXPECT_EQ(FifteenDigits(FromDouble(4.999999999999999), kComma), "5");
    EXPECT_EQ(FifteenDigits(Dec("16000000"), kComma), "16000000");
    EXPECT_EQ(FifteenDigits(Dec("0.001"), kComma), "0,001");
    EXPECT_EQ(FifteenDigits(Dec("0.1234567890123456"), kComma), "0,123456789012346");
    EXPECT_EQ(FifteenDigits(Dec("0.1234567890123445"), kComma), "0,123456789012344");  // tie to even
    EXPECT_EQ(FifteenDigits(Dec("9.9999999999999951"), "."), "10");
}

TEST(ReferenceArithmetic, RoundsRootsAndPowersCorrectly) {
    EXPECT_TRUE(CorrectSqrt(Dec("2.25")) == Dec("1.5"));
    EXPECT_TRUE(CorrectSqrt(Dec("0.0625")) == Dec("0.25"));
    EXPECT_TRUE(CorrectSqrt(Store(Dec("2"))) == FromDouble(std::sqrt(2.0)));  // sqrt is correctly rounded
    Rat r;
    ASSERT_TRUE(CorrectCubeRootOfSquare(Dec("0.125"), r));
    EXPECT_TRUE(r == Dec("0.25"));
    ASSERT_TRUE(CorrectPowTwoThirds(Dec("1"), r));
    EXPECT_TRUE(r == Dec("1"));
    // 0.125^(2/3 - 1/(3 * 2^53)) = 0.25 * (1 + 7.7e-17), within half an ulp of 0.25.
    ASSERT_TRUE(CorrectPowTwoThirds(Dec("0.125"), r));
    EXPECT_TRUE(r == Dec("0.25"));
}

TEST(ReferenceArithmetic, ReproducesTheKnownRectifierResults) {
    struct Case { const char* voltage; const char* current; const char* inputVoltage; const char* capacitance;
                  const char* currentMin; const char* voltageMin; };
    const Case cases[] = {
        {"12", "1", "15,6", "2666", "0,9", "18"},     {"12", "0,05", "9,6", "133", "0,06", "18"},
        {"12", "1,1", "20,4", "2933", "1,1", "18"},   {"13", "1,1", "22", "2707", "1,1", "19,5"},
        {"1,5", "0,15", "1,9", "3200", "0,13", "2,2"}, {"2,5", "2,3", "4,2", "29439", "2,29", "3,7"},
        {"12", "4,1", "20,4", "10933", "4,09", "18"},  {"1", "500", "1,7", "16000000", "500", "1,5"},
        {"1000", "0,05", "800", "1", "0,06", "1500"},
    };
    for (const Case& c : cases) {
        const Rat voltage = Parsed(c.voltage), current = Parsed(c.current);
        EXPECT_EQ(FifteenDigits(ReferenceInputVoltage(voltage, current), kComma), c.inputVoltage) << c.voltage << " " << c.current;
        EXPECT_EQ(FifteenDigits(ReferenceFilterCapacitance(voltage, current), kComma), c.capacitance) << c.voltage << " " << c.current;
        EXPECT_EQ(FifteenDigits(ReferenceCurrentWindowMin(current), kComma), c.currentMin) << c.current;
        EXPECT_EQ(FifteenDigits(ReferenceVoltageWindowMin(voltage), kComma), c.voltageMin) << c.voltage;
    }
}

TEST(ReferenceArithmetic, ReproducesTheKnownFuseResults) {
    // Binary64 steps and correctly rounded powers: the cases where the last
    // digit follows the last bit of a product, a power or a root.
    struct Case { bool diameterMode; const char* input; int material; const char* shown; };
    const Case cases[] = {
        {true, "1", 0, "0,039"},    {true, "4,5", 3, "0,576"},  {true, "5", 0, "0,157"},
        {true, "100", 3, "2,547"},  {true, "0,6", 1, "0,034"},  {true, "0,7", 1, "0,039"},
        {true, "0,1", 2, "0,013"},  {true, "0,4", 2, "0,04"},   {true, "0,7", 2, "0,068"},
        {true, "1,5", 2, "0,14"},   {true, "3", 2, "0,275"},    {false, "0,09", 0, "2,499"},
        {false, "0,01", 1, "0,099"}, {false, "0,19", 1, "3,699"}, {false, "0,2", 0, "7,155"},
        {false, "5", 0, "894,427"}, {false, "0,36", 0, "17,28"}, {false, "0,49", 0, "27,439"},
        {false, "0,36", 1, "15,12"}, {false, "0,49", 1, "24,009"}, {false, "0,08", 1, "1,499"},
        {false, "0,11", 1, "2,099"}, {false, "0,15", 1, "2,899"}, {false, "0,16", 1, "3,099"},
    };
    for (const Case& c : cases) {
        const FuseEvaluation e = ReferenceFuse(c.diameterMode, Parsed(c.input), FuseMaterials()[c.material]);
        EXPECT_EQ(FifteenDigits(e.result, kComma), c.shown) << c.input << ", " << FuseMaterials()[c.material].text;
    }
}

// --- Rectifier ---------------------------------------------------------------------

// The exact relation of two bounds as the decimals they stand for.
bool IsMultiple(double larger, double smaller, unsigned factor) {
    return ReadDecimal(FifteenDigits(FromDouble(larger), "."), ".") ==
           ReadDecimal(FifteenDigits(FromDouble(smaller), "."), ".") * Rat::Integer(factor);
}

TEST(ExhaustiveRectifier, EveryLadderPairAgreesWithTheExactEvaluation) {
    using rectifier::Results;
    const auto voltages = rectifier::VoltageLadder(kComma);
    const auto currents = rectifier::CurrentLadder(kComma);
    const rectifier::DiodeCatalogue& catalogue = rectifier::BuiltInCatalogue();

    // The ladders: each entry is the exact decimal of its run and the 15-digit
    // text of the drifted binary64 running value that made it.
    for (auto [texts, runs] : {std::pair{&voltages, &VoltageRuns()}, {&currents, &CurrentRuns()}}) {
        const std::vector<LadderEntry> expected = ReferenceLadder(*runs, kComma);
        ASSERT_EQ(texts->size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ((*texts)[i], expected[i].text) << "ladder entry " << i;
            EXPECT_EQ(FifteenDigits(expected[i].running, kComma), expected[i].text) << "ladder entry " << i;
        }
    }
    ASSERT_EQ(voltages.size(), 241u);
    ASSERT_EQ(currents.size(), 119u);

    // The catalogue ratings, read exactly and rounded to binary64; a row fits
    // when both ratings lie strictly inside the windows.
    struct Row { double current, voltage; };
    std::vector<Row> rows;
    for (const rectifier::DiodeType& type : catalogue)
        rows.push_back({ToDouble(Parsed(type.ratedCurrent)), ToDouble(Parsed(type.ratedVoltage))});

    // The windows depend on one input each: evaluate them once per ladder entry,
    // with the relation of their bounds (5 and 10 times the lower one, as
    // decimals), which the pairs' bounds then share by being equal to them.
    struct Window { Rat value; double min, max; std::vector<bool> fits; bool multiple; };
    auto windows = [&](const std::vector<std::string>& ladder, bool current) {
        std::vector<Window> result;
        for (const std::string& text : ladder) {
            Window w;
            w.value = Parsed(text);
            const Rat min = current ? ReferenceCurrentWindowMin(w.value) : ReferenceVoltageWindowMin(w.value);
            w.min = ToDouble(min);
            w.max = ToDouble(ReferenceTimes(min, current ? 5 : 10));
            w.multiple = IsMultiple(w.max, w.min, current ? 5 : 10);
            for (const Row& row : rows) {
                const double rating = current ? row.current : row.voltage;
                w.fits.push_back(rating > w.min && rating < w.max);
            }
            result.push_back(std::move(w));
        }
        return result;
    };
    const std::vector<Window> voltageWindows = windows(voltages, false);
    const std::vector<Window> currentWindows = windows(currents, true);

    // Uвх depends on the current only through its band: its exact text, and
    // whether that text reads back to itself, once per voltage and band.
    struct InputVoltage { std::string text; bool readsBack = false; };
    std::vector<std::array<std::optional<InputVoltage>, 3>> inputVoltages(voltages.size());
    auto inputVoltageFor = [&](std::size_t vi, const Rat& current) -> const InputVoltage& {
        std::optional<InputVoltage>& known = inputVoltages[vi][static_cast<std::size_t>(ReferenceCurrentBand(current))];
        if (!known) {
            known = InputVoltage{FifteenDigits(ReferenceInputVoltage(voltageWindows[vi].value, current), kComma)};
            known->readsBack = static_cast<bool>(ReadsBack(known->text));
        }
        return *known;
    };

    std::size_t pairs = 0, noneFits = 0, listed = 0, mismatches = 0;
    auto mismatch = [&](const std::string& what) {
        if (++mismatches <= 10) ADD_FAILURE() << what;
    };
    for (std::size_t vi = 0; vi < voltages.size(); ++vi) {
        for (std::size_t ci = 0; ci < currents.size(); ++ci) {
            const std::string where = voltages[vi] + " V, " + currents[ci] + " A: ";
            const Window& vw = voltageWindows[vi];
            const Window& cw = currentWindows[ci];
            const Results r = rectifier::Count(voltages[vi], currents[ci], catalogue, kComma);
            ++pairs;

            // Results against the exact evaluation.
            const InputVoltage& exactInput = inputVoltageFor(vi, cw.value);
            const std::string& inputVoltage = exactInput.text;
            const std::string capacitance = FifteenDigits(ReferenceFilterCapacitance(vw.value, cw.value), kComma);
            if (r.inputVoltage != inputVoltage) mismatch(where + "Uвх " + r.inputVoltage + ", exact " + inputVoltage);
            if (r.filterCapacitance != capacitance) mismatch(where + "C " + r.filterCapacitance + ", exact " + capacitance);
            if (r.currentWindowMin != cw.min || r.currentWindowMax != cw.max || r.voltageWindowMin != vw.min ||
                r.voltageWindowMax != vw.max)
                mismatch(where + "a window bound differs from the exact evaluation");
            std::vector<std::string> expectedTypes;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (cw.fits[i] && vw.fits[i]) expectedTypes.push_back(catalogue[i].designation);
            if (expectedTypes.empty()) expectedTypes.emplace_back(rectifier::kNoFittingType);
            if (r.diodeTypes != expectedTypes) mismatch(where + "the recommended types differ from the exact evaluation");

            // Relations that hold for every result, checked on the production values.
            // Uвх is its exact text when no mismatch was reported just above.
            if (!exactInput.readsBack || !ReadsBack(r.filterCapacitance) || FractionDigits(r.inputVoltage) > 1 ||
                FractionDigits(r.filterCapacitance) != 0)
                mismatch(where + "a result text is not a stored whole number of its steps");
            if (!cw.multiple || !vw.multiple)
                mismatch(where + "the window bounds are not 5 and 10 times the lower ones as decimals");
            auto fits = [&](const Row& row) {
                return row.current > r.currentWindowMin && row.current < r.currentWindowMax &&
                       row.voltage > r.voltageWindowMin && row.voltage < r.voltageWindowMax;
            };
            if (r.diodeTypes == std::vector<std::string>{rectifier::kNoFittingType}) {
                ++noneFits;
                for (const Row& row : rows)
                    if (fits(row)) mismatch(where + "\"Нет\" although a catalogue row fits");
            } else {
                // Each designation matches a later row than the one before it
                // (catalogue order, nothing twice), and that row fits.
                std::size_t next = 0;
                for (const std::string& type : r.diodeTypes) {
                    while (next < rows.size() && catalogue[next].designation != type) ++next;
                    if (next == rows.size()) {
                        mismatch(where + type + " is out of catalogue order, repeated or unknown");
                        break;
                    }
                    if (!fits(rows[next])) mismatch(where + type + " lies outside a window");
                    ++next;
                }
                listed += r.diodeTypes.size();
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(noneFits, 0u);
    EXPECT_LT(noneFits, pairs);
    std::printf("[ evidence ] rectifier: %zu ladder pairs (of 241 x 119), %zu catalogue rows, %zu pairs with \"Нет\", "
                "%zu recommendations, %zu disagreements\n",
                pairs, rows.size(), noneFits, listed, mismatches);
    RecordProperty("rectifier_pairs", static_cast<int>(pairs));
    RecordProperty("rectifier_none_fits", static_cast<int>(noneFits));
}

// --- Fuse ----------------------------------------------------------------------------

TEST(ExhaustiveFuse, EverySelectionAgreesWithTheExactEvaluation) {
    const auto diameters = fuse::DiameterList(kComma);
    const auto currents = fuse::CurrentList(kComma);

    // The lists: the binary64 runs, stopped where binary64 addition stops them.
    for (auto [texts, runs] : {std::pair{&diameters, &DiameterRuns()}, {&currents, &CurrentListRuns()}}) {
        const std::vector<Rat> values = ReferenceFuseList(*runs);
        ASSERT_EQ(texts->size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ((*texts)[i], FifteenDigits(values[i], kComma));
    }
    ASSERT_EQ(diameters.size(), 140u);
    ASSERT_EQ(currents.size(), 153u);

    // The fuse's own powers and root against the exact ones, and for comparison
    // the platform's std::pow, whose differences would change these shown results.
    std::size_t selections = 0, calls = 0, mismatches = 0, powerCases = 0, powerDifferences = 0, rootDifferences = 0;
    std::size_t powDisagreements = 0, shownChanges = 0;
    // Diameter-mode powers, and those that the binary64 2/3 moves off the exact two thirds.
    std::size_t diameterPowers = 0, exponentMatters = 0;
    std::vector<std::string> report;
    for (const bool diameterMode : {true, false}) {
        const auto& inputs = diameterMode ? currents : diameters;
        const auto& unused = diameterMode ? diameters : currents;
        for (const std::string& input : inputs) {
            for (const FuseMaterial& material : FuseMaterials()) {
                const std::string where = std::string(diameterMode ? "diameter mode, " : "current mode, ") +
                                          material.text + ", " + input + (diameterMode ? " A" : " mm");
                ++selections;
                const FuseEvaluation exact = ReferenceFuse(diameterMode, Parsed(input), material);
                const std::string exactText = FifteenDigits(exact.result, kComma);
                if (exact.usesPower) {
                    ++powerCases;
                    const double argument = ToDouble(exact.powerArgument);
                    const double own = diameterMode ? fuse::binary64::PowerTwoThirds(argument) : fuse::binary64::Cube(argument);
                    if (!(FromDouble(own) == exact.correctPower)) {
                        ++powerDifferences;
                        ADD_FAILURE() << where << ": the power of " << argument << " is " << own << ", correctly rounded "
                                      << ToDouble(exact.correctPower);
                    }
                    if (!diameterMode && !(FromDouble(fuse::binary64::SquareRoot(own)) == CorrectSqrt(exact.correctPower))) {
                        ++rootDifferences;
                        ADD_FAILURE() << where << ": the square root of " << own << " is not correctly rounded";
                    }
                    // What the platform's power function gives for the same
                    // argument, followed through the rest of the formula.
                    const Rat platform = FromDouble(diameterMode ? std::pow(argument, 2.0 / 3.0) : std::pow(argument, 3.0));
                    if (diameterMode) {
                        // For comparison: the power to the exact two thirds.
                        ++diameterPowers;
                        Rat twoThirds;
                        CorrectCubeRootOfSquare(exact.powerArgument, twoThirds);
                        if (!(twoThirds == exact.correctPower)) ++exponentMatters;
                    }
                    if (!(platform == exact.correctPower)) {
                        ++powDisagreements;
                        const std::string platformText = FifteenDigits(ReferenceFuse(diameterMode, Parsed(input), material, platform).result, kComma);
                        if (platformText != exactText) ++shownChanges;
                        char line[256];
                        std::snprintf(line, sizeof line, "%s: std::pow(%.17g, %s) = %.17g, correctly rounded %.17g; would show %s%s%s",
                                      where.c_str(), argument, diameterMode ? "2/3" : "3", ToDouble(platform),
                                      ToDouble(exact.correctPower), platformText.c_str(),
                                      platformText == exactText ? ", the same" : " instead of ",
                                      platformText == exactText ? "" : exactText.c_str());
                        report.emplace_back(line);
                    }
                }

                // The list the mode does not use never changes the result.
                for (const std::string& other : unused) {
                    const std::string shown =
                        diameterMode ? fuse::Calculate(fuse::kModeDiameter, other, input, material.text, kComma)
                                     : fuse::Calculate(fuse::kModeCurrent, input, other, material.text, kComma);
                    ++calls;
                    if (shown != exactText) {
                        if (++mismatches <= 10)
                            ADD_FAILURE() << where << " (other input " << other << "): shows " << shown << ", exact "
                                          << exactText;
                        break;
                    }
                    if (&other == &unused.front()) {
                        // Relations of every result: a positive whole number of thousandths.
                        EXPECT_TRUE(ReadsBack(shown)) << where;
                        EXPECT_LE(FractionDigits(shown), 3u) << where;
                        EXPECT_GT(common::ParseNumber(shown, kComma), 0.0) << where;
                        EXPECT_TRUE(exact.result > Rat{} && exact.result <= exact.beforeCut) << where;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(powerDifferences, 0u);
    EXPECT_EQ(rootDifferences, 0u);
    std::printf("[ evidence ] fuse: %zu selections (2 modes x inputs x 4 materials), %zu calls with every other input, "
                "%zu disagreements; %zu use a power, and the fuse's own power differs from the correctly rounded one "
                "in %zu, its square root in %zu\n",
                selections, calls, mismatches, powerCases, powerDifferences, rootDifferences);
    std::printf("[ evidence ] fuse: the platform's std::pow, not used, differs from the correctly rounded power in "
                "%zu of the %zu, and would change the shown result in %zu\n",
                powDisagreements, powerCases, shownChanges);
    std::printf("[ evidence ] fuse: the binary64 exponent 2/3 gives another binary64 power than the exact two "
                "thirds in %zu of the %zu diameter-mode powers\n",
                exponentMatters, diameterPowers);
    for (const std::string& line : report) std::printf("[ evidence ]   %s\n", line.c_str());
    RecordProperty("fuse_selections", static_cast<int>(selections));
    RecordProperty("fuse_power_differences", static_cast<int>(powerDifferences));
    RecordProperty("fuse_pow_disagreements", static_cast<int>(powDisagreements));
    RecordProperty("fuse_shown_changes", static_cast<int>(shownChanges));
}

}  // namespace
}  // namespace evidence
