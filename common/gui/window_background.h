#pragma once
// Both calculators paint their window in the system's face colour of buttons
// and frames, the colour of classic dialog windows, rather than the toolkit's
// window colour.

class QWidget;

namespace common {

// Gives `window` the button-face background now and again whenever the
// application's palette changes.
void UseButtonFaceBackground(QWidget* window);

}  // namespace common
