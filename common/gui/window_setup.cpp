#include "common/gui/window_setup.h"

#include "common/gui/window_font.h"
#include "common/gui/window_style.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QEvent>
#include <QWidget>

#include <cwchar>

#include <qt_windows.h>
#endif

namespace common {
namespace {

#ifdef Q_OS_WIN
// Windows tells each top-level window of a change of the user's regional
// settings, the decimal separator among them, with WM_SETTINGCHANGE for the
// section "intl". Elsewhere Qt passes a locale change on to every top-level
// widget; Qt 6.4 on Windows leaves that to a handler of the message that
// turns it into a locale change for no widget, so this filter does it. The
// events are posted, not sent: a window's recalculation can show the error
// box, which must not open inside the system's message delivery.
class RegionalSettingsNotice : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "windows_generic_MSG") return false;
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_SETTINGCHANGE && msg->lParam &&
            std::wcscmp(reinterpret_cast<const wchar_t*>(msg->lParam), L"intl") == 0) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->windowType() != Qt::Desktop)
                    QCoreApplication::postEvent(window, new QEvent(QEvent::LocaleChange));
            }
        }
        return false;  // Qt handles the message as well
    }
};
#endif

}  // namespace

void SetUpWindows() {
    // The style first: setting a style can reset what depends on it.
    QApplication::setStyle(NewWindowStyle());
    if (!InstallWindowFont()) qWarning("The carried window font could not be registered.");
    auto* russian = new QTranslator(qApp);  // lives as long as the application
#if CALC_SYSTEM_FONT_AND_TRANSLATION
    // The system's translation, where Qt's own are installed
    // (qt6-translations-l10n on Debian).
    const bool loaded = russian->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
#else
    const bool loaded = russian->load(QString::fromLatin1(kQtRussianResource));
#endif
    if (loaded)
        QCoreApplication::installTranslator(russian);
    else
        qWarning("Qt's Russian translation could not be loaded.");
#ifdef Q_OS_WIN
    static RegionalSettingsNotice notice;  // as long as the application
    QCoreApplication::instance()->installNativeEventFilter(&notice);
#endif
}

}  // namespace common
