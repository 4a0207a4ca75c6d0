#pragma once
// The fuse-wire calculation: the generated input lists, the mode and material
// texts and the computation of the result. Standard library only; the window
// fills its lists from here, reads the four selected texts, calls Calculate and
// shows the text it returns.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuse {

// Mode texts, in the order of `Combo1`. Only kModeDiameter is ever compared:
// it computes the diameter from the current; every other text computes the
// melting current from the diameter.
inline constexpr std::string_view kModeDiameter = "Диаметр провода";
inline constexpr std::string_view kModeCurrent = "Ток плавления";
inline constexpr std::array<std::string_view, 2> kModes = {kModeDiameter, kModeCurrent};

// Material texts, in the order of `Combo4`. The first three pick their own
// factors; any other text, in practice kMaterialIron, takes the iron factors.
inline constexpr std::string_view kMaterialCopper = "Медь";
inline constexpr std::string_view kMaterialBrass = "Латунь";
inline constexpr std::string_view kMaterialAluminium = "Алюминий";
inline constexpr std::string_view kMaterialIron = "Железо";
inline constexpr std::array<std::string_view, 4> kMaterials = {kMaterialCopper, kMaterialBrass,
                                                               kMaterialAluminium, kMaterialIron};

// Selections made at start-up: diameter mode, "0,04" mm, "1" A, copper. The
// diameter and current indices hold only because the runs that build the lists
// stop where binary64 addition makes them stop (see DiameterList, CurrentList).
inline constexpr std::size_t kDefaultModeIndex = 0;
inline constexpr std::size_t kDefaultDiameterIndex = 3;
inline constexpr std::size_t kDefaultCurrentIndex = 116;
inline constexpr std::size_t kDefaultMaterialIndex = 0;

// The entries of `Combo2` (wire diameter, mm): 0,01 to 0,99 by 0,01, then 1 to
// 5 by 0,1; 140 entries.
std::vector<std::string> DiameterList(std::string_view decimalSeparator);

// The entries of `Combo3` (melting current, A): 0,001 to 0,099 by 0,001, 0,1 to
// 0,9 by 0,05, 1 to 9,5 by 0,5, 10 to 100 by 5; 153 entries.
std::vector<std::string> CurrentList(std::string_view decimalSeparator);

// The text of `Text1` for the selected mode, diameter, current and material.
// Both number texts are read in either mode, the current first; a text that
// does not parse with the separator throws common::ConversionError.
std::string Calculate(std::string_view mode, std::string_view diameterText, std::string_view currentText,
                      std::string_view material, std::string_view decimalSeparator);

}  // namespace fuse
