// Checks of the built-in diode catalogue against every rule its rows obey:
// designation shape and alphabet, the prefix row counts, uniqueness, the
// shape of the rating texts, the exact multisets of both ratings, the stored
// order, the rows fixed by index, and the few facts stated about single rows.
//
// Each rule is a function from a catalogue to a list of violations, so the
// same code that passes the real table is shown, on deliberately broken
// copies of it, to catch the faults a hand edit of diodes.tsv tends to make.

#include "rectifier/diode_catalogue.h"

#include "common/number_text.h"
#include "rectifier/calculation.h"
#include "telling_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rectifier {
namespace {

using Violations = std::vector<std::string>;

// --- Catalogue rules ----------------------------------------------------------

constexpr std::size_t kRowCount = 804;

const std::map<std::string, int> kPrefixRows = {
    {"2Д", 223}, {"КД", 205}, {"Д", 139}, {"КЦ", 81}, {"2Ц", 49}, {"КДС", 38}, {"2ДС", 27}, {"ГД", 15},
    {"3А", 8},   {"МД", 7},   {"АД", 4},  {"1Д", 4},  {"2ДМ", 1}, {"1ЦИ", 1}, {"3Д", 1},   {"ДММ", 1},
};

// The rating multisets as stored. A rating is never stored above the figure
// its source gives (diodes-sources.tsv), nor raised to make up a count, so
// where a type's real figure lies below the value a count would call for,
// the count follows the type: Д18 at 0,016 A, Д2Ж at 0,006 A, 2Д204А and
// КД906В at 0,4 A, 1Д508А and 1Д508Б at 8 V, КД212Б and КД213В at 100 V,
// Д237Е at 200 V.
// No row carries 0,021 A or 0,009 A.
const std::map<std::string, int> kCurrentRows = {
    {"0,001", 9}, {"0,002", 18}, {"0,005", 46}, {"0,006", 2},  {"0,01", 68},  {"0,015", 10},
    {"0,016", 4}, {"0,02", 54},  {"0,025", 1},  {"0,03", 16},  {"0,035", 2}, {"0,04", 5},
    {"0,05", 63}, {"0,06", 2},   {"0,075", 6},  {"0,08", 1},  {"0,09", 1},  {"0,1", 59},  {"0,16", 1},
    {"0,18", 6},  {"0,2", 26},   {"0,3", 46},   {"0,35", 1},  {"0,4", 15},  {"0,5", 26},  {"0,6", 13},
    {"0,7", 7},   {"1", 62},     {"1,7", 5},    {"2", 10},    {"3", 49},    {"3,5", 8},   {"5", 31},
    {"6", 3},     {"10", 97},    {"16", 2},     {"20", 18},   {"30", 9},    {"200", 2},
};

const std::map<std::string, int> kVoltageRows = {
    {"1,5", 2},   {"2", 1},     {"3", 1},     {"5", 21},    {"8", 5},    {"9", 1},     {"10", 43},
    {"12", 9},    {"14", 1},    {"15", 27},   {"18", 3},    {"20", 36},  {"21", 3},    {"24", 9},
    {"25", 12},   {"30", 41},   {"35", 5},    {"40", 31},   {"50", 75},  {"60", 1},    {"70", 10},
    {"75", 20},   {"85", 1},    {"90", 1},    {"100", 79},  {"115", 1},  {"140", 3},   {"150", 7},
    {"200", 71},  {"210", 3},   {"250", 3},   {"280", 2},   {"300", 32}, {"350", 4},   {"400", 46},
    {"420", 4},   {"480", 1},   {"500", 25},  {"560", 4},   {"600", 38}, {"700", 8},   {"750", 1},
    {"800", 22},  {"1000", 20}, {"1200", 2},  {"1600", 4},  {"2000", 14}, {"3000", 2}, {"4000", 11},
    {"5000", 1},  {"6000", 13}, {"7000", 1},  {"8000", 7},  {"10000", 11}, {"12000", 2}, {"15000", 3},
};

// The only type numbers of five digits; each sorts as its first three.
const std::set<std::string> kFiveDigitTypes = {"Д10410", "Д10416", "Д10420", "Д20410",
                                               "Д20416", "Д20420", "Д41020"};

// The fifteen capital letters designations use, in alphabetical order.
constexpr std::u32string_view kLetters = U"АБВГДЕЖИКЛМНРСЦ";

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetter(char32_t c) { return kLetters.find(c) != std::u32string_view::npos; }

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Decodes UTF-8 of up to three bytes a character; false on anything else.
bool Decode(std::string_view text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return false;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : (b & 0x0F);
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            c = (c << 6) | (n & 0x3F);
        }
        out += c;
        i += extra + 1;
    }
    return true;
}

std::string CodePoint(char32_t c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    return out;
}

std::string Row(std::size_t i, const DiodeType& t) { return "row " + std::to_string(i) + " (" + t.designation + "): "; }

// Prefix, type number and suffix of a designation, as UTF-8; empty prefix
// when the designation does not start with letters (after an optional digit)
// followed by a digit.
struct Parts {
    std::string prefix, number, suffix;
};

Parts Split(const std::u32string& d) {
    Parts p;
    std::size_t i = (!d.empty() && IsDigit(d[0])) ? 1 : 0;
    const std::size_t letters = i;
    while (i < d.size() && !IsDigit(d[i])) ++i;
    if (i == letters || i == d.size()) return p;
    for (std::size_t k = 0; k < i; ++k) p.prefix += Utf8(d[k]);
    while (i < d.size() && IsDigit(d[i])) p.number += static_cast<char>(d[i++]);
    for (; i < d.size(); ++i) p.suffix += Utf8(d[i]);
    return p;
}

// Number by which a row sorts first: five-digit numbers count as three.
std::string SortNumber(const DiodeType& t) {
    std::u32string d;
    if (!Decode(t.designation, d)) return {};
    std::string n = Split(d).number;
    if (n.size() == 5) n.resize(3);
    return n;
}

Violations CheckRowCount(const DiodeCatalogue& c) {
    if (c.size() == kRowCount) return {};
    return {"[row-count] " + std::to_string(c.size()) + " rows, expected " + std::to_string(kRowCount)};
}

// Characters, length and prefix + number + suffix grammar of every designation.
Violations CheckDesignations(const DiodeCatalogue& c) {
    // Latin letters that look like the Cyrillic ones the catalogue uses.
    static const std::map<char32_t, const char*> kLatinTwins = {
        {U'A', "А"}, {U'B', "В"}, {U'C', "С"}, {U'E', "Е"}, {U'H', "Н"},
        {U'K', "К"}, {U'M', "М"}, {U'P', "Р"}, {U'T', "Т"}, {U'X', "Х"},
    };
    Violations v;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const DiodeType& t = c[i];
        std::u32string d;
        if (!Decode(t.designation, d)) {
            v.push_back(Row(i, t) + "[alphabet] not valid UTF-8");
            continue;
        }
        bool foreign = false;
        for (char32_t ch : d) {
            if (IsDigit(ch) || IsLetter(ch)) continue;
            foreign = true;
            const auto twin = kLatinTwins.find(ch);
            v.push_back(Row(i, t) + "[alphabet] character " + CodePoint(ch) +
                        (twin != kLatinTwins.end() ? std::string(" is a Latin letter in place of Cyrillic ") + twin->second
                                                   : std::string(" is outside the digits and the 15 capitals")));
        }
        if (d.size() < 3 || d.size() > 8)
            v.push_back(Row(i, t) + "[length] " + std::to_string(d.size()) + " characters, expected 3 to 8");
        if (foreign) continue;
        const Parts p = Split(d);
        if (!kPrefixRows.contains(p.prefix)) {
            v.push_back(Row(i, t) + "[shape] prefix \"" + p.prefix + "\" is not one of the 16");
            continue;
        }
        const bool five = kFiveDigitTypes.contains(t.designation);
        if (p.number.size() > 4 && !five)
            v.push_back(Row(i, t) + "[shape] type number " + p.number + " has more than four digits");
        if (five && p.number.size() != 5) v.push_back(Row(i, t) + "[shape] expected a five-digit number");
        std::u32string s;
        Decode(p.suffix, s);
        std::size_t k = 0;
        while (k < s.size() && IsLetter(s[k])) ++k;
        const std::size_t letters = k;
        while (k < s.size() && IsDigit(s[k])) ++k;
        const bool suffixOk = s.empty() || (letters >= 1 && letters <= 2 && k == s.size() && k - letters <= 2);
        if (!suffixOk || (five && !s.empty()))
            v.push_back(Row(i, t) + "[shape] suffix \"" + p.suffix + "\" is not 1-2 capitals and 0-2 digits");
    }
    return v;
}

Violations CheckUnique(const DiodeCatalogue& c) {
    Violations v;
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const auto [it, fresh] = seen.emplace(c[i].designation, i);
        if (!fresh) v.push_back(Row(i, c[i]) + "[unique] same designation as row " + std::to_string(it->second));
    }
    return v;
}

Violations CheckPrefixCounts(const DiodeCatalogue& c) {
    std::map<std::string, int> counted;
    for (const DiodeType& t : c) {
        std::u32string d;
        if (Decode(t.designation, d)) ++counted[Split(d).prefix];
    }
    Violations v;
    for (const auto& [prefix, n] : counted)
        if (!kPrefixRows.contains(prefix))
            v.push_back("[prefix-count] \"" + prefix + "\": " + std::to_string(n) + " rows, expected none");
    for (const auto& [prefix, n] : kPrefixRows)
        if (counted[prefix] != n)
            v.push_back("[prefix-count] \"" + prefix + "\": " + std::to_string(counted[prefix]) + " rows, expected " +
                        std::to_string(n));
    return v;
}

// No sign, blank or exponent; no leading zero except the one before a
// fraction; a comma and fractional digits without a trailing zero.
bool IsNumberText(std::string_view s) {
    const std::size_t comma = s.find(',');
    const std::string_view whole = s.substr(0, comma);
    if (whole.empty() || !std::all_of(whole.begin(), whole.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return false;
    if (whole.size() > 1 && whole[0] == '0') return false;
    if (comma == std::string_view::npos) return true;
    const std::string_view fraction = s.substr(comma + 1);
    return !fraction.empty() && fraction.back() != '0' &&
           std::all_of(fraction.begin(), fraction.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

Violations CheckNumberTexts(const DiodeCatalogue& c) {
    Violations v;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (!IsNumberText(c[i].ratedCurrent))
            v.push_back(Row(i, c[i]) + "[number-text] current \"" + c[i].ratedCurrent + "\"");
        if (!IsNumberText(c[i].ratedVoltage))
            v.push_back(Row(i, c[i]) + "[number-text] voltage \"" + c[i].ratedVoltage + "\"");
    }
    return v;
}

Violations CompareCounts(const std::map<std::string, int>& expected, const std::map<std::string, int>& counted,
                         const std::string& rule) {
    Violations v;
    std::set<std::string> texts;
    for (const auto& [text, n] : expected) texts.insert(text);
    for (const auto& [text, n] : counted) texts.insert(text);
    for (const std::string& text : texts) {
        const int want = expected.contains(text) ? expected.at(text) : 0;
        const int got = counted.contains(text) ? counted.at(text) : 0;
        if (want != got)
            v.push_back("[" + rule + "] \"" + text + "\": " + std::to_string(got) + " rows, expected " +
                        std::to_string(want));
    }
    return v;
}

Violations CheckRatingCounts(const DiodeCatalogue& c) {
    std::map<std::string, int> currents, voltages;
    for (const DiodeType& t : c) {
        ++currents[t.ratedCurrent];
        ++voltages[t.ratedVoltage];
    }
    Violations v = CompareCounts(kCurrentRows, currents, "current-count");
    for (std::string& s : CompareCounts(kVoltageRows, voltages, "voltage-count")) v.push_back(std::move(s));
    return v;
}

// By type number as text, then by the whole designation; UTF-8 bytes compare
// in code-point order, which puts digits before letters and the Cyrillic
// capitals in alphabetical order, and a string before its extensions.
Violations CheckOrder(const DiodeCatalogue& c) {
    Violations v;
    for (std::size_t i = 1; i < c.size(); ++i) {
        const auto before = std::make_pair(SortNumber(c[i - 1]), c[i - 1].designation);
        const auto after = std::make_pair(SortNumber(c[i]), c[i].designation);
        if (!(before < after))
            v.push_back(Row(i, c[i]) + "[order] does not sort after row " + std::to_string(i - 1) + " (" +
                        c[i - 1].designation + ")");
    }
    return v;
}

Violations CheckTellingRows(const DiodeCatalogue& c) {
    Violations v;
    for (const testing::TellingRow& row : testing::TellingRows()) {
        const DiodeType& want = row.type;
        if (row.index >= c.size()) {
            v.push_back("[telling] row " + std::to_string(row.index) + " (" + want.designation + ") is missing");
            continue;
        }
        const DiodeType& got = c[row.index];
        if (got.designation != want.designation || got.ratedCurrent != want.ratedCurrent ||
            got.ratedVoltage != want.ratedVoltage)
            v.push_back(Row(row.index, got) + "[telling] expected " + want.designation + " " + want.ratedCurrent +
                        " A " + want.ratedVoltage + " V, found " + got.ratedCurrent + " A " + got.ratedVoltage + " V");
    }
    return v;
}

// The facts stated about single rows, and the numbers whose every row is a
// telling row.
Violations CheckStatements(const DiodeCatalogue& c) {
    Violations v;
    const auto designations = [&](auto pick) {
        std::vector<std::string> out;
        for (const DiodeType& t : c)
            if (pick(t)) out.push_back(t.designation);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto expect = [&](const std::string& what, std::vector<std::string> got, std::vector<std::string> want) {
        std::sort(want.begin(), want.end());
        if (got != want) {
            std::string list;
            for (const std::string& d : got) list += " " + d;
            v.push_back("[statement] " + what + ":" + (list.empty() ? " none" : list));
        }
    };
    const auto it = std::find_if(c.begin(), c.end(), [](const DiodeType& t) { return t.designation == "Д101А"; });
    if (it == c.end() || it->ratedCurrent != "0,001") v.push_back("[statement] Д101А is not a 0,001 A row");
    expect("rows at 200 A", designations([](const DiodeType& t) { return t.ratedCurrent == "200"; }),
           {"2Д423А", "2Д423Б"});
    expect("rows at 15000 V", designations([](const DiodeType& t) { return t.ratedVoltage == "15000"; }),
           {"2Ц110Б", "КЦ201Е", "2Ц202Е"});
    expect("rows at 1,5 V", designations([](const DiodeType& t) { return t.ratedVoltage == "1,5"; }),
           {"2Д422А", "2Д422Б"});
    for (const std::string number : {"104", "202", "7"}) {
        std::vector<std::string> telling;
        for (const testing::TellingRow& row : testing::TellingRows())
            if (SortNumber(row.type) == number) telling.push_back(row.type.designation);
        expect("rows of number " + number,
               designations([&](const DiodeType& t) { return SortNumber(t) == number; }), telling);
    }
    return v;
}

Violations AllViolations(const DiodeCatalogue& c) {
    Violations all;
    for (const auto check : {CheckRowCount, CheckDesignations, CheckUnique, CheckPrefixCounts, CheckNumberTexts,
                             CheckRatingCounts, CheckOrder, CheckTellingRows, CheckStatements})
        for (std::string& s : check(c)) all.push_back(std::move(s));
    return all;
}

std::string Joined(const Violations& v) {
    std::string out;
    for (const std::string& s : v) out += s + "\n";
    return out;
}

bool Mentions(const Violations& v, std::string_view what) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(what) != std::string::npos; });
}

// --- The built-in catalogue ---------------------------------------------------

TEST(Catalogue, BuiltInBreaksNoRule) {
    const Violations v = AllViolations(BuiltInCatalogue());
    EXPECT_TRUE(v.empty()) << v.size() << " violations:\n" << Joined(v);
}

TEST(Catalogue, FirstAndLastRows) {
    const DiodeCatalogue& c = BuiltInCatalogue();
    ASSERT_EQ(c.size(), kRowCount);
    EXPECT_EQ(c.front().designation, "Д1004");
    EXPECT_EQ(c.back().designation, "2Д926А");
    // The ratings read as numbers under the comma the catalogue is written with.
    EXPECT_EQ(common::ParseNumber(c[82].ratedCurrent, ","), 0.001);
    EXPECT_EQ(common::ParseNumber(c[576].ratedVoltage, ","), 1.5);
    EXPECT_EQ(common::ParseNumber(c[79].ratedVoltage, ","), 15000);
}

// The numbers read once with the built-in catalogue are the very numbers its
// texts give, so a recalculation that compares them lists the same types as
// one that reads the texts on every pass (as it does for any other catalogue).
TEST(Catalogue, RatingsReadOnceAreTheNumbersOfTheTexts) {
    const DiodeCatalogue& c = BuiltInCatalogue();
    const std::vector<RatedValues>& ratings = BuiltInRatings();
    ASSERT_EQ(ratings.size(), c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ratings[i].current),
                  std::bit_cast<std::uint64_t>(common::ParseNumber(c[i].ratedCurrent, ",")))
            << Row(i, c[i]);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ratings[i].voltage),
                  std::bit_cast<std::uint64_t>(common::ParseNumber(c[i].ratedVoltage, ",")))
            << Row(i, c[i]);
    }
    const DiodeCatalogue copy = c;  // not the built-in object: read on every pass
    const std::vector<std::string> voltages = VoltageLadder(",");
    const std::vector<std::string> currents = CurrentLadder(",");
    for (std::size_t v = 0; v < voltages.size(); v += 10)
        for (std::size_t a = 0; a < currents.size(); a += 5)
            EXPECT_EQ(Count(voltages[v], currents[a], c, ",").diodeTypes,
                      Count(voltages[v], currents[a], copy, ",").diodeTypes)
                << voltages[v] << " V, " << currents[a] << " A";
}

// --- Broken copies: each rule catches the fault it is there for ---------------

std::size_t IndexOf(const DiodeCatalogue& c, std::string_view designation) {
    const auto it = std::find_if(c.begin(), c.end(), [&](const DiodeType& t) { return t.designation == designation; });
    return static_cast<std::size_t>(it - c.begin());
}

// Index of the first row whose designation holds the letter.
std::size_t RowWithLetter(const DiodeCatalogue& c, std::string_view letter) {
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].designation.find(letter) != std::string::npos) return i;
    return c.size();
}

struct Fault {
    const char* name;
    std::function<void(DiodeCatalogue&)> apply;
    std::vector<std::string> expected;  // texts every one of which some violation holds
};

TEST(Catalogue, RulesCatchBrokenCopies) {
    const DiodeCatalogue& original = BuiltInCatalogue();
    const std::size_t kd103 = IndexOf(original, "КД103А");  // between telling rows
    const std::vector<Fault> faults = {
        {"two neighbours swapped",
         [](DiodeCatalogue& c) { std::swap(c[12], c[13]); },
         {"row 13 (" + original[12].designation + "): [order]"}},
        {"a row moved out of its number",
         [](DiodeCatalogue& c) { std::rotate(c.begin() + 40, c.begin() + 41, c.begin() + 60); },
         {"[order]"}},
        {"trailing zero in a fraction",
         [kd103](DiodeCatalogue& c) { c[kd103].ratedCurrent = "0,10"; },
         {"row " + std::to_string(kd103) + " (КД103А): [number-text] current \"0,10\""}},
        {"point instead of comma",
         [kd103](DiodeCatalogue& c) { c[kd103].ratedCurrent = "0.1"; },
         {"[number-text] current \"0.1\"", "[current-count] \"0.1\""}},
        {"leading zero", [kd103](DiodeCatalogue& c) { c[kd103].ratedVoltage = "050"; }, {"[number-text] voltage \"050\""}},
        {"missing zero before the comma",
         [kd103](DiodeCatalogue& c) { c[kd103].ratedCurrent = ",1"; },
         {"[number-text] current \",1\""}},
        {"duplicate designation",
         [kd103](DiodeCatalogue& c) { c[kd103 + 1].designation = c[kd103].designation; },
         {"[unique] same designation as row " + std::to_string(kd103)}},
        {"current count one off",
         [kd103](DiodeCatalogue& c) { c[kd103].ratedCurrent = "0,05"; },
         {"[current-count] \"0,1\": 58 rows, expected 59", "[current-count] \"0,05\": 64 rows, expected 63"}},
        {"voltage count one off",
         [kd103](DiodeCatalogue& c) { c[kd103].ratedVoltage = "60"; },
         {"[voltage-count] \"60\": 2 rows, expected 1"}},
        {"rating value outside the set",
         [kd103](DiodeCatalogue& c) { c[kd103].ratedCurrent = "0,15"; },
         {"[current-count] \"0,15\": 1 rows, expected 0"}},
        {"a row too few", [](DiodeCatalogue& c) { c.pop_back(); }, {"[row-count] 803 rows", "[telling] row 803"}},
        {"prefix count one off",
         [kd103](DiodeCatalogue& c) { c[kd103].designation = "МД103А"; },
         {"[prefix-count] \"КД\": 204 rows", "[prefix-count] \"МД\": 8 rows"}},
        {"unknown prefix",
         [kd103](DiodeCatalogue& c) { c[kd103].designation = "КС103А"; },
         {"[shape] prefix \"КС\"", "[prefix-count] \"КС\": 1 rows, expected none"}},
        {"five digits where only the seven may have them",
         [kd103](DiodeCatalogue& c) { c[kd103].designation = "КД10310"; },
         {"[shape] type number 10310"}},
        {"suffix of three letters",
         [kd103](DiodeCatalogue& c) { c[kd103].designation = "КД103АБВ"; },
         {"[shape] suffix \"АБВ\""}},
        {"too long", [kd103](DiodeCatalogue& c) { c[kd103].designation = "КД1031АБ1"; }, {"[length] 9 characters"}},
        {"blank in a designation",
         [kd103](DiodeCatalogue& c) { c[kd103].designation = "КД103 А"; },
         {"[alphabet] character U+0020"}},
        {"telling row changed",
         [](DiodeCatalogue& c) { c[149].ratedCurrent = "5"; },
         {"row 149 (КД202А): [telling] expected КД202А 3,5 A 35 V, found 5 A 35 V"}},
        {"extra row of a number whose rows are all fixed",
         [](DiodeCatalogue& c) { c[40].designation = "МД104"; },
         {"[statement] rows of number 104"}},
        {"Д101А off the smallest current",
         [](DiodeCatalogue& c) { std::swap(c[IndexOf(c, "Д101А")].ratedCurrent, c[IndexOf(c, "Д101")].ratedCurrent); },
         {"[statement] Д101А is not a 0,001 A row"}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        DiodeCatalogue broken = original;
        fault.apply(broken);
        const Violations v = AllViolations(broken);
        for (const std::string& text : fault.expected) EXPECT_TRUE(Mentions(v, text)) << text << "\nfound:\n" << Joined(v);
    }
}

TEST(Catalogue, LatinTwinsOfCyrillicLettersAreCaught) {
    const DiodeCatalogue& original = BuiltInCatalogue();
    const std::pair<const char*, const char*> twins[] = {
        {"А", "A"}, {"К", "K"}, {"Е", "E"}, {"Р", "P"}, {"С", "C"}, {"М", "M"}, {"Н", "H"}, {"В", "B"},
    };
    for (const auto& [cyrillic, latin] : twins) {
        SCOPED_TRACE(std::string(cyrillic) + " -> Latin " + latin);
        const std::size_t i = RowWithLetter(original, cyrillic);
        ASSERT_LT(i, original.size());
        DiodeCatalogue broken = original;
        std::string& d = broken[i].designation;
        d.replace(d.find(cyrillic), std::string_view(cyrillic).size(), latin);
        const Violations v = AllViolations(broken);
        EXPECT_TRUE(Mentions(v, Row(i, broken[i]) + "[alphabet] character " +
                                    CodePoint(static_cast<char32_t>(latin[0])) + " is a Latin letter in place of Cyrillic " + cyrillic))
            << Joined(v);
    }
}

// --- Provenance ---------------------------------------------------------------

// One line of diodes-sources.tsv: where the two ratings of a row come from,
// the figure each source gives (empty when no source gives one), and the
// sources that name the type at all.
struct Provenance {
    std::string designation, currentSource, currentFigure, voltageSource, voltageFigure, note, names;
};

// The two ways a line says that no source backs a rating.
const std::set<std::string> kUnconfirmed = {"series pattern, not confirmed", "fixed row, not confirmed"};

// The sources the header of diodes-sources.tsv describes: model libraries,
// which name a type by a model, reference pages read here, and listings that
// name a type but could not be read.
const std::set<std::string> kLibraries = {"standard.dio", "cmp/standard.dio", "RusDiodes.lib"};
const std::set<std::string> kPages = {"elektrouzel.ru Д20", "rudatasheet.ru Д248", "asest.com Д310",
                                      "155la3.ru Д2", "studopedia.net 2Д213"};
const std::set<std::string> kListings = {"dnamemory.ru Д242–Д248", "bitbucket Д245–Д248", "bitbucket КЦ402",
                                         "rc74.ru Д2"};
// The one library whose figures are simulation settings rather than ratings.
constexpr std::string_view kSettingsOnly = "RusDiodes.lib";

std::vector<std::string> SplitOn(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + separator.size();
    }
}

// The designation in the Latin letters the model libraries name types with.
std::string Latin(const std::string& designation) {
    static const std::map<char32_t, char> kLatin = {
        {U'А', 'A'}, {U'Б', 'B'}, {U'В', 'V'}, {U'Г', 'G'}, {U'Д', 'D'}, {U'Е', 'E'}, {U'Ж', 'J'}, {U'И', 'I'},
        {U'К', 'K'}, {U'Л', 'L'}, {U'М', 'M'}, {U'Н', 'N'}, {U'Р', 'P'}, {U'С', 'S'}, {U'Ц', 'Z'},
    };
    std::u32string d;
    std::string out;
    if (!Decode(designation, d)) return out;
    for (char32_t ch : d) out += IsDigit(ch) ? static_cast<char>(ch) : kLatin.contains(ch) ? kLatin.at(ch) : '?';
    return out;
}

// LTspice names a model exactly by the designation; the Qucs library also
// marks second models with a leading Q and drops the D of the Д2xx types.
bool NamesType(const std::string& library, const std::string& model, const std::string& designation) {
    const std::string latin = Latin(designation);
    if (model == latin) return true;
    if (library != kSettingsOnly) return false;
    return model == "Q" + latin || (latin.starts_with('D') && model == latin.substr(1));
}

// A SPICE number: decimal digits with an optional k, m or u multiplier.
bool SpiceValue(std::string_view text, double& value) {
    double scale = 1;
    if (!text.empty() && std::string_view("kKmu").find(text.back()) != std::string_view::npos) {
        scale = text.back() == 'm' ? 1e-3 : text.back() == 'u' ? 1e-6 : 1e3;
        text.remove_suffix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; }))
        return false;
    if (std::count(text.begin(), text.end(), '.') > 1 || text == ".") return false;
    value = common::ParseNumber(text, ".") * scale;
    return true;
}

// Lines starting with '#' are comments; every other line has seven
// tab-separated fields, the note and the naming sources possibly empty.
std::vector<Provenance> ParseProvenance(std::string_view tsv, Violations& v) {
    std::vector<Provenance> rows;
    std::size_t lineNumber = 0;
    while (!tsv.empty()) {
        ++lineNumber;
        const std::size_t end = tsv.find('\n');
        const std::string_view line = tsv.substr(0, end);
        tsv.remove_prefix(end == std::string_view::npos ? tsv.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> fields = SplitOn(line, "\t");
        if (fields.size() != 7) {
            v.push_back("[provenance] line " + std::to_string(lineNumber) + ": " + std::to_string(fields.size()) +
                        " fields, expected 7");
            continue;
        }
        rows.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return rows;
}

// The sources a line names its type by, each "<library> <model>" or "<page>",
// those only listed apart.
struct Naming {
    std::set<std::string> read;  // every source read, models one by one
    bool listed = false;
};

Naming CheckNames(std::size_t i, const DiodeType& t, const Provenance& p, Violations& v) {
    Naming naming;
    for (const std::string& entry : SplitOn(p.names, "; ")) {
        if (entry.starts_with("listed in ") && entry.ends_with(", not checked")) {
            const std::string listing = entry.substr(10, entry.size() - 10 - 13);
            if (!kListings.contains(listing)) v.push_back(Row(i, t) + "[names] unknown listing \"" + listing + "\"");
            naming.listed = true;
            continue;
        }
        if (naming.listed) v.push_back(Row(i, t) + "[names] \"" + entry + "\" after a listing not checked");
        if (kPages.contains(entry)) {
            naming.read.insert(entry);
            continue;
        }
        const std::size_t space = entry.find(' ');
        const std::string library = entry.substr(0, space);
        if (space == std::string::npos || !kLibraries.contains(library)) {
            v.push_back(Row(i, t) + "[names] unknown source \"" + entry + "\"");
            continue;
        }
        for (const std::string& model : SplitOn(std::string_view(entry).substr(space + 1), ", ")) {
            if (!NamesType(library, model, t.designation))
                v.push_back(Row(i, t) + "[names] " + library + " model " + model + " is not " + t.designation);
            naming.read.insert(library + " " + model);
        }
    }
    return naming;
}

// Each source of a rating names the type, and a model library's figure is the
// parameter it quotes: Iave and Vpk as they stand, Bv to the whole volt it is
// fitted to.
void CheckRatingSource(std::size_t i, const DiodeType& t, const char* what, const std::string& source,
                       const std::string& figure, const Naming& naming, Violations& v) {
    for (const std::string& part : SplitOn(source, "; ")) {
        const std::size_t colon = part.find(": ");
        if (colon != std::string::npos && kPages.contains(part.substr(0, colon))) {
            if (!naming.read.contains(part.substr(0, colon)))
                v.push_back(Row(i, t) + "[names] " + what + " source " + part.substr(0, colon) +
                            " is not among the sources that name the type");
            continue;
        }
        const std::vector<std::string> words = SplitOn(part, " ");
        const std::size_t equals = words.size() == 3 ? words[2].find('=') : std::string::npos;
        if (equals == std::string::npos || !kLibraries.contains(words[0]) || words[0] == kSettingsOnly) {
            v.push_back(Row(i, t) + "[provenance] " + what + " source \"" + part + "\" is not a rating source");
            continue;
        }
        if (!naming.read.contains(words[0] + " " + words[1]))
            v.push_back(Row(i, t) + "[names] " + what + " source " + words[0] + " " + words[1] +
                        " is not among the sources that name the type");
        const std::string parameter = words[2].substr(0, equals);
        double value = 0;
        const bool current = std::string_view(what) == "current";
        if ((current ? parameter != "Iave" : parameter != "Vpk" && parameter != "Bv") ||
            !SpiceValue(std::string_view(words[2]).substr(equals + 1), value)) {
            v.push_back(Row(i, t) + "[provenance] " + what + " source \"" + part + "\" quotes no " + what +
                        " rating");
            continue;
        }
        const double expected = parameter == "Bv" ? std::round(value) : value;
        const double given = common::ParseNumber(figure, kCatalogueDecimalSeparator);
        if (std::abs(given - expected) > 1e-9 * expected)
            v.push_back(Row(i, t) + "[provenance] " + what + " figure " + figure + " does not match " + words[2]);
    }
}

// One line per row in the same order, a figure exactly where a source is
// named, no stored rating above its source's figure, and every naming source
// one the header describes, its model the designation.
Violations CheckProvenance(const DiodeCatalogue& c, const std::vector<Provenance>& sources) {
    Violations v;
    if (sources.size() != c.size())
        v.push_back("[provenance] " + std::to_string(sources.size()) + " lines for " + std::to_string(c.size()) +
                    " rows");
    for (std::size_t i = 0; i < std::min(c.size(), sources.size()); ++i) {
        const Provenance& p = sources[i];
        if (p.designation != c[i].designation) {
            v.push_back(Row(i, c[i]) + "[provenance] line names " + p.designation);
            continue;
        }
        const Naming naming = CheckNames(i, c[i], p, v);
        const auto rating = [&](const char* what, const std::string& stored, const std::string& source,
                                const std::string& figure) {
            if (source.empty()) {
                v.push_back(Row(i, c[i]) + "[provenance] no source for the " + what);
            } else if (figure.empty()) {
                if (!kUnconfirmed.contains(source))
                    v.push_back(Row(i, c[i]) + "[provenance] " + what + " source \"" + source + "\" gives no figure");
            } else if (kUnconfirmed.contains(source)) {
                v.push_back(Row(i, c[i]) + "[provenance] " + what + " figure " + figure + " without a source");
            } else if (!IsNumberText(figure)) {
                v.push_back(Row(i, c[i]) + "[provenance] " + what + " figure \"" + figure + "\" is not a number text");
            } else {
                CheckRatingSource(i, c[i], what, source, figure, naming, v);
                if (common::ParseNumber(stored, kCatalogueDecimalSeparator) >
                    common::ParseNumber(figure, kCatalogueDecimalSeparator))
                    v.push_back(Row(i, c[i]) + "[provenance] " + what + " " + stored + " above " + figure + " (" +
                                source + ")");
            }
        };
        rating("current", c[i].ratedCurrent, p.currentSource, p.currentFigure);
        rating("voltage", c[i].ratedVoltage, p.voltageSource, p.voltageFigure);
    }
    return v;
}

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Provenance> BuiltInProvenance() {
    Violations v;
    std::vector<Provenance> rows = ParseProvenance(ReadFile(DIODE_SOURCES_TSV), v);
    EXPECT_TRUE(v.empty()) << Joined(v);
    return rows;
}

TEST(Provenance, EveryRowHasItsLineAndNoRatingExceedsItsSource) {
    const std::vector<Provenance> sources = BuiltInProvenance();
    const Violations v = CheckProvenance(BuiltInCatalogue(), sources);
    EXPECT_TRUE(v.empty()) << v.size() << " violations:\n" << Joined(v);
    // How much of the catalogue a source backs, as docs/diode-catalogue.md
    // and the Russian manual give it.
    int ratings = 0, rows = 0, both = 0, named = 0, listedOnly = 0;
    for (const Provenance& p : sources) {
        const int sourced = !p.currentFigure.empty() + !p.voltageFigure.empty();
        ratings += sourced;
        rows += sourced > 0;
        both += sourced == 2;
        Violations ignored;
        const Naming naming = CheckNames(0, {p.designation, "", ""}, p, ignored);
        named += !naming.read.empty();
        listedOnly += naming.read.empty() && naming.listed;
    }
    EXPECT_EQ(ratings, 76);
    EXPECT_EQ(rows, 61);
    EXPECT_EQ(both, 15);
    EXPECT_EQ(named, 95);
    EXPECT_EQ(listedOnly, 12);
}

TEST(Provenance, CatchesBrokenCopies) {
    const DiodeCatalogue& catalogue = BuiltInCatalogue();
    const std::vector<Provenance> original = BuiltInProvenance();
    const auto at = [&](std::string_view designation) {
        const std::size_t i = IndexOf(catalogue, designation);
        EXPECT_LT(i, catalogue.size()) << designation;
        return std::min(i, catalogue.size() - 1);
    };
    const std::size_t d18 = at("Д18"), kd213v = at("КД213В"), kc106g = at("КЦ106Г"), d9b = at("Д9Б"),
                      kd203b = at("КД203Б"), d310 = at("Д310"), d242 = at("Д242"), d237a = at("Д237А");
    const auto row = [&](std::size_t i) { return "row " + std::to_string(i) + " (" + catalogue[i].designation + "): "; };
    struct Case {
        const char* name;
        std::function<void(DiodeCatalogue&, std::vector<Provenance>&)> apply;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a line missing", [](DiodeCatalogue&, std::vector<Provenance>& p) { p.pop_back(); },
         "[provenance] 803 lines for 804 rows"},
        {"two lines swapped", [](DiodeCatalogue&, std::vector<Provenance>& p) { std::swap(p[12], p[13]); },
         "row 12 (" + catalogue[12].designation + "): [provenance] line names " + original[13].designation},
        {"a current above its source",
         [d18](DiodeCatalogue& c, std::vector<Provenance>&) { c[d18].ratedCurrent = "0,021"; },
         row(d18) + "[provenance] current 0,021 above 0,016"},
        {"a voltage above its source",
         [kd213v](DiodeCatalogue& c, std::vector<Provenance>&) { c[kd213v].ratedVoltage = "200"; },
         row(kd213v) + "[provenance] voltage 200 above 100"},
        {"a figure without a source",
         [](DiodeCatalogue&, std::vector<Provenance>& p) { p[0].currentFigure = "0,1"; },
         "row 0 (Д1004): [provenance] current figure 0,1 without a source"},
        {"a source without a figure",
         [d18](DiodeCatalogue&, std::vector<Provenance>& p) { p[d18].voltageFigure.clear(); },
         "[provenance] voltage source \"standard.dio D18 Vpk=20\" gives no figure"},
        {"a figure with a point",
         [d18](DiodeCatalogue&, std::vector<Provenance>& p) { p[d18].currentFigure = "0.016"; },
         "[provenance] current figure \"0.016\" is not a number text"},
        {"no source at all", [](DiodeCatalogue&, std::vector<Provenance>& p) { p[5].voltageSource.clear(); },
         "row 5 (Д1008): [provenance] no source for the voltage"},
        {"a figure other than the parameter quoted",
         [d9b](DiodeCatalogue&, std::vector<Provenance>& p) { p[d9b].currentFigure = "0,9"; },
         row(d9b) + "[provenance] current figure 0,9 does not match Iave=90m"},
        {"a breakdown figure not rounded to its volt",
         [kd203b](DiodeCatalogue&, std::vector<Provenance>& p) { p[kd203b].voltageFigure = "799"; },
         row(kd203b) + "[provenance] voltage figure 799 does not match Bv=799.9"},
        {"a current quoted from a voltage parameter",
         [kc106g](DiodeCatalogue&, std::vector<Provenance>& p) { p[kc106g].currentSource = "cmp/standard.dio KZ106G Vpk=10000"; },
         row(kc106g) + "[provenance] current source \"cmp/standard.dio KZ106G Vpk=10000\" quotes no current rating"},
        {"a simulation setting given as a rating",
         [d237a](DiodeCatalogue&, std::vector<Provenance>& p) { p[d237a].voltageSource = "RusDiodes.lib 237A Bv=200"; },
         row(d237a) + "[provenance] voltage source \"RusDiodes.lib 237A Bv=200\" is not a rating source"},
        {"the neighbour's model",
         [kd213v](DiodeCatalogue&, std::vector<Provenance>& p) { p[kd213v].names = "standard.dio KD213G"; },
         row(kd213v) + "[names] standard.dio model KD213G is not КД213В"},
        {"a rating source that does not name the type",
         [kc106g](DiodeCatalogue&, std::vector<Provenance>& p) { p[kc106g].names.clear(); },
         row(kc106g) + "[names] voltage source cmp/standard.dio KZ106G is not among the sources that name the type"},
        {"a page rating source that does not name the type",
         [d310](DiodeCatalogue&, std::vector<Provenance>& p) { p[d310].names = "standard.dio D310"; },
         row(d310) + "[names] current source asest.com Д310 is not among the sources that name the type"},
        {"a source the header does not describe",
         [d18](DiodeCatalogue&, std::vector<Provenance>& p) { p[d18].names += "; spice.lib D18"; },
         row(d18) + "[names] unknown source \"spice.lib D18\""},
        {"a listing the header does not describe",
         [d242](DiodeCatalogue&, std::vector<Provenance>& p) { p[d242].names = "listed in a forum, not checked"; },
         row(d242) + "[names] unknown listing \"a forum\""},
        {"a Qucs spelling in an LTspice library",
         [d237a](DiodeCatalogue&, std::vector<Provenance>& p) { p[d237a].names = "standard.dio 237A"; },
         row(d237a) + "[names] standard.dio model 237A is not Д237А"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        DiodeCatalogue c = catalogue;
        std::vector<Provenance> p = original;
        item.apply(c, p);
        const Violations v = CheckProvenance(c, p);
        EXPECT_TRUE(Mentions(v, item.expected)) << item.expected << "\nfound:\n" << Joined(v);
    }
    Violations malformed;
    ParseProvenance("# comment\nД1004\tx\t\ty\t\t\n", malformed);
    EXPECT_TRUE(Mentions(malformed, "[provenance] line 2: 6 fields, expected 7")) << Joined(malformed);
}

// --- Recommendations drawn from the whole catalogue ---------------------------

using Types = std::vector<std::string>;

struct WorkedPair {
    const char* voltage;
    const char* current;
    Types tellingTypes;  // the list when the catalogue holds only the telling rows
};

const Types kDefaultTypes = {"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КЦ402Е"};
const Types kHighBandTypes = {"2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202В",
                              "КД202Г", "КД202Д", "КД202Е", "Д242Б"};

const WorkedPair kWorkedPairs[] = {
    {"12", "1", kDefaultTypes},
    {"12", "0,05", {"2Д101А", "2ДМ101А", "Д11", "2Д925А", "2Д925Б"}},
    {"12", "0,1", {"2Д101А", "2ДМ101А", "Д11", "Д202", "Д7А", "Д7Б", "Д7В", "2Д925А", "2Д925Б"}},
    {"12", "0,95", kDefaultTypes},
    {"12", "1,1", kHighBandTypes},
    {"12", "3", {"Д10410", "КД202А", "КД202Б", "КД202В", "КД202Г", "КД202Д", "КД202Е", "Д242", "Д242А", "Д242Б"}},
    {"10", "1", kDefaultTypes},
    {"13", "1,1", kHighBandTypes},
    {"20", "1",
     {"2Д202В", "2Д202Д", "2Д202Ж", "2Д202К", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КД202И", "КД202Л", "КЦ402Д",
      "КЦ402Е"}},
    {"21", "1",
     {"2Д202В", "2Д202Д", "2Д202Ж", "2Д202К", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КД202И", "КД202Л", "КЦ402В",
      "КЦ402Г", "КЦ402Д", "КЦ402Е"}},
    {"1,5", "0,15", {}},
    {"2,5", "2,3", {"КД202А", "КД202Б"}},
    {"1", "0,05", {"2Д630Б", "КД923А"}},
    {"1000", "0,05", {"Д1004", "Д1005Б", "Д1006", "Д1007", "2Ц110А"}},
    {"19", "0,1", {"2Д101А", "2ДМ101А", "Д11", "Д202", "Д7А", "Д7Б", "Д7В", "Д7Г", "2Д925А", "2Д925Б"}},
    {"20", "0,1", {"Д202", "Д7А", "Д7Б", "Д7В", "Д7Г"}},
};

bool IsSubsequence(const Types& part, const Types& whole) {
    auto it = whole.begin();
    for (const std::string& d : part) {
        it = std::find(it, whole.end(), d);
        if (it == whole.end()) return false;
        ++it;
    }
    return true;
}

// The rows whose ratings lie strictly inside the windows, in catalogue order.
Types Fitting(const DiodeCatalogue& c, const Results& r) {
    Types out;
    for (const DiodeType& t : c) {
        const double current = common::ParseNumber(t.ratedCurrent, ",");
        const double voltage = common::ParseNumber(t.ratedVoltage, ",");
        if (current > r.currentWindowMin && current < r.currentWindowMax && voltage > r.voltageWindowMin &&
            voltage < r.voltageWindowMax)
            out.push_back(t.designation);
    }
    if (out.empty()) out.push_back(kNoFittingType);
    return out;
}

TEST(CatalogueRecommendations, KeepTheTellingRowResultsInOrder) {
    for (const WorkedPair& pair : kWorkedPairs) {
        SCOPED_TRACE(std::string(pair.voltage) + " V, " + pair.current + " A");
        const Results r = Count(pair.voltage, pair.current, BuiltInCatalogue(), ",");
        EXPECT_TRUE(IsSubsequence(pair.tellingTypes, r.diodeTypes)) << Joined(r.diodeTypes);
        // Every extra entry is there because it fits, and nothing that fits is left out.
        EXPECT_EQ(r.diodeTypes, Fitting(BuiltInCatalogue(), r));
    }
}

TEST(CatalogueRecommendations, CurrentsAboveEveryRatingWindowGiveNone) {
    std::vector<std::string> currents = {"30", "35", "40"};
    for (int a = 200; a <= 500; a += 10) currents.push_back(std::to_string(a));
    for (const std::string& current : currents)
        for (const char* voltage : {"1", "12", "100", "495", "1000"})
            EXPECT_EQ(Count(voltage, current, BuiltInCatalogue(), ",").diodeTypes, Types{kNoFittingType})
                << voltage << " V, " << current << " A";
}

}  // namespace
}  // namespace rectifier
