#pragma once
// Checks that both window tests make of what the shared window set-up
// (common/gui/window_setup.h) promises: the group frames' lines, the carried font
// and Qt's Russian texts.

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace window_checks {

// Every way in which a group frame of `window` breaks the classic drawing,
// one line each; empty when all is well. Each frame is drawn alone, at the
// screen's scale: no pixel of its lines or caption may lie under one of its
// controls, its top line must run through the middle of the caption's height
// and be broken behind the caption.
QStringList FrameFaults(QWidget* window);

// Draws `window` once more in a child process: this test program runs its
// function `testFunction` again with every Liberation font of the system
// hidden (by a fontconfig configuration; on Windows, where the offscreen
// platform reads one font folder, by an empty folder), and that function
// hands its grab back through SaveGrabForParent. Returns the child's grab,
// or a null image with the reason in `error`.
QImage GrabWithTheSystemFontsHidden(const char* testFunction, QString* error);

// The whole check that `window` is drawn in the font the program carries, so
// that hiding the system's copy changes no pixel: `sample`, one of its
// controls, must be in the carried family, and the window's grab must equal
// the one GrabWithTheSystemFontsHidden draws of it. In the child it hands its
// grab back instead. Reports through QTest: the whole body of a test function.
void CheckDrawsTheSameWithoutTheSystemFont(QWidget* window, const QWidget* sample);

// What is wrong with the window's icon on a screen of the scale `factor`:
// it must hold the pictures drawn at 16 and 32 and at those sizes times the
// factor (icon_<size>.xpm in the resource folder `folder`), each exactly as
// drawn, so that the sizes a window icon is asked for there are not smoothed
// from other ones. Empty when nothing is.
QStringList IconFaults(const QIcon& icon, const QString& folder, qreal factor);

// True in the child process started by GrabWithTheSystemFontsHidden.
bool IsChildWithTheSystemFontsHidden();

// In the child: saves `grab` where the parent reads it; false on failure.
bool SaveGrabForParent(const QImage& grab);

// How many pixels of the two images differ (all of them when the sizes differ).
qsizetype DifferentPixels(const QImage& a, const QImage& b);

// The whole check that `window`, shown and active with the focus in its
// first list `first` as at start, shows that focus at once, as it does after
// the focus has gone round the window by Tab: the list's text is highlighted
// and the list drawn as with the keyboard's focus; `other`, a list without
// the focus, is not highlighted. The pictures are saved as
// <name>_focus_x<scale>.png in $CALC_GRAB_DIR when it is set. Reports through
// QTest: the whole body of a test function.
void CheckFocusShownFromTheStart(QWidget* window, QComboBox* first, QComboBox* other, const QString& name);

// How a user opens a drop-down list.
enum class Opening { Click, AltDown, F4 };

// Opens `list` the way given, reads the row at the top of its drop-down and
// the drop-down's current row, and closes it again with Escape; -1 for both
// when it did not open.
struct OpenedList {
    int topRow = -1;
    int currentRow = -1;
};
OpenedList Open(QComboBox* list, Opening opening);

// Opens the context menu of `field` as a right click does and returns its
// entries without the accelerator marks and shortcut keys, then closes it.
QStringList ContextMenuEntries(QWidget* field);

}  // namespace window_checks
