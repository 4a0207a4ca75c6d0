// The yardsticks for the programs' start-up time and memory: a bare Qt window,
// built with the same compiler, options and Qt as they are, shown and closed
// the same way, with nothing of theirs in it. With --label the window is a
// label with one line of Cyrillic text instead, so that it also loads and
// draws a font, as every window with text must. With --controls it is a plain
// window with the rectifier window's controls (plain_controls.h), the
// yardstick for what the programs add to Qt's own cost of such a window.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "evidence/bench/plain_controls.h"

#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        window = std::make_unique<QLabel>(QStringLiteral("Напряжение 12,5 В"));
    else if (argc > 1 && std::strcmp(argv[1], "--controls") == 0)
        window = bench::MakePlainControlsWindow();
    else
        window = std::make_unique<QWidget>();
    window->show();
    return application.exec();
}
