#include "rectifier/extended80.h"

#include <gtest/gtest.h>

#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using rectifier::Extended80;

// Where the compiler's long double is the x87 format (x86 with GCC or Clang),
// its arithmetic runs on the x87 unit with 64-bit precision and rounding to
// nearest, and serves as the reference for every result here. Elsewhere only
// the tables with their written-out results run.
constexpr bool kHaveX87 =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

#define REQUIRE_X87()                                                               \
    do {                                                                            \
        if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 extended format"; \
    } while (false)

constexpr int kRandomCount = 1'000'000;  // per operation and operand source

// The 80-bit encoding: sign in bit 15 of signExponent, biased exponent below.
struct Bits {
    std::uint16_t signExponent;
    std::uint64_t significand;
    friend bool operator==(const Bits&, const Bits&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Bits& b) {
        return out << std::hex << std::uppercase << std::setfill('0') << "0x" << std::setw(4) << b.signExponent
                   << ':' << std::setw(16) << b.significand << std::dec << std::nouppercase << std::setfill(' ');
    }
};

Bits BitsOf(Extended80 x) {
    const unsigned sign = x.negative() ? 0x8000u : 0u;
    return {static_cast<std::uint16_t>(sign | static_cast<unsigned>(x.exponent() + Extended80::kExponentBias)),
            x.significand()};
}

Extended80 X(std::uint16_t signExponent, std::uint64_t significand) {
    return Extended80::FromParts((signExponent & 0x8000u) != 0,
                                 static_cast<int>(signExponent & 0x7FFFu) - Extended80::kExponentBias, significand);
}

Extended80 D(double value) { return Extended80(value); }

// The x87 memory image: significand in bytes 0-7, sign and exponent in bytes
// 8-9, little endian; anything after that is padding.
Bits BitsOf(long double x) {
    unsigned char bytes[16] = {};
    static_assert(sizeof(long double) <= sizeof bytes);
    std::memcpy(bytes, &x, sizeof x);
    Bits b{};
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.signExponent, bytes + 8, 2);
    return b;
}

long double ToLongDouble(Extended80 x) {
    const Bits b = BitsOf(x);
    unsigned char bytes[16] = {};
    std::memcpy(bytes, &b.significand, 8);
    std::memcpy(bytes + 8, &b.signExponent, 2);
    long double result;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

std::uint64_t BitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

template <class T>
T Apply(char op, T a, T b) {
    switch (op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        default: return a / b;
    }
}

// ---------------------------------------------------------------------------
// Hand-picked cases. Every expected result is written out, so the tables check
// the implementation on any platform; where the x87 unit is present it must
// produce the same bits, which checks the tables themselves.

struct OperationCase {
    const char* what;
    Extended80 a;
    char op;
    Extended80 b;
    Bits expected;
};

void CheckOperations(const std::vector<OperationCase>& cases) {
    for (const OperationCase& c : cases) {
        EXPECT_EQ(BitsOf(Apply(c.op, c.a, c.b)), c.expected) << c.what;
        if (kHaveX87) {
            EXPECT_EQ(BitsOf(Apply(c.op, ToLongDouble(c.a), ToLongDouble(c.b))), c.expected) << "x87: " << c.what;
        }
    }
}

TEST(Extended80Addition, RoundsTiesToEven) {
    CheckOperations({
        {"1 + 2^-64: tie, even last place stays", X(0x3FFF, 0x8000000000000000), '+', X(0x3FBF, 0x8000000000000000), {0x3FFF, 0x8000000000000000}},
        {"tie with an odd last place rounds up", X(0x3FFF, 0x8000000000000001), '+', X(0x3FBF, 0x8000000000000000), {0x3FFF, 0x8000000000000002}},
        {"just above a tie rounds up", X(0x3FFF, 0x8000000000000000), '+', X(0x3FBF, 0x8000000000000001), {0x3FFF, 0x8000000000000001}},
        {"just below a tie rounds down", X(0x3FFF, 0x8000000000000000), '+', X(0x3FBE, 0xFFFFFFFFFFFFFFFF), {0x3FFF, 0x8000000000000000}},
        {"rounding carries into the next binade", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '+', X(0x3FBF, 0x8000000000000000), {0x4000, 0x8000000000000000}},
        {"sum carries out, then ties to even", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '+', X(0x3FFF, 0x8000000000000000), {0x4000, 0xC000000000000000}},
        {"sum carries out exactly", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '+', X(0x3FFF, 0xFFFFFFFFFFFFFFFF), {0x4000, 0xFFFFFFFFFFFFFFFF}},
        {"sum carries out, lost bit makes it round up", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '+', X(0x3FFE, 0x8000000000000001), {0x4000, 0xA000000000000000}},
        {"far smaller addend only sets the sticky bit", X(0x3FFF, 0x8000000000000000), '+', X(0x3F37, 0x8000000000000000), {0x3FFF, 0x8000000000000000}},
        {"negative operands round the magnitude", X(0xBFFF, 0x8000000000000001), '+', X(0xBFBF, 0x8000000000000000), {0xBFFF, 0x8000000000000002}},
        {"list step: 0.9 + extended 0.05", D(0.9), '+', Extended80::kOneTwentieth, {0x3FFE, 0xF3333333333334CD}},
        {"list step: 0.2 + extended 0.1", D(0.2), '+', Extended80::kOneTenth, {0x3FFD, 0x9999999999999B33}},
        {"binary64 operands, exact", D(0.5), '+', D(0.25), {0x3FFE, 0xC000000000000000}},
    });
}

TEST(Extended80Subtraction, CancelsAndBorrows) {
    CheckOperations({
        {"exact cancellation gives +0", X(0x3FFF, 0x9E3779B97F4A7C15), '-', X(0x3FFF, 0x9E3779B97F4A7C15), {0x0000, 0x0000000000000000}},
        {"-x + x gives +0", X(0xBFFF, 0x9E3779B97F4A7C15), '+', X(0x3FFF, 0x9E3779B97F4A7C15), {0x0000, 0x0000000000000000}},
        {"-x - -x gives +0", X(0xBFFF, 0x9E3779B97F4A7C15), '-', X(0xBFFF, 0x9E3779B97F4A7C15), {0x0000, 0x0000000000000000}},
        {"-0 + -0 = -0", D(-0.0), '+', D(-0.0), {0x8000, 0x0000000000000000}},
        {"+0 + -0 = +0", D(0.0), '+', D(-0.0), {0x0000, 0x0000000000000000}},
        {"-0 - +0 = -0", D(-0.0), '-', D(0.0), {0x8000, 0x0000000000000000}},
        {"+0 - +0 = +0", D(0.0), '-', D(0.0), {0x0000, 0x0000000000000000}},
        {"x - 0 = x", X(0xBFFF, 0x9E3779B97F4A7C15), '-', D(0.0), {0xBFFF, 0x9E3779B97F4A7C15}},
        {"0 - x = -x", D(0.0), '-', X(0x3FFF, 0x9E3779B97F4A7C15), {0xBFFF, 0x9E3779B97F4A7C15}},
        {"1 - (1 - 2^-64) renormalises by 64 places", X(0x3FFF, 0x8000000000000000), '-', X(0x3FFE, 0xFFFFFFFFFFFFFFFF), {0x3FBF, 0x8000000000000000}},
        {"cancellation of neighbours is exact", X(0x4005, 0xD6F3A9C2B4E18F07), '-', X(0x4005, 0xD6F3A9C2B4E18F06), {0x3FC6, 0x8000000000000000}},
        {"1 - 2^-65: tie below a power of two goes up to it", X(0x3FFF, 0x8000000000000000), '-', X(0x3FBE, 0x8000000000000000), {0x3FFF, 0x8000000000000000}},
        {"1 - 2^-65 - 2^-128: a bit beyond the window decides", X(0x3FFF, 0x8000000000000000), '-', X(0x3FBE, 0x8000000000000001), {0x3FFE, 0xFFFFFFFFFFFFFFFF}},
        {"1 - 2^-66 rounds back to 1", X(0x3FFF, 0x8000000000000000), '-', X(0x3FBD, 0x8000000000000000), {0x3FFF, 0x8000000000000000}},
        {"1 - 3 * 2^-66 rounds down", X(0x3FFF, 0x8000000000000000), '-', X(0x3FBE, 0xC000000000000000), {0x3FFE, 0xFFFFFFFFFFFFFFFF}},
        {"far smaller subtrahend leaves a power of two", X(0x3FFF, 0x8000000000000000), '-', X(0x3F37, 0x8000000000000000), {0x3FFF, 0x8000000000000000}},
        {"borrow with odd last place: tie rounds up", X(0x3FFF, 0x8000000000000003), '-', X(0x3FBF, 0x8000000000000000), {0x3FFF, 0x8000000000000002}},
        {"distance of one, result drops many binades", X(0x3FFF, 0x8000000000000000), '-', X(0x3FFE, 0xFFFFFFFFFFFFFFFD), {0x3FC0, 0xC000000000000000}},
        {"smaller minus larger is negative", D(0.1), '-', D(0.3), {0xBFFC, 0xCCCCCCCCCCCCC800}},
    });
}

TEST(Extended80Multiplication, RoundsTiesToEven) {
    CheckOperations({
        {"exact product of binary64 values", D(3.0), '*', D(5.0), {0x4002, 0xF000000000000000}},
        {"1.5 * (1 + 2^-63): tie rounds up to even", D(1.5), '*', X(0x3FFF, 0x8000000000000001), {0x3FFF, 0xC000000000000002}},
        {"1.5 * (1 + 3 * 2^-63): tie stays at even", D(1.5), '*', X(0x3FFF, 0x8000000000000003), {0x3FFF, 0xC000000000000004}},
        {"(1 + 2^-32)^2: tie stays at even", X(0x3FFF, 0x8000000080000000), '*', X(0x3FFF, 0x8000000080000000), {0x3FFF, 0x8000000100000000}},
        {"(1 + 2^-63)^2: sticky bits only", X(0x3FFF, 0x8000000000000001), '*', X(0x3FFF, 0x8000000000000001), {0x3FFF, 0x8000000000000002}},
        {"largest significands", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '*', X(0x3FFF, 0xFFFFFFFFFFFFFFFF), {0x4000, 0xFFFFFFFFFFFFFFFE}},
        {"product just below 2 rounds up into the next binade", X(0x3FFF, 0xE34F72048812C911), '*', X(0x3FFF, 0x9027C4D1C386BBC4), {0x4000, 0x8000000000000000}},
        {"power of two scales exactly", X(0x3FFF, 0xD6F3A9C2B4E18F07), '*', D(0.125), {0x3FFC, 0xD6F3A9C2B4E18F07}},
        {"signs multiply", D(-3.0), '*', Extended80::kOneTenth, {0xBFFD, 0x999999999999999A}},
        {"-0 * 3 = -0", D(-0.0), '*', D(3.0), {0x8000, 0x0000000000000000}},
        {"0 * -3 = -0", D(0.0), '*', D(-3.0), {0x8000, 0x0000000000000000}},
        {"-0 * -3 = +0", D(-0.0), '*', D(-3.0), {0x0000, 0x0000000000000000}},
        {"3200 * 0.15", D(3200.0), '*', D(0.15), {0x4007, 0xEFFFFFFFFFFFFD80}},
        {"extended 0.1 * 1.5", Extended80::kOneTenth, '*', D(1.5), {0x3FFC, 0x999999999999999A}},
    });
}

TEST(Extended80Division, RoundsToNearest) {
    CheckOperations({
        {"exact quotient", D(10.0), '/', D(0.5), {0x4003, 0xA000000000000000}},
        {"1 / 3", D(1.0), '/', D(3.0), {0x3FFD, 0xAAAAAAAAAAAAAAAB}},
        {"2 / 3", D(2.0), '/', D(3.0), {0x3FFE, 0xAAAAAAAAAAAAAAAB}},
        {"-1 / 3", D(-1.0), '/', D(3.0), {0xBFFD, 0xAAAAAAAAAAAAAAAB}},
        {"x / x = 1", X(0x4005, 0xD6F3A9C2B4E18F07), '/', X(0x4005, 0xD6F3A9C2B4E18F07), {0x3FFF, 0x8000000000000000}},
        {"quotient just below 1", X(0x3FFF, 0xFFFFFFFFFFFFFFFE), '/', X(0x3FFF, 0xFFFFFFFFFFFFFFFF), {0x3FFE, 0xFFFFFFFFFFFFFFFF}},
        {"quotient just above 1", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '/', X(0x3FFF, 0xFFFFFFFFFFFFFFFE), {0x3FFF, 0x8000000000000001}},
        {"1 / (1 + 2^-63)", D(1.0), '/', X(0x3FFF, 0x8000000000000001), {0x3FFE, 0xFFFFFFFFFFFFFFFE}},
        {"smallest over largest significand", X(0x3FFF, 0x8000000000000000), '/', X(0x3FFF, 0xFFFFFFFFFFFFFFFF), {0x3FFE, 0x8000000000000001}},
        {"largest over smallest significand", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), '/', X(0x3FFF, 0x8000000000000000), {0x3FFF, 0xFFFFFFFFFFFFFFFF}},
        {"exact quotient with a long significand", X(0x4000, 0xFFFFFFFFFFFFFFFF), '/', D(3.0), {0x3FFF, 0xAAAAAAAAAAAAAAAA}},
        {"1 / 10 is the constant 0.1", D(1.0), '/', D(10.0), {0x3FFB, 0xCCCCCCCCCCCCCCCD}},
        {"capacitance quotient (3200 * 0.15) / (0.1 * 1.5)", X(0x4007, 0xEFFFFFFFFFFFFD80), '/', X(0x3FFC, 0x999999999999999A), {0x400A, 0xC7FFFFFFFFFFFDEA}},
        {"-0 / 3 = -0", D(-0.0), '/', D(3.0), {0x8000, 0x0000000000000000}},
    });
}

TEST(Extended80Range, OverflowsToInfinityAndUnderflowsGradually) {
    CheckOperations({
        {"largest + largest overflows", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), '+', X(0x7FFE, 0xFFFFFFFFFFFFFFFF), {0x7FFF, 0x8000000000000000}},
        {"-largest - largest overflows to -inf", X(0xFFFE, 0xFFFFFFFFFFFFFFFF), '-', X(0x7FFE, 0xFFFFFFFFFFFFFFFF), {0xFFFF, 0x8000000000000000}},
        {"largest + half an ulp ties up to infinity", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), '+', X(0x7FBE, 0x8000000000000000), {0x7FFF, 0x8000000000000000}},
        {"largest + just under half an ulp stays", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), '+', X(0x7FBD, 0xFFFFFFFFFFFFFFFF), {0x7FFE, 0xFFFFFFFFFFFFFFFF}},
        {"product overflows", X(0x6000, 0x8000000000000000), '*', X(0x6000, 0x8000000000000000), {0x7FFF, 0x8000000000000000}},
        {"quotient overflows", X(0x7FFE, 0x8000000000000000), '/', D(0.25), {0x7FFF, 0x8000000000000000}},
        {"smallest normal / 2 is subnormal", X(0x0001, 0x8000000000000000), '*', D(0.5), {0x0000, 0x4000000000000000}},
        {"subnormal result: tie stays at even", X(0x0001, 0x8000000000000001), '*', D(0.5), {0x0000, 0x4000000000000000}},
        {"subnormal result: tie rounds up to even", X(0x0001, 0x8000000000000003), '*', D(0.5), {0x0000, 0x4000000000000002}},
        {"subnormal result rounds up to the smallest normal", X(0x0001, 0xFFFFFFFFFFFFFFFF), '*', D(0.5), {0x0001, 0x8000000000000000}},
        {"half the smallest subnormal ties to zero", X(0x0000, 0x0000000000000001), '*', D(0.5), {0x0000, 0x0000000000000000}},
        {"just over half the smallest subnormal", X(0x0000, 0x0000000000000001), '*', D(0.75), {0x0000, 0x0000000000000001}},
        {"underflow to zero keeps the sign", X(0x0001, 0x8000000000000000), '*', D(-0x1p-100), {0x8000, 0x0000000000000000}},
        {"product far below the range", X(0x1000, 0x8000000000000000), '*', X(0x1000, 0x8000000000000000), {0x0000, 0x0000000000000000}},
        {"product exactly the smallest normal", X(0x2000, 0x8000000000000000), '*', X(0x2000, 0x8000000000000000), {0x0001, 0x8000000000000000}},
        {"quotient in the subnormal range", X(0x0020, 0xD6F3A9C2B4E18F07), '/', X(0x4030, 0xA3B1C2D3E4F50617), {0x0000, 0x00002A0526C2855E}},
        {"subnormals add exactly", X(0x0000, 0x0000000000000003), '+', X(0x0000, 0x0000000000000005), {0x0000, 0x0000000000000008}},
        {"subnormal sum reaches the normal range", X(0x0000, 0x4000000000000000), '+', X(0x0000, 0x4000000000000000), {0x0001, 0x8000000000000000}},
        {"subnormal minus normal", X(0x0000, 0x0000000000000001), '-', X(0x0001, 0x8000000000000000), {0x8000, 0x7FFFFFFFFFFFFFFF}},
        {"subnormal times a large value is normal", X(0x0000, 0x0000000000000001), '*', D(0x1p100), {0x0026, 0x8000000000000000}},
        {"pseudo-denormal operand reads as 2^-16382", X(0x0000, 0x8000000000000000), '*', D(1.0), {0x0001, 0x8000000000000000}},
        {"binary64 subnormals multiply in range", D(5e-324), '*', D(5e-324), {0x379B, 0x8000000000000000}},
        {"largest binary64 values multiply in range", D(1.7976931348623157e+308), '*', D(1.7976931348623157e+308), {0x47FE, 0xFFFFFFFFFFFFF000}},
    });
}

TEST(Extended80Specials, InfinitiesAndNaNs) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Bits defaultNaN{0xFFFF, 0xC000000000000000};
    CheckOperations({
        {"inf + 1", D(inf), '+', D(1.0), {0x7FFF, 0x8000000000000000}},
        {"1 - inf", D(1.0), '-', D(inf), {0xFFFF, 0x8000000000000000}},
        {"inf + inf", D(inf), '+', D(inf), {0x7FFF, 0x8000000000000000}},
        {"inf - inf is invalid", D(inf), '-', D(inf), defaultNaN},
        {"-inf * -2", D(-inf), '*', D(-2.0), {0x7FFF, 0x8000000000000000}},
        {"0 * inf is invalid", D(0.0), '*', D(inf), defaultNaN},
        {"1 / 0", D(1.0), '/', D(0.0), {0x7FFF, 0x8000000000000000}},
        {"1 / -0", D(1.0), '/', D(-0.0), {0xFFFF, 0x8000000000000000}},
        {"0 / 0 is invalid", D(0.0), '/', D(0.0), defaultNaN},
        {"inf / inf is invalid", D(inf), '/', D(-inf), defaultNaN},
        {"-1 / inf", D(-1.0), '/', D(inf), {0x8000, 0x0000000000000000}},
        {"inf / 2", D(inf), '/', D(2.0), {0x7FFF, 0x8000000000000000}},
        {"NaN + 1", D(nan), '+', D(1.0), {0x7FFF, 0xC000000000000000}},
        {"1 * NaN keeps the payload", D(1.0), '*', X(0x7FFF, 0xC000000000001234), {0x7FFF, 0xC000000000001234}},
        {"a signalling NaN is made quiet", X(0xFFFF, 0x8000000000001234), '/', D(1.0), {0xFFFF, 0xC000000000001234}},
        {"an unnormal operand is invalid", X(0x3FFF, 0x4000000000000000), '+', D(1.0), defaultNaN},
        {"a pseudo-infinity is invalid", X(0x7FFF, 0x0000000000000000), '*', D(1.0), defaultNaN},
    });
}

TEST(Extended80ToDouble, RoundsOnceToNearestEven) {
    struct Case {
        const char* what;
        Extended80 x;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"tie, even last place stays", X(0x3FFF, 0x8000000000000400), 0x3FF0000000000000},
        {"tie, odd last place rounds up", X(0x3FFF, 0x8000000000000C00), 0x3FF0000000000002},
        {"just above a tie rounds up", X(0x3FFF, 0x8000000000000401), 0x3FF0000000000001},
        {"just below a tie rounds down", X(0x3FFF, 0x80000000000003FF), 0x3FF0000000000000},
        {"tie carries into the next binade", X(0x3FFF, 0xFFFFFFFFFFFFFC00), 0x4000000000000000},
        {"all ones carries into the next binade", X(0x3FFF, 0xFFFFFFFFFFFFFFFF), 0x4000000000000000},
        {"negative tie rounds the magnitude", X(0xBFFF, 0x8000000000000C00), 0xBFF0000000000002},
        {"extended 0.1", Extended80::kOneTenth, 0x3FB999999999999A},
        {"extended 0.05", Extended80::kOneTwentieth, 0x3FA999999999999A},
        {"largest binary64 + half an ulp ties up to infinity", X(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000},
        {"just below that is the largest binary64", X(0x43FE, 0xFFFFFFFFFFFFFBFF), 0x7FEFFFFFFFFFFFFF},
        {"far above the range", X(0x7FFE, 0x8000000000000000), 0x7FF0000000000000},
        {"far above the range, negative", X(0xC400, 0x8000000000000000), 0xFFF0000000000000},
        {"smallest normal binary64", X(0x3C01, 0x8000000000000000), 0x0010000000000000},
        {"just below the smallest normal rounds up to it", X(0x3C00, 0xFFFFFFFFFFFFFFFF), 0x0010000000000000},
        {"subnormal tie, even last place stays", X(0x3C00, 0x8000000000000800), 0x0008000000000000},
        {"subnormal tie, odd last place rounds up", X(0x3C00, 0x8000000000001800), 0x0008000000000002},
        {"1.5 * 2^-1074 ties to 2 * 2^-1074", X(0x3BCD, 0xC000000000000000), 0x0000000000000002},
        {"2.5 * 2^-1074 ties to 2 * 2^-1074", X(0x3BCE, 0xA000000000000000), 0x0000000000000002},
        {"2^-1075 ties to zero", X(0x3BCC, 0x8000000000000000), 0x0000000000000000},
        {"just above 2^-1075 gives the smallest subnormal", X(0x3BCC, 0x8000000000000001), 0x0000000000000001},
        {"far below the range gives a signed zero", X(0x8001, 0x8000000000000000), 0x8000000000000000},
        {"extended subnormal gives zero", X(0x0000, 0x0000000000000001), 0x0000000000000000},
        {"-0", D(-0.0), 0x8000000000000000},
        {"-inf", D(-std::numeric_limits<double>::infinity()), 0xFFF0000000000000},
        {"NaN keeps the top of its payload", X(0x7FFF, 0xC000000000001800), 0x7FF8000000000003},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitsOf(c.x.ToDouble()), c.expected) << c.what;
        if (kHaveX87) {
            EXPECT_EQ(BitsOf(static_cast<double>(ToLongDouble(c.x))), c.expected) << "x87: " << c.what;
        }
    }
}

TEST(Extended80FromDouble, IsExact) {
    struct Case {
        double value;
        Bits expected;
    };
    const Case cases[] = {
        {0.0, {0x0000, 0x0000000000000000}},
        {-0.0, {0x8000, 0x0000000000000000}},
        {1.0, {0x3FFF, 0x8000000000000000}},
        {0.1, {0x3FFB, 0xCCCCCCCCCCCCD000}},
        {-1.7976931348623157e+308, {0xC3FE, 0xFFFFFFFFFFFFF800}},
        {2.2250738585072014e-308, {0x3C01, 0x8000000000000000}},
        {2.2250738585072009e-308, {0x3C00, 0xFFFFFFFFFFFFF000}},  // largest subnormal
        {4.9406564584124654e-324, {0x3BCD, 0x8000000000000000}},  // smallest subnormal
        {std::numeric_limits<double>::infinity(), {0x7FFF, 0x8000000000000000}},
        {std::numeric_limits<double>::quiet_NaN(), {0x7FFF, 0xC000000000000000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitsOf(D(c.value)), c.expected) << c.value;
        if (kHaveX87) {
            EXPECT_EQ(BitsOf(static_cast<long double>(c.value)), c.expected) << "x87: " << c.value;
        }
    }
}

TEST(Extended80Constants, AreTheExtendedValuesNearestToTheDecimals) {
    static_assert(Extended80::kOneTenth.significand() == 0xCCCCCCCCCCCCCCCDu && Extended80::kOneTenth.exponent() == -4,
                  "constant-initialised");
    EXPECT_EQ(BitsOf(Extended80::kOneTenth), (Bits{0x3FFB, 0xCCCCCCCCCCCCCCCD}));
    EXPECT_EQ(BitsOf(Extended80::kOneTwentieth), (Bits{0x3FFA, 0xCCCCCCCCCCCCCCCD}));
    // Correctly rounded quotients give the same values.
    EXPECT_EQ(BitsOf(D(1.0) / D(10.0)), BitsOf(Extended80::kOneTenth));
    EXPECT_EQ(BitsOf(D(1.0) / D(20.0)), BitsOf(Extended80::kOneTwentieth));
    // Both lie below the binary64 values of the decimals.
    EXPECT_TRUE(Extended80::kOneTenth < 0.1);
    EXPECT_TRUE(Extended80::kOneTwentieth < 0.05);
    if (kHaveX87) {
        EXPECT_EQ(BitsOf(Extended80::kOneTenth), BitsOf(0.1L));
        EXPECT_EQ(BitsOf(Extended80::kOneTwentieth), BitsOf(0.05L));
    }
}

const char* Name(std::partial_ordering o) {
    if (o == std::partial_ordering::less) return "less";
    if (o == std::partial_ordering::greater) return "greater";
    if (o == std::partial_ordering::equivalent) return "equivalent";
    return "unordered";
}

template <class A, class B>
void ExpectOrdering(A a, B b, std::partial_ordering expected, const char* what) {
    EXPECT_EQ(a < b, expected < 0) << what;
    EXPECT_EQ(a > b, expected > 0) << what;
    EXPECT_EQ(a <= b, expected <= 0) << what;
    EXPECT_EQ(a >= b, expected >= 0) << what;
    EXPECT_EQ(a == b, expected == 0) << what;
    EXPECT_EQ(a != b, expected != 0) << what;
}

TEST(Extended80Comparison, OrdersLikeTheX87Unit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using O = std::partial_ordering;
    struct Case {
        const char* what;
        Extended80 a;
        Extended80 b;
        O expected;
    };
    const Case cases[] = {
        {"last place", X(0x3FFF, 0x8000000000000000), X(0x3FFF, 0x8000000000000001), O::less},
        {"last place, negative", X(0xBFFF, 0x8000000000000000), X(0xBFFF, 0x8000000000000001), O::greater},
        {"exponent before significand", X(0x4000, 0x8000000000000000), X(0x3FFF, 0xFFFFFFFFFFFFFFFF), O::greater},
        {"sign before magnitude", X(0xC000, 0x8000000000000000), X(0x3FFF, 0x8000000000000000), O::less},
        {"+0 and -0", D(0.0), D(-0.0), O::equivalent},
        {"-0 and a subnormal", D(-0.0), X(0x0000, 0x0000000000000001), O::less},
        {"-subnormal and +0", X(0x8000, 0x0000000000000001), D(0.0), O::less},
        {"pseudo-denormal and the smallest normal", X(0x0000, 0x8000000000000000), X(0x0001, 0x8000000000000000), O::equivalent},
        {"-inf and -largest", D(-inf), X(0xFFFE, 0xFFFFFFFFFFFFFFFF), O::less},
        {"inf and inf", D(inf), D(inf), O::equivalent},
        {"NaN and 1", D(nan), D(1.0), O::unordered},
        {"NaN and NaN", D(nan), D(nan), O::unordered},
    };
    for (const Case& c : cases) {
        ExpectOrdering(c.a, c.b, c.expected, c.what);
        ExpectOrdering(c.b, c.a, 0 <=> c.expected, c.what);
        if (kHaveX87) {
            EXPECT_STREQ(Name(ToLongDouble(c.a) <=> ToLongDouble(c.b)), Name(c.expected)) << c.what;
        }
    }

    struct DoubleCase {
        const char* what;
        Extended80 a;
        double b;
        O expected;
    };
    const DoubleCase doubleCases[] = {
        {"extended 0.1 below binary64 0.1", Extended80::kOneTenth, 0.1, O::less},
        {"extended 0.05 below binary64 0.05", Extended80::kOneTwentieth, 0.05, O::less},
        {"a converted double equals itself", D(0.1), 0.1, O::equivalent},
        {"one extended ulp above 1", X(0x3FFF, 0x8000000000000001), 1.0, O::greater},
        {"one extended ulp below -1", X(0xBFFF, 0x8000000000000001), -1.0, O::less},
        {"-0 and +0", D(-0.0), 0.0, O::equivalent},
        {"extended subnormal above 0", X(0x0000, 0x0000000000000001), 0.0, O::greater},
        {"extended subnormal below the smallest binary64", X(0x0000, 0x0000000000000001), 5e-324, O::less},
        {"beyond the binary64 range", X(0x7FFE, 0x8000000000000000), 1.7976931348623157e+308, O::greater},
        {"below infinity", X(0x7FFE, 0xFFFFFFFFFFFFFFFF), inf, O::less},
        {"NaN double", D(1.0), nan, O::unordered},
    };
    for (const DoubleCase& c : doubleCases) {
        ExpectOrdering(c.a, c.b, c.expected, c.what);
        ExpectOrdering(c.b, c.a, 0 <=> c.expected, c.what);
        if (kHaveX87) {
            EXPECT_STREQ(Name(ToLongDouble(c.a) <=> static_cast<long double>(c.b)), Name(c.expected)) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Random operands against the x87 unit, with fixed seeds.

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t Bits() { return engine_(); }
    int Between(int lo, int hi) { return lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1)); }
    bool Coin() { return (engine_() & 1) != 0; }

private:
    std::mt19937_64 engine_;
};

enum class Source {
    AnyBinary64,      // every finite binary64, zeros and subnormals included
    NearbyBinary64,   // binary64 values within a few binades of 1: cancellation, carries
    ShortBinary64,    // binary64 values with few significant bits: exact results, ties
    WideExtended,     // full 64-bit significands over most of the exponent range
    NearbyExtended,   // exponents within 66 of each other: every alignment of the window
    ShortExtended,    // significands ending in runs of zeros or ones: ties, carries
    EdgeOfRange,      // near overflow, near and in the subnormal range, pseudo-denormals
};

const char* Name(Source s) {
    switch (s) {
        case Source::AnyBinary64: return "AnyBinary64";
        case Source::NearbyBinary64: return "NearbyBinary64";
        case Source::ShortBinary64: return "ShortBinary64";
        case Source::WideExtended: return "WideExtended";
        case Source::NearbyExtended: return "NearbyExtended";
        case Source::ShortExtended: return "ShortExtended";
        case Source::EdgeOfRange: return "EdgeOfRange";
    }
    return "?";
}

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

Extended80 RandomExtended(Random& r, int biased, std::uint64_t significand) {
    return X(static_cast<std::uint16_t>((r.Coin() ? 0x8000 : 0) | biased), significand);
}

double Binary64(Random& r, int exponentOffset, std::uint64_t fraction) {
    const std::uint64_t sign = r.Coin() ? kTop : 0;
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(1023 + exponentOffset) << 52) |
                                 (fraction & ((std::uint64_t{1} << 52) - 1)));
}

Extended80 Draw(Source source, Random& r) {
    switch (source) {
        case Source::AnyBinary64: {
            std::uint64_t bits;
            do bits = r.Bits();
            while (((bits >> 52) & 0x7FF) == 0x7FF);
            return D(std::bit_cast<double>(bits));
        }
        case Source::NearbyBinary64:
            return D(Binary64(r, r.Between(-8, 8), r.Bits()));
        case Source::ShortBinary64: {
            const int bits = r.Between(0, 20);
            return D(Binary64(r, r.Between(-8, 8), bits == 0 ? 0 : r.Bits() << (52 - bits)));
        }
        case Source::WideExtended:
            return RandomExtended(r, 0x3FFF + r.Between(-8000, 8000), r.Bits() | kTop);
        case Source::NearbyExtended:
            return RandomExtended(r, 0x3FFF + r.Between(-66, 66), r.Bits() | kTop);
        case Source::ShortExtended: {
            const int kept = r.Between(1, 64);
            const std::uint64_t low = kept == 64 ? 0 : (std::uint64_t{1} << (64 - kept)) - 1;
            std::uint64_t sig = (r.Bits() | kTop) & ~low;
            if (r.Coin()) sig |= low;
            return RandomExtended(r, 0x3FFF + r.Between(-66, 66), sig);
        }
        case Source::EdgeOfRange:
            switch (r.Between(0, 3)) {
                case 0: return RandomExtended(r, 0, r.Bits() >> r.Between(0, 63));  // subnormal, pseudo-denormal, zero
                case 1: return RandomExtended(r, r.Between(1, 70), r.Bits() | kTop);
                case 2: return RandomExtended(r, 0x7FFE - r.Between(0, 70), r.Bits() | kTop);
                default: return RandomExtended(r, 0x3FFF + r.Between(-70, 70), r.Bits() | kTop);
            }
    }
    return Extended80();
}

struct RandomCase {
    char op;
    Source source;
};

void PrintTo(const RandomCase& c, std::ostream* out) { *out << c.op << ' ' << Name(c.source); }

class Extended80RandomOperands : public testing::TestWithParam<RandomCase> {};

TEST_P(Extended80RandomOperands, MatchTheX87Unit) {
    REQUIRE_X87();
    const auto [op, source] = GetParam();
    Random r(0x5EED0000u + static_cast<unsigned>(op) * 16 + static_cast<unsigned>(source));
    int failures = 0;
    for (int i = 0; i < kRandomCount && failures < 10; ++i) {
        const Extended80 a = Draw(source, r);
        const Extended80 b = Draw(source, r);
        const long double la = ToLongDouble(a);
        const long double lb = ToLongDouble(b);
        const Bits got = BitsOf(Apply(op, a, b));
        const Bits want = BitsOf(Apply(op, la, lb));
        if (got != want) {
            ++failures;
            ADD_FAILURE() << BitsOf(a) << ' ' << op << ' ' << BitsOf(b) << ": got " << got << ", x87 gives " << want;
        }
        if ((a <=> b) != (la <=> lb)) {
            ++failures;
            ADD_FAILURE() << "ordering of " << BitsOf(a) << " and " << BitsOf(b) << ": got " << Name(a <=> b)
                          << ", x87 gives " << Name(la <=> lb);
        }
    }
}

std::vector<RandomCase> AllRandomCases() {
    std::vector<RandomCase> cases;
    for (char op : {'+', '-', '*', '/'})
        for (Source s : {Source::AnyBinary64, Source::NearbyBinary64, Source::ShortBinary64, Source::WideExtended,
                         Source::NearbyExtended, Source::ShortExtended, Source::EdgeOfRange})
            cases.push_back({op, s});
    return cases;
}

std::string RandomCaseName(const testing::TestParamInfo<RandomCase>& info) {
    const char* opName = info.param.op == '+'   ? "Add"
                         : info.param.op == '-' ? "Subtract"
                         : info.param.op == '*' ? "Multiply"
                                                : "Divide";
    return std::string(opName) + Name(info.param.source);
}

INSTANTIATE_TEST_SUITE_P(All, Extended80RandomOperands, testing::ValuesIn(AllRandomCases()), RandomCaseName);

TEST(Extended80Random, ToDoubleMatchesTheX87Unit) {
    REQUIRE_X87();
    Random r(0x5EED7D0Bu);
    int failures = 0;
    for (int i = 0; i < kRandomCount && failures < 10; ++i) {
        // Exponents across the binary64 range and past both of its ends.
        std::uint64_t sig = r.Bits() | kTop;
        if (r.Coin()) {
            // A tie, or a neighbour of one, at a random place: wherever the
            // binary64 last place falls, including in its subnormal range.
            const int place = r.Between(1, 63);
            const std::uint64_t below = (std::uint64_t{1} << place) - 1;
            sig = (sig & ~below) | (std::uint64_t{1} << (place - 1));
            if (r.Between(0, 3) == 0) sig = r.Coin() ? sig | 1 : sig - 1;
        }
        const Extended80 x = RandomExtended(r, 0x3FFF + r.Between(-1140, 1090), sig);
        const std::uint64_t got = BitsOf(x.ToDouble());
        const std::uint64_t want = BitsOf(static_cast<double>(ToLongDouble(x)));
        if (got != want) {
            ++failures;
            ADD_FAILURE() << BitsOf(x) << ": got " << std::hex << got << ", x87 gives " << want << std::dec;
        }
    }
}

TEST(Extended80Random, FromDoubleMatchesTheX87Unit) {
    REQUIRE_X87();
    Random r(0x5EEDD0B1u);
    int failures = 0;
    for (int i = 0; i < kRandomCount && failures < 10; ++i) {
        // Any bit pattern: NaNs with payloads and infinities included.
        const double d = std::bit_cast<double>(r.Bits());
        const Bits got = BitsOf(D(d));
        const Bits want = BitsOf(static_cast<long double>(d));
        if (got != want) {
            ++failures;
            ADD_FAILURE() << std::hex << BitsOf(d) << std::dec << ": got " << got << ", x87 gives " << want;
        }
    }
}

}  // namespace
