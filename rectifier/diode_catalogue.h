#pragma once
// The built-in diode catalogue: the program's own data, carried inside the
// executable (compiled in from diodes.tsv) and never read from disk.

#include "rectifier/calculation.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace rectifier {

// Ratings in the catalogue always write their fractions with a comma,
// whatever the user's locale.
inline constexpr std::string_view kCatalogueDecimalSeparator = ",";

class CatalogueError : public std::runtime_error { using std::runtime_error::runtime_error; };

// One row per line, no header, three tab-separated fields: designation,
// current rating text, voltage rating text. A final newline is optional.
// Throws CatalogueError naming the line number of a malformed line.
DiodeCatalogue ParseCatalogue(std::string_view tsv);

const DiodeCatalogue& BuiltInCatalogue();

// The two ratings of a row as numbers, read from its texts with the comma.
struct RatedValues {
    double current, voltage;
};

// Reads every row's ratings in row order, the current before the voltage;
// throws common::ConversionError at the first text that does not parse.
std::vector<RatedValues> ReadRatings(const DiodeCatalogue& catalogue);

// The ratings of the built-in catalogue, row for row, read once together with
// it: the catalogue never changes, so reading its texts again on every
// recalculation could only give the same numbers.
const std::vector<RatedValues>& BuiltInRatings();

}  // namespace rectifier
