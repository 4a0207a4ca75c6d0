#include "common/gui/x11_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <QWindow>

#if defined(CALC_WITH_XCB) && QT_CONFIG(xcb)
#define CALC_X11_WINDOW 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace common {

MotifHints MotifHintsFor(Qt::WindowFlags flags, bool fixedSize) {
    using namespace motif;
    MotifHints hints{kFunctionsGiven | kDecorationsGiven, kMove, kBorder};
    if (flags.testFlag(Qt::WindowTitleHint)) hints.decorations |= kTitle;
    if (flags.testFlag(Qt::WindowSystemMenuHint)) hints.decorations |= kMenu;
    if (flags.testFlag(Qt::WindowMinimizeButtonHint)) {
        hints.functions |= kMinimise;
        hints.decorations |= kMinimiseButton;
    }
    if (flags.testFlag(Qt::WindowMaximizeButtonHint) && !fixedSize) {
        hints.functions |= kMaximise;
        hints.decorations |= kMaximiseButton;
    }
    // Motif has no decoration for the close button: the window manager
    // draws one where the window may be closed.
    if (flags.testFlag(Qt::WindowCloseButtonHint)) hints.functions |= kClose;
    if (!fixedSize) {
        hints.functions |= kResize;
        hints.decorations |= kResizeHandles;
    }
    return hints;
}

#ifdef CALC_X11_WINDOW
namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// A reply, or null when the request failed; the error is dropped here rather
// than left for Qt to report (a window named by a stale property may be gone).
template <class T>
Reply<T> Checked(T* reply, xcb_generic_error_t* error) {
    std::free(error);
    return Reply<T>(reply);
}

xcb_connection_t* X11Connection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom of `name`; with `onlyIfExists`, none when no client has made it.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    xcb_generic_error_t* error = nullptr;
    const auto cookie =
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const auto reply = Checked(xcb_intern_atom_reply(connection, cookie, &error), error);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window that the property `property` of `window` names, or none.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    xcb_generic_error_t* error = nullptr;
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    const auto reply = Checked(xcb_get_property_reply(connection, cookie, &error), error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t))
        return XCB_WINDOW_NONE;
    xcb_window_t named = XCB_WINDOW_NONE;
    std::memcpy(&named, xcb_get_property_value(reply.get()), sizeof named);
    return named;
}

// A window manager holds the redirection of the root window's substructure,
// which only one client can hold; one that follows the EWMH conventions also
// names a check window on the root that names itself (a stale name left by
// a window manager that has gone names a window that no longer does).
bool WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
    xcb_generic_error_t* error = nullptr;
    const auto attributes = Checked(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), &error), error);
    if (attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT)) return true;
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    if (check == XCB_ATOM_NONE) return false;
    const xcb_window_t child = WindowProperty(connection, root, check);
    return child != XCB_WINDOW_NONE && WindowProperty(connection, child, check) == child;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    const auto tree = Checked(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error), error);
    return tree ? tree->root : xcb_window_t{XCB_WINDOW_NONE};
}

class X11Window : public QObject {
public:
    X11Window(QWidget* window, xcb_connection_t* connection)
        : QObject(window), window_(window), connection_(connection) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* handle = window_->windowHandle();
        if (watched == window_ && event->type() == QEvent::Show && handle) {
            // The native window exists by the show event and is mapped just
            // after it; Qt has written its hints by then.
            WriteMotifHints(static_cast<xcb_window_t>(handle->winId()));
            if (!focusWatched_) {
                focusWatched_ = true;
                handle->installEventFilter(this);
            }
        } else if (watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
            // Exposed: mapped, so it can take the focus. Once only.
            handle->removeEventFilter(this);
            if (QGuiApplication::focusWindow() != handle) TakeFocusWithoutWindowManager(handle);
        }
        return false;
    }

private:
    void WriteMotifHints(xcb_window_t window) {
        if (motifHints_ == XCB_ATOM_NONE) motifHints_ = Atom(connection_, "_MOTIF_WM_HINTS", false);
        if (motifHints_ == XCB_ATOM_NONE) return;
        const MotifHints hints =
            MotifHintsFor(window_->windowFlags(), window_->minimumSize() == window_->maximumSize());
        // flags, functions, decorations, input mode, status
        const std::uint32_t data[5] = {hints.flags, hints.functions, hints.decorations, 0, 0};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, motifHints_, motifHints_, 32, 5, data);
        xcb_flush(connection_);
    }

    void TakeFocusWithoutWindowManager(QWindow* handle) {
        const auto window = static_cast<xcb_window_t>(handle->winId());
        const xcb_window_t root = RootOf(connection_, window);
        if (root == XCB_WINDOW_NONE || WindowManagerRuns(connection_, root)) return;
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    QWidget* window_;
    xcb_connection_t* connection_;
    xcb_atom_t motifHints_ = XCB_ATOM_NONE;
    bool focusWatched_ = false;
};

}  // namespace
#endif

void SetUpX11Window([[maybe_unused]] QWidget* window) {
#ifdef CALC_X11_WINDOW
    if (xcb_connection_t* connection = X11Connection()) new X11Window(window, connection);  // owned by the window
#endif
}

}  // namespace common
