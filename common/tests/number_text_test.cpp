#include "common/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

using common::ConversionError;
using common::FormatNumber;
using common::ParseNumber;

const char* const kArabicSeparator = "\u066B";

struct FormatCase {
    double value;
    const char* text;
};

TEST(FormatNumber, RoundsOnceToFifteenDigitsInPlainNotation) {
    const FormatCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {10.5, "10,5"},
        {0.05, "0,05"},
        {0.001, "0,001"},
        {-2.5, "-2,5"},
        {16000000.0, "16000000"},
        {1e20, "100000000000000000000"},
        {1e-7, "0,0000001"},
        // Drifted list values show as the decimal they stand for.
        {0.95000000000000029, "0,95"},
        {4.0000000000000027, "4"},
        {4.999999999999999, "5"},
        {0.1 + 0.2, "0,3"},
        // Fifteen digits, not the shortest round trip: 0.1 + 0.7 is
        // 0.7999999999999999 and reads back differently from 0,8.
        {0.1 + 0.7, "0,8"},
        {123456789012345678.0, "123456789012346000"},
        {1.23456789012345e-5, "0,0000123456789012345"},
        // Rounded once from the exact binary value: 0.1234567890123455 is
        // stored just below the tie and rounds down; rounding first to 17
        // digits would have made it a tie and rounded up.
        {0.1234567890123455, "0,123456789012345"},
        // An exact tie rounds to even.
        {1000000000000005.0, "1000000000000000"},
        {1000000000000015.0, "1000000000000020"},
        {std::numeric_limits<double>::max(),
         "179769313486232000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, ","), c.text) << c.value;
}

TEST(FormatNumber, UsesTheGivenSeparatorWhateverItsLength) {
    EXPECT_EQ(FormatNumber(10.5, "."), "10.5");
    EXPECT_EQ(FormatNumber(10.5, kArabicSeparator), "10\u066B5");
    EXPECT_EQ(FormatNumber(0.25, kArabicSeparator), "0\u066B25");
    EXPECT_EQ(FormatNumber(12.0, kArabicSeparator), "12");
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::string text = FormatNumber(tiny, ",");
    EXPECT_EQ(text.substr(0, 2), "0,");
    EXPECT_EQ(text.substr(text.size() - 15), "494065645841247");
    EXPECT_EQ(text.size(), 2u + 323 + 15);  // "0," then 323 zeros
}

struct ParseCase {
    const char* text;
    const char* separator;
    double value;
};

TEST(ParseNumber, AcceptsItsShapeAndReturnsTheNearestBinary64) {
    const ParseCase cases[] = {
        {"12", ",", 12},
        {"10,5", ",", 10.5},
        {"10.5", ".", 10.5},
        {"10\u066B5", kArabicSeparator, 10.5},
        {"0,95", ",", 0.95},
        {"  -1,5  ", ",", -1.5},
        {"+3", ",", 3},
        {"12,", ",", 12},
        {",5", ",", 0.5},
        {"1e3", ",", 1000},
        {"2,5E-2", ",", 0.025},
        {"1E+2", ",", 100},
        {"007", ",", 7},
        {"0,1000000000000000055511151231257827", ",", 0.1},
        // Halfway between 1 and the next binary64 above it: ties to even.
        {"1,00000000000000011102230246251565404236316680908203125", ",", 1.0},
        {"1,00000000000000011102230246251565404236316680908203126", ",", 1.0000000000000002},
        {"1,7976931348623157e308", ",", std::numeric_limits<double>::max()},
        {"4,9406564584124654e-324", ",", std::numeric_limits<double>::denorm_min()},
        {"1e-400", ",", 0.0},  // underflow reads as zero
        {"0e99999999999", ",", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text, c.separator), c.value) << c.text;
    }
    EXPECT_TRUE(std::signbit(ParseNumber("-0", ",")));
}

TEST(ParseNumber, RefusesEveryOtherTextWithTheTextInTheMessage) {
    const ParseCase cases[] = {
        {"", ",", 0},       {" ", ",", 0},       {",", ",", 0},         {"-", ",", 0},
        {"1,5", ".", 0},    {"1.5", ",", 0},     {"1,5,", ",", 0},      {"1 000", ",", 0},
        {"--1", ",", 0},    {"+-1", ",", 0},     {"1e", ",", 0},        {"1e+", ",", 0},
        {"e5", ",", 0},     {"1e5,5", ",", 0},   {"inf", ",", 0},       {"nan", ",", 0},
        {"0x10", ",", 0},   {"1\t", ",", 0},     {"\u00A012", ",", 0},  {"1,8e308", ",", 0},
        {"1e99999999999999999999", ",", 0},      {"10\u066B5", ",", 0}, {"10\xD9", kArabicSeparator, 0},
    };
    for (const auto& c : cases) {
        try {
            ParseNumber(c.text, c.separator);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid floating point value");
        }
    }
}

TEST(NumberText, IgnoresTheCLibraryLocale) {
    // Under a Russian C locale printf and strtod switch to a comma; the
    // number text must go on using only the separator it is given.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "the ru_RU.UTF-8 locale is not installed";
    // Emscripten's C library accepts every locale name but has the point in
    // all of them: there is no comma for the number text to ignore.
    if (std::string_view(std::localeconv()->decimal_point) == ".") {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "the C library's ru_RU.UTF-8 locale writes a point";
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 10.5);
    EXPECT_STREQ(printed, "10,5");  // the locale is really in force
    EXPECT_EQ(FormatNumber(10.5, "."), "10.5");
    EXPECT_EQ(FormatNumber(10.5, ","), "10,5");
    EXPECT_EQ(ParseNumber("10.5", "."), 10.5);
    EXPECT_EQ(ParseNumber("10,5", ","), 10.5);
    EXPECT_THROW(ParseNumber("10,5", "."), ConversionError);
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, EveryFormattedValueReadsBackToTheSameText) {
    for (double v : {0.001, 0.05, 0.95000000000000029, 10.5, 2666.0, 16000000.0, 894.427, 1e-7, 1e20}) {
        for (const char* separator : {",", ".", kArabicSeparator}) {
            const std::string text = FormatNumber(v, separator);
            EXPECT_EQ(FormatNumber(ParseNumber(text, separator), separator), text);
        }
    }
}

}  // namespace
