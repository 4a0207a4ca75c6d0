// libFuzzer target: ParseNumber on any text, with each separator the
// programs meet (",", "." and the Arabic "٫", U+066B).
//
// Input: the first byte picks the separator, the rest is the text. Every text
// must either be refused with exactly "'<text>' is not a valid floating point
// value", or be accepted with the value that an independent reading gives:
// the shape checked here on its own, the separator mapped to '.', and the C
// library's strtod under the "C" locale (this process never sets another).
// Any other exception, a crash or a sanitizer report is a finding.
// (The message is read through what(), a C string, so for a text holding a
// NUL byte only the part before that byte can be compared.)

#include "common/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kSeparators[] = {",", ".", "\u066B"};

[[noreturn]] void Finding(const char* what, std::string_view text, std::string_view separator) {
    std::fprintf(stderr, "FINDING: %s\n  text (%zu bytes): '%.*s'\n  separator: '%.*s'\n", what, text.size(),
                 static_cast<int>(text.size()), text.data(), static_cast<int>(separator.size()), separator.data());
    std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text in the C library's form when it has the accepted shape: optional
// blanks, an optional sign, digits with at most one separator among them (at
// least one digit), an optional exponent (e or E, an optional sign, digits),
// optional blanks, and nothing else.
std::optional<std::string> CForm(std::string_view text, std::string_view separator) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    const std::string_view body = text.substr(begin, end - begin);

    std::string form;
    std::size_t i = 0;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) form += body[i++];
    bool digits = false, point = false;
    while (i < body.size()) {
        if (IsDigit(body[i])) {
            form += body[i++];
            digits = true;
        } else if (!point && body.substr(i).starts_with(separator)) {
            form += '.';
            point = true;
            i += separator.size();
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < body.size()) {
        if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
        form += 'e';
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) form += body[i++];
        bool exponentDigits = false;
        while (i < body.size() && IsDigit(body[i])) {
            form += body[i++];
            exponentDigits = true;
        }
        if (!exponentDigits || i != body.size()) return std::nullopt;
    }
    return form;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view separator = kSeparators[data[0] % 3];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // The independent reading: nullopt for a refusal.
    std::optional<double> expected;
    if (const std::optional<std::string> form = CForm(text, separator)) {
        errno = 0;
        char* end = nullptr;
        const double value = std::strtod(form->c_str(), &end);
        if (end != form->c_str() + form->size()) Finding("strtod did not read the whole checked text", text, separator);
        // An overflow is refused; an underflow reads as the nearest binary64,
        // a subnormal or zero.
        if (!std::isinf(value)) expected = value;
    }

    try {
        const double value = common::ParseNumber(text, separator);
        if (!expected) Finding("accepted a text that should be refused", text, separator);
        if (!SameBits(value, *expected)) {
            std::fprintf(stderr, "ParseNumber %a, strtod %a\n", value, *expected);
            Finding("value differs from the independent reading", text, separator);
        }
    } catch (const common::ConversionError& e) {
        if (expected) Finding("refused a text that should be accepted", text, separator);
        // what() is a C string: a text with a NUL byte shows up to that byte.
        const std::string message = "'" + std::string(text) + "' is not a valid floating point value";
        if (std::string_view(e.what()) != std::string_view(message).substr(0, message.find('\0')))
            Finding("refusal with another message", text, separator);
    }
    return 0;
}
