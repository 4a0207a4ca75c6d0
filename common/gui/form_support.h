#pragma once
// What both windows do with their controls alike: the cores speak UTF-8
// std::string, the controls QString; the lists are filled from the cores'
// entry lists; the numbers are written with the locale's decimal separator;
// and the window gets its icon, background and place on the screen in one
// call from its constructor.

#include <QComboBox>
#include <QImage>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <iterator>
#include <string>
#include <string_view>

class QWidget;

namespace common {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The entries as the controls take them, in order.
template <class Entries>
QStringList ToQStrings(const Entries& entries) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(std::size(entries)));
    for (const auto& entry : entries) texts.append(ToQString(entry));
    return texts;
}

// The decimal separator of the locale in force, as the cores take it.
std::string LocaleDecimalSeparator();

// Appends the entries at the end of the list, in order, and leaves its
// selection as it was. An empty QComboBox selects its first entry by itself as
// soon as one is added, and would raise its change notification while the
// list is still being filled; here the list stays without a selection until
// the caller sets one, so that the notification comes from that setting and
// from nothing before it.
template <class Entries>
void AppendEntries(QComboBox* list, const Entries& entries) {
    const QSignalBlocker quiet(list);
    const int selected = list->currentIndex();
    list->addItems(ToQStrings(entries));  // one insertion into the list's model
    list->setCurrentIndex(selected);
}

// The XPM picture at the resource path `path`, or a null image when there is
// none. Read by Qt's image reader, a picture would first have every installed
// image-format plugin looked through, some 2 ms of a start-up; an XPM file is
// C source holding its picture's lines as string literals, and from those
// lines Qt decodes the picture at once.
QImage ResourcePicture(QStringView path);

// Gives a program's main window its icon, icon_16.xpm and icon_32.xpm from
// the resource folder `iconFolder` (the window manager picks the size it
// draws), with the sizes drawn for the screen's scale beside them
// (icon_24.xpm and icon_48.xpm at 1.5), the button-face background
// (window_background.h), its centred place at the first show
// (window_placement.h), its focus shown from the start rather than only
// after a first Tab, and on X11 its exact Motif hints and the input focus
// where no window manager gives it (x11_window.h). Call from the window's
// constructor, before it is first shown, once its flags and fixed size are
// set.
void SetUpMainWindow(QWidget* window, QStringView iconFolder);

}  // namespace common
