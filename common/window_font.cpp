#include "common/window_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace common {

void InstallWindowFontSubstitutes() {
    if (QFontDatabase::hasFamily(QString::fromLatin1(kWindowFontFamily))) return;
    // Liberation Sans shares the metrics of Arial, the closest relative of the
    // classic interface font that a Linux system ships; the others are fallbacks.
    QFont::insertSubstitutions(QString::fromLatin1(kWindowFontFamily),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("Arial"), QStringLiteral("Microsoft Sans Serif")});
}

}  // namespace common
