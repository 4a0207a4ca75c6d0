#!/usr/bin/python3
"""The built page against WCAG 2.2 AA, in headless Chromium, with the user's
own settings: axe-core with every rule in every state of the windows, the
text of every control against its box at a large default font size, a
minimum font size and WCAG 1.4.12's text spacing, the system's dark colours
and forced colours. Saves both windows in each setting for a person to look
at.

    tests/web/a11y_test.py --site SITE --axe AXE_JS [--screenshots DIR] GROUP...

GROUP is axe, text or colours; each starts its own browsers on new profiles
and its own server on 127.0.0.1. AXE_JS is axe-core's axe.min.js (npm, pinned
in tests/web/package-lock.json), put into the page by the test, never served
with it.
"""

import argparse
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.common.exceptions import TimeoutException  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

OPTIONS = argparse.Namespace(site=None, axe=None, screenshots=None)

# axe's tags of WCAG's levels A and AA, of every version.
WCAG_A_AA = {"wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa"}
PHONE = (360, 740)

# The text-spacing bookmarklet's style sheet: WCAG 1.4.12's least spacing.
TEXT_SPACING = ("* { line-height: 1.5 !important; letter-spacing: 0.12em !important; "
                "word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }")

DARK = [{"name": "prefers-color-scheme", "value": "dark"}]
FORCED = [{"name": "forced-colors", "value": "active"}, {"name": "prefers-color-scheme", "value": "dark"}]

# Every text of the windows against the box that holds it, measured apart
# from the page's own measuring: a caption, unit or button as it would be
# without its box, a list as wide and high as its widest entry makes it, a
# field's value with the field's padding; a frame's caption within its frame,
# a title before its button; and no two controls over each other. Half a
# pixel over is not cut. Returns [control, what, needed, has] for each fault.
MEASURE = r"""
const tolerance = 0.5;
const faults = [];
const shown = (e) => e.getClientRects().length > 0;
const unplaced = (e) => {
  const copy = e.cloneNode(true);
  copy.removeAttribute("id");
  copy.removeAttribute("for");
  for (const [k, v] of [["position", "absolute"], ["left", "0"], ["top", "0"], ["right", "auto"],
                        ["bottom", "auto"], ["width", "auto"], ["height", "auto"], ["visibility", "hidden"]]) {
    copy.style.setProperty(k, v);
  }
  e.parentElement.append(copy);
  const r = copy.getBoundingClientRect();
  copy.remove();
  return r;
};
const valueWidth = (field) => {
  const s = getComputedStyle(field);
  const span = document.createElement("span");
  span.textContent = field.value;
  for (const [k, v] of [["position", "absolute"], ["visibility", "hidden"], ["white-space", "pre"],
                        ["font", s.font], ["letter-spacing", s.letterSpacing], ["word-spacing", s.wordSpacing]]) {
    span.style.setProperty(k, v);
  }
  field.parentElement.append(span);
  const w = span.getBoundingClientRect().width;
  span.remove();
  return w + field.offsetWidth - field.clientWidth + parseFloat(s.paddingLeft) + parseFloat(s.paddingRight);
};
const check = (id, what, need, has) => { if (need > has + tolerance) faults.push([id, what, need, has]); };
for (const win of document.querySelectorAll(".window")) {
  const boxes = [];
  for (const e of win.querySelectorAll(".label, .list, .field, .picture, .title-button, .message, .menu")) {
    if (!shown(e)) continue;
    const box = e.getBoundingClientRect();
    boxes.push([e.id || e.className, box]);
    if (e.matches(".field")) {
      check(e.id, "width", valueWidth(e), box.width);
      check(e.id, "height", unplaced(e).height, box.height);
    } else if (e.matches(".label, .list, .title-button")) {
      const n = unplaced(e);
      check(e.id || e.textContent, "width", n.width, box.width);
      check(e.id || e.textContent, "height", n.height, box.height);
    }
  }
  for (const c of win.querySelectorAll(".frame-caption")) {
    const frame = c.parentElement.getBoundingClientRect();
    check(c.id, "width", c.getBoundingClientRect().right - frame.left, frame.width);
  }
  const title = win.querySelector(".title-bar > span").getBoundingClientRect();
  const button = win.querySelector(":scope > .title-button");
  const bar = win.querySelector(".title-bar").getBoundingClientRect();
  check(win.id + "-title", "width", title.right, button ? button.getBoundingClientRect().left : bar.right);
  check(win.id + "-title", "height", title.bottom, bar.bottom);
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const [a, p] = boxes[i], [b, q] = boxes[j];
      const x = Math.min(p.right, q.right) - Math.max(p.left, q.left);
      const y = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
      if (x > tolerance && y > tolerance && !String(a).includes("menu") && !String(b).includes("menu")) {
        faults.push([a, "over", b, [x, y]]);
      }
    }
  }
}
return faults;
"""


class Browser(unittest.TestCase):
    """One server for the tests of a class; a browser for each setting."""
    prefs = None
    size = None

    @classmethod
    def setUpClass(cls):
        cls._server = harness.serve(OPTIONS.site)
        cls.url = cls._server.__enter__()
        cls._browser = harness.chromium(prefs=cls.prefs)
        cls.driver = cls._browser.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls._browser.__exit__(None, None, None)
        cls._server.__exit__(None, None, None)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def el(self, window, name):
        return self.driver.find_element(By.ID, f"{window}-{name}")

    def load(self, size=None, media=(), spacing=False):
        """The page afresh at a size (None: the desktop's window), in the
        emulated media given, with the text-spacing style sheet or not."""
        if size is None:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        else:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": size[0], "height": size[1], "deviceScaleFactor": 2, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": list(media)})
        self.driver.get(self.url)
        harness.wait_ready(self.driver)
        if spacing:
            # As a user's style sheet, which the page's security policy does
            # not govern (a <style> the page would refuse).
            self.js("const s = new CSSStyleSheet(); s.replaceSync(arguments[0]);"
                    "document.adoptedStyleSheets = [...document.adoptedStyleSheets, s];", TEXT_SPACING)
        self.settle()

    def settle(self):
        """Until the windows have taken the text's size (fit.js works after a
        frame): two animation frames and a task."""
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => done(true), 50)));")

    def choose(self, window, name, index):
        self.js("arguments[0].focus()", self.el(window, name))
        steps = index - self.js("return arguments[0].selectedIndex", self.el(window, name))
        if steps:
            ActionChains(self.driver).send_keys((Keys.DOWN if steps > 0 else Keys.UP) * abs(steps)).perform()
        self.settle()

    def current_mode(self):
        self.choose("fuse", "Combo1", 1)

    def diameter_mode(self):
        self.choose("fuse", "Combo1", 0)

    def menu_open(self):
        self.js("arguments[0].focus()", self.el("rectifier", "ComboBox3"))
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
        self.assertEqual(self.js("return document.activeElement.className"), "menu-item")

    def errors_shown(self):
        """Both windows' message lines, from an entry that no longer parses,
        as the browser tests make them."""
        for window, name in (("rectifier", "ComboBox1"), ("fuse", "Combo3")):
            list_ = self.el(window, name)
            index = self.js("return arguments[0].selectedIndex", list_)
            self.js("arguments[0].options[arguments[1] + 1].text = ''", list_, index)
            self.choose(window, name, index + 1)
            self.assertTrue(self.el(window, "message").is_displayed(), window)

    def shoot(self, name):
        if not OPTIONS.screenshots:
            return
        OPTIONS.screenshots.mkdir(parents=True, exist_ok=True)
        for window in ("rectifier", "fuse"):
            self.driver.find_element(By.ID, window).screenshot(str(OPTIONS.screenshots / f"{window}-{name}.png"))


class AxeTest(Browser):
    """axe-core with all its rules, experimental ones among them, in each
    state of the windows, at the desktop's size and a phone's, in light and
    dark colours: no violation of a rule of level A or AA."""

    STATES = {
        "start": [],
        "current mode": ["current_mode"],
        "menu open": ["menu_open"],
        "error lines": ["errors_shown"],
    }

    def axe(self):
        self.js(OPTIONS.axe.read_text(encoding="utf-8"))
        return self.driver.execute_async_script("""
            const done = arguments[0];
            const rules = axe.getRules().map(r => r.ruleId);
            axe.run(document, {runOnly: {type: 'rule', values: rules}, resultTypes: ['violations']})
              .then(r => done({violations: r.violations.map(v => ({id: v.id, tags: v.tags,
                                 nodes: v.nodes.map(n => n.target.join(' ') + ': ' + n.failureSummary)})),
                               rules: rules.length}),
                    e => done({error: String(e)}));""")

    def test_every_state(self):
        self.driver.set_script_timeout(60)
        for size in (None, PHONE):
            for scheme, media in (("light", ()), ("dark", DARK)):
                for state, steps in self.STATES.items():
                    with self.subTest(size=size or "desktop", colours=scheme, state=state):
                        self.load(size, media)
                        for step in steps:
                            getattr(self, step)()
                        result = self.axe()
                        self.assertNotIn("error", result)
                        self.assertGreater(result["rules"], 90)
                        failed = [v for v in result["violations"] if WCAG_A_AA & set(v["tags"])]
                        self.assertEqual(failed, [])
                        # The others (AAA, best practices) are reported, not failed.
                        others = sorted(f"{v['id']} ({len(v['nodes'])})" for v in result["violations"]
                                        if v not in failed)
                        if others:
                            print(f"axe beyond AA, {size or 'desktop'}, {scheme}, {state}: {', '.join(others)}",
                                  file=sys.stderr)


class TextTest(Browser):
    """The text of every control in its box in the user's text settings, in
    both modes of the fuse window, at the desktop's size and a phone's."""
    setting = "default"
    spacing = False

    def assert_text_fits(self):
        for size in (None, PHONE):
            for mode in ("diameter_mode", "current_mode"):
                with self.subTest(setting=self.setting, size=size or "desktop", mode=mode):
                    self.load(size, spacing=self.spacing)
                    getattr(self, mode)()
                    # The page fits its windows after it has shown them.
                    try:
                        WebDriverWait(self.driver, 5).until(lambda d: self.js(MEASURE) == [])
                    except TimeoutException:
                        pass
                    self.assertEqual(self.js(MEASURE), [])
                    if size is None and mode == "current_mode":
                        self.js("document.activeElement.blur()")
                        self.shoot(self.setting)

    def window_sizes(self):
        return [self.js("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height]",
                        self.el(w, "Form1")) for w in ("rectifier", "fuse")]


class DefaultText(TextTest):
    """At the browser's plain settings the windows are the .ui's (the fuse's
    lists spread to WCAG's target size), text in window pixels."""

    def test_fits(self):
        self.assert_text_fits()
        self.load()
        self.assertEqual(self.window_sizes(), [[298, 178], [234, 179]])
        self.assertEqual(self.js("return getComputedStyle(arguments[0]).fontSize", self.el("fuse", "Label1")),
                         "10.6667px")


class LargeDefaultFont(TextTest):
    """A default font size of 32 px: the text twice as large, the windows
    with it."""
    setting = "default-32px"
    prefs = {"webkit.webprefs.default_font_size": 32}

    def test_fits(self):
        self.assert_text_fits()
        self.load()
        self.assertEqual(self.window_sizes(), [[596, 356], [468, 358]])
        self.assertEqual(self.js("return getComputedStyle(arguments[0]).fontSize", self.el("fuse", "Label1")),
                         "21.3333px")


class MinimumFont(TextTest):
    """A minimum font size of 16 px, which enlarges the 10.7 px text alone:
    the windows grow to hold it."""
    setting = "minimum-16px"
    prefs = {"webkit.webprefs.minimum_font_size": 16}

    def test_fits(self):
        self.assert_text_fits()
        self.load()
        self.assertEqual(self.js("return getComputedStyle(arguments[0]).fontSize", self.el("fuse", "Label1")), "16px")
        rectifier, fuse = self.window_sizes()
        self.assertGreater(rectifier[0], 298 * 1.25)
        self.assertGreater(fuse[0], 234 * 1.25)


class TextSpacing(TextTest):
    """WCAG 1.4.12's text spacing as a user's style sheet puts it."""
    setting = "text-spacing"
    spacing = True

    def test_fits(self):
        self.assert_text_fits()


class ColoursTest(Browser):
    """The system's colours: dark windows on a dark system, the high-contrast
    theme's in forced colours, where the greyed caption stays greyed like its
    list, both icons show and the focus shows."""

    def colour(self, element, prop="color"):
        return self.js("return getComputedStyle(arguments[0]).getPropertyValue(arguments[1])", element, prop)

    def system(self, name):
        return self.js("const d = document.createElement('div'); d.style.color = arguments[0];"
                       "document.body.append(d); const c = getComputedStyle(d).color; d.remove(); return c;", name)

    def test_dark(self):
        self.load(media=DARK)
        self.assertEqual(self.colour(self.el("fuse", "Form1"), "background-color"), self.system("ButtonFace"))
        self.assertEqual(self.colour(self.el("fuse", "Label1")), self.system("ButtonText"))
        self.assertEqual(self.colour(self.el("fuse", "Combo1"), "background-color"), self.system("Field"))
        # Dark indeed: the face's and the field's luminance well under half.
        for name in ("Form1", "Combo1"):
            channels = self.colour(self.el("fuse", name), "background-color")
            self.assertLess(max(int(c) for c in channels[4:-1].split(",")[:3]), 128, channels)
        self.assertEqual(self.colour(self.driver.find_element(By.CSS_SELECTOR, "html"), "color-scheme"), "light dark")
        self.js("document.activeElement.blur()")
        self.shoot("dark")

    def test_forced_colours(self):
        self.load(media=FORCED)
        self.diameter_mode()
        grey = self.system("GrayText")
        self.assertEqual(self.colour(self.el("fuse", "Label2")), grey)
        self.assertEqual(self.colour(self.el("fuse", "Combo2")), grey)
        self.assertNotEqual(self.colour(self.el("fuse", "Label4")), grey)
        # The icons' black and yellow on a white plate of their own, whatever
        # the theme's title bar.
        for window in ("rectifier", "fuse"):
            icon = self.driver.find_element(By.CSS_SELECTOR, f"#{window} .icon")
            self.assertEqual(self.colour(icon, "background-color"), "rgb(255, 255, 255)")
            self.assertEqual(self.colour(icon, "forced-color-adjust"), "none")
        # The focus from the keyboard: an outline of the theme's, on a list
        # and on the menu's item.
        self.js("arguments[0].focus()", self.el("fuse", "Combo1"))
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        focused = self.driver.switch_to.active_element
        self.assertEqual(focused.get_attribute("id"), "fuse-Combo3")
        self.assertNotEqual(self.colour(focused, "outline-style"), "none")
        self.assertGreater(float(self.colour(focused, "outline-width")[:-2]), 0)
        self.js("document.activeElement.blur()")
        self.shoot("forced-colours")
        self.js("arguments[0].focus()", self.el("rectifier", "ComboBox3"))
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.F10).key_up(Keys.SHIFT).perform()
        item = self.driver.switch_to.active_element
        self.assertEqual(item.get_attribute("class"), "menu-item")
        self.assertNotEqual(self.colour(item, "outline-style"), "none")
        self.assertEqual(self.colour(item, "outline-color"), self.system("CanvasText"))


GROUPS = {"axe": [AxeTest], "text": [DefaultText, LargeDefaultFont, MinimumFont, TextSpacing],
          "colours": [ColoursTest]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--axe", type=pathlib.Path, required=True)
    parser.add_argument("--screenshots", type=pathlib.Path)
    parser.add_argument("groups", nargs="+", choices=sorted(GROUPS))
    parser.parse_args(namespace=OPTIONS)
    if not (OPTIONS.site / "index.html").is_file():
        print(f"{OPTIONS.site} holds no built site: run scripts/build-web", file=sys.stderr)
        return 1
    if not OPTIONS.axe.is_file():
        print(f"{OPTIONS.axe} is missing: npm ci --ignore-scripts in tests/web", file=sys.stderr)
        return 1
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    for group in OPTIONS.groups:
        for case in GROUPS[group]:
            suite.addTests(loader.loadTestsFromTestCase(case))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
