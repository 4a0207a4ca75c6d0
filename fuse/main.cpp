// Предохранитель: the fuse-wire calculator. The window is the program: creating
// it fills the lists and computes the first result, closing it ends the run.

#include "common/gui/command_line.h"
#include "common/gui/error_box.h"
#include "common/gui/window_setup.h"
#include "fuse/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // What --help says besides the options.
    const common::ProgramDescription program{
        QStringLiteral("Предохранитель"), QStringLiteral(CALC_COMMAND_NAME),
        QStringLiteral(
            "Расчёт плавкой вставки из медной, латунной, алюминиевой или железной\n"
            "проволоки: диаметр проволоки, которая расплавится при выбранном в окне токе,\n"
            "или ток плавления проволоки выбранного диаметра.")};
    // --help, --version, a wrong argument and a missing display end the
    // program here, before any window.
    const common::Start start = common::StartApplication(argc, argv, program);
    if (!start.application()) return start.exitCode();
    // The command's name, also the class of the X11 window (WM_CLASS), which
    // menu entries match with StartupWMClass; Qt takes it from here.
    QApplication::setApplicationName(program.command);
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
