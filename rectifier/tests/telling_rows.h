#pragma once
// The 91 rows of the catalogue whose index and texts are fixed, read from the
// fixture tests/data/telling_rows.tsv (index, designation, current, voltage).

#include "rectifier/calculation.h"

#include <cstddef>
#include <vector>

namespace rectifier::testing {

struct TellingRow {
    std::size_t index;
    DiodeType type;
};

const std::vector<TellingRow>& TellingRows();

// The telling rows alone, in order, as a catalogue of their own.
const DiodeCatalogue& TellingCatalogue();

}  // namespace rectifier::testing
