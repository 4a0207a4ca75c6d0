#include "common/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace common {
namespace {

int CentredCoordinate(int screen, int frame) { return std::max(0, (screen - frame) / 2); }

class FirstShowCentring : public QObject {
public:
    explicit FirstShowCentring(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            Centre();
        } else if (event->type() == QEvent::WindowActivate && shown_) {
            // The frame is known by now; correct the first guess once.
            if (window_->frameGeometry().size() != centredFrame_) Centre();
            deleteLater();
        }
        return false;
    }

private:
    void Centre() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        centredFrame_ = window_->frameGeometry().size();
        window_->move(CentredOrigin(screen->geometry().size(), centredFrame_));
    }

    QWidget* window_;
    bool shown_ = false;
    QSize centredFrame_;
};

}  // namespace

QPoint CentredOrigin(QSize screen, QSize frame) {
    // Integer division drops the fraction; every operand is non-negative once
    // the negative case is clamped, so truncation and floor agree.
    return {CentredCoordinate(screen.width(), frame.width()), CentredCoordinate(screen.height(), frame.height())};
}

void CentreWhenFirstShown(QWidget* window) { new FirstShowCentring(window); }

}  // namespace common
