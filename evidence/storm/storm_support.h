#pragma once
// What both event storms share: the random source, the pieces of user input
// they are made of, the watch for error boxes, and the heap measurement that
// shows memory does not grow.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <random>

class QComboBox;
class QWidget;

namespace storm {

// The seed and the number of actions, fixed so that a failure repeats; the
// environment variables CALC_STORM_SEED and CALC_STORM_SCALE (a factor on
// every count) let a longer or different run be made by hand.
std::uint32_t Seed();
int Scaled(int actions);

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(engine_); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    std::mt19937 engine_;
};

// Bytes the program holds on the heap now: the sanitizer allocator's own count
// in a sanitizer build, glibc's in-use and mmapped chunks otherwise. Posted
// deferred deletions are carried out first, so that what the event loop is
// about to free is not counted.
std::size_t HeapInUse();
// glibc keeps up to seven freed blocks of every small size in a per-thread
// cache, and mallinfo2() counts them as in use: the figure then wanders by tens
// of kilobytes with the sizes freed last. Call first thing in main(): unless
// that cache is already off (or the sanitizer's allocator is in use), the
// program is started again in its place with GLIBC_TUNABLES turning it off.
void RunWithoutThreadCache(char** argv);
// The resident set, in KiB, for the report only: pages once touched stay
// resident after a free, so the resident set is no measure of a leak.
long ResidentKiB();

// A storm runs its random actions twice, each time on a new window: the
// first pass fills whatever Qt keeps for the content shown (glyphs in their
// sub-pixel positions, style pixmaps, text layouts), which grows for tens of
// thousands of actions as rarer combinations turn up; the second pass, the
// same actions from the same start, then finds them all in place. Its heap is
// measured after kWarmUp actions, once the new window's drop-downs exist, and
// again at its end. It may grow by kHeapTolerance, which covers the few
// allocations alive by chance at either moment (a posted event, a timer's
// data); every allocation takes at least 16 bytes, and at least
// kMinMeasuredActions actions are measured, so anything kept once per action,
// however small, goes over it.
inline constexpr int kWarmUp = 500;
inline constexpr std::size_t kHeapTolerance = 24 * 1024;
inline constexpr int kMinMeasuredActions = 2000;

struct Pass {
    int actions = 0;
    int recalculations = 0;
    double seconds = 0;
    std::size_t heapAfterWarmUp = 0, heapAtEnd = 0;
    long residentAfterWarmUp = 0, residentAtEnd = 0;
};

// Runs `actions` steps, at least kWarmUp + kMinMeasuredActions. Each step acts
// as the user, lets the window draw and checks it, returning what is wrong or
// an empty text; `runs` reads the window's count of recalculations. Before
// each measurement of the heap, `settle` (a step as well) brings the window to
// the same state both times, where what the window holds depends on its state
// (an open list's drawing area has the size of its entries). Returns the
// first failure, with the number of its step.
template <class Step, class Settle, class Runs>
QString RunPass(int actions, Pass& pass, Runs&& runs, Step&& step, Settle&& settle);

// The figures of both passes in one line for the test log, and the heap's
// verdict on the second pass: empty when it stayed within kHeapTolerance.
QString Report(const char* storm, const Pass& first, const Pass& second);
QString HeapVerdict(const Pass& second);

// Sends one key to the focused widget, as the keyboard does. A text may hold
// any character, Cyrillic included.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeText(const QString& text);
// Keyboard search in a closed list collects the characters typed within the
// application's keyboard input interval. Before each word the storm waits
// longer than that interval, as a user pauses between words; the interval is
// made short so that these pauses cost little.
inline constexpr int kKeyboardInputInterval = 1;
void PauseBeforeWord();

// Opens the list with a click on the closed box and clicks its entry `row`;
// false when the drop-down did not open or did not close.
bool ChooseWithMouse(QComboBox* list, int row);
// Opens the list with a click and closes it with Escape, choosing nothing.
bool OpenAndDismiss(QComboBox* list);

// Closes any error box that appears and remembers its text: no action of a
// storm may raise one, and an open box would wait for a user for ever.
class BoxWatcher : public QObject {
public:
    BoxWatcher();
    QStringList Seen() const { return seen_; }

private:
    QTimer timer_;
    QStringList seen_;
};

// Makes the drop-downs accept a click soon after their opening click, and the
// keyboard search forget a word after kKeyboardInputInterval milliseconds.
void SetUpInputTimings();

// Drops the two warnings the offscreen platform gives at every opening of a
// drop-down; call after QTest has installed its own message handler.
void QuietOffscreenPopupWarnings();

template <class Step, class Settle, class Runs>
QString RunPass(int actions, Pass& pass, Runs&& runs, Step&& step, Settle&& settle) {
    pass = Pass{};
    pass.actions = actions < kWarmUp + kMinMeasuredActions ? kWarmUp + kMinMeasuredActions : actions;
    const int runsAtStart = runs();
    QElapsedTimer clock;
    clock.start();
    for (int action = 0; action < pass.actions; ++action) {
        if (action == kWarmUp) {
            if (const QString wrong = settle(); !wrong.isEmpty()) return QStringLiteral("settling: %1").arg(wrong);
            pass.heapAfterWarmUp = HeapInUse();
            pass.residentAfterWarmUp = ResidentKiB();
        }
        const QString wrong = step();
        if (!wrong.isEmpty()) return QStringLiteral("action %1 (seed %2): %3").arg(action).arg(Seed()).arg(wrong);
    }
    if (const QString wrong = settle(); !wrong.isEmpty()) return QStringLiteral("settling: %1").arg(wrong);
    pass.heapAtEnd = HeapInUse();
    pass.residentAtEnd = ResidentKiB();
    pass.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    pass.recalculations = runs() - runsAtStart;
    return {};
}

}  // namespace storm
