#include "common/gui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

#include <algorithm>

namespace common {
namespace {

int CentredCoordinate(int screen, int frame) { return std::max(0, (screen - frame) / 2); }

// How often, and for how long, the first guess is checked against the frame
// when no event tells that the window manager has framed the window.
constexpr int kSettleIntervalMs = 50;
constexpr int kSettleChecks = 40;

class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        settle_.setInterval(kSettleIntervalMs);
        connect(&settle_, &QTimer::timeout, this, [this] { Settle(++checks_ > kSettleChecks); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (shown_) {
            if (watched == window_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Move))
                Settle(false);
        } else if (event->type() == QEvent::Show) {
            // The widget's show event comes before the widget brings its
            // native window's geometry in line with its own, which would undo
            // a placement between device-independent pixels; the native
            // window's show event comes after that, just before the window
            // is mapped.
            QWindow* handle = window_->windowHandle();
            if (watched == window_ && handle) {
                handle->installEventFilter(this);
            } else if (watched == handle) {
                handle->removeEventFilter(this);
                shown_ = true;
                Centre();
                settle_.start();
            }
        }
        return false;
    }

private:
    // The rule works in the screen's own pixels. Qt's positions and sizes are
    // device-independent pixels, the screen's divided by the scale: at a
    // scale of 2 they reach every second pixel only, and a fraction dropped
    // in them can drop a pixel more than the rule does. So the screen and the
    // frame are read, and the frame placed, through Qt's platform window in
    // the screen's pixels. (QWidget's own copy of the frame's margins can
    // also stay behind the window manager's for the window's whole life.)
    void Centre() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QWindow* handle = window_->windowHandle();
        if (!screen || !screen->handle() || !handle || !handle->handle()) return;
        QPlatformWindow* native = handle->handle();
        const QRect area = screen->handle()->geometry();
        centredFrame_ = Frame();
        const QPoint origin = area.topLeft() + CentredOrigin(area.size(), centredFrame_);
        // Placing the frame through QWindow first tells Qt that the position
        // is the frame's. Where no device-independent position lands on the
        // pixel (Qt scales the offset from the screen's corner and rounds),
        // the platform window then places the frame exactly.
        const qreal scale = handle->devicePixelRatio();
        const QPoint offset = origin - area.topLeft();
        const QPoint independent(static_cast<int>(offset.x() / scale), static_cast<int>(offset.y() / scale));
        handle->setFramePosition(screen->geometry().topLeft() + independent);
        if (QPoint(qRound(independent.x() * scale), qRound(independent.y() * scale)) != offset)
            native->setGeometry(QRect(origin, Client()));
    }

    // The outer size in the screen's pixels as far as it is known: the
    // client's size with the frame's margins. While the window manager is
    // still building the frame, a margin can read negative; the frame then
    // counts as not known yet.
    QSize Frame() const {
        const QPlatformWindow* native = window_->windowHandle() ? window_->windowHandle()->handle() : nullptr;
        if (!native) return window_->size();
        const QSize client = native->geometry().size();
        const QMargins margins = native->frameMargins();
        if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return client;
        return client.grownBy(margins);
    }

    QSize Client() const {
        const QPlatformWindow* native = window_->windowHandle() ? window_->windowHandle()->handle() : nullptr;
        return native ? native->geometry().size() : window_->size();
    }

    // Corrects the first guess once, as soon as the frame is known.
    void Settle(bool lastCheck) {
        const QSize frame = Frame();
        if (frame != centredFrame_) {
            Centre();
            Finish();
        } else if (frame != Client() || lastCheck) {
            Finish();  // centred by its real frame, or a window without one
        }
    }

    void Finish() {
        settle_.stop();
        window_->removeEventFilter(this);
        if (QWindow* handle = window_->windowHandle()) handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    bool shown_ = false;
    QSize centredFrame_;
    QTimer settle_;
    int checks_ = 0;
};

}  // namespace

QPoint CentredOrigin(QSize screen, QSize frame) {
    // Integer division drops the fraction; every operand is non-negative once
    // the negative case is clamped, so truncation and floor agree.
    return {CentredCoordinate(screen.width(), frame.width()), CentredCoordinate(screen.height(), frame.height())};
}

void CentreWhenFirstShown(QWidget* window) { new FirstShowCentring(window); }

}  // namespace common
