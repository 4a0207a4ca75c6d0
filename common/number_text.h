#pragma once
// Number text: every number the calculators show or read is text in the
// user's locale. Both functions take the decimal separator explicitly and never
// consult the C library's locale, so a setlocale() elsewhere cannot change them.

#include <stdexcept>
#include <string>
#include <string_view>

namespace common {

class ConversionError : public std::runtime_error { using std::runtime_error::runtime_error; };

// The value rounded once, from its exact binary value, to 15 significant
// digits (ties to even), in plain notation without trailing zeros or digit
// grouping. Rounding to 15 digits rather than to the shortest round-trip text
// is what shows a drifted list value such as 0.95000000000000029 as "0,95".
std::string FormatNumber(double value, std::string_view decimalSeparator);

// Reads optional blanks, an optional sign, digits with at most one separator
// among them, an optional exponent and optional blanks; the whole text must be
// used. Returns the nearest binary64. Throws ConversionError otherwise.
double ParseNumber(std::string_view text, std::string_view decimalSeparator);  // throws ConversionError

}  // namespace common
