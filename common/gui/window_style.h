#pragma once
// The look that both windows are drawn in: Qt's Fusion style, the same on
// every desktop, with two things of the classic dialog windows that the
// layouts were made for:
// - a group frame is an etched rectangle whose top line runs through the
//   middle of the caption and is broken behind it; the caption stands at 8
//   pixels from the frame's left edge. Controls placed 16 pixels below the
//   frame's top therefore sit clear of every line;
// - a drop-down list opens below its box and shows at most the list's
//   maxVisibleItems entries, with a scroll bar for the rest, instead of
//   Fusion's menu laid over the box around the current entry; opened, it is
//   scrolled so that the selected entry is its top row, as far as the end of
//   the list allows, so that the entries after it, the ones usually wanted
//   next, are in view;
// - a closed drop-down list that has the focus shows its selected text
//   highlighted, in the palette's highlight colours, however the focus came
//   to it (Fusion marks the focus only once it has moved by the keyboard).

class QStyle;

namespace common {

// Where a group frame's caption begins, from the frame's left edge.
inline constexpr int kFrameCaptionLeft = 8;

// A new instance of the style; QApplication::setStyle takes ownership.
QStyle* NewWindowStyle();

}  // namespace common
