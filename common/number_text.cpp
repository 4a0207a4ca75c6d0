#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace common {
namespace {

constexpr int kSignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Fail(std::string_view text) {
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

std::string FormatNumber(double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // also for -0

    // to_chars with a precision rounds the exact binary value correctly, once.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');

    std::string digits;  // the significant digits, without the point
    for (char c : scientific.substr(0, e))
        if (IsDigit(c)) digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    int exponent = 0;  // the power of ten of the first digit
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'),
                    scientific.data() + scientific.size(), exponent);

    std::string text = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        text += '0';
        text += decimalSeparator;
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    } else if (exponent + 1 >= count) {
        text += digits;
        text.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        text.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        text += decimalSeparator;
        text.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return text;
}

double ParseNumber(std::string_view text, std::string_view decimalSeparator) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);

    // Rewrite the accepted shape into the C locale's form, which from_chars
    // reads to the nearest binary64; anything else is refused on the way.
    std::string plain;
    plain.reserve(rest.size());
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    bool anyDigit = false;
    bool separatorSeen = false;
    // The power of ten of the first non-zero digit, plus one, as far as the
    // mantissa tells it; decides between overflow and underflow below.
    long long magnitude = 0;
    bool nonZeroSeen = false;
    while (!rest.empty()) {
        const char c = rest.front();
        if (IsDigit(c)) {
            plain += c;
            anyDigit = true;
            if (c != '0') nonZeroSeen = true;
            if (nonZeroSeen && !separatorSeen) ++magnitude;
            if (!nonZeroSeen && separatorSeen) --magnitude;
            rest.remove_prefix(1);
        } else if (!separatorSeen && !decimalSeparator.empty() && rest.starts_with(decimalSeparator)) {
            plain += '.';
            separatorSeen = true;
            rest.remove_prefix(decimalSeparator.size());
        } else {
            break;
        }
    }
    if (!anyDigit) Fail(text);
    long long exponent = 0;
    if (!rest.empty()) {
        if (rest.front() != 'e' && rest.front() != 'E') Fail(text);
        plain += 'e';
        rest.remove_prefix(1);
        bool exponentNegative = false;
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
            exponentNegative = rest.front() == '-';
            plain += rest.front();
            rest.remove_prefix(1);
        }
        if (rest.empty()) Fail(text);
        for (char c : rest) {
            if (!IsDigit(c)) Fail(text);
            plain += c;
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
        }
        if (exponentNegative) exponent = -exponent;
    }

    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range && end == plain.data() + plain.size()) {
        // from_chars reports both ends of the range. A value below one is an
        // underflow, which reads as the nearest binary64, zero; only an
        // overflow is an error.
        if (magnitude + exponent > 0) Fail(text);
        value = 0;
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        Fail(text);
    }
    return negative ? -value : value;
}

}  // namespace common
