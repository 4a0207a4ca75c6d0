#!/usr/bin/python3
"""Reads a calculator's window through the accessibility bus (AT-SPI), as a
screen reader such as Orca reads it, and checks what a user would hear:

    read_window.py rectifier|fuse PID

- the program with process id PID shows its window, with its caption;
- every drop-down list and text field is labelled by its caption (the
  caption's "label for" points at it and its "labelled by" at the caption),
  and a text field is also named after its caption;
- each of them shows its start-up value at once, without anyone having
  clicked into the window;
- the schematic picture has a name.

What was read is printed in either case. Debian's python3 with python3-pyatspi
runs it; the exit code is 0 when everything is as expected, 1 otherwise.
"""

import signal
import sys
import time

import pyatspi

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
        captions = [l.name for l in related(control, pyatspi.RELATION_LABELLED_BY)
                    if l.getRole() == pyatspi.ROLE_LABEL]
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
            labels = [l for l in related(control, pyatspi.RELATION_LABELLED_BY)
                      if l.getRole() == pyatspi.ROLE_LABEL and l.name == caption]
            if not any(control in related(l, pyatspi.RELATION_LABEL_FOR) for l in labels):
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
        problems.append("%s %r is not labelled as expected" % (role_name(control), control.name))
    pictures = [n.name for n in nodes if n.getRole() == pyatspi.ROLE_IMAGE]
    if sorted(pictures) != sorted(expected["pictures"]):
        problems.append("pictures named %r, expected %r" % (pictures, expected["pictures"]))
    return report, problems


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in WINDOWS:
        sys.exit("usage: read_window.py rectifier|fuse PID")
    expected = WINDOWS[sys.argv[1]]
    pid = int(sys.argv[2])
    signal.alarm(ALARM_SECONDS)

    start = time.monotonic()
    frame = None
    while frame is None and time.monotonic() - start < APPEAR_SECONDS:
        frame = find_window(pid, expected["title"])
        if frame is None:
            time.sleep(0.1)
    if frame is None:
        print("FAIL: no window %r of process %d on the accessibility bus after %d s"
              % (expected["title"], pid, APPEAR_SECONDS))
        return 1
    appeared = time.monotonic()
    print("-- window %r shown after %.1f s" % (expected["title"], appeared - start))

    while True:
        try:
            report, problems = read(frame, expected)
        except Exception as error:  # the tree changed while being read
            report, problems = [], ["reading failed: %s" % error]
        if not problems or time.monotonic() - appeared > SETTLE_SECONDS:
            break
        time.sleep(0.2)
    print("-- what a screen reader finds:")
    print("\n".join(report))
    for problem in problems:
        print("FAIL: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
