#include "fuse/calculation.h"

#include "common/number_text.h"
#include "fuse/binary64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fuse {
namespace {

constexpr std::string_view kComma = ",";
constexpr std::string_view kPoint = ".";

// An input for the list the mode does not use; any entry will do.
constexpr std::string_view kUnusedDiameter = "0,04";
constexpr std::string_view kUnusedCurrent = "1";

std::string DiameterFor(std::string_view current, std::string_view material) {
    return Calculate(kModeDiameter, kUnusedDiameter, current, material, kComma);
}

std::string CurrentFor(std::string_view diameter, std::string_view material) {
    return Calculate(kModeCurrent, diameter, kUnusedCurrent, material, kComma);
}

// Expected texts per material, in the order of kMaterials.
struct TableRow {
    const char* input;
    const char* expected[4];
};

const TableRow kDiameterModeTable[] = {
    {"0,001", {"0,005", "0,005", "0,005", "0,005"}},
    {"1", {"0,039", "0,055", "0,095", "0,132"}},
    {"4,5", {"0,158", "0,23", "0,41", "0,576"}},
    {"5", {"0,157", "0,172", "0,192", "0,345"}},
    {"10", {"0,25", "0,273", "0,305", "0,548"}},
    {"100", {"1,16", "1,268", "1,418", "2,547"}},
};

const TableRow kCurrentModeTable[] = {
    {"0,01", {"0,147", "0,099", "0,055", "0,039"}},
    {"0,09", {"2,499", "1,699", "0,944", "0,669"}},
    {"0,19", {"5,441", "3,699", "2,055", "1,456"}},
    {"0,2", {"7,155", "6,26", "5,295", "2,2"}},
    {"1", {"80", "70", "59,2", "24,6"}},
    {"5", {"894,427", "782,623", "661,876", "275,036"}},
};

TEST(Calculate, DiameterModeTableForEveryMaterial) {
    for (const TableRow& row : kDiameterModeTable) {
        for (std::size_t m = 0; m < kMaterials.size(); ++m) {
            SCOPED_TRACE(std::string(row.input) + " A, " + std::string(kMaterials[m]));
            EXPECT_EQ(DiameterFor(row.input, kMaterials[m]), row.expected[m]);
        }
    }
}

TEST(Calculate, CurrentModeTableForEveryMaterial) {
    for (const TableRow& row : kCurrentModeTable) {
        for (std::size_t m = 0; m < kMaterials.size(); ++m) {
            SCOPED_TRACE(std::string(row.input) + " mm, " + std::string(kMaterials[m]));
            EXPECT_EQ(CurrentFor(row.input, kMaterials[m]), row.expected[m]);
        }
    }
}

TEST(Calculate, StartUpSelectionShowsCopperAtOneAmpere) {
    const std::vector<std::string> diameters = DiameterList(kComma);
    const std::vector<std::string> currents = CurrentList(kComma);
    EXPECT_EQ(Calculate(kModes[kDefaultModeIndex], diameters[kDefaultDiameterIndex], currents[kDefaultCurrentIndex],
                        kMaterials[kDefaultMaterialIndex], kComma),
              "0,039");
}

// Each threshold belongs to the power law; just below it the linear law
// applies, and the result jumps across the change.
TEST(Calculate, ThresholdsBelongToThePowerLawAndTheResultJumps) {
    struct Case { bool diameterMode; const char* input; const char* expected; };
    const Case cases[] = {
        {true, "4,999", "0,174"},  // linear: 0.034 * 4.999 + 0.005 = 0.174966
        {true, "5", "0,157"},      // power: (5 / 80)^(2/3) = 0.15749...
        {true, "4,5", "0,158"},    // the list neighbour below: the diameter falls
        {false, "0,199", "5,705"}, // linear: 0.194 / 0.034 = 5.70588...
        {false, "0,2", "7,155"},   // power: 80 * sqrt(0.008) = 7.15541...
        {false, "0,19", "5,441"},  // the list neighbour below: the current jumps up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(c.diameterMode ? DiameterFor(c.input, kMaterialCopper) : CurrentFor(c.input, kMaterialCopper),
                  c.expected);
    }
}

TEST(Calculate, CutsInsteadOfRounding) {
    EXPECT_EQ(DiameterFor("4,5", kMaterialIron), "0,576");       // 0.5765
    EXPECT_EQ(CurrentFor("0,01", kMaterialAluminium), "0,055");  // 0.0555...
    EXPECT_EQ(CurrentFor("1", kMaterialAluminium), "59,2");      // trailing zeros dropped
    EXPECT_EQ(CurrentFor("1", kMaterialCopper), "80");           // and the separator with them
    EXPECT_EQ(DiameterFor("10", kMaterialCopper), "0,25");
}

// Exact results that are whole thousandths, computed in binary64, can come out
// just below and lose the last thousandth.
TEST(Calculate, WholeThousandthsCanShowOneLess) {
    EXPECT_EQ(CurrentFor("0,09", kMaterialCopper), "2,499");  // exactly 2,5
    EXPECT_EQ(CurrentFor("0,01", kMaterialBrass), "0,099");   // exactly 0,1
    EXPECT_EQ(CurrentFor("0,19", kMaterialBrass), "3,699");   // exactly 3,7
    EXPECT_EQ(DiameterFor("1", kMaterialCopper), "0,039");    // exactly 0,039, kept
}

// Selections whose last digit tells binary64 steps from extended-precision
// steps; these are the binary64 results.
TEST(Calculate, IntermediateStepsAreBinary64) {
    struct Case { bool diameterMode; std::string_view material; const char* input; const char* expected; };
    const Case cases[] = {
        {true, kMaterialBrass, "0,6", "0,034"},
        {true, kMaterialBrass, "0,7", "0,039"},
        {true, kMaterialAluminium, "0,1", "0,013"},
        {true, kMaterialAluminium, "0,4", "0,04"},
        {true, kMaterialAluminium, "0,7", "0,068"},
        {true, kMaterialAluminium, "1,5", "0,14"},
        {true, kMaterialAluminium, "3", "0,275"},
        {false, kMaterialCopper, "0,36", "17,28"},
        {false, kMaterialBrass, "0,08", "1,499"},
        {false, kMaterialBrass, "0,11", "2,099"},
        {false, kMaterialBrass, "0,15", "2,899"},
        {false, kMaterialBrass, "0,16", "3,099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + ", " + std::string(c.material));
        EXPECT_EQ(c.diameterMode ? DiameterFor(c.input, c.material) : CurrentFor(c.input, c.material), c.expected);
    }
}

// Exact currents 17,28, 27,44, 15,12 and 24,01: the last digit follows the last
// bit of the cube and the square root.
TEST(Calculate, PowerLawAtWholeThousandths) {
    EXPECT_EQ(CurrentFor("0,36", kMaterialCopper), "17,28");
    EXPECT_EQ(CurrentFor("0,49", kMaterialCopper), "27,439");
    EXPECT_EQ(CurrentFor("0,36", kMaterialBrass), "15,12");
    EXPECT_EQ(CurrentFor("0,49", kMaterialBrass), "24,009");
}

TEST(Calculate, UnknownMaterialTakesIron) {
    for (std::string_view material : {"", "железо", "Iron", "Медь ", "медь"}) {
        SCOPED_TRACE(std::string(material));
        EXPECT_EQ(DiameterFor("1", material), "0,132");
        EXPECT_EQ(CurrentFor("1", material), "24,6");
    }
}

TEST(Calculate, AnyModeOtherThanDiameterComputesTheCurrent) {
    for (std::string_view mode : {kModeCurrent, std::string_view(""), std::string_view("диаметр провода"),
                                  std::string_view("Диаметр провода ")}) {
        SCOPED_TRACE(std::string(mode));
        EXPECT_EQ(Calculate(mode, "1", "1", kMaterialCopper, kComma), "80");
    }
    EXPECT_EQ(Calculate(kModeDiameter, "1", "1", kMaterialCopper, kComma), "0,039");
}

TEST(Calculate, UnusedListDoesNotChangeTheResult) {
    for (const std::string& diameter : DiameterList(kComma)) {
        SCOPED_TRACE(diameter + " mm");
        EXPECT_EQ(Calculate(kModeDiameter, diameter, "4,5", kMaterialIron, kComma), "0,576");
    }
    for (const std::string& current : CurrentList(kComma)) {
        SCOPED_TRACE(current + " A");
        EXPECT_EQ(Calculate(kModeCurrent, "0,09", current, kMaterialCopper, kComma), "2,499");
    }
}

TEST(Calculate, WorksWithPointSeparator) {
    EXPECT_EQ(Calculate(kModeDiameter, "0.04", "1", kMaterialCopper, kPoint), "0.039");
    EXPECT_EQ(Calculate(kModeCurrent, "5", "1", kMaterialCopper, kPoint), "894.427");
}

TEST(Calculate, TextThatDoesNotParseThrows) {
    struct Case { std::string_view mode; const char* diameter; const char* current; };
    const Case cases[] = {
        {kModeDiameter, "0,04", ""},
        {kModeDiameter, "0,04", "1.5"},   // a point under a comma separator
        {kModeDiameter, "abc", "1"},      // the unused diameter is read too
        {kModeCurrent, "0,04", "x"},      // and the unused current
        {kModeCurrent, "0,0,4", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + c.diameter + " / " + c.current);
        EXPECT_THROW(Calculate(c.mode, c.diameter, c.current, kMaterialCopper, kComma), common::ConversionError);
    }
}

TEST(Calculate, ReadsTheCurrentBeforeTheDiameter) {
    try {
        Calculate(kModeCurrent, "bad-diameter", "bad-current", kMaterialCopper, kComma);
        FAIL() << "no ConversionError";
    } catch (const common::ConversionError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("bad-current"), std::string::npos) << message;
        EXPECT_EQ(message.find("bad-diameter"), std::string::npos) << message;
    }
}

// --- Lists ------------------------------------------------------------------

TEST(Lists, CountsAndTextsAtTheNamedIndices) {
    const std::vector<std::string> diameters = DiameterList(kComma);
    ASSERT_EQ(diameters.size(), 140u);
    EXPECT_EQ(diameters[0], "0,01");
    EXPECT_EQ(diameters[48], "0,49");
    EXPECT_EQ(diameters[49], "0,5");
    EXPECT_EQ(diameters[98], "0,99");
    EXPECT_EQ(diameters[99], "1");
    EXPECT_EQ(diameters[139], "5");
    EXPECT_EQ(diameters[kDefaultDiameterIndex], "0,04");

    const std::vector<std::string> currents = CurrentList(kComma);
    ASSERT_EQ(currents.size(), 153u);
    EXPECT_EQ(currents[0], "0,001");
    EXPECT_EQ(currents[48], "0,049");
    EXPECT_EQ(currents[49], "0,05");
    EXPECT_EQ(currents[98], "0,099");
    EXPECT_EQ(currents[99], "0,1");
    EXPECT_EQ(currents[115], "0,9");
    EXPECT_EQ(currents[116], "1");
    EXPECT_EQ(currents[133], "9,5");
    EXPECT_EQ(currents[134], "10");
    EXPECT_EQ(currents[152], "100");
    EXPECT_EQ(currents[kDefaultCurrentIndex], "1");
}

TEST(Lists, NoTextRepeats) {
    for (const std::vector<std::string>& list : {DiameterList(kComma), CurrentList(kComma)}) {
        const std::set<std::string> distinct(list.begin(), list.end());
        EXPECT_EQ(distinct.size(), list.size());
    }
}

// The run from 0,1 by 0,05 overshoots its end 0,95, so the currents go from
// "0,9" straight to "1".
TEST(Lists, CurrentsSkipPointNineFive) {
    const std::vector<std::string> currents = CurrentList(kComma);
    EXPECT_EQ(std::set<std::string>(currents.begin(), currents.end()).count("0,95"), 0u);
}

TEST(Lists, PointSeparatorKeepsCountsAndEntries) {
    const std::vector<std::string> commaLists[] = {DiameterList(kComma), CurrentList(kComma)};
    const std::vector<std::string> pointLists[] = {DiameterList(kPoint), CurrentList(kPoint)};
    for (int l = 0; l < 2; ++l) {
        ASSERT_EQ(pointLists[l].size(), commaLists[l].size());
        for (std::size_t i = 0; i < commaLists[l].size(); ++i) {
            std::string expected = commaLists[l][i];
            for (char& ch : expected) if (ch == ',') ch = '.';
            EXPECT_EQ(pointLists[l][i], expected) << "list " << l << ", index " << i;
        }
    }
    EXPECT_EQ(DiameterList(kPoint)[kDefaultDiameterIndex], "0.04");
}

// The text as a whole number of thousandths, read digit by digit without any
// floating point; -1 if it is not of the form digits[,digits] with at most
// three decimals.
std::int64_t Thousandths(std::string_view text) {
    std::int64_t whole = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
    if (i == 0) return -1;
    std::int64_t fraction = 0;
    int decimals = 0;
    if (i < text.size()) {
        if (text[i] != ',') return -1;
        for (++i; i < text.size(); ++i, ++decimals) {
            if (text[i] < '0' || text[i] > '9' || decimals == 3) return -1;
            fraction = fraction * 10 + (text[i] - '0');
        }
        if (decimals == 0) return -1;
    }
    for (; decimals < 3; ++decimals) fraction *= 10;
    return whole * 1000 + fraction;
}

// Runs in thousandths: first index, entry count, start, step.
struct Run { std::size_t first, count; std::int64_t start, step; };

void ExpectExactRuns(const std::vector<std::string>& list, const std::vector<Run>& runs) {
    std::size_t total = 0;
    for (const Run& run : runs) {
        ASSERT_EQ(run.first, total);
        total += run.count;
        ASSERT_LE(total, list.size());
        for (std::size_t k = 0; k < run.count; ++k) {
            EXPECT_EQ(Thousandths(list[run.first + k]), run.start + static_cast<std::int64_t>(k) * run.step)
                << "index " << run.first + k << ": \"" << list[run.first + k] << "\"";
        }
    }
    EXPECT_EQ(total, list.size());
}

TEST(Lists, EveryEntryIsTheExactDecimalOfItsRun) {
    ExpectExactRuns(DiameterList(kComma), {{0, 49, 10, 10}, {49, 50, 500, 10}, {99, 41, 1000, 100}});
    ExpectExactRuns(CurrentList(kComma), {{0, 49, 1, 1},
                                          {49, 50, 50, 1},
                                          {99, 17, 100, 50},
                                          {116, 18, 1000, 500},
                                          {134, 19, 10000, 5000}});
}

// The cube by two binary64 multiplications is not always the correctly rounded
// cube (it is one unit in the last place off for some diameters, e.g. 0,03 and
// 4,8), but the difference never reaches a shown result: for every diameter of
// the list and every material the power law computed with it gives the same
// text as Calculate. Every step is a binary64 one, also where the hardware
// would carry more precision.
TEST(Lists, CubeByMultiplicationGivesTheSameResultsForEveryDiameter) {
    for (const std::string& text : DiameterList(kComma)) {
        const double d = common::ParseNumber(text, kComma);
        if (d < 0.2) continue;  // the linear law has no cube
        const double square = binary64::Multiply(d, d);
        const double cube = binary64::Multiply(square, d);
        const double factors[] = {80.0, 70.0, 59.2, 24.6};
        for (std::size_t m = 0; m < kMaterials.size(); ++m) {
            const double current = binary64::Multiply(factors[m], binary64::SquareRoot(cube));
            const double scaled = binary64::Multiply(current, 1000.0);
            const double cut = binary64::Divide(std::floor(scaled), 1000.0);
            EXPECT_EQ(CurrentFor(text, kMaterials[m]), common::FormatNumber(cut, kComma))
                << text << " mm, " << kMaterials[m];
        }
    }
}

}  // namespace
}  // namespace fuse
