#!/usr/bin/python3
"""Reads a calculator's window through the accessibility bus (AT-SPI), as a
screen reader such as Orca reads it, and checks what a user would hear:

    read_window.py rectifier|fuse PID [--press-down]

- the program with process id PID shows its window, with its caption;
- every drop-down list and text field is labelled by its caption (the
  caption's "label for" points at it and its "labelled by" at the caption),
  and a text field is also named after its caption;
- each of them shows its start-up value at once, without anyone having
  clicked into the window;
- the schematic picture has a name.

With --press-down (on an X display without a window manager) it also checks
that the window has taken the keyboard by itself: its first list has the
focus, and Down pressed with xdotool, as a user presses it and without
anything giving the window the focus first, moves that list to its next
entry and recalculates. In the fuse window that is the mode switch, and the
screen reader must be told of the result field's new name and find the
result labelled by the caption of the new mode.

What was read is printed in either case. Debian's python3 with python3-pyatspi
runs it; the exit code is 0 when everything is as expected, 1 otherwise.
"""

import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Caption, role and start-up value of every input and result, in the order of
# the window. A list is named after its current entry on Linux, so its value
# is its name; a text field's value is its text.
WINDOWS = {
    "rectifier": {
        "title": "Расчёт выпрямителя",
        "controls": [
            ("Напряжение, Uн", "combo box", "12"),
            ("Ток нагрузки, Iн", "combo box", "1"),
            ("Входное напряжение, Uвх", "text", "15,6"),
            ("Ёмкость конденсатора фильтра, C", "text", "2666"),
            ("Рекомендуемый тип диодов, D", "combo box", "2Д202В"),
        ],
        "pictures": ["Схема выпрямителя"],
    },
    "fuse": {
        "title": "Предохранитель",
        "controls": [
            ("Расчёт", "combo box", "Диаметр провода"),
            ("Диаметр провода:", "combo box", "0,04"),
            ("Ток плавления:", "combo box", "1"),
            ("Материал:", "combo box", "Медь"),
            ("Диаметр провода:", "text", "0,039"),
        ],
        "pictures": [],
    },
}
# Each window after Down in its first list: the rectifier for 13 V, the fuse
# in its other mode, the melting current computed from the diameter.
AFTER_DOWN = {
    "rectifier": {
        "title": "Расчёт выпрямителя",
        "controls": [
            ("Напряжение, Uн", "combo box", "13"),
            ("Ток нагрузки, Iн", "combo box", "1"),
            ("Входное напряжение, Uвх", "text", "16,9"),
            ("Ёмкость конденсатора фильтра, C", "text", "2461"),
            ("Рекомендуемый тип диодов, D", "combo box", "2Д202В"),
        ],
        "pictures": ["Схема выпрямителя"],
    },
    "fuse": {
        "title": "Предохранитель",
        "controls": [
            ("Расчёт", "combo box", "Ток плавления"),
            ("Диаметр провода:", "combo box", "0,04"),
            ("Ток плавления:", "combo box", "1"),
            ("Материал:", "combo box", "Медь"),
            ("Ток плавления:", "text", "1,029"),
        ],
        "pictures": [],
    },
}
# The first list of each window, which has the focus at start.
FIRST_LIST = {"rectifier": "Напряжение, Uн", "fuse": "Расчёт"}

# How long the window may take to appear on a loaded machine, and how long
# after that the tree may take to settle (the values are in place before the
# window is mapped; this only allows for a slow bus).
APPEAR_SECONDS = 40
SETTLE_SECONDS = 5
# A hard stop, whatever hangs.
ALARM_SECONDS = APPEAR_SECONDS + SETTLE_SECONDS + 15

CONTROL_ROLES = {pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}


def role_name(accessible):
    return {pyatspi.ROLE_ENTRY: "text"}.get(accessible.getRole(), accessible.getRoleName())


def related(accessible, relation_type):
    targets = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return targets


def labels(control):
    """The labels that `control` says it is labelled by."""
    return [l for l in related(control, pyatspi.RELATION_LABELLED_BY) if l.getRole() == pyatspi.ROLE_LABEL]


def value(accessible):
    if accessible.getRole() == pyatspi.ROLE_COMBO_BOX:
        return accessible.name
    return accessible.queryText().getText(0, -1)


def walk(accessible, depth=0):
    """The window's accessibles, not descending into the lists' entries."""
    yield accessible
    if depth > 6 or accessible.getRole() == pyatspi.ROLE_COMBO_BOX:
        return
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find_window(pid, title):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for i in range(app.childCount):
                frame = app.getChildAtIndex(i)
                if (frame is not None and frame.name == title
                        and frame.getState().contains(pyatspi.STATE_SHOWING)):
                    return frame
        except Exception:  # an application that went away while being read
            continue
    return None


def read(frame, expected):
    """Checks the window once; returns (report lines, problems)."""
    nodes = list(walk(frame))
    controls = [n for n in nodes if n.getRole() in CONTROL_ROLES]
    report = []
    for control in controls:
        captions = [l.name for l in labels(control)]
        report.append("  %s %r, labelled by %s, shows %r" % (
            role_name(control), control.name, captions or "nothing", value(control)))
    for node in nodes:
        if node.getRole() == pyatspi.ROLE_IMAGE:
            report.append("  image %r" % node.name)

    problems = []
    unmatched = list(controls)
    for caption, role, shown in expected["controls"]:
        match = None
        for control in unmatched:
            if role_name(control) != role:
                continue
            captions = [l for l in labels(control) if l.name == caption]
            if not any(control in related(l, pyatspi.RELATION_LABEL_FOR) for l in captions):
                continue
            if role == "text" and control.name != caption:
                continue
            if value(control) != shown:
                continue
            match = control
            break
        if match is None:
            problems.append("no %s labelled by %r showing %r" % (role, caption, shown))
        else:
            unmatched.remove(match)
    for control in unmatched:
        problems.append("%s %r matches no expected caption and value" % (role_name(control), control.name))
    pictures = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_IMAGE]
    if sorted(pictures) != sorted(expected["pictures"]):
        problems.append("pictures named %r, expected %r" % (pictures, expected["pictures"]))
    return report, problems


def read_until_right(frame, expected, since):
    """Reads the window until it is as expected or the settling time is over."""
    while True:
        try:
            report, problems = read(frame, expected)
        except Exception as error:  # the tree changed while being read
            report, problems = [], ["reading failed: %s" % error]
        if not problems or time.monotonic() - since > SETTLE_SECONDS:
            return report, problems
        time.sleep(0.2)


def focused_list(frame):
    """The caption of the list that has the keyboard focus, or None."""
    for node in walk(frame):
        if node.getRole() == pyatspi.ROLE_COMBO_BOX and node.getState().contains(pyatspi.STATE_FOCUSED):
            captions = [l.name for l in labels(node)]
            return captions[0] if captions else node.name
    return None


def press_down():
    """Presses Down as a user does: the X server sends it to whichever window
    has the input focus; nothing here gives the focus to any window."""
    subprocess.run(["xdotool", "key", "Down"], timeout=10)


def press_down_and_listen():
    """Presses Down; returns the names that the text fields have when their
    change of name is announced. (Qt sends no new name with the event, so a
    screen reader reads it from the field then.)"""
    renamed = []

    def on_name_change(event):
        if event.source is not None and event.source.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            renamed.append(event.source.name)
            pyatspi.Registry.stop()

    def press():
        press_down()
        return False

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_name_change, "object:property-change:accessible-name")
    GLib.timeout_add(200, press)
    GLib.timeout_add(SETTLE_SECONDS * 2000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_name_change, "object:property-change:accessible-name")
    return renamed


def main():
    arguments = sys.argv[1:]
    keys = "--press-down" in arguments
    if keys:
        arguments.remove("--press-down")
    if len(arguments) != 2 or arguments[0] not in WINDOWS:
        sys.exit("usage: read_window.py rectifier|fuse PID [--press-down]")
    window = arguments[0]
    expected = WINDOWS[window]
    pid = int(arguments[1])
    signal.alarm(ALARM_SECONDS + (3 * SETTLE_SECONDS if keys else 0))

    start = time.monotonic()
    frame = None
    while frame is None and time.monotonic() - start < APPEAR_SECONDS:
        frame = find_window(pid, expected["title"])
        if frame is None:
            time.sleep(0.1)
    if frame is None:
        print("FAIL: no window %r of process %d on the accessibility bus after %d s"
              % (expected["title"], pid, APPEAR_SECONDS))
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None:
                print("  application %r, process %d, windows %r"
                      % (app.name, app.get_process_id(), [w.name for w in app if w is not None]))
        return 1
    appeared = time.monotonic()
    print("-- window %r shown after %.1f s" % (expected["title"], appeared - start))

    report, problems = read_until_right(frame, expected, appeared)
    print("-- what a screen reader finds:")
    print("\n".join(report))
    if keys and not problems:
        since = time.monotonic()
        focused = focused_list(frame)
        while focused != FIRST_LIST[window] and time.monotonic() - since < SETTLE_SECONDS:
            time.sleep(0.2)
            focused = focused_list(frame)
        print("-- the keyboard's focus, untouched by anyone: %r" % focused)
        if focused != FIRST_LIST[window]:
            problems.append("the focus is in %r, expected the first list %r" % (focused, FIRST_LIST[window]))
        after = AFTER_DOWN[window]
        if window == "fuse":
            renamed = press_down_and_listen()
            print("-- Down in the mode list; the result field announced as %s" % (renamed or "nothing"))
            if after["controls"][-1][0] not in renamed:
                problems.append("no change of the result field's name to %r was announced"
                                % after["controls"][-1][0])
        else:
            press_down()
            print("-- Down in the voltage list")
        report, more = read_until_right(frame, after, time.monotonic())
        problems += more
        print("\n".join(report))
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
