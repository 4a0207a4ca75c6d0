#pragma once
// Both windows were laid out in pixels for the classic 8-point interface font.
// They are drawn in Liberation Sans at 8 points, whose captions keep within
// the widths the layout gives them. The font file travels inside the programs
// and is registered at start-up, so the windows draw the same pixels whether
// or not the system has the font, and on a system that has another font of
// that name the carried one is the one drawn. Where the system's fonts of
// that name are all copies of the carried file (Linux, through fontconfig),
// the system's copy is drawn and the carried one is not registered, which
// would have fontconfig read its character set from the whole file.
// Built for a system that installs the font beside the programs
// (CALC_SYSTEM_FONT_AND_TRANSLATION, the Debian package), the programs carry
// no copy and draw the system's.

namespace common {

inline constexpr const char* kWindowFontFamily = "Liberation Sans";
inline constexpr int kWindowFontPointSize = 8;

// The carried font file in the programs' resources.
inline constexpr const char* kWindowFontResource = ":/common/fonts/LiberationSans-Regular.ttf";

// Registers the carried font and makes it the application's font, so that
// what the windows open (the lists' drop-downs, context menus, error boxes)
// is written in it as well. Call once after the QApplication exists and
// before any window is created; false when the font could not be registered
// (or, drawn from the system, is not installed).
bool InstallWindowFont();

}  // namespace common
