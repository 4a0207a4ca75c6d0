#pragma once
// The picture control of the window: a fixed bitmap at the control's top-left
// corner, neither stretched nor centred. On a scaled screen (Qt's high-dpi
// scaling) every bitmap pixel is drawn as a block of whole screen pixels
// rather than smoothed, so that the one-pixel lines of the schematic stay
// sharp instead of turning into blurred bands.

#include <QLabel>
#include <QPainter>

class TImage : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawPixmap(0, 0, pixmap());
    }
};
