#pragma once
// The built-in diode catalogue: the program's own data, carried inside the
// executable (compiled in from diodes.tsv) and never read from disk.

#include "rectifier/calculation.h"

#include <stdexcept>
#include <string_view>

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

}  // namespace rectifier
