#include "common/gui/window_background.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace common {
namespace {

void Apply(QWidget* window) {
    QPalette palette = QApplication::palette(window);
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
}

class FollowPalette : public QObject {
public:
    explicit FollowPalette(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange) Apply(static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void UseButtonFaceBackground(QWidget* window) {
    Apply(window);
    new FollowPalette(window);  // owned by the window
}

}  // namespace common
