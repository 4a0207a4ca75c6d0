#pragma once
// Reference evaluations of both calculators, written from their algorithms
// with the exact arithmetic of exact.h: every operation is carried out exactly
// and then rounded explicitly, as the production arithmetic rounds it (to a
// 64-bit significand inside a rectifier formula, to binary64 at every store).
// Input texts are read as exact decimals. No production code is called.

#include "evidence/exact/exact.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace evidence {

// --- Rectifier -----------------------------------------------------------------

// One run of an input ladder: the running binary64 value starts at `first` and
// grows by `step` (an exact decimal text such as "0.05"; the extended value
// nearest to it is added) `entries` times.
struct LadderRun {
    const char* first;
    const char* step;
    int entries;
};

struct LadderEntry {
    std::string text;  // the exact decimal first + k * step, with the separator
    Rat running;       // the drifted binary64 running value it was made from
};

std::vector<LadderEntry> ReferenceLadder(const std::vector<LadderRun>& runs, std::string_view separator);
const std::vector<LadderRun>& VoltageRuns();
const std::vector<LadderRun>& CurrentRuns();

// The windows depend on one input each, so they are evaluated apart.
Rat ReferenceCurrentWindowMin(const Rat& loadCurrent);
Rat ReferenceVoltageWindowMin(const Rat& loadVoltage);
Rat ReferenceTimes(const Rat& storedValue, unsigned factor);  // stored(value × factor), extended product

// The load-current band that picks the factors of Uвх and of the current
// window: 0 below 0.1 A, 1 up to 1 A, 2 above. Uвх depends on the current
// through it alone.
int ReferenceCurrentBand(const Rat& loadCurrent);

// Uвх and C as stored binary64 values, from the stored binary64 inputs.
Rat ReferenceInputVoltage(const Rat& loadVoltage, const Rat& loadCurrent);
Rat ReferenceFilterCapacitance(const Rat& loadVoltage, const Rat& loadCurrent);

// --- Fuse ----------------------------------------------------------------------

struct FuseRun {
    const char* start;
    const char* step;
    const char* end;
};
const std::vector<FuseRun>& DiameterRuns();
const std::vector<FuseRun>& CurrentListRuns();
// The binary64 running values of the runs, appended while not above the end.
std::vector<Rat> ReferenceFuseList(const std::vector<FuseRun>& runs);

struct FuseMaterial {
    const char* text;
    Rat linear, preece;  // binary64 values of the two factors
};
const std::vector<FuseMaterial>& FuseMaterials();

struct FuseEvaluation {
    bool usesPower = false;
    Rat powerArgument;     // q in the diameter mode, d in the current mode
    Rat correctPower;      // the correctly rounded power (q^(2/3) or d^3)
    Rat beforeCut;         // the stored result before the cut
    Rat result;            // the stored result after the cut
};

// Evaluates one selection with binary64 steps. The power is the correctly
// rounded one unless `power` supplies another binary64 value for it (to follow
// a platform's power function through the rest of the formula). The square
// root is always the correctly rounded one. Throws std::runtime_error when the
// correctly rounded power cannot be decided.
FuseEvaluation ReferenceFuse(bool diameterMode, const Rat& input, const FuseMaterial& material,
                             const std::optional<Rat>& power = std::nullopt);

}  // namespace evidence
