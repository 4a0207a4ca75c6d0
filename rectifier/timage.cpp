#include "rectifier/timage.h"

#include "common/gui/form_support.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// The scales the pictures are drawn for, beside 1, largest first, with their
// file names' suffixes.
struct DrawnScale {
    qreal scale;
    const char16_t* suffix;
};
constexpr std::array<DrawnScale, 4> kDrawnScales = {{
    {2.0, u"_200"}, {1.75, u"_175"}, {1.5, u"_150"}, {1.25, u"_125"}}};

bool IsWhole(qreal value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

void TImage::setDrawnPictures(QStringView path) {
    path_ = path.toString();
    shownRatio_ = 0;
    shown_ = {};
    setPixmap(QPixmap::fromImage(common::ResourcePicture(path_)));
}

QPixmap TImage::pictureFor(qreal ratio) const {
    if (path_.isEmpty() || ratio <= 0) return {};
    if (ratio == shownRatio_) return shown_;
    // The largest drawn scale whose whole multiple the ratio is; failing
    // that, the largest drawn scale below it; failing that, scale 1.
    qreal scale = 1;
    QString path = path_;
    const QString stem = path_.chopped(4);  // without ".xpm"
    auto take = [&](const DrawnScale& drawn) {
        scale = drawn.scale;
        path = stem + QString::fromUtf16(drawn.suffix) + QStringLiteral(".xpm");
    };
    bool found = false;
    for (const DrawnScale& drawn : kDrawnScales)
        if (ratio / drawn.scale >= 1 - 1e-6 && IsWhole(ratio / drawn.scale)) {
            take(drawn);
            found = true;
            break;
        }
    if (!found && !IsWhole(ratio))
        for (const DrawnScale& drawn : kDrawnScales)
            if (drawn.scale < ratio) {
                take(drawn);
                break;
            }
    QImage image = scale == 1 ? pixmap().toImage() : common::ResourcePicture(path);
    if (image.isNull()) {
        image = pixmap().toImage();
        scale = 1;
    }
    if (const qreal times = ratio / scale; IsWhole(times) && std::round(times) > 1) {
        const int n = static_cast<int>(std::round(times));
        image = image.scaled(image.size() * n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scale *= n;
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(scale);
    shownRatio_ = ratio;
    shown_ = picture;
    return picture;
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Where the picture is enlarged the rest of the way to the screen's
    // scale, every bitmap pixel becomes a block of whole screen pixels rather
    // than a blur.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (ratio == 1 || path_.isEmpty())
        painter.drawPixmap(0, 0, pixmap());
    else
        painter.drawPixmap(QPointF(0, 0), pictureFor(ratio));
}
