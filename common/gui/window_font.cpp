#include "common/gui/window_font.h"

#include <QApplication>
#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QString>
#include <QStringList>

#if CALC_WITH_FONTCONFIG && !CALC_SYSTEM_FONT_AND_TRANSLATION
#include <fontconfig/fontconfig.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace common {
namespace {

#if CALC_WITH_FONTCONFIG && !CALC_SYSTEM_FONT_AND_TRANSLATION
// The font file's header and table directory: the number of tables, and for
// each its tag, checksum, place and length. Two files of one size with the
// same directory hold the same tables with the same checksums: the same font.
QByteArrayView TableDirectory(QByteArrayView font) {
    if (font.size() < 12) return {};
    const int tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
    const qsizetype length = 12 + 16 * qsizetype{tables};
    return tables > 0 && font.size() >= length ? font.first(length) : QByteArrayView();
}

// True when the file at `path` is a copy of the carried font, by its size
// and its table directory: a read of some 300 bytes, where comparing every
// byte would bring both copies into memory.
bool IsCopyOfCarried(const char* path, QByteArrayView carried) {
    const QByteArrayView directory = TableDirectory(carried);
    if (directory.isEmpty()) return false;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat status {};
    bool same = fstat(file, &status) == 0 && status.st_size == carried.size();
    if (same) {
        QByteArray head(directory.size(), '\0');
        same = pread(file, head.data(), static_cast<size_t>(head.size()), 0) == head.size() && head == directory;
    }
    close(file);
    return same;
}

// True when fontconfig knows the window font's family in the regular upright
// style and every such face it knows is a copy of the carried file: then the
// system's copy draws exactly what the carried one would.
bool SystemFontIsTheCarriedOne(QByteArrayView carried) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, kWindowFontFamily, FC_SLANT, FcTypeInteger,
                                        FC_SLANT_ROMAN, FC_WEIGHT, FcTypeInteger, FC_WEIGHT_REGULAR, nullptr);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* faces = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    bool same = faces && faces->nfont > 0;
    for (int i = 0; same && i < faces->nfont; ++i) {
        FcChar8* file = nullptr;
        same = FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
               IsCopyOfCarried(reinterpret_cast<const char*>(file), carried);
    }
    if (faces) FcFontSetDestroy(faces);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return same;
}
#endif

}  // namespace

bool InstallWindowFont() {
#if CALC_SYSTEM_FONT_AND_TRANSLATION
    // Built for a system that installs the font with the programs (the
    // Debian package depends on it): the system's copy is drawn, and a
    // fix to it reaches the windows.
    if (!QFontDatabase::families().contains(QString::fromLatin1(kWindowFontFamily))) return false;
    QApplication::setFont(QFont(QString::fromLatin1(kWindowFontFamily), kWindowFontPointSize));
    return true;
#else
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
#if CALC_WITH_FONTCONFIG
    // Registering a font makes fontconfig read its character set and
    // languages from the whole file, which for an installed font come from
    // fontconfig's cache: where the system's copy is this very file, it is
    // the one drawn.
    if (SystemFontIsTheCarriedOne(QByteArrayView(data))) {
        QApplication::setFont(QFont(QString::fromLatin1(kWindowFontFamily), kWindowFontPointSize));
        return true;
    }
#endif
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(kWindowFontFamily)))
        return false;
    QApplication::setFont(QFont(QString::fromLatin1(kWindowFontFamily), kWindowFontPointSize));
    return true;
#endif
}

}  // namespace common
