#include "common/gui/window_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace common {

bool InstallWindowFont() {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kWindowFontResource));
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(kWindowFontFamily)))
        return false;
    QApplication::setFont(QFont(QString::fromLatin1(kWindowFontFamily), kWindowFontPointSize));
    return true;
}

}  // namespace common
