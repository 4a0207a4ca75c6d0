#pragma once
// Exact arithmetic for the reference evaluations of the evidence tests.
//
// The calculators' results are checked against values worked out here with
// integers only: every input text is an exact decimal, every binary64 and
// extended value an exact dyadic rational, and every rounding of the
// production arithmetic is applied explicitly to an exact result. Nothing here
// uses floating-point arithmetic, long double or the production code, so an
// agreement means two independent derivations reached the same bits.
//
// Only positive values occur in the calculators, and only positive values are
// supported (zero where stated).

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace evidence {

// Unsigned integer of any size: little-endian 32-bit limbs, no leading zero limb.
class Nat {
public:
    Nat() = default;
    Nat(std::uint64_t value);  // NOLINT: implicit on purpose, small constants read naturally

    static Nat PowerOfTwo(int exponent);
    static Nat PowerOfTen(int exponent);

    bool IsZero() const { return limbs_.empty(); }
    bool IsOdd() const { return !limbs_.empty() && (limbs_[0] & 1u) != 0; }
    int BitLength() const;
    std::uint64_t Low64() const;  // the value modulo 2^64

    friend std::strong_ordering operator<=>(const Nat& a, const Nat& b);
    friend bool operator==(const Nat& a, const Nat& b) = default;

    friend Nat operator+(const Nat& a, const Nat& b);
    friend Nat operator-(const Nat& a, const Nat& b);  // requires a >= b
    friend Nat operator*(const Nat& a, const Nat& b);
    friend Nat operator<<(const Nat& a, int bits);
    friend Nat operator>>(const Nat& a, int bits);  // floor

    // Quotient and remainder, b nonzero.
    static void DivMod(const Nat& a, const Nat& b, Nat& quotient, Nat& remainder);
    // Divides in place by a small divisor and returns the remainder.
    std::uint32_t DivSmall(std::uint32_t divisor);

    std::string ToDecimal() const;

private:
    void Trim();
    std::vector<std::uint32_t> limbs_;
};

// floor(sqrt(n)) and floor(cbrt(n)).
Nat SquareRoot(const Nat& n);
Nat CubeRoot(const Nat& n);

// A non-negative rational number num / den, den nonzero. Never reduced: every
// chain of operations here ends in a rounding, which keeps the sizes small.
struct Rat {
    Nat num;
    Nat den = 1;

    static Rat Integer(const Nat& n) { return {n, 1}; }
    static Rat Dyadic(const Nat& m, int exponent);  // m * 2^exponent
};

Rat operator+(const Rat& a, const Rat& b);
Rat operator-(const Rat& a, const Rat& b);  // requires a >= b
Rat operator*(const Rat& a, const Rat& b);
Rat operator/(const Rat& a, const Rat& b);  // b nonzero
std::strong_ordering operator<=>(const Rat& a, const Rat& b);
bool operator==(const Rat& a, const Rat& b);
Nat Floor(const Rat& x);

// The exact decimal value of a text of digits with at most one separator
// among them, e.g. "10,5" with ",". Throws std::invalid_argument otherwise.
Rat ReadDecimal(std::string_view text, std::string_view separator);

// A binary floating-point value m * 2^exponent with m below 2^precision and
// normalised (top bit set) unless the value is zero.
struct Binary {
    Nat m;
    int exponent = 0;
    Rat Value() const { return Rat::Dyadic(m, exponent); }
};

// x rounded to a significand of `precision` bits, to nearest with ties to even.
// Exponents are unbounded: the values here stay far inside the normal ranges of
// both binary64 and the extended format.
Binary RoundToBits(const Rat& x, int precision);

inline constexpr int kBinary64Bits = 53;
inline constexpr int kExtendedBits = 64;
inline Rat Store(const Rat& x) { return RoundToBits(x, kBinary64Bits).Value(); }  // to binary64
inline Rat Ext(const Rat& x) { return RoundToBits(x, kExtendedBits).Value(); }    // to the extended format

// The exact value of a finite non-negative binary64, read from its bits; and
// back (the value must be a normal binary64 or zero).
Rat FromDouble(double value);
double ToDouble(const Rat& binary64Value);

// x > 0 rounded once to 15 significant decimal digits, ties to even, written
// in plain notation without trailing zeros ("0" for zero).
std::string FifteenDigits(const Rat& x, std::string_view separator);

// The correctly rounded binary64 value of sqrt(x) for a binary64 x > 0.
Rat CorrectSqrt(const Rat& binary64Value);

// The correctly rounded binary64 value of q^e for a binary64 q > 0, where e is
// the binary64 quotient 2 / 3 = (2^54 - 1) / (3 * 2^53), just below two thirds.
// The power of an exact binary64 to that exponent is transcendental; it is
// enclosed in an interval of relative width about 2^-100 and rounded. Returns
// false when the interval straddles a rounding boundary (then nothing is
// decided and `result` is untouched).
bool CorrectPowTwoThirds(const Rat& q, Rat& result);
// The same for the exact exponent 2/3 (an integer cube root), for comparison.
bool CorrectCubeRootOfSquare(const Rat& q, Rat& result);

}  // namespace evidence
