#include "common/gui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void centredOrigin_data();
    void centredOrigin();
    void centresTheFrameOnThePrimaryScreenOnce();
};

void WindowPlacementTest::centredOrigin_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("even") << QSize(1024, 768) << QSize(304, 208) << QPoint(360, 280);
    QTest::newRow("fraction dropped") << QSize(1024, 768) << QSize(305, 209) << QPoint(359, 279);
    QTest::newRow("exactly the screen") << QSize(640, 480) << QSize(640, 480) << QPoint(0, 0);
    QTest::newRow("wider than the screen") << QSize(300, 480) << QSize(305, 209) << QPoint(0, 135);
    QTest::newRow("taller than the screen") << QSize(1024, 150) << QSize(304, 209) << QPoint(360, 0);
}

void WindowPlacementTest::centredOrigin() {
    QFETCH(QSize, screen);
    QFETCH(QSize, frame);
    QFETCH(QPoint, origin);
    QCOMPARE(common::CentredOrigin(screen, frame), origin);
}

// Run by ctest at QT_SCALE_FACTOR 1, 1.5 and 2. The rule holds in the
// screen's own pixels, which Qt's platform window reports: at a scale of 2
// this window's frame (602 x 362 pixels on the 800 x 800 screen of the
// offscreen platform) stands at (99, 219), where no device-independent
// position can put it.
void WindowPlacementTest::centresTheFrameOnThePrimaryScreenOnce() {
    QWidget window;
    window.setFixedSize(299, 179);
    common::CentreWhenFirstShown(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QPlatformWindow* native = window.windowHandle()->handle();
    const QRect screen = QGuiApplication::primaryScreen()->handle()->geometry();
    const QRect frame = native->geometry().marginsAdded(native->frameMargins());
    QCOMPARE(frame.topLeft(), screen.topLeft() + common::CentredOrigin(screen.size(), frame.size()));
    if (window.devicePixelRatio() == 2 && screen.size() == QSize(800, 800)) QCOMPARE(frame.topLeft(), QPoint(99, 219));

    // Shown again later, it stays where it is.
    window.move(10, 20);
    window.hide();
    window.show();
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(10, 20));
}

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
