#!/usr/bin/python3
"""The windows as the build writes them into the page, before any script:
their start-up state, which the cores computed at build time, is what the
handlers leave once the cores run (compared with the same page built with
empty windows, in a language with the comma and one with the point), and the
page is usable before the cores are there: a choice made meanwhile is kept
and calculated as soon as they are.

    tests/web/start_up_test.py --top TOP --site SITE [--screenshots DIR]
"""

import argparse
import contextlib
import functools
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402
import site_module  # noqa: E402

from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

OPTIONS = argparse.Namespace(top=None, site=None, screenshots=None)

# Everything of both windows a user or a screen reader meets: the markup with
# its attributes, and the state no attribute shows.
STATE = """
const state = {};
for (const id of ["rectifier", "fuse"]) {
  const window = document.getElementById(id);
  state[id] = {
    html: window.outerHTML,
    lists: Array.from(window.querySelectorAll("select"), l => [l.id, l.selectedIndex, l.disabled,
                                                                 Array.from(l.options, o => o.text)]),
    fields: Array.from(window.querySelectorAll("input"), f => [f.id, f.value]),
  };
}
state.focus = document.activeElement.id;
return state;
"""


@contextlib.contextmanager
def serve_holding(site, held):
    """The site on 127.0.0.1, with every request for `held` kept waiting
    until the event returned is set: the cores still on their way."""
    release = threading.Event()

    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                          ".js": "text/javascript", ".svg": "image/svg+xml",
                          ".webmanifest": "application/manifest+json"}

        def do_GET(self):
            if self.path.split("?")[0].endswith(held):
                release.wait(60)
            super().do_GET()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Handler, directory=os.fspath(site)))
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/", release
    finally:
        release.set()
        server.shutdown()
        server.server_close()
        thread.join()


class StartUpState(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The same sources built with empty windows, the page as it was
        # before the build wrote their state in; the module is the site's.
        cls.dir = pathlib.Path(tempfile.mkdtemp(prefix="calc-start-up-test-"))
        cls.empty = cls.dir / "empty"
        core = site_module.unhashed_module(OPTIONS.site, cls.dir / "core")
        run = subprocess.run([sys.executable, str(OPTIONS.top / "tools/web/build-site"), str(OPTIONS.top),
                              str(core), str(cls.empty)], capture_output=True, text=True,
                             env={**os.environ, "CALC_WEB_NO_START_UP_STATE": "1"})
        if run.returncode != 0:
            raise RuntimeError(run.stderr)
        # nginx serves it as nobody where the tests run as root.
        for path in (cls.dir, *cls.dir.rglob("*")):
            path.chmod(0o755 if path.is_dir() else 0o644)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def shoot(self, driver, name):
        if OPTIONS.screenshots:
            OPTIONS.screenshots.mkdir(parents=True, exist_ok=True)
            driver.save_screenshot(str(OPTIONS.screenshots / name))

    def state_once_ready(self, site, lang, remembered=None):
        """The windows once the handlers have run; with `remembered`, on a
        return visit after the page remembered that separator for the
        browser's language (a memory that no longer holds, as after a
        change of the browser's own data)."""
        with harness.serve(site) as url, harness.chromium(lang=lang) as driver:
            driver.get(url)
            harness.wait_ready(driver)
            if remembered is not None:
                driver.execute_script(
                    "localStorage.setItem('calculators.decimalSeparator',"
                    " JSON.stringify({language: navigator.language, separator: arguments[0]}))", remembered)
                driver.get(url)
                harness.wait_ready(driver)
            self.assertEqual(harness.console_errors(driver), [])
            return driver.execute_script(STATE)

    def test_written_state_is_the_handlers_state(self):
        for lang, edit1, wrong in (("ru", "15,6", "."), ("en-US", "15.6", ",")):
            empty = self.state_once_ready(self.empty, lang)
            for remembered in (None, wrong):
                with self.subTest(lang=lang, remembered=remembered):
                    written = self.state_once_ready(OPTIONS.site, lang, remembered)
                    self.assertEqual(written["rectifier"]["fields"][0], ["rectifier-Edit1", edit1])
                    for key in ("rectifier", "fuse"):
                        self.assertEqual(written[key]["lists"], empty[key]["lists"])
                        self.assertEqual(written[key]["fields"], empty[key]["fields"])
                        self.assertEqual(written[key]["html"], empty[key]["html"])
                    self.assertEqual(written["focus"], empty["focus"])

    def test_usable_before_the_cores(self):
        """The cores held at the server: the written-in results show, in
        English with the point, the lists take choices, and those choices
        are kept and calculated once the cores come."""
        # In Russian a current is chosen, whose new list of types starts at
        # its first; in English a type, which stays chosen at the same
        # inputs.
        for lang, before, after, chosen, types in (
                ("ru", ("15,6", "2666", "0,039"), ("20,4", "2933", "0,055"), "rectifier-ComboBox2", [0, "2Д202В"]),
                ("en-US", ("15.6", "2666", "0.039"), ("15.6", "2666", "0.055"), "rectifier-ComboBox3",
                 [1, "2Д202Д"])):
            with self.subTest(lang=lang), serve_holding(OPTIONS.site, next(OPTIONS.site.glob("calculators.*.wasm")).name) as (url, release), \
                    harness.chromium(lang=lang, page_load="eager") as driver:
                driver.get(url)
                values = "return ['rectifier-Edit1', 'rectifier-Edit2', 'fuse-Text1']" \
                    ".map(id => document.getElementById(id).value)"
                # The point's written-in texts come with the language's
                # separator, before the cores.
                WebDriverWait(driver, 30).until(lambda d: d.execute_script(values) == list(before))
                self.assertEqual(driver.execute_script(
                    "return document.getElementById('fuse-Combo2').selectedOptions[0].text"),
                    "0,04" if lang == "ru" else "0.04")
                self.assertEqual(driver.execute_script(
                    "return document.getElementById('rectifier-ComboBox3').options[0].text"), "2Д202В")
                self.assertIsNone(driver.execute_script("return document.documentElement.dataset.ready ?? null"))
                self.shoot(driver, f"start-up-before-the-cores-{lang}.png")
                # A current and a material chosen with the keyboard, as a
                # user would, on the written-in lists.
                driver.execute_script("document.getElementById(arguments[0]).focus()", chosen)
                ActionChains(driver).send_keys(Keys.DOWN).perform()
                driver.execute_script("document.getElementById('fuse-Combo4').focus()")
                ActionChains(driver).send_keys(Keys.DOWN).perform()
                self.assertEqual(driver.execute_script(
                    "return [arguments[0], 'fuse-Combo4'].map(id => document.getElementById(id)"
                    ".selectedOptions[0].text)", chosen), ["1,1" if lang == "ru" else "2Д202Д", "Латунь"])
                release.set()
                harness.wait_ready(driver)
                self.assertEqual(driver.execute_script(values), list(after))
                self.assertEqual(driver.execute_script(
                    "return ['rectifier-ComboBox2', 'fuse-Combo4'].map(id => document.getElementById(id)"
                    ".selectedOptions[0].text)"), ["1,1" if lang == "ru" else "1", "Латунь"])
                self.assertEqual(driver.execute_script(
                    "const l = document.getElementById('rectifier-ComboBox3');"
                    "return [l.selectedIndex, l.selectedOptions[0].text]"), types)
                # One calculation each, with the choice.
                self.assertEqual(driver.execute_script(
                    "return [document.getElementById('rectifier').dataset.countRuns,"
                    " document.getElementById('fuse').dataset.calculateRuns]"), ["1", "1"])
                self.shoot(driver, f"start-up-after-the-cores-{lang}.png")
                self.assertEqual(harness.console_errors(driver), [])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", type=pathlib.Path, required=True)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--screenshots", type=pathlib.Path)
    parser.parse_args(namespace=OPTIONS)
    OPTIONS.top, OPTIONS.site = OPTIONS.top.resolve(), OPTIONS.site.resolve()
    if not (OPTIONS.site / "index.html").is_file():
        print(f"{OPTIONS.site} holds no built site: run scripts/build-web", file=sys.stderr)
        return 1
    suite = unittest.TestLoader().loadTestsFromTestCase(StartUpState)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
