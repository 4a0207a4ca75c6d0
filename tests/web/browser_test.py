#!/usr/bin/python3
"""Both calculators on the built page, in a browser engine (Chromium, Firefox
or WebKitGTK, engines.py), used as a person uses them: every choice made
with the keyboard in the page's own lists, every result read from the page.

    tests/web/browser_test.py --top TOP --site SITE [--engine ENGINE] [--screenshots DIR] GROUP...

GROUP is rectifier, fuse, english, offline or phone; each starts its own
browser on a new profile and its own server on 127.0.0.1. ENGINE is
chromium (the default), firefox or webkit; a check the engine does not let a
test make is skipped with the reason.
"""

import argparse
import contextlib
import functools
import json
import pathlib
import re
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import engines  # noqa: E402
import harness  # noqa: E402

from selenium.webdriver.common.keys import Keys  # noqa: E402

OPTIONS = argparse.Namespace(top=None, site=None, screenshots=None, engine="chromium")

RECTIFIER_NAMES = {
    "ComboBox1": "Напряжение, Uн",
    "ComboBox2": "Ток нагрузки, Iн",
    "Edit1": "Входное напряжение, Uвх",
    "Edit2": "Ёмкость конденсатора фильтра, C",
    "ComboBox3": "Рекомендуемый тип диодов, D",
}
FUSE_NAMES = {
    "Combo1": "Расчёт",
    "Combo2": "Диаметр провода:",
    "Combo3": "Ток плавления:",
    "Combo4": "Материал:",
    "Text1": "Диаметр провода:",
}

DEFAULT_TYPES = ["2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202Г", "КД202Е", "КЦ402Е"]
HIGH_BAND_TYPES = ["2Д202В", "2Д202Д", "КД202А", "КД202Б", "КД202В", "КД202Г", "КД202Д", "КД202Е", "Д242Б"]
# Load voltage, load current, Uвх, C, and the recommended types among the
# catalogue's telling rows, in order (the page lists every fitting row of
# the whole catalogue; these stand among them in this order).
WORKED_PAIRS = [
    ("12", "1", "15,6", "2666", DEFAULT_TYPES),
    ("12", "0,05", "9,6", "133", ["2Д101А", "2ДМ101А", "Д11", "2Д925А", "2Д925Б"]),
    ("12", "0,1", "15,6", "266", ["2Д101А", "2ДМ101А", "Д11", "Д202", "Д7А", "Д7Б", "Д7В", "2Д925А", "2Д925Б"]),
    ("12", "0,95", "15,6", "2533", DEFAULT_TYPES),
    ("12", "1,1", "20,4", "2933", HIGH_BAND_TYPES),
    ("12", "3", "20,4", "8000",
     ["Д10410", "КД202А", "КД202Б", "КД202В", "КД202Г", "КД202Д", "КД202Е", "Д242", "Д242А", "Д242Б"]),
    ("10", "1", "13", "3200", DEFAULT_TYPES),
    ("13", "1,1", "22", "2707", HIGH_BAND_TYPES),
    ("20", "1", "26", "1600", ["2Д202В", "2Д202Д", "2Д202Ж", "2Д202К", "КД202А", "КД202Б", "КД202Г", "КД202Е",
                               "КД202И", "КД202Л", "КЦ402Д", "КЦ402Е"]),
    ("1,5", "0,15", "1,9", "3200", ["Нет"]),
    ("2,5", "2,3", "4,2", "29439", ["КД202А", "КД202Б"]),
    ("1", "0,05", "0,8", "1600", ["2Д630Б", "КД923А"]),
    ("1000", "0,05", "800", "1", ["Д1004", "Д1005Б", "Д1006", "Д1007", "2Ц110А"]),
    ("1", "500", "1,7", "16000000", ["Нет"]),
    ("1000", "500", "1700", "16000", ["Нет"]),
]
# Strict bounds: a rating equal to a bound does not fit.
BOUNDS = [
    ("20", "1", "КЦ402В", False), ("20", "1", "КЦ402Г", False),
    ("20", "1", "КЦ402Д", True), ("20", "1", "КЦ402Е", True),
    ("21", "1", "КЦ402В", True), ("21", "1", "КЦ402Г", True),
    ("12", "3", "2Д202В", False), ("12", "3", "КД202В", True),
    ("20", "0,1", "2Д101А", False), ("19", "0,1", "2Д101А", True),
    ("12", "0,05", "Д7А", False), ("12", "0,05", "Д7Б", False), ("12", "0,05", "Д7В", False),
]

MATERIALS = ["Медь", "Латунь", "Алюминий", "Железо"]
DIAMETER_MODE = {  # current in A: the diameter in mm for each material
    "0,001": ["0,005", "0,005", "0,005", "0,005"],
    "1": ["0,039", "0,055", "0,095", "0,132"],
    "4,5": ["0,158", "0,23", "0,41", "0,576"],
    "5": ["0,157", "0,172", "0,192", "0,345"],
    "10": ["0,25", "0,273", "0,305", "0,548"],
    "100": ["1,16", "1,268", "1,418", "2,547"],
}
CURRENT_MODE = {  # diameter in mm: the melting current in A for each material
    "0,01": ["0,147", "0,099", "0,055", "0,039"],
    "0,09": ["2,499", "1,699", "0,944", "0,669"],
    "0,19": ["5,441", "3,699", "2,055", "1,456"],
    "0,2": ["7,155", "6,26", "5,295", "2,2"],
    "1": ["80", "70", "59,2", "24,6"],
    "5": ["894,427", "782,623", "661,876", "275,036"],
}


def telling_designations():
    rows = (OPTIONS.top / "rectifier/tests/data/telling_rows.tsv").read_text(encoding="utf-8").splitlines()
    return {line.split("\t")[1] for line in rows if line}


class Page(unittest.TestCase):
    """One browser and one server for the tests of a class, the page loaded
    and its first results in place."""
    lang = "ru"

    @classmethod
    def setUpClass(cls):
        cls._server = harness.serve(OPTIONS.site)
        cls.url = cls._server.__enter__()
        cls.console = []
        cls.start_browser()

    @classmethod
    def tearDownClass(cls):
        cls._browser.__exit__(None, None, None)
        cls.stop_server()

    @classmethod
    def start_browser(cls):
        cls._browser = engines.browser(OPTIONS.engine, lang=cls.lang)
        cls.browser = cls._browser.__enter__()
        cls.load()

    # Now and then a browser crashes under a loaded machine (WebKitGTK did,
    # once, in CI, in the middle of a test), and would take every test after
    # it with it. A test during which the browser ended runs once more, in a
    # new browser on the page as it loads, and the crash is reported with the
    # browser's own log; a second crash fails the test. A test that failed
    # with the browser still answering is not run again.
    def __init__(self, methodName="runTest"):
        super().__init__(methodName)
        test = getattr(self, methodName, None)
        if callable(test):
            setattr(self, methodName, self._again_after_a_crash(test))

    def _again_after_a_crash(self, test):
        @functools.wraps(test)
        def run():
            try:
                return test()
            except Exception as error:
                if self.browser.alive():
                    raise
                print(f"\n{OPTIONS.engine} ended during {self.id()}: {error!r}\n{self.browser.log()}\n"
                      "(a new browser; the test once more)", file=sys.stderr)
                cls = type(self)
                try:
                    cls._browser.__exit__(None, None, None)
                except Exception:  # what is left of the browser, gone already
                    pass
                cls.start_browser()
                return test()
        return run

    @contextlib.contextmanager
    def subTest(self, *args, **params):
        """A subtest during which the browser ended ends its test, to be run
        again (above), instead of failing in each subtest after it."""
        crash = None
        with super().subTest(*args, **params):
            try:
                yield
            except Exception as error:
                if self.browser.alive():
                    raise
                crash = error
        if crash is not None:
            raise crash

    @classmethod
    def stop_server(cls):
        if cls._server is not None:
            cls._server.__exit__(None, None, None)
            cls._server = None

    @classmethod
    def load(cls):
        cls.browser.get(cls.url)
        cls.browser.wait_ready()

    def tearDown(self):
        self.console.extend(self.browser.console_errors())

    def test_zz_no_console_error(self):
        """Runs last: nothing any test did made the page log an error (a
        refused file, a script error, a breach of the security policy)."""
        self.console.extend(self.browser.console_errors())
        self.assertEqual(self.console, [])

    # -- reading and driving the page ---------------------------------------

    def need(self, what, *args):
        """Does what only some engines allow, or skips the test."""
        try:
            return getattr(self.browser, what)(*args)
        except engines.Unsupported as reason:
            self.skipTest(str(reason))

    def find(self, css):
        return self.browser.find(css)

    def el(self, window, name):
        return self.find(f"#{window}-{name}")

    def js(self, script, *args):
        return self.browser.js(script, *args)

    def assert_accessible_name(self, element, name):
        named, actual = element.has_accessible_name(name)
        self.assertTrue(named, f"named {actual!r}, not {name!r}" if actual is not None else f"not named {name!r}")

    def value(self, window, name):
        return self.js("return arguments[0].value", self.el(window, name))

    def entries(self, window, name):
        return self.js("return Array.from(arguments[0].options, o => o.text)", self.el(window, name))

    def selected(self, window, name):
        return self.js("const l = arguments[0]; return [l.selectedIndex, l.options[l.selectedIndex]?.text ?? null]",
                       self.el(window, name))

    def runs(self, window):
        key = "countRuns" if window == "rectifier" else "calculateRuns"
        return int(self.js(f"return document.getElementById('{window}').dataset.{key}"))

    def press(self, *keys):
        self.browser.keys(*keys)

    def chord(self, modifier, key):
        self.browser.keys(key, held=(modifier,))

    def focus(self, window, name):
        self.js("arguments[0].focus()", self.el(window, name))

    def choose(self, window, name, text):
        """Selects the first entry reading `text` with the arrow keys, as a
        user would on the closed list; returns how many choices it took."""
        entries = self.entries(window, name)
        target = entries.index(text)
        current = self.selected(window, name)[0]
        self.focus(window, name)
        steps = target - current
        if steps:
            self.press((Keys.DOWN if steps > 0 else Keys.UP) * abs(steps))
        self.assertEqual(self.selected(window, name), [target, text])
        return abs(steps)

    def focused(self):
        return self.js("return document.activeElement.id")

    def grant_clipboard(self):
        self.need("grant_clipboard", self.url.rstrip("/"))

    def clipboard(self):
        return self.browser.js_async(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, e => done('error: ' + e))")

    def assert_clipboard(self, expected):
        """The page writes the clipboard asynchronously: waits a little for
        the text before comparing."""
        self.browser.wait(lambda: self.clipboard() == expected, timeout=5)
        self.assertEqual(self.clipboard(), expected)

    def set_clipboard(self, text):
        self.browser.js_async(
            "const done = arguments[1]; navigator.clipboard.writeText(arguments[0]).then(() => done(), done)", text)


class RectifierTest(Page):
    def test_start_up(self):
        self.load()
        self.assertEqual(self.value("rectifier", "Edit1"), "15,6")
        self.assertEqual(self.value("rectifier", "Edit2"), "2666")
        self.assertEqual(self.selected("rectifier", "ComboBox3"), [0, "2Д202В"])
        self.assertEqual(self.selected("rectifier", "ComboBox1"), [22, "12"])
        self.assertEqual(self.selected("rectifier", "ComboBox2"), [19, "1"])
        voltages = self.entries("rectifier", "ComboBox1")
        currents = self.entries("rectifier", "ComboBox2")
        self.assertEqual((len(voltages), voltages[17:22], voltages[-1]), (241, ["9,5", "10", "10,5", "10", "11"], "1000"))
        self.assertEqual((len(currents), currents[17:21], currents[58:61], currents[77:80], currents[-1]),
                         (119, ["0,9", "0,95", "1", "1,1"], ["4,9", "5", "10"], ["95", "100", "110"], "500"))
        # Start-up calculates once, whatever the lists' filling raised.
        self.assertEqual(self.runs("rectifier"), 1)
        self.assertEqual(self.focused(), "rectifier-ComboBox1")
        self.assertEqual(self.js("return document.title"), "Выпрямитель и Предохранитель")
        self.assertEqual(self.el("rectifier", "title").text, "Расчёт выпрямителя")

    def test_worked_results_chosen_by_keyboard(self):
        telling = telling_designations()
        for voltage, current, input_voltage, capacitance, types in WORKED_PAIRS:
            with self.subTest(voltage=voltage, current=current):
                before = self.runs("rectifier")
                choices = self.choose("rectifier", "ComboBox1", voltage)
                choices += self.choose("rectifier", "ComboBox2", current)
                # Every key that changed a selection ran one recalculation.
                self.assertEqual(self.runs("rectifier") - before, choices)
                self.assertEqual(self.value("rectifier", "Edit1"), input_voltage)
                self.assertEqual(self.value("rectifier", "Edit2"), capacitance)
                listed = self.entries("rectifier", "ComboBox3")
                self.assertEqual([t for t in listed if t in telling], [] if types == ["Нет"] else types)
                self.assertEqual(self.selected("rectifier", "ComboBox3"), [0, listed[0]])
                # No current rating of the catalogue lies inside the windows
                # of these currents.
                if current in ("30", "35", "40") or float(current.replace(",", ".")) >= 200:
                    self.assertEqual(listed, ["Нет"])

    def test_every_bound_is_strict(self):
        for voltage, current, type_, listed in BOUNDS:
            with self.subTest(voltage=voltage, current=current, type=type_):
                self.choose("rectifier", "ComboBox1", voltage)
                self.choose("rectifier", "ComboBox2", current)
                self.assertEqual(type_ in self.entries("rectifier", "ComboBox3"), listed)

    def test_choosing_a_type_or_the_same_entry_changes_nothing(self):
        self.choose("rectifier", "ComboBox1", "12")
        self.choose("rectifier", "ComboBox2", "1")
        before = self.runs("rectifier")
        self.focus("rectifier", "ComboBox3")
        self.press(Keys.DOWN)
        self.assertEqual(self.selected("rectifier", "ComboBox3"), [1, "2Д202Д"])
        self.focus("rectifier", "ComboBox2")
        self.press(Keys.DOWN, Keys.UP)
        self.assertEqual(self.runs("rectifier") - before, 2)
        self.assertEqual(self.selected("rectifier", "ComboBox3"), [0, "2Д202В"])

    def test_tab_order(self):
        self.focus("rectifier", "ComboBox1")
        order = []
        for _ in range(6):
            self.press(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, ["rectifier-ComboBox2", "rectifier-Edit1", "rectifier-Edit2", "rectifier-ComboBox3",
                                 "rectifier-copy", "fuse-Combo1"])
        self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual(self.focused(), "rectifier-copy")

    def test_results_are_read_only_and_copied(self):
        self.grant_clipboard()
        self.choose("rectifier", "ComboBox1", "12")
        self.choose("rectifier", "ComboBox2", "1")
        self.focus("rectifier", "Edit1")
        self.press("9", Keys.BACKSPACE, Keys.DELETE)
        self.assertEqual(self.value("rectifier", "Edit1"), "15,6")
        self.set_clipboard("")
        self.chord(Keys.CONTROL, "a")
        self.chord(Keys.CONTROL, "c")
        self.assert_clipboard("15,6")

    def test_copying_the_recommended_type(self):
        self.grant_clipboard()
        self.choose("rectifier", "ComboBox1", "12")
        self.choose("rectifier", "ComboBox2", "1")
        self.set_clipboard("")
        self.focus("rectifier", "ComboBox3")
        self.chord(Keys.CONTROL, "c")
        self.assert_clipboard("2Д202В")
        self.press(Keys.DOWN)
        self.el("rectifier", "copy").click()
        self.assert_clipboard("2Д202Д")
        # The button keeps the list's choice and runs no recalculation.
        self.assertEqual(self.selected("rectifier", "ComboBox3"), [1, "2Д202Д"])

    def test_copying_from_the_context_menu(self):
        self.grant_clipboard()
        self.choose("rectifier", "ComboBox1", "12")
        self.choose("rectifier", "ComboBox2", "1")
        self.set_clipboard("")
        before = self.runs("rectifier")
        self.el("rectifier", "ComboBox3").context_click()
        item = self.find("#rectifier-ComboBox3-menu [role=menuitem]")
        self.assert_accessible_name(item, "Копировать")
        self.assertEqual(self.focused(), "")  # the item, a button without an id, has the focus
        item.click()
        self.assert_clipboard("2Д202В")
        self.assertEqual(self.js("return document.querySelectorAll('.menu').length"), 0)
        self.assertEqual(self.focused(), "rectifier-ComboBox3")
        # From the keyboard, and closed again with Escape.
        self.chord(Keys.SHIFT, Keys.F10)
        self.assertEqual(self.js("return document.querySelectorAll('.menu').length"), 1)
        self.press(Keys.ESCAPE)
        self.assertEqual(self.js("return document.querySelectorAll('.menu').length"), 0)
        self.assertEqual(self.focused(), "rectifier-ComboBox3")
        self.assertEqual(self.runs("rectifier"), before)

    def test_accessible_names(self):
        for name, caption in RECTIFIER_NAMES.items():
            with self.subTest(control=name):
                self.assert_accessible_name(self.el("rectifier", name), caption)
        self.assert_accessible_name(self.find("#rectifier-Image1 img"), "Схема выпрямителя")
        self.assert_accessible_name(self.el("rectifier", "GroupBox1"), "Исходные данные")
        self.assert_accessible_name(self.el("rectifier", "GroupBox2"), "Результат расчёта")
        self.assert_accessible_name(self.el("rectifier", "copy"), "Копировать")
        self.assert_accessible_name(self.find("#rectifier"), "Расчёт выпрямителя")

    def test_language_change_rewrites_the_lists(self):
        self.choose("rectifier", "ComboBox1", "10,5")
        self.choose("rectifier", "ComboBox2", "1,1")
        fuse_before = self.value("fuse", "Text1"), self.entries("fuse", "Combo2")
        before = self.runs("rectifier")
        try:
            self.js("Object.defineProperty(navigator, 'language', {value: 'en-US', configurable: true});"
                    "window.dispatchEvent(new Event('languagechange'))")
            self.assertEqual(self.runs("rectifier") - before, 1)
            self.assertEqual(self.selected("rectifier", "ComboBox1"), [19, "10.5"])
            self.assertEqual(self.selected("rectifier", "ComboBox2"), [20, "1.1"])
            self.assertEqual(self.value("rectifier", "Edit1"), "17.8")
            self.assertEqual(self.entries("rectifier", "ComboBox1")[17], "9.5")
            # The same language again changes nothing.
            self.js("window.dispatchEvent(new Event('languagechange'))")
            self.assertEqual(self.runs("rectifier") - before, 1)
            # The fuse window keeps the separator it started with.
            self.assertEqual((self.value("fuse", "Text1"), self.entries("fuse", "Combo2")), fuse_before)
        finally:
            self.js("delete navigator.language; window.dispatchEvent(new Event('languagechange'))")
        self.assertEqual(self.selected("rectifier", "ComboBox1"), [19, "10,5"])
        self.assertEqual(self.value("rectifier", "Edit1"), "17,8")

    def test_a_failing_recalculation_is_reported(self):
        self.choose("rectifier", "ComboBox1", "12")
        self.choose("rectifier", "ComboBox2", "1")
        message = self.el("rectifier", "message")
        self.assertFalse(message.is_displayed())
        # An entry that does not parse, as after a change of separator that
        # the lists missed: the core refuses it and the page says so.
        self.js("arguments[0].options[20].text = '1;1'", self.el("rectifier", "ComboBox2"))
        self.focus("rectifier", "ComboBox2")
        self.press(Keys.DOWN)
        self.assertTrue(message.is_displayed())
        self.assertEqual(message.find("span").text, "'1;1' is not a valid floating point value.")
        self.assertEqual(message.get_attribute("role"), "alert")
        # The results of the last good recalculation stay.
        self.assertEqual(self.value("rectifier", "Edit1"), "15,6")
        self.assertEqual(self.selected("rectifier", "ComboBox3"), [0, "2Д202В"])
        message.find("button").click()
        self.assertFalse(message.is_displayed())
        self.js("arguments[0].options[20].text = '1,1'", self.el("rectifier", "ComboBox2"))
        self.focus("rectifier", "ComboBox2")
        self.press(Keys.UP)
        self.assertEqual(self.value("rectifier", "Edit1"), "15,6")


class FuseTest(Page):
    def greyed(self, name):
        return self.js("return getComputedStyle(arguments[0]).color", self.el("fuse", name)) != \
            self.js("return getComputedStyle(arguments[0]).color", self.el("fuse", "Label3"))

    def assert_mode(self, diameter):
        self.assertEqual(self.el("fuse", "Combo2").is_enabled(), not diameter)
        self.assertEqual(self.el("fuse", "Combo3").is_enabled(), diameter)
        self.assertEqual(self.greyed("Label2"), diameter)
        self.assertEqual(self.greyed("Label4"), not diameter)
        self.assertEqual(self.el("fuse", "Label8").text, "Диаметр провода:" if diameter else "Ток плавления:")
        self.assertEqual(self.el("fuse", "Label7").text, "мм" if diameter else "А")
        self.assert_accessible_name(self.el("fuse", "Text1"), "Диаметр провода:" if diameter else "Ток плавления:")
        self.focus("fuse", "Combo1")
        order = []
        for _ in range(3):
            self.press(Keys.TAB)
            order.append(self.focused())
        self.assertEqual(order, ["fuse-Combo3" if diameter else "fuse-Combo2", "fuse-Combo4", "fuse-Text1"])

    def test_start_up(self):
        self.load()
        self.assertEqual(self.selected("fuse", "Combo1"), [0, "Диаметр провода"])
        self.assertEqual(self.selected("fuse", "Combo2"), [3, "0,04"])
        self.assertEqual(self.selected("fuse", "Combo3"), [116, "1"])
        self.assertEqual(self.selected("fuse", "Combo4"), [0, "Медь"])
        self.assertEqual(self.value("fuse", "Text1"), "0,039")
        self.assertEqual(self.runs("fuse"), 1)
        self.assertEqual(self.el("fuse", "title").text, "Предохранитель")
        self.assert_mode(diameter=True)
        diameters = self.entries("fuse", "Combo2")
        currents = self.entries("fuse", "Combo3")
        self.assertEqual((len(diameters), diameters[48], diameters[49], diameters[98], diameters[99], diameters[139]),
                         (140, "0,49", "0,5", "0,99", "1", "5"))
        self.assertEqual((len(currents), currents[48], currents[49], currents[98], currents[99], currents[115],
                          currents[116], currents[133], currents[134], currents[152]),
                         (153, "0,049", "0,05", "0,099", "0,1", "0,9", "1", "9,5", "10", "100"))
        self.assertEqual(self.entries("fuse", "Combo4"), MATERIALS)
        self.assertEqual(self.entries("fuse", "Combo1"), ["Диаметр провода", "Ток плавления"])

    def test_mode_switch(self):
        selections = [self.selected("fuse", n) for n in ("Combo2", "Combo3", "Combo4")]
        before = self.runs("fuse")
        self.choose("fuse", "Combo1", "Ток плавления")
        self.assertEqual(self.runs("fuse") - before, 1)
        self.assertEqual(self.value("fuse", "Text1"), "1,029")  # copper, 0,04 mm
        self.assert_mode(diameter=False)
        self.choose("fuse", "Combo1", "Диаметр провода")
        self.assertEqual(self.runs("fuse") - before, 2)
        self.assertEqual(self.value("fuse", "Text1"), "0,039")
        self.assert_mode(diameter=True)
        # A switch changes no selection.
        self.assertEqual([self.selected("fuse", n) for n in ("Combo2", "Combo3", "Combo4")], selections)

    def test_worked_results_chosen_by_keyboard(self):
        for mode, table, list_name in (("Диаметр провода", DIAMETER_MODE, "Combo3"),
                                       ("Ток плавления", CURRENT_MODE, "Combo2")):
            self.choose("fuse", "Combo1", mode)
            for given, results in table.items():
                for material, result in zip(MATERIALS, results):
                    with self.subTest(mode=mode, given=given, material=material):
                        before = self.runs("fuse")
                        choices = self.choose("fuse", list_name, given) + self.choose("fuse", "Combo4", material)
                        self.assertEqual(self.runs("fuse") - before, choices)
                        self.assertEqual(self.value("fuse", "Text1"), result)
        self.choose("fuse", "Combo1", "Диаметр провода")

    def test_accessible_names(self):
        self.choose("fuse", "Combo1", "Диаметр провода")
        for name, caption in FUSE_NAMES.items():
            with self.subTest(control=name):
                self.assert_accessible_name(self.el("fuse", name), caption)
        self.assert_accessible_name(self.el("fuse", "Frame1"), "Исходные данные")
        self.assert_accessible_name(self.el("fuse", "Frame2"), "Результат расчёта")
        self.assert_accessible_name(self.find("#fuse"), "Предохранитель")

    def test_result_is_read_only_and_copied(self):
        self.grant_clipboard()
        self.set_clipboard("")
        self.focus("fuse", "Text1")
        self.press("7", Keys.BACKSPACE)
        self.assertEqual(self.value("fuse", "Text1"), "0,039")
        self.chord(Keys.CONTROL, "a")
        self.chord(Keys.CONTROL, "c")
        self.assert_clipboard("0,039")


    def test_a_failing_calculation_is_reported(self):
        self.choose("fuse", "Combo1", "Диаметр провода")
        self.choose("fuse", "Combo3", "1")
        self.choose("fuse", "Combo4", "Медь")
        message = self.el("fuse", "message")
        self.assertFalse(message.is_displayed())
        self.js("arguments[0].options[117].text = ''", self.el("fuse", "Combo3"))
        self.focus("fuse", "Combo3")
        self.press(Keys.DOWN)
        self.assertTrue(message.is_displayed())
        self.assertEqual(message.find("span").text, "'' is not a valid floating point value.")
        self.assertEqual(self.value("fuse", "Text1"), "0,039")
        message.find("button").click()
        self.assertFalse(message.is_displayed())
        self.js("arguments[0].options[117].text = '1,5'", self.el("fuse", "Combo3"))
        self.focus("fuse", "Combo3")
        self.press(Keys.UP)
        self.assertEqual(self.value("fuse", "Text1"), "0,039")


class EnglishTest(Page):
    """A language whose decimal separator is the point."""
    lang = "en-US"

    def test_numbers_with_the_point(self):
        self.assertEqual(self.js("return navigator.language"), "en-US")
        self.assertEqual(self.value("rectifier", "Edit1"), "15.6")
        self.assertEqual(self.value("rectifier", "Edit2"), "2666")
        self.assertEqual(self.selected("rectifier", "ComboBox3"), [0, "2Д202В"])
        self.assertEqual(self.entries("rectifier", "ComboBox1")[19], "10.5")
        self.assertEqual(self.selected("fuse", "Combo2"), [3, "0.04"])
        self.assertEqual(self.value("fuse", "Text1"), "0.039")
        self.choose("rectifier", "ComboBox2", "2.3")
        self.choose("rectifier", "ComboBox1", "2.5")
        self.assertEqual((self.value("rectifier", "Edit1"), self.value("rectifier", "Edit2")), ("4.2", "29439"))
        self.choose("fuse", "Combo3", "4.5")
        self.choose("fuse", "Combo4", "Железо")
        self.assertEqual(self.value("fuse", "Text1"), "0.576")


class OfflineTest(Page):
    """The page as a web application: held by its service worker, it opens
    and computes with the network off; once loaded it asks the network for
    nothing."""

    def worker_in_control(self):
        self.browser.wait(lambda: self.browser.js_async(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true), () => done(false))"))
        if not self.js("return !!navigator.serviceWorker.controller"):
            self.load()
        self.assertTrue(self.js("return !!navigator.serviceWorker.controller"))

    def test_worker_holds_every_file(self):
        self.worker_in_control()
        cached = self.browser.js_async(
            "const done = arguments[0]; caches.keys().then(names => caches.open(names[0]))"
            ".then(c => c.keys()).then(r => done(r.map(x => new URL(x.url).pathname)))")
        # The worker's own script the browser keeps itself.
        site_files = {"/" + p.name for p in OPTIONS.site.iterdir()
                      if p.name not in ("index.html", "sw.js", "nginx.conf") and p.suffix not in (".gz", ".br")} | {"/"}
        self.assertEqual(set(cached), site_files)

    def test_reload_with_the_network_off(self):
        self.worker_in_control()
        try:
            self.browser.set_offline(True)
            back_online = functools.partial(self.browser.set_offline, False)
        except engines.Unsupported:
            # Where the driver cannot cut the network, the server goes, for
            # the rest of this class: the tests after this one need nothing
            # more from it.
            self.stop_server()
            back_online = None
        try:
            self.js("document.documentElement.dataset.ready = 'reloading'")
            self.browser.reload()
            self.browser.wait_ready()
            self.assertEqual(self.value("rectifier", "Edit1"), "15,6")
            self.assertEqual(self.value("fuse", "Text1"), "0,039")
            self.choose("rectifier", "ComboBox1", "20")
            self.assertEqual(self.value("rectifier", "Edit1"), "26")
        finally:
            if back_online:
                back_online()

    def test_no_request_after_loading(self):
        self.load()
        # The icons the browser itself asks for (the tab's, the manifest's)
        # may come just after the page has loaded.
        self.browser.wait(lambda: self.js("return document.readyState") == "complete")
        time.sleep(1)
        requests = "return performance.getEntriesByType('resource').map(e => e.name)"
        loaded = self.js(requests)
        self.choose("rectifier", "ComboBox1", "13")
        self.choose("rectifier", "ComboBox2", "3")
        self.choose("fuse", "Combo1", "Ток плавления")
        self.choose("fuse", "Combo2", "1")
        self.el("rectifier", "copy").click()
        time.sleep(0.5)
        self.assertEqual(self.js(requests), loaded)
        # Every file came from this server.
        self.assertTrue(all(name.startswith(self.url) for name in loaded), loaded)

    def test_installable(self):
        self.worker_in_control()
        manifest = json.loads((OPTIONS.site / "manifest.webmanifest").read_text(encoding="utf-8"))
        for icon in manifest["icons"]:
            self.assertTrue((OPTIONS.site / icon["src"]).is_file(), icon["src"])
        self.assertEqual(self.need("installability_errors"), [])

    def test_security_policy(self):
        policy = self.js("return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        self.assertIn("script-src 'self' 'wasm-unsafe-eval';", policy)
        self.assertIn("style-src 'self';", policy)
        self.assertIn("default-src 'none'", policy)
        # Nothing inline: no script or style in the page itself, and no style
        # attribute in the page as served. (A window's size set through the
        # CSSOM once the page runs, as the fitting script does where the text
        # outgrows the window, is no inline style to the policy.)
        self.assertEqual(self.js("return document.querySelectorAll('script:not([src]), style').length"), 0)
        served = (OPTIONS.site / "index.html").read_text(encoding="utf-8")
        self.assertIsNone(re.search(r"<[^>]*\sstyle\s*=", served))


class PhoneTest(Page):
    """A phone held upright, and a narrower one: each window whole, nothing
    cut, the text no smaller than on the desktop. Saves what it sees, with
    the desktop's view, for a person to look at."""

    def shoot(self, name, element=None):
        if not OPTIONS.screenshots:
            return
        OPTIONS.screenshots.mkdir(parents=True, exist_ok=True)
        # Chromium's pictures are the README's; the other engines' are named
        # after them: fuse-web-firefox.png.
        if OPTIONS.engine != "chromium":
            name = name.replace(".png", f"-{OPTIONS.engine}.png")
        path = OPTIONS.screenshots / name
        self.browser.screenshot(path, element)

    def fits(self, width, height, scale):
        self.need("emulate", width, height, scale, True)
        self.load()
        view = self.js("return [window.innerWidth, document.documentElement.scrollWidth]")
        self.assertEqual(view, [width, width])  # no sideways scrolling
        for window in ("rectifier", "fuse"):
            box = self.js("const r = arguments[0].getBoundingClientRect(); return [r.left, r.right]",
                          self.find(f"#{window}"))
            self.assertGreaterEqual(box[0], 0)
            self.assertLessEqual(box[1], width)
            # Every control inside its window.
            outside = self.js("""
                const w = arguments[0].getBoundingClientRect();
                return Array.from(arguments[0].querySelectorAll('.client > *, .frame > *, .title-bar, button'))
                  .filter(e => e.offsetParent !== null)
                  .filter(e => { const r = e.getBoundingClientRect();
                                 return r.left < w.left - 0.5 || r.right > w.right + 0.5
                                     || r.top < w.top - 0.5 || r.bottom > w.bottom + 0.5; })
                  .map(e => e.id);""", self.find(f"#{window}"))
            self.assertEqual(outside, [], window)
        self.assert_controls_take_clicks()
        return float(self.js("return parseFloat(getComputedStyle(arguments[0]).fontSize)",
                             self.el("rectifier", "Label1")))

    def assert_controls_take_clicks(self):
        """Nothing drawn over a list or field, a frame's lines included,
        takes the click meant for it."""
        covered = self.js("""
            return Array.from(document.querySelectorAll('select, input, button')).filter(e => {
              const r = e.getBoundingClientRect();
              return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) !== e;
            }).map(e => e.id);""")
        self.assertEqual(covered, [])

    def test_desktop_size(self):
        self.browser.clear_emulation()
        self.load()
        # WebKitGTK's own list boxes ask for more room than the .ui gives
        # them (their arrow and padding), so the fitting script enlarges its
        # windows as a whole, the .ui's proportions kept; in the other
        # engines everything fits at the .ui's pixels. The fuse window is
        # the .ui's 170 high, its lists spread for touch.
        for window, ui_size in (("rectifier", [298, 178]), ("fuse", [234, 179])):
            form = self.el(window, "Form1")
            size = self.js("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height]", form)
            fit = self.js("return parseFloat(getComputedStyle(arguments[0]).getPropertyValue('--fit')) || 1", form)
            if OPTIONS.engine == "webkit":
                self.assertLess(fit, 1.25, window)
            else:
                self.assertEqual(fit, 1, window)
            self.assertEqual([round(v / fit, 1) for v in size], ui_size, window)
        self.assert_controls_take_clicks()
        self.shoot("rectifier-web.png", self.find("#rectifier"))
        self.shoot("fuse-web.png", self.find("#fuse"))

    def test_phone_upright(self):
        desktop = 8 * 96 / 72
        self.assertGreater(self.fits(390, 844, 2), desktop)
        self.shoot("web-phone.png")
        self.assertGreaterEqual(self.fits(320, 640, 2), desktop * 0.95)
        self.shoot("web-phone-narrow.png")
        self.browser.clear_emulation()


GROUPS = {"rectifier": RectifierTest, "fuse": FuseTest, "english": EnglishTest, "offline": OfflineTest,
          "phone": PhoneTest}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", type=pathlib.Path, required=True)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--screenshots", type=pathlib.Path)
    parser.add_argument("--engine", choices=engines.ENGINES, default="chromium")
    parser.add_argument("groups", nargs="+", choices=sorted(GROUPS))
    parser.parse_args(namespace=OPTIONS)
    OPTIONS.top, OPTIONS.site = OPTIONS.top.resolve(), OPTIONS.site.resolve()
    if not (OPTIONS.site / "index.html").is_file():
        print(f"{OPTIONS.site} holds no built site: run scripts/build-web", file=sys.stderr)
        return 1
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for group in OPTIONS.groups:
        suite.addTests(loader.loadTestsFromTestCase(GROUPS[group]))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
