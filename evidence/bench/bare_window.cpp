// The yardstick for the programs' start-up time and memory: a bare Qt window,
// built with the same compiler, flags and Qt as they are, shown and closed the
// same way, with nothing of theirs in it.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.show();
    return application.exec();
}
