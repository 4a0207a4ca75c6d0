#include "common/gui/window_setup.h"

#include "common/gui/window_font.h"
#include "common/gui/window_style.h"

#include <QApplication>
#include <QTranslator>
#include <QtGlobal>

namespace common {

void SetUpWindows() {
    // The style first: setting a style can reset what depends on it.
    QApplication::setStyle(NewWindowStyle());
    if (!InstallWindowFont()) qWarning("The carried window font could not be registered.");
    auto* russian = new QTranslator(qApp);  // lives as long as the application
    if (russian->load(QString::fromLatin1(kQtRussianResource)))
        QCoreApplication::installTranslator(russian);
    else
        qWarning("Qt's Russian translation could not be loaded.");
}

}  // namespace common
