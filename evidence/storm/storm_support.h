#pragma once
// What both event storms share: the random source, the pieces of user input
// they are made of, the watch for error boxes, the two passes of a storm and
// the heap measurement that shows memory does not grow.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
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
// resident after a free (and the sanitizer keeps freed blocks in quarantine),
// so the resident set is no measure of a leak.
long ResidentKiB();

// One action of a storm as the user: returns what went wrong in the act itself
// (a list that did not open), or an empty text.
using Action = std::function<QString()>;

// What a storm needs of its window.
struct Window {
    // Closes the window there is and opens a new one, shown and active;
    // returns what went wrong, or an empty text.
    std::function<QString()> reopen;
    // The window's count of recalculations.
    std::function<int()> runs;
    // Carries out an action, lets the window draw what a user would see, and
    // checks what it shows against the core; returns what differs, or an
    // empty text.
    std::function<QString(const Action&)> checked;
    // Brings the window to the same state before each heap measurement, where
    // what it holds depends on its state (an open list's drawing area has the
    // size of its entries); may be empty.
    std::function<QString()> settle;
};

// A storm runs its random actions twice, each time on a new window: the
// first pass fills whatever Qt keeps for the content shown (glyphs in their
// sub-pixel positions, style pixmaps, text layouts), which grows for
// thousands of actions as rarer combinations turn up; the second pass, the
// same actions from the same start, then finds them in place. Its heap is
// measured after kWarmUp actions, once the new window's drop-downs exist, and
// again at its end. Even so it wanders without a trend, within a band of
// about 40 KB over 20 000 actions in the fuse window's mouse storm (the most
// restless one), as Qt's drawing caches take and drop entries; the heap may
// grow by kHeapTolerance. Every allocation takes at least 16 bytes, and at
// least kMinMeasuredActions actions are measured, so anything kept once per
// action, however small, goes over it.
inline constexpr int kWarmUp = 500;
inline constexpr std::size_t kHeapTolerance = 64 * 1024;
inline constexpr int kMinMeasuredActions = 5000;

// Runs the storm `name` of `actions` actions a pass (at least kWarmUp +
// kMinMeasuredActions), makeActions() giving a new, identical sequence for
// each pass. Logs the figures of both passes; returns the first failure, with
// the pass and the number of its action, or the heap's growth beyond the
// bound, or an empty text.
QString RunStorm(const char* name, int actions, const std::function<Action()>& makeActions, const Window& window);

// Sends one key to the focused widget, as the keyboard does. A text may hold
// any character, Cyrillic included.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeText(const QString& text);
// Keyboard search in a closed list collects the characters typed within the
// application's keyboard input interval. Before each word the storm waits
// longer than that interval, as a user pauses between words; the interval is
// made short so that these pauses cost little. In a slow build the keys of a
// word may come further apart than that and start new searches; the storm
// checks whatever the keys chose.
inline constexpr int kKeyboardInputInterval = 1;
void PauseBeforeWord();
// Presses Tab, or Backtab when `back`, and checks that the focus went to the
// next control of `chain` (the window's Tab order) that is enabled, or the one
// before. Returns what went wrong, or an empty text.
QString MoveFocus(bool back, const QList<QWidget*>& chain);

// The keyboard storm of a window: mostly moves of the selection in the focused
// list (arrows, pages, Home, End), some keys a closed list ignores, Tab and
// Backtab along `*focusChain` (read at each action, as the window it belongs
// to is replaced between passes), and words of 1 to 3 of `characters` typed
// one key an action, so that each key is checked on its own.
Action KeyboardActions(const QString& characters, const QList<QWidget*>* focusChain);

// Opens the list with a click on the closed box and clicks its entry `row`;
// false when the drop-down did not open or did not close.
bool ChooseWithMouse(QComboBox* list, int row);
// Opens the list with a click and closes it with a click beside it, choosing
// nothing.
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

// Sets the keyboard input interval, and drops the warnings the offscreen
// platform gives at every opening of a drop-down (it can neither grab the
// keyboard, nor raise the popup, nor pass on its size hints); thousands of
// these would bury the storm's own report, and they say nothing about the
// window. Call in initTestCase, after QTest has installed its own message
// handler.
void SetUp();

}  // namespace storm
