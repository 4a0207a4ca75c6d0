#include "common/gui/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace common {
namespace {

AfterError g_afterError = AfterError::KeepRunning;
bool g_ended = false;
constexpr int kErrorExitCode = 1;

QString CurrentMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

}  // namespace

void SetAfterError(AfterError policy) { g_afterError = policy; }

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void ReportUncaught(QWidget* owner) noexcept {
    try {
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                        ErrorBoxText(CurrentMessage()), QMessageBox::Ok, owner);
        box.exec();
        if (g_afterError == AfterError::EndProgram) {
            g_ended = true;
            QCoreApplication::exit(kErrorExitCode);
        }
    } catch (...) {
        // Showing the box failed (out of memory); nothing sensible is left
        // to tell the user with.
        std::terminate();
    }
}

int RunEventLoop() {
    if (g_ended) return kErrorExitCode;
    return QApplication::exec();
}

}  // namespace common
