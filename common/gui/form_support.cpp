#include "common/gui/form_support.h"

#include "common/gui/window_background.h"
#include "common/gui/window_placement.h"

#include <QIcon>
#include <QLocale>
#include <QSize>
#include <QWidget>

namespace common {

std::string LocaleDecimalSeparator() { return QLocale().decimalPoint().toStdString(); }

void SetUpMainWindow(QWidget* window, QStringView iconFolder) {
    const QString folder = iconFolder.toString();
    QIcon icon;
    icon.addFile(folder + QStringLiteral("/icon_16.xpm"), QSize(16, 16));
    icon.addFile(folder + QStringLiteral("/icon_32.xpm"), QSize(32, 32));
    window->setWindowIcon(icon);
    UseButtonFaceBackground(window);
    CentreWhenFirstShown(window);
}

}  // namespace common
