#pragma once
// Exact conversions between binary64 and decimal text, for a C++ library that
// has no floating-point to_chars and from_chars (libc++ 13, as in Debian 12's
// emscripten), or no from_chars and a much larger to_chars (libc++ 18, Debian
// 13's). Both work on the exact value with integer arithmetic: no long
// double, no printf or strtod; the one floating-point operation is
// from_chars's single correctly rounded multiplication or division of two
// exact binary64 values (Clinger's fast path), used only where arithmetic is
// done in binary64 itself. Their results are those the standard requires and a full library
// gives: to_chars rounds the exact binary value once, ties to even;
// from_chars returns the nearest binary64, ties to even, and reports
// result_out_of_range where the nearest is zero from a non-zero text or
// beyond the largest finite value (leaving the value untouched then).
//
// Declared in namespace calc_compat so that a native test can compare them
// with the native library's; compat/libcxx.h hands them to namespace std.

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace calc_compat {

namespace detail {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

// A non-negative integer, 32-bit limbs, least significant first, no leading
// zero limb (zero is the empty vector).
class Big {
public:
    Big() = default;
    explicit Big(u64 v) {
        while (v != 0) {
            limbs_.push_back(static_cast<u32>(v));
            v >>= 32;
        }
    }

    bool IsZero() const { return limbs_.empty(); }

    int BitLength() const {
        if (limbs_.empty()) return 0;
        int top = 0;
        for (u32 v = limbs_.back(); v != 0; v >>= 1) ++top;
        return static_cast<int>(limbs_.size() - 1) * 32 + top;
    }

    void MulAdd(u32 factor, u32 addend) {
        u64 carry = addend;
        for (u32& limb : limbs_) {
            const u64 t = static_cast<u64>(limb) * factor + carry;
            limb = static_cast<u32>(t);
            carry = t >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<u32>(carry));
    }

    void MulPow(u32 base, u32 basePower, u32 maxPowerInLimb, int exponent) {
        // base^exponent, in steps of base^maxPowerInLimb that fit a limb.
        while (exponent >= static_cast<int>(maxPowerInLimb)) {
            MulAdd(basePower, 0);
            exponent -= static_cast<int>(maxPowerInLimb);
        }
        u32 rest = 1;
        while (exponent-- > 0) rest *= base;
        MulAdd(rest, 0);
    }
    void MulPow10(int exponent) { MulPow(10, 1000000000u, 9, exponent); }
    void MulPow5(int exponent) { MulPow(5, 1220703125u, 13, exponent); }

    void ShiftLeft(int bits) {
        if (limbs_.empty() || bits == 0) return;
        const int whole = bits / 32;
        const int part = bits % 32;
        if (part != 0) {
            u32 carry = 0;
            for (u32& limb : limbs_) {
                const u32 next = limb >> (32 - part);
                limb = limb << part | carry;
                carry = next;
            }
            if (carry != 0) limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(whole), 0u);
    }

    void ShiftRightOne() {
        u32 carry = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const u32 next = limbs_[i] << 31;
            limbs_[i] = limbs_[i] >> 1 | carry;
            carry = next;
        }
        Trim();
    }

    // -1, 0, 1
    static int Compare(const Big& a, const Big& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

    // *this -= b, where b <= *this.
    void Subtract(const Big& b) {
        u64 borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const u64 sub = (i < b.limbs_.size() ? b.limbs_[i] : 0) + borrow;
            const u64 cur = limbs_[i];
            limbs_[i] = static_cast<u32>(cur - sub);
            borrow = cur < sub ? 1 : 0;
        }
        Trim();
    }

    // Divides by 10^9 and returns the remainder.
    u32 DivideBillion() {
        u64 rest = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const u64 cur = rest << 32 | limbs_[i];
            limbs_[i] = static_cast<u32>(cur / 1000000000u);
            rest = cur % 1000000000u;
        }
        Trim();
        return static_cast<u32>(rest);
    }

    std::string Decimal() const {
        if (limbs_.empty()) return "0";
        Big n = *this;
        std::string reversed;
        while (!n.IsZero()) {
            u32 chunk = n.DivideBillion();
            for (int i = 0; i < 9; ++i) {
                reversed += static_cast<char>('0' + chunk % 10);
                chunk /= 10;
            }
        }
        while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
        return std::string(reversed.rbegin(), reversed.rend());
    }

private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<u32> limbs_;
};

inline u64 Bits(double value) {
    u64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double FromBits(u64 bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The exact decimal value of a finite, non-zero magnitude: digits (no leading
// or trailing zero) times 10^(point - digits.size()); that is, the first digit
// stands for 10^(point - 1).
struct Decimal {
    std::string digits;
    int point = 0;
};

inline Decimal ExactDecimal(u64 bits) {
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    u64 mantissa = bits & ((u64{1} << 52) - 1);
    int exponent = -1074;  // value = mantissa * 2^exponent
    if (biased != 0) {
        mantissa |= u64{1} << 52;
        exponent = biased - 1075;
    }
    Big n(mantissa);
    int point = 0;  // digits of n, then shifted by `point`
    if (exponent >= 0) {
        n.ShiftLeft(exponent);
    } else {
        // m * 2^-k = m * 5^k / 10^k
        n.MulPow5(-exponent);
        point = exponent;
    }
    Decimal d;
    d.digits = n.Decimal();
    d.point = static_cast<int>(d.digits.size()) + point;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// The first `wanted` (at most kShortDigits - 1) significant digits of a
// finite, non-zero magnitude, exactly, with a final 1 standing for whatever
// non-zero digits follow (all that rounding to fewer digits needs to know),
// found with integer arithmetic alone and without allocating, where the
// value's binary point lies within reach of a wide integer: every value the
// calculators show. Returns false elsewhere.
#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;
#else
typedef u64 Wide;
#endif
constexpr int kWideBits = static_cast<int>(sizeof(Wide) * 8);
constexpr int kShortDigits = 48;

struct ShortDecimal {
    char digits[kShortDigits];
    int count = 0;
    int point = 0;  // the first digit stands for 10^(point - 1)
};

inline bool FastDecimal(u64 bits, int wanted, ShortDecimal& d) {
    if (wanted >= kShortDigits) return false;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    u64 mantissa = bits & ((u64{1} << 52) - 1);
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= u64{1} << 52;
        exponent = biased - 1075;
    }
    const int fractionBits = exponent < 0 ? -exponent : 0;
    if (exponent > 11 || fractionBits + 4 > kWideBits) return false;
    u64 integer = mantissa << (exponent > 0 ? exponent : 0);
    Wide fraction = 0;
    if (exponent < 0) {
        integer = fractionBits >= 64 ? 0 : mantissa >> fractionBits;
        fraction = static_cast<Wide>(mantissa) & ((Wide{1} << fractionBits) - 1);
    }
    // The integer part's digits, of which at most 20.
    char integerDigits[20];
    int integerCount = 0;
    for (u64 n = integer; n != 0; n /= 10) integerDigits[integerCount++] = static_cast<char>('0' + n % 10);
    d.count = 0;
    d.point = integerCount;
    bool sticky = false;
    for (int i = integerCount; i-- > 0;) {
        if (d.count < wanted) d.digits[d.count++] = integerDigits[i];
        else if (integerDigits[i] != '0') sticky = true;
    }
    const Wide mask = (Wide{1} << fractionBits) - 1;
    while (fraction != 0 && d.count < wanted) {
        fraction *= 10;
        const char digit = static_cast<char>('0' + static_cast<int>(fraction >> fractionBits));
        fraction &= mask;
        if (d.count == 0 && digit == '0') {
            --d.point;
            continue;
        }
        d.digits[d.count++] = digit;
    }
    if (fraction != 0 || sticky) d.digits[d.count++] = '1';
    return true;
}

// Rounds to `keep` (>= 1) significant digits, ties to even, in place; the
// digits beyond are dropped, and a carry may make a new leading digit.
inline void RoundShort(ShortDecimal& d, int keep) {
    if (d.count <= keep) return;
    const char first = d.digits[keep];
    bool up = first > '5';
    if (first == '5') {
        bool beyond = false;
        for (int i = keep + 1; i < d.count; ++i) beyond = beyond || d.digits[i] != '0';
        up = beyond || ((d.digits[keep - 1] - '0') % 2 == 1);
    }
    d.count = keep;
    if (!up) return;
    int i = keep;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
        d.digits[0] = '1';  // 99.9 -> 100: the zeros after are already there
        ++d.point;
    } else {
        ++d.digits[i - 1];
    }
}

// [-]d.ddd...e+XX with exactly `precision` digits after the point.
inline std::to_chars_result PutScientific(char* first, char* last, bool negative, const ShortDecimal& d,
                                          int precision) {
    int exponent = d.point - 1;
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int exponentDigits = magnitude >= 100 ? 3 : 2;
    const std::ptrdiff_t length = (negative ? 1 : 0) + 1 + (precision > 0 ? 1 + precision : 0) + 2 + exponentDigits;
    if (last - first < length) return {last, std::errc::value_too_large};
    char* out = first;
    if (negative) *out++ = '-';
    *out++ = d.digits[0];
    if (precision > 0) {
        *out++ = '.';
        for (int i = 1; i <= precision; ++i) *out++ = i < d.count ? d.digits[i] : '0';
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    if (exponentDigits == 3) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return {out, std::errc()};
}

// The exact decimal rounded to `count` (>= 1) significant digits, ties to
// even; the result may carry into a new leading digit.
inline void RoundSignificantInPlace(Decimal& d, int count) {
    const auto keep = static_cast<std::size_t>(count);
    if (d.digits.size() <= keep) return;
    const char first = d.digits[keep];
    bool up = first > '5';
    if (first == '5') {
        const bool beyond = d.digits.find_first_not_of('0', keep + 1) != std::string::npos;
        up = beyond || ((d.digits[keep - 1] - '0') % 2 == 1);
    }
    d.digits.resize(keep);
    if (up) {
        std::size_t i = keep;
        while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

inline Decimal RoundSignificant(Decimal d, int count) {
    RoundSignificantInPlace(d, count);
    return d;
}

// The exact decimal rounded to `decimals` places after the point, ties to
// even; may be zero (empty digits).
inline Decimal RoundFixed(Decimal d, int decimals) {
    const int count = d.point + decimals;  // significant digits kept
    if (count >= static_cast<int>(d.digits.size())) return d;
    if (count < 0) return Decimal{"", 0};
    if (count == 0) {
        // Only the rounding digit is left: above a half rounds up to one unit.
        const bool up = d.digits[0] > '5' ||
                        (d.digits[0] == '5' && d.digits.find_first_not_of('0', 1) != std::string::npos);
        if (!up) return Decimal{"", 0};
        return Decimal{"1", d.point + 1};
    }
    return RoundSignificant(std::move(d), count);
}

inline std::string ExponentText(int exponent) {
    std::string text(1, exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
    return text;
}

// d.ddd...e+XX with exactly `precision` digits after the point, appended.
inline void AppendScientific(std::string& text, const Decimal& d, int precision) {
    text += d.digits.empty() ? '0' : d.digits[0];
    if (precision > 0) {
        text += '.';
        for (int i = 1; i <= precision; ++i)
            text += static_cast<std::size_t>(i) < d.digits.size() ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    text += 'e';
    text += ExponentText(d.digits.empty() ? 0 : d.point - 1);
}

inline std::string Scientific(const Decimal& d, int precision) {
    std::string text;
    AppendScientific(text, d, precision);
    return text;
}

// ddd.ddd with exactly `precision` digits after the point.
inline std::string Fixed(const Decimal& d, int precision) {
    auto digit = [&](int power) {  // the digit standing for 10^power
        const int index = d.point - 1 - power;
        if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
        return d.digits[static_cast<std::size_t>(index)];
    };
    std::string text;
    for (int power = d.point > 0 ? d.point - 1 : 0; power >= 0; --power) text += digit(power);
    if (precision > 0) {
        text += '.';
        for (int power = -1; power >= -precision; --power) text += digit(power);
    }
    return text;
}

inline std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace detail

// std::to_chars(first, last, value, format, precision) for binary64, in the
// scientific, fixed and general formats (as printf's %.*e, %.*f and %.*g in
// the C locale, which the standard defines it by); the hex format is not
// provided and reports invalid_argument.
inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                                    int precision) {
    using namespace detail;
    const u64 bits = Bits(value);
    if (precision < 0) precision = 6;
    const u64 magnitude = bits & ~(u64{1} << 63);
    // The scientific form with a few digits, as the number text asks for,
    // without a big integer or an allocation where the value allows.
    if (format == std::chars_format::scientific && magnitude != 0 && magnitude < u64{0x7FF} << 52) {
        ShortDecimal d;
        if (FastDecimal(magnitude, precision + 2, d)) {
            RoundShort(d, precision + 1);
            return PutScientific(first, last, bits >> 63 != 0, d, precision);
        }
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(precision) + 340);  // the longest fixed form: no reallocation
    if (bits >> 63) text += '-';
    if (magnitude >= u64{0x7FF} << 52) {
        text += magnitude == u64{0x7FF} << 52 ? "inf" : "nan";
        return Put(first, last, text);
    }
    const Decimal exact = magnitude == 0 ? Decimal{} : ExactDecimal(magnitude);
    switch (format) {
        case std::chars_format::scientific: {
            Decimal rounded = exact;
            if (!rounded.digits.empty()) RoundSignificantInPlace(rounded, precision + 1);
            AppendScientific(text, rounded, precision);
            break;
        }
        case std::chars_format::fixed:
            text += Fixed(RoundFixed(exact, precision), precision);
            break;
        case std::chars_format::general: {
            const int p = precision == 0 ? 1 : precision;
            // The exponent the scientific form would have after rounding.
            const Decimal rounded = exact.digits.empty() ? exact : RoundSignificant(exact, p);
            const int x = rounded.digits.empty() ? 0 : rounded.point - 1;
            std::string body = (p > x && x >= -4) ? Fixed(rounded, p - 1 - x) : Scientific(rounded, p - 1);
            // Without '#', trailing zeros of the fraction and a bare point go.
            const std::size_t e = body.find('e');
            std::string mantissa = body.substr(0, e);
            if (mantissa.find('.') != std::string::npos) {
                while (mantissa.back() == '0') mantissa.pop_back();
                if (mantissa.back() == '.') mantissa.pop_back();
            }
            text += mantissa + (e == std::string::npos ? "" : body.substr(e));
            break;
        }
        default:
            return {last, std::errc::invalid_argument};
    }
    return Put(first, last, text);
}

// std::from_chars(first, last, value, format) for binary64, decimal forms
// (fixed, scientific, general) and "inf", "infinity", "nan", "nan(...)" in
// any case; the hex format is not provided and matches nothing.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                        std::chars_format format = std::chars_format::general) {
    using namespace detail;
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    const bool allowExponent = (static_cast<int>(format) & static_cast<int>(std::chars_format::scientific)) != 0;
    const bool requireExponent = format == std::chars_format::scientific;
    const bool decimalFormat = allowExponent || format == std::chars_format::fixed;
    if (!decimalFormat) return {first, std::errc::invalid_argument};

    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto startsWith = [&](const char* at, const char* word) {
        for (; *word != 0; ++word, ++at)
            if (at == last || lower(*at) != *word) return false;
        return true;
    };
    if (startsWith(p, "inf")) {
        p += startsWith(p, "infinity") ? 8 : 3;
        value = FromBits((negative ? u64{1} << 63 : 0) | u64{0x7FF} << 52);
        return {p, std::errc()};
    }
    if (startsWith(p, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && ((*q >= '0' && *q <= '9') || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = FromBits((negative ? u64{1} << 63 : 0) | u64{0x7FF8} << 48);
        return {p, std::errc()};
    }

    // The significant digits (leading zeros dropped) and the power of ten of
    // the digit after the last one kept.
    std::string digits;
    long long scale = 0;
    bool anyDigit = false;
    bool nonZeroDropped = false;  // a non-zero digit beyond the ones kept
    constexpr std::size_t kKeep = 800;  // more than a halfway point between binary64 values can have
    auto take = [&](char c, bool afterPoint) {
        anyDigit = true;
        if (digits.empty() && c == '0') {
            if (afterPoint) --scale;
            return;
        }
        if (digits.size() < kKeep) {
            digits += c;
            if (afterPoint) --scale;
        } else {
            if (c != '0') nonZeroDropped = true;
            if (!afterPoint) ++scale;
        }
    };
    while (p != last && *p >= '0' && *p <= '9') take(*p++, false);
    if (p != last && *p == '.') {
        const char* q = p + 1;
        while (q != last && *q >= '0' && *q <= '9') take(*q++, true);
        if (anyDigit) p = q;
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (allowExponent && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool exponentNegative = false;
        if (q != last && (*q == '+' || *q == '-')) exponentNegative = *q++ == '-';
        if (q != last && *q >= '0' && *q <= '9') {
            long long exponent = 0;
            while (q != last && *q >= '0' && *q <= '9') {
                if (exponent < 100'000'000) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            scale += exponentNegative ? -exponent : exponent;
            p = q;
        } else if (requireExponent) {
            return {first, std::errc::invalid_argument};
        }
    } else if (requireExponent) {
        return {first, std::errc::invalid_argument};
    }
    const u64 sign = negative ? u64{1} << 63 : 0;
    if (nonZeroDropped) {
        // A sticky digit: anything beyond the kept ones only breaks a tie,
        // which a trailing 1 does as well.
        digits += '1';
        --scale;
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    if (digits.empty()) {
        value = FromBits(sign);
        return {p, std::errc()};
    }
#if FLT_EVAL_METHOD == 0
    // Up to 15 digits are an exact binary64, as is every power of ten up to
    // 10^22; one correctly rounded multiplication or division of the two is
    // then the nearest binary64 to the text. Only where arithmetic is done in
    // binary64 itself: x87 registers would round twice.
    if (digits.size() <= 15 && scale >= -22 && scale <= 22) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        u64 n = 0;
        for (char c : digits) n = n * 10 + static_cast<u64>(c - '0');
        const double exactDigits = static_cast<double>(n);
        const double result = scale < 0 ? exactDigits / kPowers[-scale] : exactDigits * kPowers[scale];
        value = negative ? -result : result;
        return {p, std::errc()};
    }
#endif
    // value = digits * 10^scale, the first digit standing for 10^top.
    const long long top = scale + static_cast<long long>(digits.size()) - 1;
    if (top > 309) return {p, std::errc::result_out_of_range};
    if (top < -325) return {p, std::errc::result_out_of_range};

    Big num;
    for (char c : digits) num.MulAdd(10, static_cast<u32>(c - '0'));
    Big den(1);
    if (scale >= 0) num.MulPow10(static_cast<int>(scale));
    else den.MulPow10(static_cast<int>(-scale));

    // The result is q * 2^e2 with q < 2^53, q >= 2^52 unless e2 is the
    // least exponent; q = num / (den * 2^e2) rounded to the nearest.
    int e2 = num.BitLength() - den.BitLength() - 53;
    for (;;) {
        if (e2 < -1074) e2 = -1074;
        Big a = num;
        Big b = den;
        if (e2 < 0) a.ShiftLeft(-e2);
        else b.ShiftLeft(e2);
        // q = a / b < 2^54 by the choice of e2; found bit by bit.
        Big t = b;
        t.ShiftLeft(54);
        u64 q = 0;
        for (int bit = 53; bit >= 0; --bit) {
            t.ShiftRightOne();
            if (Big::Compare(a, t) >= 0) {
                a.Subtract(t);
                q |= u64{1} << bit;
            }
        }
        if (q >= u64{1} << 53) {  // one bit too many: one step up
            ++e2;
            continue;
        }
        if (q < u64{1} << 52 && e2 > -1074) {  // one bit short: one step down
            --e2;
            continue;
        }
        a.ShiftLeft(1);  // twice the remainder against the divisor
        const int half = Big::Compare(a, b);
        if (half > 0 || (half == 0 && (q & 1) != 0)) ++q;
        if (q == u64{1} << 53) {
            q >>= 1;
            ++e2;
        }
        if (q == 0) return {p, std::errc::result_out_of_range};
        if (e2 > 971) return {p, std::errc::result_out_of_range};
        // Normal: biased exponent e2 + 1075 over the hidden bit; subnormal
        // (e2 = -1074, q < 2^52): the bits are q. Both are this sum.
        value = FromBits(sign | ((static_cast<u64>(e2 + 1074) << 52) + q));
        return {p, std::errc()};
    }
}

}  // namespace calc_compat
