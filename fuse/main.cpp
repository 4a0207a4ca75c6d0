// Предохранитель: the fuse-wire calculator. The window is the program: creating
// it fills the lists and computes the first result, closing it ends the run.

#include "common/error_box.h"
#include "common/window_setup.h"
#include "fuse/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The task-bar text and the caption of the error box.
    QApplication::setApplicationDisplayName(QStringLiteral("Предохранитель"));
    // Lets Wayland docks match the window to its installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.powersupplycalc.Fuse"));
    common::SetUpWindows();
    // An error that escapes a handler ends the program once its box is closed.
    common::SetAfterError(common::AfterError::EndProgram);

    fuse::Form1 form;
    form.show();
    return common::RunEventLoop();
}
