#include "evidence/storm/storm_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

namespace {

struct Pass {
    int actions = 0;
    int recalculations = 0;
    double seconds = 0;
    std::size_t heapAfterWarmUp = 0, heapAtEnd = 0;
    long residentAfterWarmUp = 0, residentAtEnd = 0;
};

QString Settle(const Window& window) { return window.settle ? window.settle() : QString(); }

QString RunPass(const Action& act, const Window& window, Pass& pass) {
    const int runsAtStart = window.runs();
    QElapsedTimer clock;
    clock.start();
    for (int action = 0; action < pass.actions; ++action) {
        if (action == kWarmUp) {
            if (const QString wrong = Settle(window); !wrong.isEmpty()) return QStringLiteral("settling: %1").arg(wrong);
            pass.heapAfterWarmUp = HeapInUse();
            pass.residentAfterWarmUp = ResidentKiB();
        }
        if (const QString wrong = window.checked(act); !wrong.isEmpty())
            return QStringLiteral("action %1: %2").arg(action).arg(wrong);
    }
    if (const QString wrong = Settle(window); !wrong.isEmpty()) return QStringLiteral("settling: %1").arg(wrong);
    pass.heapAtEnd = HeapInUse();
    pass.residentAtEnd = ResidentKiB();
    pass.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    pass.recalculations = window.runs() - runsAtStart;
    return {};
}

long long Growth(std::size_t from, std::size_t to) { return static_cast<long long>(to) - static_cast<long long>(from); }

}  // namespace

QString RunStorm(const char* name, int actions, const std::function<Action()>& makeActions, const Window& window) {
    Pass passes[2];
    for (int number = 0; number < 2; ++number) {
        Pass& pass = passes[number];
        pass.actions = std::max(actions, kWarmUp + kMinMeasuredActions);
        if (number > 0)
            if (const QString wrong = window.reopen(); !wrong.isEmpty()) return wrong;
        if (const QString wrong = RunPass(makeActions(), window, pass); !wrong.isEmpty())
            return QStringLiteral("%1 storm (seed %2), pass %3, %4").arg(QLatin1String(name)).arg(Seed()).arg(number + 1).arg(wrong);
    }
    const Pass& first = passes[0];
    const Pass& second = passes[1];
    qInfo("%s storm, seed %u: pass 1 %d actions, %d recalculations, %.1f s; pass 2 %d actions, %d recalculations, "
          "%.1f s; heap in pass 2 %zu bytes after %d actions, %zu at the end (%+lld), in pass 1 %zu, then %zu "
          "(%+lld); resident set in pass 2 %ld KiB, then %ld KiB",
          name, Seed(), first.actions, first.recalculations, first.seconds, second.actions, second.recalculations,
          second.seconds, second.heapAfterWarmUp, kWarmUp, second.heapAtEnd,
          Growth(second.heapAfterWarmUp, second.heapAtEnd), first.heapAfterWarmUp, first.heapAtEnd,
          Growth(first.heapAfterWarmUp, first.heapAtEnd), second.residentAfterWarmUp, second.residentAtEnd);
    if (second.heapAtEnd > second.heapAfterWarmUp + kHeapTolerance)
        return QStringLiteral("%1 storm: the heap grew by %2 bytes in pass 2, more than %3")
            .arg(QLatin1String(name))
            .arg(second.heapAtEnd - second.heapAfterWarmUp)
            .arg(kHeapTolerance);
    return {};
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

Action KeyboardActions(const QString& characters, const QList<QWidget*>* focusChain) {
    static const Qt::Key moves[] = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                                    Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    static const Qt::Key inert[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Escape, Qt::Key_Return};
    auto random = std::make_shared<Random>(Seed());
    auto word = std::make_shared<QString>();  // the rest of the word being typed
    return [characters, focusChain, random, word]() -> QString {
        if (word->isEmpty()) {
            const int kind = random->Below(100);
            if (kind < 62) {
                PressKey(moves[random->Below(6)]);
                return {};
            }
            if (kind < 68) {
                PressKey(inert[random->Below(4)]);
                return {};
            }
            if (kind < 90) return MoveFocus(random->Chance(40), *focusChain);
            for (int n = 1 + random->Below(3); n > 0; --n)
                *word += characters[random->Below(static_cast<int>(characters.size()))];
            PauseBeforeWord();
        }
        TypeText(word->left(1));
        word->remove(0, 1);
        return {};
    };
}

QString MoveFocus(bool back, const QList<QWidget*>& chain) {
    QWidget* from = QApplication::focusWidget();
    const qsizetype at = chain.indexOf(from);
    if (at < 0) return QStringLiteral("the focus is on %1, outside the Tab order").arg(from ? from->objectName() : "nothing");
    QWidget* expected = nullptr;
    for (qsizetype step = 1; step < chain.size() && !expected; ++step) {
        QWidget* next = chain[(at + (back ? chain.size() - step : step)) % chain.size()];
        if (next->isEnabled()) expected = next;
    }
    PressKey(back ? Qt::Key_Backtab : Qt::Key_Tab);
    QWidget* to = QApplication::focusWidget();
    if (to != expected)
        return QStringLiteral("%1 from %2 moved the focus to %3, not to %4")
            .arg(back ? "Backtab" : "Tab", from->objectName(), to ? to->objectName() : QStringLiteral("nothing"),
                 expected ? expected->objectName() : QStringLiteral("nothing"));
    return {};
}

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
    // Scrolling may show or hide the drop-down's scroll arrows, and the
    // layout that makes room for them moves the list again once it runs.
    view->scrollTo(entry);
    QCoreApplication::processEvents();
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
    // A click beside the open list reaches the list, which closes. (Escape
    // closes it too, but sent by QTest it makes Qt give the list a new
    // platform window at its next opening, and the offscreen platform keeps
    // a record for every window it has drawn: a growth of the test platform,
    // not of the window.)
    QWidget* popup = view->window();
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() + 20, popup->height() / 2));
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

namespace {

QtMessageHandler previousHandler = nullptr;

void QuietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support "))) return;
    previousHandler(type, context, message);
}

}  // namespace

void SetUp() {
    QApplication::setKeyboardInputInterval(kKeyboardInputInterval);
    previousHandler = qInstallMessageHandler(QuietPopupWarnings);
}

}  // namespace storm
