#pragma once
// Both windows were laid out in pixels for the classic 8-point "MS Sans Serif"
// interface font. Where that family is missing (every Linux desktop), Qt is
// told to draw it with a metric-compatible sans, so captions keep the widths
// the layout was made for instead of falling back to a wider default font.

namespace common {

inline constexpr const char* kWindowFontFamily = "MS Sans Serif";
inline constexpr int kWindowFontPointSize = 8;

// Call once after the QApplication exists and before any window is created.
void InstallWindowFontSubstitutes();

}  // namespace common
