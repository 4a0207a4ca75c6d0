#pragma once
// Two things that a window on an X display needs beyond what Qt gives it:
//
// - The Motif hints (_MOTIF_WM_HINTS), which many window managers read to
//   choose the frame's buttons and the actions they offer. Qt writes them
//   from the window flags, but always asks for resizing (the resize function
//   and the resize handles), even for a window of fixed size. Here they are
//   rewritten at every show, before the window is mapped, to ask for exactly
//   the buttons the flags name, and for resizing and maximising only where
//   the window's size can change.
// - The input focus where no window manager runs. There nobody gives a new
//   window the keyboard, and the keys a user presses go elsewhere until a
//   click. When the window is first mapped and no window manager is found,
//   the window takes the input focus itself, once; under a window manager,
//   which decides about the focus, it does nothing of the kind.
//
// Off X11 (Windows, Wayland, the offscreen platform of the tests) nothing is
// done.

#include <Qt>

#include <cstdint>

class QWidget;

namespace common {

// The first three fields of _MOTIF_WM_HINTS as the Motif window manager
// defines them: which of the fields that follow are given, the functions the
// window manager may offer, and the decorations it may draw.
struct MotifHints {
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;

    friend bool operator==(const MotifHints&, const MotifHints&) = default;
};

namespace motif {
inline constexpr std::uint32_t kFunctionsGiven = 1u << 0;
inline constexpr std::uint32_t kDecorationsGiven = 1u << 1;

inline constexpr std::uint32_t kResize = 1u << 1;
inline constexpr std::uint32_t kMove = 1u << 2;
inline constexpr std::uint32_t kMinimise = 1u << 3;
inline constexpr std::uint32_t kMaximise = 1u << 4;
inline constexpr std::uint32_t kClose = 1u << 5;

inline constexpr std::uint32_t kBorder = 1u << 1;
inline constexpr std::uint32_t kResizeHandles = 1u << 2;
inline constexpr std::uint32_t kTitle = 1u << 3;
inline constexpr std::uint32_t kMenu = 1u << 4;
inline constexpr std::uint32_t kMinimiseButton = 1u << 5;
inline constexpr std::uint32_t kMaximiseButton = 1u << 6;
}  // namespace motif

// The hints for a top-level window with a title bar and these flags
// (Qt::CustomizeWindowHint with the title and button hints it names): it can
// be moved; it has the system menu, the minimise, maximise and close buttons
// that the flags name; and unless its size is fixed, it can be resized and
// has resize handles. A fixed-size window offers no maximise either.
MotifHints MotifHintsFor(Qt::WindowFlags flags, bool fixedSize);

// Keeps `window`'s Motif hints exact and lets it take the input focus where
// no window manager gives it (see above). Call before the window is first
// shown.
void SetUpX11Window(QWidget* window);

}  // namespace common
