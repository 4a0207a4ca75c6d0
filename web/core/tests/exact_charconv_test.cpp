// The exact conversions given to the WebAssembly build (whose libc++ has no
// floating-point to_chars and from_chars) against the full C++ library of
// this build: the same bytes, the same value bits, the same error and end.
// Every number the web edition shows or reads goes through them.

#include "web/core/compat/exact_charconv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using calc_compat::FromChars;
using calc_compat::ToChars;

double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint64_t Bits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string Native(double value, std::chars_format format, int precision) {
    char buffer[1200];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

std::string Ours(double value, std::chars_format format, int precision) {
    char buffer[1200];
    const auto r = ToChars(buffer, buffer + sizeof buffer, value, format, precision);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

// Values where rounding is hard or the form changes: the ends of the range,
// subnormals, powers of two and ten, exact ties at 15 digits, and values
// around them.
std::vector<double> EdgeValues() {
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 0.125, 9.5, 0.95000000000000029, 0.1 + 0.2, 0.1 + 0.7,
        0.1234567890123455, 1000000000000005.0, 1000000000000015.0, 1234567890123455.0, 9999999999999995.0,
        999999999999999.5, 99999999999999.95, 123456789012345678.0, 1e20, 1e-7, 1e22, 1e23, 5e-324, 1e-323,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min() * (1 - 0x1p-52),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()};
    for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
    double power = 1;
    for (int e = 0; e <= 308; ++e, power *= 10) {
        values.push_back(power);
        values.push_back(1 / power);
    }
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) continue;
        values.push_back(std::nextafter(values[i], 0.0));
        values.push_back(std::nextafter(values[i], std::numeric_limits<double>::infinity()));
    }
    return values;
}

// Every n-th of the values: the long texts where each costs more.
std::vector<double> EveryNth(const std::vector<double>& values, std::size_t n) {
    std::vector<double> some;
    for (std::size_t i = 0; i < values.size(); i += n) some.push_back(values[i]);
    return some;
}

// Random bit patterns: every exponent, subnormals included, both signs.
std::vector<double> RandomValues(std::size_t count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<double> values;
    while (values.size() < count) {
        const double value = FromBits(random());
        if (std::isfinite(value)) values.push_back(value);
    }
    return values;
}

// Values of the calculators' own magnitudes, where the texts shown are.
std::vector<double> EverydayValues(std::size_t count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> exponent(-8, 12);
    std::vector<double> values;
    while (values.size() < count) values.push_back(std::pow(10.0, exponent(random)));
    return values;
}

TEST(ExactToChars, ScientificGivesTheNativeBytes) {
    // 14 places is what the number text asks for; the others show that the
    // rounding is right at every length, up to the exact value itself.
    const std::vector<double> edges = EdgeValues();
    for (double value : edges)
        for (int precision : {0, 1, 2, 5, 14, 15, 16, 17, 20})
            ASSERT_EQ(Ours(value, std::chars_format::scientific, precision),
                      Native(value, std::chars_format::scientific, precision))
                << "bits " << Bits(value) << ", precision " << precision;
    for (double value : EveryNth(edges, 8))
        for (int precision : {40, 767, 800})
            ASSERT_EQ(Ours(value, std::chars_format::scientific, precision),
                      Native(value, std::chars_format::scientific, precision))
                << "bits " << Bits(value) << ", precision " << precision;
    for (double value : RandomValues(20000, 1))
        ASSERT_EQ(Ours(value, std::chars_format::scientific, 14), Native(value, std::chars_format::scientific, 14))
            << "bits " << Bits(value);
    for (double value : EverydayValues(50000, 2))
        ASSERT_EQ(Ours(value, std::chars_format::scientific, 14), Native(value, std::chars_format::scientific, 14))
            << "bits " << Bits(value);
    for (double value : RandomValues(2000, 3))
        for (int precision = 0; precision <= 18; ++precision)
            ASSERT_EQ(Ours(value, std::chars_format::scientific, precision),
                      Native(value, std::chars_format::scientific, precision))
                << "bits " << Bits(value) << ", precision " << precision;
}

TEST(ExactToChars, FixedAndGeneralGiveTheNativeBytes) {
    std::vector<double> values = EdgeValues();
    const auto everyday = EverydayValues(5000, 4);
    values.insert(values.end(), everyday.begin(), everyday.end());
    for (double value : values) {
        for (int precision : {0, 1, 3, 6, 14, 17}) {
            ASSERT_EQ(Ours(value, std::chars_format::general, precision),
                      Native(value, std::chars_format::general, precision))
                << "bits " << Bits(value) << ", precision " << precision;
            if (std::fabs(value) < 1e30 && std::fabs(value) > 1e-30) {
                ASSERT_EQ(Ours(value, std::chars_format::fixed, precision),
                          Native(value, std::chars_format::fixed, precision))
                    << "bits " << Bits(value) << ", precision " << precision;
            }
        }
    }
}

TEST(ExactToChars, ReportsATooSmallBuffer) {
    char buffer[8];
    const auto r = ToChars(buffer, buffer + sizeof buffer, 1.5, std::chars_format::scientific, 14);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buffer + sizeof buffer);
}

// Compares the whole outcome of reading `text`: error, end, and the value's
// bits when it is set.
::testing::AssertionResult ReadsAsNative(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    double native = -12345;
    double ours = -12345;
    const auto n = std::from_chars(first, last, native);
    const auto o = FromChars(first, last, ours);
    if (n.ec != o.ec || n.ptr != o.ptr)
        return ::testing::AssertionFailure() << "'" << text << "': error or end differ (native end "
                                             << n.ptr - first << ", ours " << o.ptr - first << ")";
    if (Bits(native) != Bits(ours) && !(std::isnan(native) && std::isnan(ours)))
        return ::testing::AssertionFailure() << "'" << text << "': native " << Bits(native) << ", ours " << Bits(ours);
    return ::testing::AssertionSuccess();
}

// The exact decimal of the midpoint between a finite positive value and the
// next one up: the hardest texts to read, since one more digit decides.
std::string Midpoint(double value) {
    using calc_compat::detail::Big;
    std::uint64_t bits = Bits(value);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // (2m + 1) * 2^(exponent - 1)
    Big n(2 * mantissa + 1);
    int point = 0;
    if (exponent - 1 >= 0) {
        n.ShiftLeft(exponent - 1);
    } else {
        n.MulPow5(1 - exponent);
        point = exponent - 1;
    }
    return n.Decimal() + "e" + std::to_string(point);
}

TEST(ExactFromChars, ReadsEveryTextAsNative) {
    // What to_chars writes, at every precision, reads back as natively.
    for (double value : EdgeValues())
        for (int precision : {0, 1, 5, 14, 16, 17, 25})
            ASSERT_TRUE(ReadsAsNative(Native(value, std::chars_format::scientific, precision)));
    for (double value : RandomValues(10000, 5))
        for (int precision : {14, 16})
            ASSERT_TRUE(ReadsAsNative(Native(value, std::chars_format::scientific, precision)));
    for (double value : EverydayValues(10000, 6)) {
        ASSERT_TRUE(ReadsAsNative(Native(value, std::chars_format::fixed, 10)));
        ASSERT_TRUE(ReadsAsNative(Native(value, std::chars_format::general, 15)));
    }
}

TEST(ExactFromChars, RoundsMidpointsToEvenAndTheirNeighboursAway) {
    std::vector<double> values = EveryNth(EdgeValues(), 4);
    const auto random = RandomValues(1000, 7);
    values.insert(values.end(), random.begin(), random.end());
    for (double value : values) {
        if (!std::isfinite(value) || value == std::numeric_limits<double>::max()) continue;
        const double magnitude = std::fabs(value);
        const std::string mid = Midpoint(magnitude);
        const std::size_t e = mid.find('e');
        const std::string digits = mid.substr(0, e);
        const int exponent = std::stoi(mid.substr(e + 1));
        ASSERT_TRUE(ReadsAsNative(mid));
        ASSERT_TRUE(ReadsAsNative("-" + mid));
        // Just above: a 1 far beyond the digits, past the ones kept.
        ASSERT_TRUE(ReadsAsNative(digits + std::string(900, '0') + "1e" + std::to_string(exponent - 901)));
        ASSERT_TRUE(ReadsAsNative(digits + "1e" + std::to_string(exponent - 1)));
        // Just below: the last digit one less, then nines.
        std::string below = digits;
        std::size_t i = below.size();
        while (i > 0 && below[i - 1] == '0') below[--i] = '9';
        if (i > 0) {
            --below[i - 1];
            ASSERT_TRUE(ReadsAsNative(below + "9999e" + std::to_string(exponent - 4)));
        }
        // With a point inside and leading zeros.
        ASSERT_TRUE(ReadsAsNative("0.000" + digits + "e" + std::to_string(exponent + static_cast<int>(digits.size()) + 3)));
    }
}

TEST(ExactFromChars, RandomTextsReadAsNative) {
    std::mt19937_64 random(8);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        if (random() % 4 == 0) text += '-';
        const int length = 1 + static_cast<int>(random() % (random() % 8 == 0 ? 60 : 20));
        const int point = static_cast<int>(random() % (length + 2)) - 1;  // -1: none
        for (int k = 0; k < length; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2 == 0) {
            text += random() % 2 ? 'e' : 'E';
            const int sign = static_cast<int>(random() % 3);
            if (sign == 1) text += '-';
            if (sign == 2) text += '+';
            text += std::to_string(random() % 400);
        }
        ASSERT_TRUE(ReadsAsNative(text));
    }
}

TEST(ExactFromChars, EndsErrorsAndRangeAsNative) {
    const char* const texts[] = {
        "", "-", ".", "-.", ".5", "-.5", "5.", "+1", " 1", "1 ", "e5", "1e", "1e+", "1e-", "1ex", "1.5.3",
        "1,5", "0", "-0", "0e999999999999", "000000.000000", "1e400", "-1e400", "1e-400", "-1e-400",
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1.797693134862315807e308",
        "1.797693134862315808e308", "2.4703282292062327e-324", "2.4703282292062328e-324",
        // Half the least subnormal to 178 digits, a little below it: zero.
        ("2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932649918180817996189"
         "8982823477228588654633283551779698981993873980053909390631503565951557022645e-324"),
        "4.9406564584124654e-324", "2.2250738585072011e-308", "2.2250738585072012e-308", "1e99999999999999999999",
        "1e-99999999999999999999", "0.0000000000000000000000000000000000000000000000000000000000000000000001e70",
        "inf", "-inf", "INF", "infinity", "-Infinity", "infin", "nan", "-nan", "NaN", "nan(123)", "nan(", "nan()",
        "in", "na", "x", "-x"};
    for (const char* text : texts) EXPECT_TRUE(ReadsAsNative(text));
    // A long run of digits, longer than any halfway point needs.
    EXPECT_TRUE(ReadsAsNative(std::string(5000, '9')));
    // Half the least subnormal exactly (5^1075 * 10^-1075): a tie between
    // zero and the least subnormal, to even, zero; a little above it, the
    // least subnormal.
    calc_compat::detail::Big half(1);
    half.MulPow5(1075);
    EXPECT_TRUE(ReadsAsNative(half.Decimal() + "e-1075"));
    EXPECT_TRUE(ReadsAsNative(half.Decimal() + "1e-1076"));
    // (Built up by append: GCC 12 warns falsely of overlapping copies in
    // "literal" + std::string on 32-bit targets.)
    std::string tiny = "0.";
    tiny.append(5000, '0').append("1e5000");
    EXPECT_TRUE(ReadsAsNative(tiny));
    std::string exact = "1";
    exact.append(3000, '0').append("e-3000");
    EXPECT_TRUE(ReadsAsNative(exact));
}

TEST(ExactFromChars, FormatsAsNative) {
    const char* const texts[] = {"1.5", "1.5e3", "1e3", "15", "-2.5e-3", "e3", ".e3"};
    for (const char* text : texts) {
        for (auto format : {std::chars_format::fixed, std::chars_format::scientific, std::chars_format::general}) {
            const std::string t = text;
            double native = -1, ours = -1;
            const auto n = std::from_chars(t.data(), t.data() + t.size(), native, format);
            const auto o = FromChars(t.data(), t.data() + t.size(), ours, format);
            EXPECT_EQ(n.ec, o.ec) << text;
            EXPECT_EQ(n.ptr, o.ptr) << text;
            EXPECT_EQ(Bits(native), Bits(ours)) << text;
        }
    }
}

}  // namespace
