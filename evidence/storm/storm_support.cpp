#include "evidence/storm/storm_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(CALC_SANITIZED)
// The sanitizer runtime's count of live allocations; GCC installs no header
// that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <unistd.h>

namespace storm {

std::uint32_t Seed() {
    const QByteArray seed = qgetenv("CALC_STORM_SEED");
    return seed.isEmpty() ? 20240608u : static_cast<std::uint32_t>(seed.toULong());
}

int Scaled(int actions) {
    const QByteArray scale = qgetenv("CALC_STORM_SCALE");
    return scale.isEmpty() ? actions : static_cast<int>(actions * scale.toDouble());
}

std::size_t HeapInUse() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#if defined(CALC_SANITIZED)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void RunWithoutThreadCache(char** argv) {
#if !defined(CALC_SANITIZED)
    static const char kOff[] = "glibc.malloc.tcache_count=0";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, kOff)) return;
    const std::string value = tunables && *tunables ? std::string(tunables) + ":" + kOff : std::string(kOff);
    setenv("GLIBC_TUNABLES", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("cannot start again without glibc's thread cache; the heap figures will wander");
#else
    (void)argv;
#endif
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void PressKey(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) qFatal("no widget has the keyboard focus");
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

void TypeText(const QString& text) {
    for (const QChar character : text) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) qFatal("no widget has the keyboard focus");
        // The key code of a letter is the code of its capital, as the X11
        // platform reports it; the text carries the letter itself.
        const auto key = static_cast<Qt::Key>(character.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, focus, key, QString(character), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, focus, key, QString(character), Qt::NoModifier);
    }
}

void PauseBeforeWord() { QTest::qSleep(kKeyboardInputInterval + 2); }

namespace {

bool WaitUntilShown(QAbstractItemView* view) {
    return QTest::qWaitFor([view] { return view->isVisible(); }, 5000) && QTest::qWaitForWindowExposed(view->window());
}

}  // namespace

bool ChooseWithMouse(QComboBox* list, int row) {
    // QTest clicks the middle of the box, which is where the list opens with
    // its selected entry under the pointer.
    const QPoint opening = list->mapToGlobal(list->rect().center());
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    if (!WaitUntilShown(view)) return false;
    const QModelIndex entry = view->model()->index(row, 0);
    view->scrollTo(entry);
    const QPoint where = view->visualRect(entry).center();
    // The pointer crosses the list on its way to the entry. An open list
    // ignores a release near the opening click until the pointer has moved
    // away from it or a double-click time has passed, as it does when a user
    // clicks twice on the closed box; the detour is that move.
    QWidget* viewport = view->viewport();
    const int openingX = viewport->mapFromGlobal(opening).x();
    const QPoint away(openingX < viewport->width() / 2 ? viewport->width() - 1 : 0, where.y());
    QTest::mouseMove(viewport, away);
    QTest::mouseMove(viewport, where);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, where);
    return QTest::qWaitFor([view] { return !view->isVisible(); }, 5000);
}

bool OpenAndDismiss(QComboBox* list) {
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView* view = list->view();
    if (!WaitUntilShown(view)) return false;
    QTest::keyClick(view, Qt::Key_Escape);
    return QTest::qWaitFor([view] { return !view->isVisible(); }, 5000);
}

BoxWatcher::BoxWatcher() {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen_ << box->text();
        box->reject();
    });
    timer_.start();
}

void SetUpInputTimings() {
    QApplication::setKeyboardInputInterval(kKeyboardInputInterval);
}

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says at every opening of a drop-down that it cannot
// grab the keyboard nor raise the popup; thousands of these would bury the
// storm's own report, and they say nothing about the window.
void QuietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message == QLatin1String("This plugin does not support grabbing the keyboard") ||
                                 message == QLatin1String("This plugin does not support raise()")))
        return;
    previousHandler(type, context, message);
}

}  // namespace

QString Report(const char* storm, const Pass& first, const Pass& second) {
    const auto growth = [](std::size_t from, std::size_t to) {
        return static_cast<long long>(to) - static_cast<long long>(from);
    };
    return QStringLiteral(
               "%1 storm: first pass %2 actions, %3 recalculations, %4 s; second pass %5 actions, %6 "
               "recalculations, %7 s; heap of the second pass %8 bytes after %9 actions, %10 at its end (%11); "
               "resident set %12 KiB, then %13 KiB (first pass: heap %14 -> %15, %16)")
        .arg(QLatin1String(storm))
        .arg(first.actions).arg(first.recalculations).arg(first.seconds, 0, 'f', 1)
        .arg(second.actions).arg(second.recalculations).arg(second.seconds, 0, 'f', 1)
        .arg(second.heapAfterWarmUp).arg(kWarmUp).arg(second.heapAtEnd)
        .arg(growth(second.heapAfterWarmUp, second.heapAtEnd))
        .arg(second.residentAfterWarmUp).arg(second.residentAtEnd)
        .arg(first.heapAfterWarmUp).arg(first.heapAtEnd).arg(growth(first.heapAfterWarmUp, first.heapAtEnd));
}

QString HeapVerdict(const Pass& second) {
    if (second.heapAtEnd <= second.heapAfterWarmUp + kHeapTolerance) return {};
    return QStringLiteral("the heap grew by %1 bytes in the second pass, more than %2")
        .arg(second.heapAtEnd - second.heapAfterWarmUp)
        .arg(kHeapTolerance);
}

void QuietOffscreenPopupWarnings() { previousHandler = qInstallMessageHandler(QuietPopupWarnings); }

}  // namespace storm
