#pragma once
// The one place where an error that escaped a window's handler reaches the
// user. Handlers are connected through Guard(), so no handler carries a
// try/catch of its own and no exception ever unwinds through Qt's event loop.

#include <QString>
#include <QWidget>

#include <exception>
#include <utility>

namespace common {

// What the program does once the user has closed the error box.
enum class AfterError { KeepRunning, EndProgram };
void SetAfterError(AfterError policy);

// The box text: the message, with a full stop added when the message is not
// empty and its last character's code lies above that of the full stop.
QString ErrorBoxText(const QString& message);

// Shows the standard error box (owned by `owner`, the application's display
// name as caption, an error icon, one OK button) for the current exception,
// then applies the AfterError policy. Call only from inside a catch block.
void ReportUncaught(QWidget* owner) noexcept;

// Wraps a handler so that whatever it throws goes to ReportUncaught.
template <class Handler>
auto Guard(QWidget* owner, Handler handler) {
    return [owner, handler = std::move(handler)](auto&&...) {
        try {
            handler();
        } catch (...) {
            ReportUncaught(owner);
        }
    };
}

// Runs the event loop unless an error has already ended the program (for
// instance during the window's construction); returns the exit code.
int RunEventLoop();

}  // namespace common
