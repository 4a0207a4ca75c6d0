#pragma once
// The rectifier calculation: input ladders, the bridge and filter formulas and
// the choice of fitting diode types. Standard library only; the window reads
// selections, calls Count and writes the texts it returns.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rectifier {

struct DiodeType { std::string designation, ratedCurrent, ratedVoltage; };  // texts as stored
using DiodeCatalogue = std::vector<DiodeType>;

std::vector<std::string> VoltageLadder(std::string_view decimalSeparator);  // the 241 entries of `ComboBox1`
std::vector<std::string> CurrentLadder(std::string_view decimalSeparator);  // the 119 entries of `ComboBox2`

// The selections made at start-up: "12" V (the list holds "10" twice before
// it) and "1" A.
inline constexpr std::size_t kDefaultVoltageIndex = 22;
inline constexpr std::size_t kDefaultCurrentIndex = 19;

// The only entry of the recommendation list when no type fits.
inline constexpr const char* kNoFittingType = "Нет";

struct Results {
    std::string inputVoltage;       // text of `Edit1`
    std::string filterCapacitance;  // text of `Edit2`
    double currentWindowMin, currentWindowMax, voltageWindowMin, voltageWindowMax;
    std::vector<std::string> diodeTypes;  // entries of `ComboBox3`: fitting designations in catalogue order, or "Нет"
};

// Throws common::ConversionError when an input text does not parse with the
// given separator, or a catalogue rating does not parse as catalogue text.
Results Count(std::string_view loadVoltageText, std::string_view loadCurrentText,
              const DiodeCatalogue& catalogue, std::string_view decimalSeparator);

}  // namespace rectifier
