#include "rectifier/calculation.h"

#include "common/number_text.h"
#include "rectifier/diode_catalogue.h"
#include "telling_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace rectifier {
namespace {

using testing::TellingCatalogue;
using Types = std::vector<std::string>;

const Types kDefaultTypes = {"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КЦ402Е"};
const Types kHighBandTypes = {"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202В",
                              "КД202Г", "КД202Д", "КД202Е", "Д242Б"};

struct WorkedPair {
    const char* voltage;
    const char* current;
    const char* inputVoltage;
    const char* capacitance;
    double currentMin, currentMax, voltageMin, voltageMax;
    Types types;  // with the telling rows as the whole catalogue
};

const WorkedPair kWorkedPairs[] = {
    {"12", "1", "15,6", "2666", 0.9, 4.5, 18, 180, kDefaultTypes},
    {"12", "0,05", "9,6", "133", 0.06, 0.3, 18, 180, {"2Д101А", "2ДМ101А", "Д11", "2Д925А", "2Д925Б"}},
    {"12", "0,1", "15,6", "266", 0.09, 0.45, 18, 180,
     {"2Д101А", "2ДМ101А", "Д11", "Д202", "Д7А", "Д7Б", "Д7В", "2Д925А", "2Д925Б"}},
    {"12", "0,95", "15,6", "2533", 0.85, 4.25, 18, 180, kDefaultTypes},
    {"12", "1,1", "20,4", "2933", 1.1, 5.5, 18, 180, kHighBandTypes},
    {"12", "3", "20,4", "8000", 3, 15, 18, 180,
     {"Д10410", "КД202А", "КД202Б", "КД202В", "КД202Г", "КД202Д", "КД202Е", "Д242", "Д242А", "Д242Б"}},
    {"10", "1", "13", "3200", 0.9, 4.5, 15, 150, kDefaultTypes},
    {"13", "1,1", "22", "2707", 1.1, 5.5, 19.5, 195, kHighBandTypes},
    {"20", "1", "26", "1600", 0.9, 4.5, 30, 300,
     {"2Д202В", "2Д202Д", "2Д202Ж", "2Д202К", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КД202И", "КД202Л", "КЦ402Д",
      "КЦ402Е"}},
    {"1,5", "0,15", "1,9", "3200", 0.13, 0.65, 2.2, 22, {"Нет"}},
    {"2,5", "2,3", "4,2", "29439", 2.29, 11.45, 3.7, 37, {"КД202А", "КД202Б"}},
    {"1", "0,05", "0,8", "1600", 0.06, 0.3, 1.5, 15, {"2Д630Б", "КД923А"}},
    {"1000", "0,05", "800", "1", 0.06, 0.3, 1500, 15000, {"Д1004", "Д1005Б", "Д1006", "Д1007", "2Ц110А"}},
    {"1", "500", "1,7", "16000000", 500, 2500, 1.5, 15, {"Нет"}},
    {"1000", "500", "1700", "16000", 500, 2500, 1500, 15000, {"Нет"}},
};

TEST(Count, GivesTheWorkedResults) {
    for (const WorkedPair& pair : kWorkedPairs) {
        SCOPED_TRACE(std::string(pair.voltage) + " V, " + pair.current + " A");
        const Results r = Count(pair.voltage, pair.current, TellingCatalogue(), ",");
        EXPECT_EQ(r.inputVoltage, pair.inputVoltage);
        EXPECT_EQ(r.filterCapacitance, pair.capacitance);
        // The bounds are binary64 values off the decimals by the cuts' and
        // products' roundings (0.09 × 5 is not the binary64 nearest 0.45), so
        // they are compared as the decimals they stand for.
        auto decimal = [](double v) { return common::FormatNumber(v, "."); };
        EXPECT_EQ(decimal(r.currentWindowMin), decimal(pair.currentMin));
        EXPECT_EQ(decimal(r.currentWindowMax), decimal(pair.currentMax));
        EXPECT_EQ(decimal(r.voltageWindowMin), decimal(pair.voltageMin));
        EXPECT_EQ(decimal(r.voltageWindowMax), decimal(pair.voltageMax));
        EXPECT_EQ(r.diodeTypes, pair.types);
    }
}

TEST(Count, ChoosesTheBandByTheLoadCurrent) {
    // Voltage factor shows in Uвх = cut(10 × factor × 10 V) / 10, the current
    // factor in the lower current bound = cut(100 × 0.5 × factor × I) / 100.
    struct Case { const char* current; const char* inputVoltage; double currentMin; };
    const Case cases[] = {
        {"0,05", "8", 0.06},   // low: 0.8 and 2.4
        {"0,095", "8", 0.11},  // still low, just under the threshold
        {"0,1", "13", 0.09},   // middle: 1.3 and 1.8
        {"1", "13", 0.9},      // middle, the upper edge included
        {"1,1", "17", 1.1},    // high: 1.7 and 2
    };
    for (const Case& c : cases) {
        const Results r = Count("10", c.current, TellingCatalogue(), ",");
        EXPECT_EQ(r.inputVoltage, c.inputVoltage) << c.current;
        EXPECT_EQ(r.currentWindowMin, c.currentMin) << c.current;
    }
}

TEST(Count, CutsTheBinaryValuesNotTheDecimals) {
    // The binary64 1.7 lies below 1.7: 13 V in the high band gives 22, not 22.1.
    EXPECT_EQ(Count("13", "2", TellingCatalogue(), ",").inputVoltage, "22");
    for (auto [current, min] : {std::pair{"2,3", 2.29}, {"4,1", 4.09}, {"4,6", 4.59}})
        EXPECT_EQ(Count("12", current, TellingCatalogue(), ",").currentWindowMin, min) << current;
    // The capacitance needs the extended format: in binary64 this gives 3199.
    EXPECT_EQ(Count("1,5", "0,15", TellingCatalogue(), ",").filterCapacitance, "3200");
    EXPECT_EQ(Count("12", "3", TellingCatalogue(), ",").filterCapacitance, "8000");
}

bool Lists(const Results& r, const std::string& type) {
    return std::find(r.diodeTypes.begin(), r.diodeTypes.end(), type) != r.diodeTypes.end();
}

TEST(Count, TreatsEveryBoundAsStrict) {
    struct Case { const char* voltage; const char* current; const char* type; bool listed; };
    const Case cases[] = {
        {"20", "1", "КЦ402В", false}, {"20", "1", "КЦ402Г", false},  // 300 V is not below 300
        {"20", "1", "КЦ402Д", true},  {"20", "1", "КЦ402Е", true},
        {"21", "1", "КЦ402В", true},  {"21", "1", "КЦ402Г", true},
        {"12", "3", "2Д202В", false}, {"12", "3", "КД202В", true},    // 3 A is not above 3
        {"20", "0,1", "2Д101А", false}, {"19", "0,1", "2Д101А", true},  // 30 V is not above 30
        {"12", "0,05", "Д7А", false}, {"12", "0,05", "Д7Б", false}, {"12", "0,05", "Д7В", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lists(Count(c.voltage, c.current, TellingCatalogue(), ","), c.type), c.listed)
            << c.voltage << " V, " << c.current << " A, " << c.type;
    }
}

TEST(Count, FindsNothingForCurrentsBetweenTheCatalogueRatings) {
    const auto voltages = VoltageLadder(",");
    for (const char* current : {"30", "35", "40", "200", "250", "500"}) {
        for (const std::string& voltage : voltages) {
            ASSERT_EQ(Count(voltage, current, BuiltInCatalogue(), ",").diodeTypes, Types{"Нет"})
                << voltage << " V, " << current << " A";
        }
    }
}

TEST(Count, ReadsTheCatalogueWithItsOwnCommaUnderAnySeparator) {
    for (const WorkedPair& pair : kWorkedPairs) {
        auto withPoint = [](std::string text) {
            for (char& c : text) if (c == ',') c = '.';
            return text;
        };
        const Results comma = Count(pair.voltage, pair.current, BuiltInCatalogue(), ",");
        const Results point = Count(withPoint(pair.voltage), withPoint(pair.current), BuiltInCatalogue(), ".");
        EXPECT_EQ(point.diodeTypes, comma.diodeTypes) << pair.voltage << " V, " << pair.current << " A";
        EXPECT_EQ(point.inputVoltage, withPoint(comma.inputVoltage));
    }
    EXPECT_EQ(Count("12", "1", BuiltInCatalogue(), "\u066B").inputVoltage, "15\u066B6");
}

TEST(Count, RefusesAnInputTextOfAnotherSeparator) {
    EXPECT_THROW(Count("10,5", "1", TellingCatalogue(), "."), common::ConversionError);
    EXPECT_THROW(Count("12", "0.5", TellingCatalogue(), ","), common::ConversionError);
    const DiodeCatalogue broken = {{"Д1", "0.1", "10"}};
    EXPECT_THROW(Count("12", "1", broken, ","), common::ConversionError);
}

TEST(Ladders, HoldTheirEntriesInRunOrder) {
    const auto voltages = VoltageLadder(",");
    ASSERT_EQ(voltages.size(), 241u);
    EXPECT_EQ(Types(voltages.begin() + 17, voltages.begin() + 22), (Types{"9,5", "10", "10,5", "10", "11"}));
    EXPECT_EQ(voltages[kDefaultVoltageIndex], "12");
    EXPECT_EQ(voltages[159], "149");
    EXPECT_EQ(voltages[160], "150");
    EXPECT_EQ(voltages[229], "495");
    EXPECT_EQ(voltages.back(), "1000");

    const auto currents = CurrentLadder(",");
    ASSERT_EQ(currents.size(), 119u);
    EXPECT_EQ(currents[0], "0,05");
    EXPECT_EQ(Types(currents.begin() + 17, currents.begin() + 21), (Types{"0,9", "0,95", "1", "1,1"}));
    EXPECT_EQ(currents[kDefaultCurrentIndex], "1");
    EXPECT_EQ(Types(currents.begin() + 58, currents.begin() + 61), (Types{"4,9", "5", "10"}));
    EXPECT_EQ(Types(currents.begin() + 77, currents.begin() + 80), (Types{"95", "100", "110"}));
    EXPECT_EQ(currents.back(), "500");
}

TEST(Ladders, EveryEntryIsTheExactDecimalOfItsStep) {
    // Entry k of a run reads as first + k × step, whatever the drift of the
    // binary running value; checked with integer arithmetic in hundredths.
    auto expected = [](std::initializer_list<std::array<long, 3>> runs) {
        Types texts;
        for (auto [first, step, entries] : runs) {
            for (long k = 0; k < entries; ++k) {
                const long v = first + k * step;
                std::string text = std::to_string(v / 100);
                if (v % 100) {
                    text += ',' + std::to_string(v % 100 / 10);
                    if (v % 10) text += std::to_string(v % 10);
                }
                texts.push_back(text);
            }
        }
        return texts;
    };
    EXPECT_EQ(VoltageLadder(","), expected({{100, 50, 20}, {1000, 100, 140}, {15000, 500, 70}, {50000, 5000, 11}}));
    EXPECT_EQ(CurrentLadder(","), expected({{5, 5, 19}, {100, 10, 40}, {500, 500, 19}, {10000, 1000, 41}}));
    EXPECT_EQ(CurrentLadder(".")[18], "0.95");
    EXPECT_EQ(CurrentLadder(".").size(), 119u);
}

TEST(Ladders, TheTwoTensGiveIdenticalResults) {
    const auto voltages = VoltageLadder(",");
    for (const std::string& current : CurrentLadder(",")) {
        const Results a = Count(voltages[18], current, BuiltInCatalogue(), ",");
        const Results b = Count(voltages[20], current, BuiltInCatalogue(), ",");
        EXPECT_EQ(a.inputVoltage, b.inputVoltage);
        EXPECT_EQ(a.filterCapacitance, b.filterCapacitance);
        EXPECT_EQ(a.diodeTypes, b.diodeTypes);
    }
}

TEST(Catalogue, ParsesRowsAndNamesTheLineOfAMalformedOne) {
    const DiodeCatalogue parsed = ParseCatalogue("Д1\t0,1\t10\nКД2А\t3\t70\r\n");
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[1].designation, "КД2А");
    EXPECT_EQ(parsed[1].ratedVoltage, "70");
    for (const char* bad : {"Д1\t0,1\t10\nД2\t0,1\n", "Д1\t0,1\t10\nД2\t0,1\t10\t5\n", "Д1\t0,1\t10\n\t1\t2\n",
                            "Д1\t0,1\t10\n\n"}) {
        try {
            ParseCatalogue(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const CatalogueError& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace rectifier
