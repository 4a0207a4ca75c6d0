// Выпрямитель: the rectifier calculator. The program is its one window; closing
// it ends the program with exit code 0.

#include "common/gui/command_line.h"
#include "common/gui/error_box.h"
#include "common/gui/window_setup.h"
#include "rectifier/tform1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // What --help says besides the options.
    const common::ProgramDescription program{
        QStringLiteral("Выпрямитель"), QStringLiteral(CALC_COMMAND_NAME),
        QStringLiteral(
            "Расчёт мостового выпрямителя со сглаживающим конденсатором. По напряжению\n"
            "и току нагрузки, выбранным в окне, программа находит переменное напряжение\n"
            "на входе моста, ёмкость конденсатора фильтра и типы диодов из встроенного\n"
            "справочника, подходящие по току и напряжению.")};
    // --help, --version, a wrong argument and a missing display end the
    // program here, before any window.
    const common::Start start = common::StartApplication(argc, argv, program);
    if (!start.application()) return start.exitCode();
    // The command's name, also the class of the X11 window (WM_CLASS), which
    // menu entries match with StartupWMClass; Qt takes it from here.
    QApplication::setApplicationName(program.command);
    // The taskbar text and the caption of error boxes.
    QApplication::setApplicationDisplayName(QStringLiteral("Расчёт выпрямителя"));
    // Lets Wayland docks match the window to its installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.powersupplycalc.Rectifier"));
    common::SetUpWindows();
    // After an error box the window goes on working.
    common::SetAfterError(common::AfterError::KeepRunning);

    TForm1 form1;  // nothing runs at its creation
    form1.show();  // its first show or activation runs FormActivate
    return common::RunEventLoop();
}
