#include "common/gui/window_font.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QString>
#include <QStringList>

namespace common {

bool InstallWindowFont() {
    // The font is stored uncompressed in the resources, so its bytes can be
    // handed to the font database where they lie in the program's image.
    // Registered by its resource path instead, the file would be copied
    // twice, once for the registration and once more when the font is first
    // drawn: some 800 KiB of memory, and time, for bytes the program already
    // holds.
    const QResource resource(QString::fromLatin1(kWindowFontResource));
    if (!resource.isValid()) return false;
    const QByteArray data =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                      static_cast<qsizetype>(resource.size()))
            : resource.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(kWindowFontFamily)))
        return false;
    QApplication::setFont(QFont(QString::fromLatin1(kWindowFontFamily), kWindowFontPointSize));
    return true;
}

}  // namespace common
