#pragma once
// Both calculators open their only window centred on the primary screen. The
// rule works on the window's outer size, frame included, in the screen's own
// pixels whatever the scale:
//   left = (screen width - frame width) / 2, top = (screen height - frame height) / 2,
// the fraction dropped and 0 where the window is larger than the screen.

#include <QPoint>
#include <QSize>

class QWidget;

namespace common {

QPoint CentredOrigin(QSize screen, QSize frame);

// Centres `window` by CentredOrigin when it is first shown and never again.
// On X11 the frame's size is known only once the window manager has framed the
// mapped window, so the position taken at the first show (by the client size)
// is corrected once, as soon as the frame turns out to be larger: at the
// window's activation or move, or at the latest about two seconds after the
// show. Call before the window is first shown.
void CentreWhenFirstShown(QWidget* window);

}  // namespace common
