#include "fuse/binary64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

namespace fuse::binary64 {
namespace {

// An unsigned integer of up to 384 bits in 32-bit limbs, little-endian, so
// that products of two limbs fit a 64-bit integer on 32-bit targets too.
// Enough for the widest value here, the cube's argument times ln q (275 bits).
class Wide {
public:
    static constexpr int kLimbs = 12;

    Wide() = default;
    explicit Wide(std::uint64_t value) {
        limbs_[0] = static_cast<std::uint32_t>(value);
        limbs_[1] = static_cast<std::uint32_t>(value >> 32);
        size_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
    }

    bool IsZero() const { return size_ == 0; }
    int BitLength() const { return size_ == 0 ? 0 : 32 * (size_ - 1) + std::bit_width(limbs_[size_ - 1]); }
    bool Bit(int index) const {
        return index < 32 * size_ && ((limbs_[index / 32] >> (index % 32)) & 1u) != 0;
    }
    std::uint64_t Low64() const { return limbs_[0] | static_cast<std::uint64_t>(limbs_[1]) << 32; }
    void SetBit(int index) {
        limbs_[index / 32] |= 1u << (index % 32);
        size_ = std::max(size_, index / 32 + 1);
    }
    // True when any of the bits below `count` is set.
    bool AnyBelow(int count) const {
        for (int i = 0; i < size_ && 32 * i < count; ++i) {
            const int bits = std::min(32, count - 32 * i);
            const std::uint32_t mask = bits == 32 ? ~0u : (1u << bits) - 1u;
            if ((limbs_[i] & mask) != 0) return true;
        }
        return false;
    }

    friend bool operator==(const Wide& a, const Wide& b) { return Compare(a, b) == 0; }
    friend bool operator<(const Wide& a, const Wide& b) { return Compare(a, b) < 0; }
    friend bool operator<=(const Wide& a, const Wide& b) { return Compare(a, b) <= 0; }

    friend Wide operator+(const Wide& a, const Wide& b) {
        Wide r;
        std::uint64_t carry = 0;
        const int n = std::max(a.size_, b.size_);
        for (int i = 0; i < n; ++i) {
            carry += static_cast<std::uint64_t>(a.limbs_[i]) + b.limbs_[i];
            r.limbs_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0 && n < kLimbs) r.limbs_[n] = static_cast<std::uint32_t>(carry);
        r.size_ = std::min(n + 1, kLimbs);
        r.Trim();
        return r;
    }

    // a - b for a >= b.
    friend Wide operator-(const Wide& a, const Wide& b) {
        Wide r;
        std::uint32_t borrow = 0;
        for (int i = 0; i < a.size_; ++i) {
            const std::uint64_t subtrahend = static_cast<std::uint64_t>(b.limbs_[i]) + borrow;
            borrow = a.limbs_[i] < subtrahend ? 1u : 0u;
            r.limbs_[i] = static_cast<std::uint32_t>(a.limbs_[i] - subtrahend);
        }
        r.size_ = a.size_;
        r.Trim();
        return r;
    }

    friend Wide operator*(const Wide& a, const Wide& b) {
        Wide r;
        for (int i = 0; i < a.size_; ++i) {
            std::uint64_t carry = 0;
            for (int j = 0; j < b.size_ && i + j < kLimbs; ++j) {
                carry += static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j];
                r.limbs_[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            if (i + b.size_ < kLimbs) r.limbs_[i + b.size_] = static_cast<std::uint32_t>(carry);
        }
        r.size_ = std::min(a.size_ + b.size_, kLimbs);
        r.Trim();
        return r;
    }

    friend Wide operator<<(const Wide& a, int bits) {
        Wide r;
        const int words = bits / 32, rest = bits % 32;
        for (int i = a.size_ - 1; i >= 0; --i) {
            const std::uint64_t v = static_cast<std::uint64_t>(a.limbs_[i]) << rest;
            if (i + words + 1 < kLimbs) r.limbs_[i + words + 1] |= static_cast<std::uint32_t>(v >> 32);
            if (i + words < kLimbs) r.limbs_[i + words] |= static_cast<std::uint32_t>(v);
        }
        r.size_ = std::min(a.size_ + words + 1, kLimbs);
        r.Trim();
        return r;
    }

    friend Wide operator>>(const Wide& a, int bits) {
        Wide r;
        const int words = bits / 32, rest = bits % 32;
        for (int i = 0; i + words < a.size_; ++i) {
            std::uint64_t v = a.limbs_[i + words];
            if (i + words + 1 < a.size_) v |= static_cast<std::uint64_t>(a.limbs_[i + words + 1]) << 32;
            r.limbs_[i] = static_cast<std::uint32_t>(v >> rest);
        }
        r.size_ = std::max(a.size_ - words, 0);
        r.Trim();
        return r;
    }

    // Divides in place by a divisor below 2^32.
    void DivideBy(std::uint32_t divisor) {
        std::uint64_t rest = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            const std::uint64_t v = rest << 32 | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(v / divisor);
            rest = v % divisor;
        }
        Trim();
    }

private:
    static int Compare(const Wide& a, const Wide& b) {
        if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    void Trim() {
        while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
    }

    std::array<std::uint32_t, kLimbs> limbs_{};
    int size_ = 0;
};

constexpr int kSignificandBits = 53;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;

// A finite non-negative binary64 as significand * 2^exponent, the significand
// normalised to 53 bits unless the value is zero.
struct Unpacked {
    std::uint64_t significand = 0;
    int exponent = 0;
};

bool InDomain(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) == 0 && (bits >> 52) != 0x7FF;
}

Unpacked Unpack(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>(bits >> 52);
    Unpacked u{bits & (kHiddenBit - 1), biased == 0 ? -1074 : biased - 1075};
    if (biased != 0) {
        u.significand |= kHiddenBit;
    } else if (u.significand != 0) {
        const int shift = kSignificandBits - std::bit_width(u.significand);
        u.significand <<= shift;
        u.exponent -= shift;
    }
    return u;
}

double NotANumber() { return std::numeric_limits<double>::quiet_NaN(); }

// The binary64 nearest to (n + f) * 2^exponent, where 0 <= f < 1 is nonzero
// exactly when `inexact`; ties to even. The caller keeps at least two bits
// below the 53 kept ones whenever `inexact`, so f never reaches the rounding
// bit.
double Round(const Wide& n, int exponent, bool inexact) {
    if (n.IsZero()) return inexact ? NotANumber() : 0.0;
    const int length = n.BitLength();
    std::uint64_t kept;
    if (length > kSignificandBits) {
        const int dropped = length - kSignificandBits;
        kept = (n >> dropped).Low64();
        const bool half = n.Bit(dropped - 1);
        const bool rest = inexact || n.AnyBelow(dropped - 1);
        exponent += dropped;
        if (half && (rest || (kept & 1u) != 0)) {
            if (++kept == kHiddenBit << 1) {
                kept >>= 1;
                ++exponent;
            }
        }
    } else {
        if (inexact) return NotANumber();
        kept = n.Low64() << (kSignificandBits - length);
        exponent -= kSignificandBits - length;
    }
    const int biased = exponent + 1075;
    if (biased < 1 || biased > 2046) return NotANumber();
    return std::bit_cast<double>(static_cast<std::uint64_t>(biased) << 52 | (kept & (kHiddenBit - 1)));
}

// Guard bits kept below the larger addend: far more than the rounding needs, so
// a smaller addend that lies entirely below them only counts as `inexact`.
constexpr int kGuardBits = 64;

// a + b or a - b (a >= b) for non-zero a and b, exactly aligned and rounded once.
double AddOrSubtract(const Unpacked& a, const Unpacked& b, bool subtract) {
    const int base = std::max(a.exponent, b.exponent) - kGuardBits;
    const Wide large = Wide(a.significand) << (a.exponent - base);
    Wide small;
    bool inexact = false;
    if (b.exponent >= base) {
        small = Wide(b.significand) << (b.exponent - base);
    } else if (base - b.exponent < 64) {
        const int shift = base - b.exponent;
        small = Wide(b.significand >> shift);
        inexact = (b.significand & ((std::uint64_t{1} << shift) - 1)) != 0;
    } else {
        inexact = true;
    }
    if (!subtract) return Round(large + small, base, inexact);
    // The part of b below the grid makes the difference a little smaller than
    // large - small: one unit less, plus an inexact fraction.
    Wide difference = large - small;
    if (inexact) difference = difference - Wide(1);
    return Round(difference, base, inexact);
}

// floor(root-th root of n) for root 2 or 3, found bit by bit from the top.
Wide IntegerRoot(const Wide& n, int root) {
    Wide r;
    for (int bit = n.BitLength() / root + 1; bit >= 0; --bit) {
        Wide candidate = r;
        candidate.SetBit(bit);
        Wide power = candidate * candidate;
        if (root == 3) power = power * candidate;
        if (power <= n) r = candidate;
    }
    return r;
}

// --- ln q in fixed point, for the power -----------------------------------------

constexpr int kLogBits = 96;  // ln q is held in units of 2^-96

// ln 2 * 2^128, truncated.
Wide LnTwo128() {
    return (Wide(0xB17217F7D1CF79ABu) << 64) + Wide(0xC9E3B39803F2F6AFu);
}

// |ln q| * 2^96 within 2^9 units, and its sign, for a normal q = m * 2^e:
// ln q = (e + 52) ln 2 + ln f with f = m / 2^52 in [1, 2), and
// ln f = 2 atanh(z) = 2 (z + z^3/3 + z^5/5 + ...), z = (f - 1) / (f + 1) < 1/3.
Wide AbsLn(const Unpacked& q, bool& negative) {
    // z * 2^96 by long division, one bit at a time (the remainder stays below 2^54).
    const std::uint64_t numerator = q.significand - kHiddenBit;
    const std::uint64_t denominator = q.significand + kHiddenBit;
    Wide z;
    std::uint64_t remainder = 0;
    for (int bit = 52 + kLogBits; bit >= 0; --bit) {
        remainder = remainder << 1 | (bit >= kLogBits ? (numerator >> (bit - kLogBits)) & 1u : 0u);
        if (remainder >= denominator) {
            remainder -= denominator;
            z.SetBit(bit);
        }
    }
    // Each of the 31 or so terms is truncated by below one unit, and the
    // truncated powers stay within three units of the true ones (each step
    // multiplies by z^2 <= 1/9): the sum is within 2^7 units, ln f within 2^8.
    const Wide z2 = (z * z) >> kLogBits;
    Wide sum = z;
    Wide power = z;
    for (std::uint32_t k = 1; !power.IsZero(); ++k) {
        power = (power * z2) >> kLogBits;
        Wide term = power;
        term.DivideBy(2 * k + 1);
        sum = sum + term;
    }
    const Wide lnF = sum << 1;

    // (e + 52) ln 2, |e + 52| <= 1075: the constant's truncation costs below one unit.
    const int twos = q.exponent + 52;
    const Wide lnTwos = (LnTwo128() * Wide(static_cast<std::uint64_t>(twos < 0 ? -twos : twos))) >> (128 - kLogBits);
    negative = twos < 0 && lnF < lnTwos;
    if (twos >= 0) return lnTwos + lnF;
    return negative ? lnTwos - lnF : lnF - lnTwos;
}

}  // namespace

double Add(double a, double b) {
    if (!InDomain(a) || !InDomain(b)) return NotANumber();
    if (a == 0.0) return b;
    if (b == 0.0) return a;
    const Unpacked x = Unpack(a), y = Unpack(b);
    return x.exponent >= y.exponent ? AddOrSubtract(x, y, false) : AddOrSubtract(y, x, false);
}

double Subtract(double a, double b) {
    if (!InDomain(a) || !InDomain(b) || a < b) return NotANumber();
    if (b == 0.0) return a;
    if (a == b) return 0.0;
    return AddOrSubtract(Unpack(a), Unpack(b), true);
}

double Multiply(double a, double b) {
    if (!InDomain(a) || !InDomain(b)) return NotANumber();
    if (a == 0.0 || b == 0.0) return 0.0;
    const Unpacked x = Unpack(a), y = Unpack(b);
    return Round(Wide(x.significand) * Wide(y.significand), x.exponent + y.exponent, false);
}

double Divide(double a, double b) {
    if (!InDomain(a) || !InDomain(b) || b == 0.0) return NotANumber();
    if (a == 0.0) return 0.0;
    const Unpacked x = Unpack(a), y = Unpack(b);
    // (x * 2^62) / y by long division: a quotient of 62 or 63 bits and whether
    // a remainder is left.
    constexpr int kShift = 62;
    std::uint64_t quotient = 0, remainder = 0;
    for (int bit = 52 + kShift; bit >= 0; --bit) {
        remainder = remainder << 1 | (bit >= kShift ? (x.significand >> (bit - kShift)) & 1u : 0u);
        quotient <<= 1;
        if (remainder >= y.significand) {
            remainder -= y.significand;
            quotient |= 1u;
        }
    }
    return Round(Wide(quotient), x.exponent - y.exponent - kShift, remainder != 0);
}

double SquareRoot(double a) {
    if (!InDomain(a)) return NotANumber();
    if (a == 0.0) return 0.0;
    Unpacked x = Unpack(a);
    Wide n(x.significand);
    int exponent = x.exponent;
    if (exponent % 2 != 0) {
        n = n << 1;
        --exponent;
    }
    n = n << 60;  // the root then has 56 or 57 bits
    const Wide root = IntegerRoot(n, 2);
    return Round(root, exponent / 2 - 30, !(root * root == n));
}

double Cube(double a) {
    if (!InDomain(a)) return NotANumber();
    if (a == 0.0) return 0.0;
    const Unpacked x = Unpack(a);
    const Wide m(x.significand);
    return Round(m * m * m, 3 * x.exponent, false);
}

double PowerTwoThirds(double q) {
    if (!InDomain(q) || q == 0.0) return NotANumber();
    if (q == 1.0) return 1.0;
    // With e = 2.0 / 3.0 = 2/3 - 1/(3 * 2^53):
    //   q^e = cbrt(q^2 * exp(-x)),  x = ln(q) / 2^53,  |x| < 2^-43.
    // Write q^2 = m^2 * 2^(3k + j) with j in {0, 1, 2}; then
    //   q^e = 2^(k - 20) * cbrt(A * exp(-x)),  A = m^2 * 2^(j + 60),
    // A of 165 to 168 bits, so that the cube root has 55 or 56.
    const Unpacked u = Unpack(q);
    const int twice = 2 * u.exponent;
    const int j = ((twice % 3) + 3) % 3;
    const int k = (twice - j) / 3;
    const Wide m(u.significand);
    const Wide a = (m * m) << (j + 60);

    // A * exp(-x) = A - A x + A x^2 / 2 - ..., with x in units of 2^-(53 + 96).
    bool lnNegative = false;
    const Wide ln = AbsLn(u, lnNegative);
    const Wide first = (a * ln) >> (53 + kLogBits);        // A |x|, below 2^126
    const Wide second = (first * ln) >> (54 + kLogBits);   // A x^2 / 2, below 2^83
    const Wide middle = lnNegative ? a + first + second : a - first + second;
    // Below 2^28 from the error of ln q, a few units from the truncations, and
    // the neglected A |x|^3 / 6 below 2^37: the true value lies within 2^38.
    const Wide margin = Wide(1) << 38;
    const Wide low = middle - margin, high = middle + margin;

    // Every real number between the roots of the two ends rounds alike when
    // their floors do: the rounding boundaries of a 55- or 56-bit root lie on
    // whole numbers, and the root itself is irrational.
    const Wide rootLow = IntegerRoot(low, 3);
    Wide rootHigh = rootLow;
    for (;;) {
        Wide next = rootHigh + Wide(1);
        if (!(next * next * next <= high)) break;
        rootHigh = next;
    }
    const double below = Round(rootLow, k - 20, true);
    const double above = Round(rootHigh, k - 20, true);
    if (below == above) return below;
    // Undecided within 2^-120: the middle of the enclosure decides.
    return Round(IntegerRoot(middle, 3), k - 20, true);
}

}  // namespace fuse::binary64
