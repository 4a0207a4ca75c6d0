// Выпрямитель: the rectifier calculator. The program is its one window; closing
// it ends the program with exit code 0.

#include "common/error_box.h"
#include "common/window_setup.h"
#include "rectifier/tform1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The taskbar text and the caption of error boxes.
    QApplication::setApplicationDisplayName(QStringLiteral("Расчёт выпрямителя"));
    // Lets Wayland docks match the window to its installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.powersupplycalc.Rectifier"));
    common::SetUpWindows();
    // After an error box the window goes on working.
    common::SetAfterError(common::AfterError::KeepRunning);

    TForm1 form1;  // nothing runs at its creation
    form1.show();  // its first activation runs FormActivate
    return common::RunEventLoop();
}
