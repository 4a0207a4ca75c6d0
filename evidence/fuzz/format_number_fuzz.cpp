// libFuzzer target: FormatNumber on any finite binary64, with each separator
// the programs meet (",", "." and the Arabic "٫", U+066B).
//
// Input: every 8 bytes are the bits of one binary64, which is checked as it is
// and also turned into a value like the programs' own (a decimal of up to 9
// digits, moved up or down a few units in the last place, as a list value
// drifts). For each value and separator:
//   - the text has the plain shape: an optional '-', the whole part without
//     leading zeros ("0" below 1), and optionally the separator and a fraction
//     that does not end in '0'; no exponent, no grouping, and never "-0";
//   - it equals an independent rounding to 15 significant digits, from the C
//     library's printf("%.14e") under the "C" locale, rewritten plainly;
//   - FormatNumber, ParseNumber, FormatNumber gives the same text again.
// The one exception to the last point is known and checked as such: the few
// binary64 values nearest the overflow threshold (from 1.797693134862315e308
// up) round to 1.79769313486232e308, which lies above the largest binary64,
// and ParseNumber refuses that text as an overflow. No value the programs meet
// comes near it.

#include "common/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kSeparators[] = {",", ".", "\u066B"};

[[noreturn]] void Finding(const char* what, double value, std::string_view separator, const std::string& text,
                          const std::string& expected) {
    std::fprintf(stderr, "FINDING: %s\n  value: %a (%.17g)\n  separator: '%.*s'\n  text: '%s'\n  expected: '%s'\n",
                 what, value, value, static_cast<int>(separator.size()), separator.data(), text.c_str(),
                 expected.c_str());
    std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value rounded to 15 significant digits by printf, in plain notation.
std::string Expected(double value, std::string_view separator) {
    if (value == 0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);  // "-d.dddddddddddddde+XX"
    std::string_view s(buffer);
    std::string result;
    if (s.front() == '-') {
        result = "-";
        s.remove_prefix(1);
    }
    const std::size_t e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (IsDigit(c)) digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
        result += "0";
        result += separator;
        result += std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        result += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        result += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        result += separator;
        result += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return result;
}

bool PlainShape(std::string_view text, std::string_view separator) {
    if (text == "0") return true;
    if (text.starts_with('-')) text.remove_prefix(1);
    const std::size_t at = text.find(separator);
    const std::string_view whole = text.substr(0, at);
    if (whole.empty() || (whole.size() > 1 && whole.front() == '0')) return false;
    for (char c : whole)
        if (!IsDigit(c)) return false;
    if (at == std::string_view::npos) return whole != "0";  // "-0" is never written
    const std::string_view fraction = text.substr(at + separator.size());
    if (fraction.empty() || fraction.back() == '0') return false;
    for (char c : fraction)
        if (!IsDigit(c)) return false;
    return true;
}

void Check(double value) {
    if (!std::isfinite(value)) return;
    for (std::string_view separator : kSeparators) {
        const std::string text = common::FormatNumber(value, separator);
        const std::string expected = Expected(value, separator);
        if (!PlainShape(text, separator)) Finding("text not in the plain shape", value, separator, text, expected);
        if (text != expected) Finding("text differs from the 15-digit rounding", value, separator, text, expected);

        // The 15-digit decimal above the largest binary64 cannot read back.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
        const bool overflows = std::isinf(std::strtod(buffer, nullptr));
        try {
            const double back = common::ParseNumber(text, separator);
            if (overflows) Finding("read back a text above the largest binary64", value, separator, text, expected);
            const std::string again = common::FormatNumber(back, separator);
            if (again != text) Finding("text changes on the way back", value, separator, again, text);
        } catch (const common::ConversionError& e) {
            if (!overflows) Finding("its own text does not read back", value, separator, text, e.what());
            if (e.what() != "'" + text + "' is not a valid floating point value")
                Finding("refusal with another message", value, separator, text, e.what());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t offset = 0; offset < size; offset += 8) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data + offset, size - offset < 8 ? size - offset : 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        Check(value);

        // A value like the programs' own: m / 10^k moved by -3 to +3 units in the last place.
        static const double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
        double near = static_cast<double>(bits % 1'000'000'000u) / kPowers[(bits >> 32) % 12];
        for (int steps = static_cast<int>((bits >> 48) % 7) - 3; steps != 0; steps += steps < 0 ? 1 : -1)
            near = std::nextafter(near, steps < 0 ? 0.0 : 1e300);
        Check(near);
        Check(-near);
    }
    return 0;
}
