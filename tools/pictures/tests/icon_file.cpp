#include "icon_file.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QFile>

#include <string>

#include <qt_windows.h>
#else
#include <QImageReader>
#endif

namespace icon_file {

#ifdef Q_OS_WIN

QList<QImage> Read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return {};
    }
    // The directory: reserved 0, type 1 (icon), the count, then 16 bytes an
    // entry, whose first two give the width and height (0 meaning 256).
    const QByteArray bytes = file.readAll();
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const auto wordAt = [&byteAt](qsizetype i) { return byteAt(i) | byteAt(i + 1) << 8; };
    if (bytes.size() < 6 || wordAt(0) != 0 || wordAt(2) != 1) {
        *error = QStringLiteral("%1 is not an icon file").arg(path);
        return {};
    }
    const int count = wordAt(4);
    if (bytes.size() < 6 + 16 * count) {
        *error = QStringLiteral("%1 ends inside its directory").arg(path);
        return {};
    }
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    QList<QImage> images;
    for (int i = 0; i < count; ++i) {
        const int width = byteAt(6 + 16 * i) ? byteAt(6 + 16 * i) : 256;
        const int height = byteAt(7 + 16 * i) ? byteAt(7 + 16 * i) : 256;
        // Asked for an entry's own size, the loader takes that entry as it is.
        const auto icon = static_cast<HICON>(
            LoadImageW(nullptr, name.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
        if (!icon) {
            *error = QStringLiteral("Windows cannot load the %1 x %2 icon of %3 (error %4)")
                         .arg(width).arg(height).arg(path).arg(GetLastError());
            return {};
        }
        images << QImage::fromHICON(icon);
        DestroyIcon(icon);
    }
    return images;
}

#else

QList<QImage> Read(const QString& path, QString* error) {
    QImageReader reader(path, "ico");
    QList<QImage> images;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        const QImage image = reader.jumpToImage(i) ? reader.read() : QImage();
        if (image.isNull()) {
            *error = QStringLiteral("%1, picture %2: %3").arg(path).arg(i).arg(reader.errorString());
            return {};
        }
        images << image;
    }
    if (images.isEmpty()) *error = QStringLiteral("%1: %2").arg(path, reader.errorString());
    return images;
}

#endif

}  // namespace icon_file
