// calc_icon_tool: makes the hicolor theme icons from a program's drawn icon
// and checks them.
//
//   calc_icon_tool scale <icon.xpm> <size> <out.png>
//   calc_icon_tool check <icon.xpm> <icon.png>
//
// The icons are drawn pixel by pixel at 16 and 32 pixels, so a larger size is
// made by repeating every pixel in a square block (nearest neighbour): no
// smoothing, no new colours, the edges stay hard. The size must be a whole
// multiple of the drawn one. "check" reads a finished PNG back and compares
// every pixel with the one of the drawing it stands for, so a blurred,
// shifted or wrongly sized theme icon is caught whichever way it was made.
//
// Runs at build time on the build machine; needs QtGui only, no display.

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

int Usage() {
    std::fputs("usage: calc_icon_tool scale <icon.xpm> <size> <out.png>\n"
               "       calc_icon_tool check <icon.xpm> <icon.png>\n",
               stderr);
    return 2;
}

std::optional<QImage> Load(const char* path) {
    QImage image;
    if (!image.load(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "calc_icon_tool: cannot read %s\n", path);
        return std::nullopt;
    }
    // Straight (not premultiplied) alpha keeps the transparent pixels'
    // colour channels out of the comparison and the PNG exact.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The source pixel a pixel of the size-by-size image repeats.
QRgb SourcePixel(const QImage& source, int size, int x, int y) {
    const int factor = size / source.width();
    return source.pixel(x / factor, y / factor);
}

bool SameColour(QRgb a, QRgb b) {
    // Every fully transparent pixel is the same pixel, whatever its channels.
    if (qAlpha(a) == 0 && qAlpha(b) == 0) return true;
    return a == b;
}

int Scale(const char* xpm, const char* sizeText, const char* out) {
    const auto source = Load(xpm);
    if (!source) return 1;
    const int size = std::atoi(sizeText);
    if (source->width() != source->height() || size < source->width() || size % source->width() != 0) {
        std::fprintf(stderr, "calc_icon_tool: %d is not a whole multiple of the %dx%d icon %s\n", size,
                     source->width(), source->height(), xpm);
        return 1;
    }
    QImage scaled(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) scaled.setPixel(x, y, SourcePixel(*source, size, x, y));
    if (!scaled.save(QString::fromLocal8Bit(out), "PNG")) {
        std::fprintf(stderr, "calc_icon_tool: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Check(const char* xpm, const char* png) {
    const auto source = Load(xpm);
    const auto icon = Load(png);
    if (!source || !icon) return 1;
    const int size = icon->width();
    if (icon->height() != size || size % source->width() != 0 || source->width() != source->height()) {
        std::fprintf(stderr, "calc_icon_tool: %s is %dx%d, not a whole multiple of the %dx%d icon %s\n", png,
                     icon->width(), icon->height(), source->width(), source->height(), xpm);
        return 1;
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb expected = SourcePixel(*source, size, x, y);
            const QRgb actual = icon->pixel(x, y);
            if (!SameColour(expected, actual)) {
                std::fprintf(stderr, "calc_icon_tool: %s pixel (%d, %d) is #%08X, the drawing has #%08X\n", png, x, y,
                             static_cast<unsigned>(actual), static_cast<unsigned>(expected));
                return 1;
            }
        }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 5 && QString::fromLatin1(argv[1]) == QLatin1String("scale")) return Scale(argv[2], argv[3], argv[4]);
    if (argc == 4 && QString::fromLatin1(argv[1]) == QLatin1String("check")) return Check(argv[2], argv[3]);
    return Usage();
}
