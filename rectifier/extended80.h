#pragma once
// Extended80: the x87 80-bit extended floating-point format in software.
//
// The rectifier formulas are evaluated with a 64-bit significand between two
// binary64 stores, and some capacitance results depend on that precision. The
// compiler's long double cannot carry it portably: it is binary64 under MSVC
// and binary128 on aarch64. This type reproduces the x87 format with precision
// control at 64 bits and rounding to nearest, ties to even, using 64-bit integer
// arithmetic only, so every result is bit-identical to what an x87 unit computes
// whatever the compiler and processor.
//
// Encoding (as in the x87 10-byte memory format): a sign, a 15-bit biased
// exponent and a 64-bit significand whose top bit is the explicit integer bit.
//   - normal:     biased exponent 1..0x7FFE, top bit set;
//                 value = significand * 2^(exponent() - 63)
//   - zero:       biased exponent 0, significand 0, either sign
//   - subnormal:  biased exponent 0, significand nonzero;
//                 value = significand * 2^(-16382 - 63)
//   - infinity:   biased exponent 0x7FFF, significand 0x8000000000000000
//   - NaN:        biased exponent 0x7FFF, any other significand
//
// Every operation rounds the exact result once. Overflow gives a signed
// infinity. Underflow gives gradual underflow as the x87 unit does with the
// underflow exception masked: the exact result is shifted down to the subnormal
// grid and rounded there, down to a signed zero. The calculators never come
// near either end (their values stay between 1e-3 and 1e8); the behaviour is
// defined so that no input can crash or reach undefined behaviour.
//
// Infinities and NaNs are accepted as inputs: infinities follow the usual
// rules (inf - inf, 0 * inf, 0 / 0 and inf / inf give the x87 default NaN,
// x / 0 gives a signed infinity), a NaN operand gives a quiet NaN. Encodings
// that the x87 unit rejects as invalid operands (a nonzero biased exponent with
// the top significand bit clear) also give the default NaN.

#include <compare>
#include <cstdint>
#include <stdexcept>

namespace rectifier {

class Extended80 {
public:
    static constexpr int kExponentBias = 16383;

    constexpr Extended80() = default;  // +0

    // Exact: every binary64 value, subnormals included, is representable.
    explicit Extended80(double value);

    // Raw fields, for constants and tests. unbiasedExponent is the biased
    // exponent field minus kExponentBias, so zeros and subnormals take -16383
    // and infinities and NaNs take 16384; significand carries the explicit top
    // bit for normal numbers. Throws std::out_of_range for an exponent outside
    // [-16383, 16384].
    static constexpr Extended80 FromParts(bool negative, int unbiasedExponent, std::uint64_t significand) {
        if (unbiasedExponent < -kExponentBias || unbiasedExponent > kExponentBias + 1)
            throw std::out_of_range("Extended80::FromParts: exponent out of range");
        Extended80 x;
        x.signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000u : 0u) |
                                                     static_cast<unsigned>(unbiasedExponent + kExponentBias));
        x.significand_ = significand;
        return x;
    }

    // The extended values nearest to 0.1 and 0.05. They lie just above the
    // decimals and below the binary64 values of 0.1 and 0.05.
    static const Extended80 kOneTenth;      // 0x3FFB CCCCCCCCCCCCCCCD
    static const Extended80 kOneTwentieth;  // 0x3FFA CCCCCCCCCCCCCCCD

    // Rounded once to the nearest binary64, ties to even, with subnormal
    // results and overflow to a signed infinity.
    double ToDouble() const;

    friend Extended80 operator+(Extended80 a, Extended80 b);
    friend Extended80 operator-(Extended80 a, Extended80 b);
    friend Extended80 operator*(Extended80 a, Extended80 b);
    friend Extended80 operator/(Extended80 a, Extended80 b);

    // IEEE comparison: -0 equals +0, a NaN is unordered with everything.
    // Comparisons with a double compare exactly against its value; the
    // reversed argument order comes from the rewritten operators.
    friend std::partial_ordering operator<=>(Extended80 a, Extended80 b) { return Compare(a, b); }
    friend bool operator==(Extended80 a, Extended80 b) { return Compare(a, b) == 0; }
    friend std::partial_ordering operator<=>(Extended80 a, double b) { return Compare(a, Extended80(b)); }
    friend bool operator==(Extended80 a, double b) { return Compare(a, Extended80(b)) == 0; }

    // The raw fields, see FromParts.
    constexpr bool negative() const { return (signExponent_ & 0x8000u) != 0; }
    constexpr int exponent() const { return static_cast<int>(signExponent_ & 0x7FFFu) - kExponentBias; }
    constexpr std::uint64_t significand() const { return significand_; }

private:
    static std::partial_ordering Compare(Extended80 a, Extended80 b);

    std::uint64_t significand_ = 0;
    std::uint16_t signExponent_ = 0;  // sign in bit 15, biased exponent below
};

inline constexpr Extended80 Extended80::kOneTenth = Extended80::FromParts(false, -4, 0xCCCCCCCCCCCCCCCDu);
inline constexpr Extended80 Extended80::kOneTwentieth = Extended80::FromParts(false, -5, 0xCCCCCCCCCCCCCCCDu);

}  // namespace rectifier
