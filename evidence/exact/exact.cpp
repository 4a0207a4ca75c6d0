#include "evidence/exact/exact.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace evidence {

// --- Nat ---------------------------------------------------------------------

Nat::Nat(std::uint64_t value) {
    while (value != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

void Nat::Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

Nat Nat::PowerOfTwo(int exponent) { return Nat(1) << exponent; }

Nat Nat::PowerOfTen(int exponent) {
    Nat result = 1;
    for (int i = 0; i < exponent; ++i) result = result * Nat(10);
    return result;
}

int Nat::BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + std::bit_width(limbs_.back());
}

std::uint64_t Nat::Low64() const {
    std::uint64_t v = 0;
    if (!limbs_.empty()) v = limbs_[0];
    if (limbs_.size() > 1) v |= static_cast<std::uint64_t>(limbs_[1]) << 32;
    return v;
}

std::strong_ordering operator<=>(const Nat& a, const Nat& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    return std::strong_ordering::equal;
}

Nat operator+(const Nat& a, const Nat& b) {
    Nat r;
    const std::size_t n = std::max(a.limbs_.size(), b.limbs_.size());
    r.limbs_.resize(n + 1);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t s = carry + (i < a.limbs_.size() ? a.limbs_[i] : 0) + (i < b.limbs_.size() ? b.limbs_[i] : 0);
        r.limbs_[i] = static_cast<std::uint32_t>(s);
        carry = s >> 32;
    }
    r.limbs_[n] = static_cast<std::uint32_t>(carry);
    r.Trim();
    return r;
}

Nat operator-(const Nat& a, const Nat& b) {
    if (a < b) throw std::logic_error("Nat: negative difference");
    Nat r = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
        std::int64_t d = static_cast<std::int64_t>(r.limbs_[i]) - borrow - (i < b.limbs_.size() ? b.limbs_[i] : 0);
        borrow = d < 0 ? 1 : 0;
        if (d < 0) d += std::int64_t{1} << 32;
        r.limbs_[i] = static_cast<std::uint32_t>(d);
    }
    r.Trim();
    return r;
}

Nat operator*(const Nat& a, const Nat& b) {
    if (a.IsZero() || b.IsZero()) return {};
    Nat r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            const std::uint64_t t = static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j] + carry;
            r.limbs_[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.Trim();
    return r;
}

Nat operator<<(const Nat& a, int bits) {
    if (bits < 0) return a >> -bits;
    if (a.IsZero()) return {};
    const std::size_t words = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    Nat r;
    r.limbs_.assign(words + a.limbs_.size() + 1, 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        const std::uint64_t v = static_cast<std::uint64_t>(a.limbs_[i]) << rest;
        r.limbs_[words + i] |= static_cast<std::uint32_t>(v);
        r.limbs_[words + i + 1] |= static_cast<std::uint32_t>(v >> 32);
    }
    r.Trim();
    return r;
}

Nat operator>>(const Nat& a, int bits) {
    if (bits < 0) return a << -bits;
    const std::size_t words = static_cast<std::size_t>(bits / 32);
    if (words >= a.limbs_.size()) return {};
    const int rest = bits % 32;
    Nat r;
    r.limbs_.assign(a.limbs_.size() - words, 0);
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
        std::uint64_t v = a.limbs_[i + words];
        if (i + words + 1 < a.limbs_.size()) v |= static_cast<std::uint64_t>(a.limbs_[i + words + 1]) << 32;
        r.limbs_[i] = static_cast<std::uint32_t>(v >> rest);
    }
    r.Trim();
    return r;
}

void Nat::DivMod(const Nat& a, const Nat& b, Nat& quotient, Nat& remainder) {
    if (b.IsZero()) throw std::logic_error("Nat: division by zero");
    quotient = Nat();
    remainder = a;
    if (a < b) return;
    // Shift and subtract, one quotient bit at a time, in place.
    const int shift = a.BitLength() - b.BitLength();
    Nat d = b << shift;
    quotient.limbs_.assign(static_cast<std::size_t>(shift / 32 + 1), 0);
    for (int bit = shift; bit >= 0; --bit) {
        if (remainder >= d) {
            std::int64_t borrow = 0;
            for (std::size_t i = 0; i < remainder.limbs_.size(); ++i) {
                std::int64_t v = static_cast<std::int64_t>(remainder.limbs_[i]) - borrow -
                                 (i < d.limbs_.size() ? d.limbs_[i] : 0);
                borrow = v < 0 ? 1 : 0;
                if (v < 0) v += std::int64_t{1} << 32;
                remainder.limbs_[i] = static_cast<std::uint32_t>(v);
            }
            remainder.Trim();
            quotient.limbs_[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32);
        }
        for (std::size_t i = 0; i < d.limbs_.size(); ++i) {
            d.limbs_[i] >>= 1;
            if (i + 1 < d.limbs_.size()) d.limbs_[i] |= d.limbs_[i + 1] << 31;
        }
        d.Trim();
    }
    quotient.Trim();
}

std::uint32_t Nat::DivSmall(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        const std::uint64_t v = (rest << 32) | limbs_[i];
        limbs_[i] = static_cast<std::uint32_t>(v / divisor);
        rest = v % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
}

std::string Nat::ToDecimal() const {
    if (IsZero()) return "0";
    Nat n = *this;
    std::string text;
    while (!n.IsZero()) {
        std::uint32_t chunk = n.DivSmall(1'000'000'000u);
        for (int i = 0; i < 9; ++i) {
            text += static_cast<char>('0' + chunk % 10);
            chunk /= 10;
            if (n.IsZero() && chunk == 0) break;
        }
    }
    std::reverse(text.begin(), text.end());
    return text;
}

namespace {

// The largest r with r^power <= n, found bit by bit from the top.
Nat IntegerRoot(const Nat& n, int power) {
    Nat r;
    for (int bit = n.BitLength() / power + 1; bit >= 0; --bit) {
        const Nat candidate = r + Nat::PowerOfTwo(bit);
        Nat p = candidate;
        for (int i = 1; i < power; ++i) p = p * candidate;
        if (p <= n) r = candidate;
    }
    return r;
}

}  // namespace

Nat SquareRoot(const Nat& n) { return IntegerRoot(n, 2); }
Nat CubeRoot(const Nat& n) { return IntegerRoot(n, 3); }

// --- Rat ---------------------------------------------------------------------

Rat Rat::Dyadic(const Nat& m, int exponent) {
    if (exponent >= 0) return {m << exponent, 1};
    return {m, Nat::PowerOfTwo(-exponent)};
}

Rat operator+(const Rat& a, const Rat& b) {
    if (a.den == b.den) return {a.num + b.num, a.den};
    return {a.num * b.den + b.num * a.den, a.den * b.den};
}

Rat operator-(const Rat& a, const Rat& b) {
    if (a.den == b.den) return {a.num - b.num, a.den};
    return {a.num * b.den - b.num * a.den, a.den * b.den};
}

Rat operator*(const Rat& a, const Rat& b) { return {a.num * b.num, a.den * b.den}; }

Rat operator/(const Rat& a, const Rat& b) {
    if (b.num.IsZero()) throw std::logic_error("Rat: division by zero");
    return {a.num * b.den, a.den * b.num};
}

std::strong_ordering operator<=>(const Rat& a, const Rat& b) {
    if (a.den == b.den) return a.num <=> b.num;
    return a.num * b.den <=> b.num * a.den;
}

bool operator==(const Rat& a, const Rat& b) { return (a <=> b) == 0; }

Nat Floor(const Rat& x) {
    Nat q, r;
    Nat::DivMod(x.num, x.den, q, r);
    return q;
}

Rat ReadDecimal(std::string_view text, std::string_view separator) {
    Nat digits;
    int fraction = -1;  // digits after the separator, -1 before it
    bool any = false;
    while (!text.empty()) {
        if (text.front() >= '0' && text.front() <= '9') {
            digits = digits * Nat(10) + Nat(static_cast<std::uint64_t>(text.front() - '0'));
            any = true;
            if (fraction >= 0) ++fraction;
            text.remove_prefix(1);
        } else if (fraction < 0 && !separator.empty() && text.starts_with(separator)) {
            fraction = 0;
            text.remove_prefix(separator.size());
        } else {
            throw std::invalid_argument("not a plain decimal");
        }
    }
    if (!any) throw std::invalid_argument("not a plain decimal");
    return {digits, Nat::PowerOfTen(std::max(fraction, 0))};
}

// --- Rounding ----------------------------------------------------------------

Binary RoundToBits(const Rat& x, int precision) {
    if (x.num.IsZero()) return {};
    // Scale by 2^t so that the integer part has exactly `precision` bits.
    int t = precision - (x.num.BitLength() - x.den.BitLength());
    Nat q, r, d;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Nat n = t >= 0 ? x.num << t : x.num;
        d = t >= 0 ? x.den : x.den << -t;
        Nat::DivMod(n, d, q, r);
        if (q.BitLength() <= precision) break;
        --t;
    }
    const auto half = (r << 1) <=> d;
    if (half > 0 || (half == 0 && q.IsOdd())) {
        q = q + Nat(1);
        if (q.BitLength() > precision) {
            q = q >> 1;  // it was exactly 2^precision
            --t;
        }
    }
    return {q, -t};
}

Rat FromDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (bits >> 63) throw std::invalid_argument("negative binary64");
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) throw std::invalid_argument("binary64 infinity or NaN");
    if (biased == 0) return Rat::Dyadic(fraction, -1074);
    return Rat::Dyadic(fraction | (std::uint64_t{1} << 52), biased - 1075);
}

double ToDouble(const Rat& binary64Value) {
    const Binary b = RoundToBits(binary64Value, kBinary64Bits);
    if (!(b.Value() == binary64Value)) throw std::invalid_argument("ToDouble: not a binary64 value");
    if (b.m.IsZero()) return 0.0;
    const int biased = b.exponent + 1075;
    if (biased < 1 || biased > 2046) throw std::invalid_argument("ToDouble: outside the normal range");
    const std::uint64_t bits = (static_cast<std::uint64_t>(biased) << 52) | (b.m.Low64() & ((std::uint64_t{1} << 52) - 1));
    return std::bit_cast<double>(bits);
}

// --- Decimal text --------------------------------------------------------------

namespace {

Rat PowerOfTenRat(int exponent) {
    if (exponent >= 0) return Rat::Integer(Nat::PowerOfTen(exponent));
    return {1, Nat::PowerOfTen(-exponent)};
}

}  // namespace

std::string FifteenDigits(const Rat& x, std::string_view separator) {
    if (x.num.IsZero()) return "0";
    // E with 10^E <= x < 10^(E+1): an estimate from the bit lengths (log10 2 is
    // about 0.30103), corrected by exact comparisons.
    const int log2 = x.num.BitLength() - x.den.BitLength();
    int e = log2 >= 0 ? log2 * 30103 / 100000 : -((-log2 * 30103 + 99999) / 100000);
    while (x < PowerOfTenRat(e)) --e;
    while (!(x < PowerOfTenRat(e + 1))) ++e;

    const Rat scaled = x * PowerOfTenRat(14 - e);
    Nat q, r;
    Nat::DivMod(scaled.num, scaled.den, q, r);
    const auto half = (r << 1) <=> scaled.den;
    if (half > 0 || (half == 0 && q.IsOdd())) q = q + Nat(1);
    if (q == Nat::PowerOfTen(15)) {
        q = Nat::PowerOfTen(14);
        ++e;
    }
    std::string digits = q.ToDecimal();
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    const int count = static_cast<int>(digits.size());
    std::string text;
    if (e < 0) {
        text = "0";
        text += separator;
        text.append(static_cast<std::size_t>(-e - 1), '0');
        text += digits;
    } else if (e + 1 >= count) {
        text = digits;
        text.append(static_cast<std::size_t>(e + 1 - count), '0');
    } else {
        text = digits.substr(0, static_cast<std::size_t>(e + 1));
        text += separator;
        text += digits.substr(static_cast<std::size_t>(e + 1));
    }
    return text;
}

// --- Roots and the power -------------------------------------------------------

namespace {

// Rounds a value known to lie in (n, n + 1) * 2^exponent, or to equal
// n * 2^exponent when `exact`, for n of at least precision + 2 bits: no
// rounding boundary lies strictly between two neighbouring integers of that
// grid, so (2n + 1) * 2^(exponent - 1) rounds as the true value does.
Rat RoundEnclosed(const Nat& n, int exponent, bool exact) {
    if (exact) return Store(Rat::Dyadic(n, exponent));
    return Store(Rat::Dyadic((n << 1) + Nat(1), exponent - 1));
}

constexpr int kFixedBits = 200;  // fixed-point scale of the power: units of 2^-200

// atanh(num / den) * 2^kFixedBits, for 0 <= num / den <= 1/3, truncated term by
// term; `error` receives a bound of the absolute error in units.
Nat AtanhFixed(const Nat& num, const Nat& den, Nat& error) {
    const Nat z = Floor({num << kFixedBits, den});
    const Nat z2 = (z * z) >> kFixedBits;
    Nat sum = z;
    Nat term = z;
    std::uint32_t terms = 1;
    for (std::uint32_t k = 1;; ++k) {
        term = (term * z2) >> kFixedBits;
        if (term.IsZero()) break;
        Nat part = term;
        part.DivSmall(2 * k + 1);
        sum = sum + part;
        ++terms;
    }
    // Each truncation loses below one unit; the truncated powers carry less
    // than two units each, and the tail after the last nonzero term is below
    // two units since z^2 <= 1/9.
    error = Nat(4 * (terms + 4));
    return sum;
}

}  // namespace

Rat CorrectSqrt(const Rat& binary64Value) {
    const Binary c = RoundToBits(binary64Value, kBinary64Bits);
    if (c.m.IsZero()) throw std::invalid_argument("CorrectSqrt: zero");
    Nat m = c.m;
    int e = c.exponent;
    if (e % 2 != 0) {
        m = m << 1;
        --e;
    }
    const Nat n = m << 60;  // the root then has at least 56 bits
    const Nat root = SquareRoot(n);
    return RoundEnclosed(root, e / 2 - 30, root * root == n);
}

bool CorrectCubeRootOfSquare(const Rat& q, Rat& result) {
    const Binary b = RoundToBits(q, kBinary64Bits);
    const int shift = 2 * b.exponent + 3 * kFixedBits;
    if (b.m.IsZero() || shift < 0) throw std::invalid_argument("CorrectCubeRootOfSquare: out of range");
    const Nat n = (b.m * b.m) << shift;
    const Nat root = CubeRoot(n);
    result = RoundEnclosed(root, -kFixedBits, root * root * root == n);
    return true;
}

bool CorrectPowTwoThirds(const Rat& q, Rat& result) {
    // q^e = q^(2/3) * exp(-x) with x = ln(q) / (3 * 2^53), since e = 2/3 -
    // 1/(3 * 2^53). For 1/16 <= q < 8, |ln q| < 3 and |x| < 2^-53, so
    // exp(-x) = 1 - x within x^2 (both signs of x), a relative 2^-106.
    const Binary b = RoundToBits(q, kBinary64Bits);
    if (b.m.IsZero() || q < Rat{1, 16} || !(q < Rat::Integer(8)))
        throw std::invalid_argument("CorrectPowTwoThirds: q outside [1/16, 8)");

    // y0 = floor(q^(2/3) * 2^200), from the exact square.
    const int shift = 2 * b.exponent + 3 * kFixedBits;
    const Nat y0 = CubeRoot((b.m * b.m) << shift);

    // ln q = ln(m / 2^52) + (exponent + 52) ln 2, with ln(f) = 2 atanh((f - 1) / (f + 1)).
    const Nat one = Nat::PowerOfTwo(52);
    Nat errorF, errorTwo;
    const Nat lnF = AtanhFixed(b.m - one, b.m + one, errorF) << 1;
    const Nat lnTwo = AtanhFixed(1, 3, errorTwo) << 1;
    const int k = b.exponent + 52;
    const Nat kLnTwo = lnTwo * Nat(static_cast<std::uint64_t>(k < 0 ? -k : k));
    bool negative = false;  // the sign of ln q
    Nat lnQ;
    if (k >= 0) {
        lnQ = lnF + kLnTwo;
    } else if (lnF >= kLnTwo) {
        lnQ = lnF - kLnTwo;
    } else {
        lnQ = kLnTwo - lnF;
        negative = true;
    }
    const Nat lnError = (errorF << 1) + (errorTwo << 1) * Nat(static_cast<std::uint64_t>(k < 0 ? -k : k));

    // correction = y0 * |x|, in units; y = y0 - correction for q > 1, + for q < 1.
    const Nat correction = Floor({y0 * lnQ, Nat(3) << (53 + kFixedBits)});
    const Nat core = negative ? y0 + correction : y0 - correction;
    // Enclosure: below one unit each from y0, the floor and the error of ln q
    // (scaled down by 2^-53 * 4 / 3), and the neglected x^2 term below
    // 4 * 2^-106 of the value (q^(2/3) < 4).
    const Nat margin = Nat(3) + (lnError >> 52) + Nat(1) + (Nat(4) << (kFixedBits - 106));
    if (core <= margin) throw std::logic_error("CorrectPowTwoThirds: enclosure too wide");
    const Rat low = Store(Rat::Dyadic(core - margin, -kFixedBits));
    const Rat high = Store(Rat::Dyadic(core + margin, -kFixedBits));
    if (!(low == high)) return false;  // rounding is monotone: equal ends decide the whole interval
    result = low;
    return true;
}

}  // namespace evidence
