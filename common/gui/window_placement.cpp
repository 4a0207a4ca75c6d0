#include "common/gui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
        if (watched != window_) return false;
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            Centre();
            settle_.start();
        } else if (shown_ && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Move)) {
            Settle(false);
        }
        return false;
    }

private:
    // The frame is read and set through the native window: QWidget keeps a
    // copy of the frame's margins that is refreshed only on some events and
    // can stay behind the window manager's for the window's whole life.
    void Centre() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QWindow* handle = window_->windowHandle();
        if (!screen || !handle) return;
        centredFrame_ = Frame();
        handle->setFramePosition(CentredOrigin(screen->geometry().size(), centredFrame_));
    }

    // The outer size as far as it is known. While the window manager is still
    // building the frame, the size read can be smaller than the window itself;
    // that counts as not known yet.
    QSize Frame() const {
        const QWindow* handle = window_->windowHandle();
        const QSize client = window_->size();
        if (!handle) return client;
        const QSize frame = handle->frameGeometry().size();
        return frame.width() < client.width() || frame.height() < client.height() ? client : frame;
    }

    // Corrects the first guess once, as soon as the frame is known.
    void Settle(bool lastCheck) {
        const QSize frame = Frame();
        if (frame != centredFrame_) {
            Centre();
            Finish();
        } else if (frame != window_->size() || lastCheck) {
            Finish();  // centred by its real frame, or a window without one
        }
    }

    void Finish() {
        settle_.stop();
        window_->removeEventFilter(this);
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
