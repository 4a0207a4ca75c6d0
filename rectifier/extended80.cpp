#include "rectifier/extended80.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <utility>

// All arithmetic here is on 64-bit unsigned integers: the 64x64->128 product
// and the 128/64 quotient are built from halves and single bits, so the code
// means the same thing on every compiler, including those without a 128-bit
// integer type.

namespace rectifier {
namespace {

using u64 = std::uint64_t;

constexpr u64 kTopBit = u64{1} << 63;
constexpr u64 kQuietBit = u64{1} << 62;
constexpr int kMaxBiased = 0x7FFF;
constexpr int kMinNormalExponent = 1 - Extended80::kExponentBias;  // -16382

// A 128-bit unsigned value; lo holds the bits below hi.
struct U128 {
    u64 hi;
    u64 lo;
};

U128 Multiply(u64 a, u64 b) {
    const u64 mask = 0xFFFFFFFFu;
    const u64 a0 = a & mask, a1 = a >> 32;
    const u64 b0 = b & mask, b1 = b >> 32;
    const u64 p00 = a0 * b0;
    // Neither sum can overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1.
    const u64 middle = a1 * b0 + (p00 >> 32);
    const u64 middle2 = a0 * b1 + (middle & mask);
    return {a1 * b1 + (middle >> 32) + (middle2 >> 32), (middle2 << 32) | (p00 & mask)};
}

// Shifts right by any amount, OR-ing every bit shifted out into bit 0 of the
// result ("jamming"), so that a nonzero tail is still seen when rounding.
U128 ShiftRightJam(U128 v, int shift) {
    if (shift <= 0) return v;
    if (shift >= 128) return {0, (v.hi | v.lo) != 0 ? u64{1} : u64{0}};
    if (shift >= 64) {
        const int s = shift - 64;
        const u64 lost = (s == 0 ? 0 : v.hi << (64 - s)) | v.lo;
        return {0, (v.hi >> s) | (lost != 0 ? 1 : 0)};
    }
    const u64 lost = v.lo << (64 - shift);
    return {v.hi >> shift, (v.hi << (64 - shift)) | (v.lo >> shift) | (lost != 0 ? 1 : 0)};
}

// Round to nearest, ties to even, of sig + rest / 2^64 (rest's bit 63 is the
// rounding bit, the bits below it are only tested for being nonzero). Returns
// the rounded value and whether it carried out of 64 bits (it is then 2^64).
struct Rounded {
    u64 value;
    bool carry;
};

Rounded RoundNearestEven(u64 sig, u64 rest) {
    const bool up = rest > kTopBit || (rest == kTopBit && (sig & 1) != 0);
    if (!up) return {sig, false};
    return {sig + 1, sig + 1 == 0};
}

enum class Kind { Zero, Finite, Infinity, NaN, Invalid };

// An operand taken apart. Finite values are normalised: sig has its top bit
// set and the value is sig * 2^(exp - 63), even for subnormal encodings.
struct Unpacked {
    Kind kind;
    bool negative;
    int exp;
    u64 sig;
};

Unpacked Unpack(Extended80 x) {
    const int biased = x.exponent() + Extended80::kExponentBias;
    const u64 sig = x.significand();
    Unpacked u{Kind::Finite, x.negative(), 0, sig};
    if (biased == kMaxBiased) {
        if (sig == kTopBit)
            u.kind = Kind::Infinity;
        else
            u.kind = (sig & kTopBit) != 0 ? Kind::NaN : Kind::Invalid;  // pseudo-NaN, pseudo-infinity
    } else if (biased == 0) {
        // Subnormals and pseudo-denormals both weigh their significand with
        // the smallest normal exponent.
        if (sig == 0) {
            u.kind = Kind::Zero;
        } else {
            const int shift = std::countl_zero(sig);
            u.sig = sig << shift;
            u.exp = kMinNormalExponent - shift;
        }
    } else if ((sig & kTopBit) == 0) {
        u.kind = Kind::Invalid;  // unnormal
    } else {
        u.exp = biased - Extended80::kExponentBias;
    }
    return u;
}

Extended80 Pack(bool negative, int biased, u64 sig) {
    return Extended80::FromParts(negative, biased - Extended80::kExponentBias, sig);
}

Extended80 Infinity(bool negative) { return Pack(negative, kMaxBiased, kTopBit); }
Extended80 Zero(bool negative) { return Pack(negative, 0, 0); }
// The x87 "real indefinite", produced by invalid operations.
Extended80 DefaultNaN() { return Pack(true, kMaxBiased, kTopBit | kQuietBit); }

// The result of an operation with at least one NaN or invalid operand: an
// invalid encoding gives the default NaN, otherwise the NaN operand quietened,
// of two the one with the larger significand.
Extended80 PropagateNaN(const Unpacked& a, const Unpacked& b) {
    if (a.kind == Kind::Invalid || b.kind == Kind::Invalid) return DefaultNaN();
    const Unpacked* pick = &a;
    if (a.kind != Kind::NaN || (b.kind == Kind::NaN && (b.sig | kQuietBit) > (a.sig | kQuietBit))) pick = &b;
    return Pack(pick->negative, kMaxBiased, pick->sig | kQuietBit);
}

bool IsNaNKind(const Unpacked& u) { return u.kind == Kind::NaN || u.kind == Kind::Invalid; }

// Rounds the exact value (sig + rest / 2^64) * 2^(exp - 63) to the format,
// sig having its top bit set. This is the only place where a result is rounded.
Extended80 RoundAndPack(bool negative, int exp, u64 sig, u64 rest) {
    int biased = exp + Extended80::kExponentBias;
    if (biased >= kMaxBiased) return Infinity(negative);
    if (biased <= 0) {
        // Gradual underflow: move the exact value onto the subnormal grid
        // (weight 2^(-16382 - 63)) first, then round once.
        const U128 shifted = ShiftRightJam({sig, rest}, 1 - biased);
        sig = shifted.hi;
        rest = shifted.lo;
        biased = 0;
    }
    const Rounded r = RoundNearestEven(sig, rest);
    sig = r.value;
    if (r.carry) {
        sig = kTopBit;
        ++biased;
    } else if (biased == 0 && (sig & kTopBit) != 0) {
        biased = 1;  // rounded up from the subnormal range to the smallest normal
    }
    if (biased >= kMaxBiased) return Infinity(negative);
    return Pack(negative, biased, sig);
}

Extended80 Repack(const Unpacked& u) { return RoundAndPack(u.negative, u.exp, u.sig, 0); }

Extended80 Add(Extended80 x, Extended80 y, bool subtract) {
    Unpacked a = Unpack(x);
    Unpacked b = Unpack(y);
    b.negative = b.negative != subtract;
    if (IsNaNKind(a) || IsNaNKind(b)) return PropagateNaN(a, b);
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
        if (a.kind == Kind::Infinity && b.kind == Kind::Infinity && a.negative != b.negative) return DefaultNaN();
        return Infinity(a.kind == Kind::Infinity ? a.negative : b.negative);
    }
    if (a.kind == Kind::Zero && b.kind == Kind::Zero) return Zero(a.negative && b.negative);
    if (a.kind == Kind::Zero) return Repack(b);
    if (b.kind == Kind::Zero) return Repack(a);

    // Let a be the operand of larger magnitude; the result takes its sign.
    if (b.exp > a.exp || (b.exp == a.exp && b.sig > a.sig)) std::swap(a, b);
    const int distance = a.exp - b.exp;
    // b aligned to a in a 128-bit window. When bits fall off its end they are
    // jammed into bit 0; with 64 guard bits below a's significand that cannot
    // change the rounding, and the subtraction then needs to renormalise by at
    // most one place, so the jammed bit never moves up to the rounding bit.
    const U128 bAligned = ShiftRightJam({b.sig, 0}, distance);
    int exp = a.exp;
    u64 hi;
    u64 lo;
    if (a.negative == b.negative) {
        lo = bAligned.lo;
        hi = a.sig + bAligned.hi;
        if (hi < a.sig) {  // carried out: shift the 65-bit sum down one place
            lo = (hi << 63) | (lo >> 1) | (lo & 1);
            hi = (hi >> 1) | kTopBit;
            ++exp;
        }
    } else {
        lo = u64{0} - bAligned.lo;
        hi = a.sig - bAligned.hi - (bAligned.lo != 0 ? 1 : 0);
        if (hi == 0 && lo == 0) return Zero(false);  // exact cancellation gives +0
        if (hi == 0) {
            hi = lo;
            lo = 0;
            exp -= 64;
        }
        const int shift = std::countl_zero(hi);
        if (shift != 0) {
            hi = (hi << shift) | (lo >> (64 - shift));
            lo <<= shift;
            exp -= shift;
        }
    }
    return RoundAndPack(a.negative, exp, hi, lo);
}

}  // namespace

Extended80::Extended80(double value) {
    const u64 bits = std::bit_cast<u64>(value);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const u64 fraction = bits & ((u64{1} << 52) - 1);
    if (biased == 0x7FF) {
        // Infinity, or a NaN with its payload kept and made quiet.
        *this = Pack(negative, kMaxBiased, fraction == 0 ? kTopBit : kTopBit | kQuietBit | (fraction << 11));
    } else if (biased == 0) {
        if (fraction == 0) {
            *this = Zero(negative);
        } else {
            // A binary64 subnormal is fraction * 2^-1074; normalise it.
            const int shift = std::countl_zero(fraction);
            *this = Pack(negative, -1074 + 63 - shift + kExponentBias, fraction << shift);
        }
    } else {
        *this = Pack(negative, biased - 1023 + kExponentBias, (fraction | (u64{1} << 52)) << 11);
    }
}

double Extended80::ToDouble() const {
    const Unpacked u = Unpack(*this);
    const u64 sign = u.negative ? kTopBit : 0;
    switch (u.kind) {
        case Kind::Zero:
            return std::bit_cast<double>(sign);
        case Kind::Infinity:
            return std::bit_cast<double>(sign | 0x7FF0000000000000u);
        case Kind::NaN:
            return std::bit_cast<double>(sign | 0x7FF8000000000000u | ((u.sig & ~kTopBit) >> 11));
        case Kind::Invalid:
            return std::bit_cast<double>(0xFFF8000000000000u);
        case Kind::Finite:
            break;
    }
    if (u.exp > 1023) return std::bit_cast<double>(sign | 0x7FF0000000000000u);
    // Keep 53 bits (fewer below the binary64 normal range, where the
    // subnormal grid 2^-1074 sets the last place) and round the rest once.
    int shift = 11;
    if (u.exp < -1022) shift += -1022 - u.exp;
    const U128 parts = ShiftRightJam({u.sig, 0}, shift);
    const Rounded r = RoundNearestEven(parts.hi, parts.lo);  // never carries: parts.hi < 2^53
    // With the exponent field one less than the true biased exponent, adding
    // the significand with its leading bit fills in the field; a rounding
    // carry to 2^53, or from the subnormal range to 2^52, then moves the
    // exponent up as it should, and past the largest binade gives infinity.
    const u64 exponentField = u.exp < -1022 ? 0 : static_cast<u64>(u.exp + 1022);
    const u64 magnitude = (exponentField << 52) + r.value;
    return std::bit_cast<double>(sign | magnitude);
}

Extended80 operator+(Extended80 a, Extended80 b) { return Add(a, b, false); }

Extended80 operator-(Extended80 a, Extended80 b) { return Add(a, b, true); }

Extended80 operator*(Extended80 x, Extended80 y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    const bool negative = a.negative != b.negative;
    if (IsNaNKind(a) || IsNaNKind(b)) return PropagateNaN(a, b);
    if (a.kind == Kind::Infinity || b.kind == Kind::Infinity) {
        if (a.kind == Kind::Zero || b.kind == Kind::Zero) return DefaultNaN();
        return Infinity(negative);
    }
    if (a.kind == Kind::Zero || b.kind == Kind::Zero) return Zero(negative);

    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    U128 p = Multiply(a.sig, b.sig);
    int exp = a.exp + b.exp + 1;
    if ((p.hi & kTopBit) == 0) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
        --exp;
    }
    return RoundAndPack(negative, exp, p.hi, p.lo);
}

Extended80 operator/(Extended80 x, Extended80 y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    const bool negative = a.negative != b.negative;
    if (IsNaNKind(a) || IsNaNKind(b)) return PropagateNaN(a, b);
    if (a.kind == Kind::Infinity) return b.kind == Kind::Infinity ? DefaultNaN() : Infinity(negative);
    if (b.kind == Kind::Infinity) return Zero(negative);
    if (b.kind == Kind::Zero) return a.kind == Kind::Zero ? DefaultNaN() : Infinity(negative);
    if (a.kind == Kind::Zero) return Zero(negative);

    // Long division one bit at a time. The running remainder is kept as 64
    // bits plus the bit that a left shift pushes out (carry); with the
    // dividend scaled so that the quotient lies in [1, 2), the first quotient
    // bit is 1, the next 63 complete the significand, one more is the
    // rounding bit, and a nonzero final remainder is the sticky tail.
    int exp = a.exp - b.exp;
    u64 remainder = a.sig;
    bool carry = false;
    if (a.sig < b.sig) {
        carry = (remainder & kTopBit) != 0;
        remainder <<= 1;
        --exp;
    }
    u64 quotient = 0;
    bool roundBit = false;
    for (int i = 0; i < 65; ++i) {
        const bool bit = carry || remainder >= b.sig;
        if (bit) remainder -= b.sig;  // modulo 2^64, exact when carry is set
        if (i < 64)
            quotient = (quotient << 1) | (bit ? 1 : 0);
        else
            roundBit = bit;
        carry = (remainder & kTopBit) != 0;
        remainder <<= 1;
    }
    const bool sticky = carry || remainder != 0;
    const u64 rest = (roundBit ? kTopBit : 0) | (sticky ? 1 : 0);
    return RoundAndPack(negative, exp, quotient, rest);
}

std::partial_ordering Extended80::Compare(Extended80 x, Extended80 y) {
    const Unpacked a = Unpack(x);
    const Unpacked b = Unpack(y);
    if (IsNaNKind(a) || IsNaNKind(b)) return std::partial_ordering::unordered;
    // Order by magnitude first: zeros lowest, infinities highest.
    auto key = [](const Unpacked& u) {
        if (u.kind == Kind::Zero) return std::pair<int, u64>{INT_MIN, 0};
        if (u.kind == Kind::Infinity) return std::pair<int, u64>{INT_MAX, 0};
        return std::pair<int, u64>{u.exp, u.sig};
    };
    const bool aNegative = a.negative && a.kind != Kind::Zero;
    const bool bNegative = b.negative && b.kind != Kind::Zero;
    if (aNegative != bNegative) return aNegative ? std::partial_ordering::less : std::partial_ordering::greater;
    const std::partial_ordering magnitude = key(a) <=> key(b);
    return aNegative ? 0 <=> magnitude : magnitude;
}

}  // namespace rectifier
