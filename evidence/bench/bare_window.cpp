// The yardsticks for the programs' start-up time and memory: a bare Qt window,
// built with the same compiler, options and Qt as they are, shown and closed
// the same way, with nothing of theirs in it. With --label the window is a
// label with one line of Cyrillic text instead, so that it also loads and
// draws a font, as every window with text must.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        window = std::make_unique<QLabel>(QStringLiteral("Напряжение 12,5 В"));
    else
        window = std::make_unique<QWidget>();
    window->show();
    return application.exec();
}
