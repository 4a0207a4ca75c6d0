"""The three browser engines behind one small interface, so that each check
of the browser tests is written once and runs in each engine:

- chromium: Debian's Chromium, headless, through chromium-driver by Selenium
  (harness.chromium());
- firefox: Debian's Firefox ESR, headless, over WebDriver BiDi by
  puppeteer-core in node (firefox_bridge.mjs; Debian has no geckodriver);
- webkit: WebKitGTK's MiniBrowser through Debian's WebKitWebDriver by
  Selenium. It has no headless mode: it needs an X display, which the tests
  get from scripts/virtual-display.sh's xvfb-run.

What only some engines let a test do (read the clipboard, cut the network,
emulate a phone, ask the browser whether the page is installable) raises
Unsupported elsewhere, and the test that needs it is skipped with the
reason.
"""

import contextlib
import json
import os
import pathlib
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

from selenium import webdriver
from selenium.common.exceptions import NoSuchElementException, WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.remote.webdriver import WebDriver as RemoteWebDriver
from selenium.webdriver.webkitgtk.service import Service as WebKitService

import harness

ENGINES = ("chromium", "firefox", "webkit")
HERE = pathlib.Path(__file__).resolve().parent
FIREFOX = shutil.which("firefox-esr") or "/usr/bin/firefox-esr"
WEBKIT_DRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
NODE = shutil.which("node") or "/usr/bin/node"


class Unsupported(Exception):
    """What this engine does not let a test do."""


class ScriptError(Exception):
    """A script the test ran in the page threw."""


class Element:
    """One element of the page, as the engine's driver names it."""

    def __init__(self, browser, ref):
        self.browser, self.ref = browser, ref

    def js(self, body, *args):
        return self.browser.js(body, self, *args)

    @property
    def text(self):
        return self.js("return arguments[0].innerText.trim()")

    def is_displayed(self):
        return self.js("const e = arguments[0]; return e.getClientRects().length > 0"
                       " && getComputedStyle(e).visibility !== 'hidden'")

    def is_enabled(self):
        return not self.js("return arguments[0].disabled === true")

    def get_attribute(self, name):
        return self.js("return arguments[0].getAttribute(arguments[1])", name)

    def find(self, css):
        return self.browser.find(css, within=self)

    def click(self):
        self.browser.click(self)

    def context_click(self):
        self.browser.click(self, button="right")

    def screenshot(self, path):
        self.browser.screenshot(path, self)

    def has_accessible_name(self, name):
        """(whether the engine names the element so, the name it gives or
        None where it only answers the question)"""
        return self.browser.has_accessible_name(self, name)


class Browser:
    """What every engine does. A script is a function body as WebDriver runs
    them: it reads arguments[] and returns its value; an asynchronous one
    calls its last argument with the value instead."""

    engine = None

    def version(self):
        raise NotImplementedError

    def get(self, url):
        raise NotImplementedError

    def reload(self):
        raise NotImplementedError

    def js(self, body, *args):
        raise NotImplementedError

    def js_async(self, body, *args):
        raise NotImplementedError

    def find(self, css, within=None):
        """The first element matching `css`, or NoSuchElementException."""
        raise NotImplementedError

    def keys(self, *keys, held=()):
        """Presses each of `keys` (selenium's Keys or characters) in turn,
        with the modifiers `held` down."""
        raise NotImplementedError

    def click(self, element, button="left"):
        raise NotImplementedError

    def screenshot(self, path, element=None):
        raise NotImplementedError

    def console_errors(self):
        """The errors the page reported since the last call."""
        raise NotImplementedError

    def has_accessible_name(self, element, name):
        raise NotImplementedError

    # What not every engine allows.
    def grant_clipboard(self, origin):
        raise Unsupported(f"{self.engine}: no clipboard a test may read")

    def set_offline(self, offline):
        raise Unsupported(f"{self.engine}: its driver cannot cut the network")

    def emulate(self, width, height, scale, mobile):
        raise Unsupported(f"{self.engine}: its driver emulates no device")

    def clear_emulation(self):
        pass

    def alive(self):
        """Whether the browser still answers: after an error, it tells a
        crashed browser from a failing check."""
        try:
            return self.js("return 1") == 1
        except Exception:  # whatever the driver raises once its browser is gone
            return False

    def log(self):
        """What the browser and its driver printed, where they print it to a
        file of their own; for the report of a crash."""
        return ""

    def installability_errors(self):
        raise Unsupported(f"{self.engine}: says nothing of installability")

    def wait(self, condition, timeout=20, interval=0.05):
        """Until condition() is true; its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(interval)

    def wait_ready(self, timeout=20):
        """Until both windows show their first results."""
        if not self.wait(lambda: self.js("return document.documentElement.dataset.ready === 'true'"), timeout):
            raise TimeoutError(f"{self.engine}: the page never got ready")


class SeleniumBrowser(Browser):
    def __init__(self, driver):
        self.driver = driver

    def _unwrap(self, args):
        return [a.ref if isinstance(a, Element) else a for a in args]

    def get(self, url):
        self.driver.get(url)

    def reload(self):
        self.driver.refresh()

    def js(self, body, *args):
        return self.driver.execute_script(body, *self._unwrap(args))

    def js_async(self, body, *args):
        return self.driver.execute_async_script(body, *self._unwrap(args))

    def find(self, css, within=None):
        return Element(self, (within.ref if within else self.driver).find_element(By.CSS_SELECTOR, css))

    def keys(self, *keys, held=()):
        actions = ActionChains(self.driver)
        for key in held:
            actions.key_down(key)
        actions.send_keys(*keys)
        for key in reversed(held):
            actions.key_up(key)
        actions.perform()

    def click(self, element, button="left"):
        if button == "right":
            ActionChains(self.driver).context_click(element.ref).perform()
        else:
            element.ref.click()

    def screenshot(self, path, element=None):
        if element is None:
            self.driver.save_screenshot(str(path))
        else:
            element.ref.screenshot(str(path))

    def has_accessible_name(self, element, name):
        actual = element.ref.accessible_name
        return actual == name, actual


class Chromium(SeleniumBrowser):
    engine = "chromium"

    def version(self):
        return harness.chromium_version()

    def console_errors(self):
        return harness.console_errors(self.driver)

    def grant_clipboard(self, origin):
        self.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    def set_offline(self, offline):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": offline, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})

    def emulate(self, width, height, scale, mobile):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def clear_emulation(self):
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def installability_errors(self):
        return self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}).get("installabilityErrors")


# WebKitWebDriver gives no console and no script before the page's own, so
# the page is watched from the moment it has loaded: its console's errors,
# uncaught exceptions and refused resources, and refusals by the security
# policy. (An error in the page's start-up leaves it never ready, which
# wait_ready reports.)
_WATCH = """
if (!window.__calcErrors) {
  const errors = window.__calcErrors = [];
  const error = console.error;
  console.error = function (...parts) { errors.push(parts.map(String).join(' ')); return error.apply(this, parts); };
  addEventListener('error', e => errors.push(e.message || `refused ${e.target.src || e.target.href}`), true);
  addEventListener('unhandledrejection', e => errors.push(`unhandled rejection: ${e.reason}`));
  document.addEventListener('securitypolicyviolation',
    e => errors.push(`Content-Security-Policy: ${e.violatedDirective} refused ${e.blockedURI}`));
}"""


class WebKit(SeleniumBrowser):
    engine = "webkit"

    def version(self):
        return self.driver.capabilities.get("browserVersion", "")

    def get(self, url):
        super().get(url)
        self.js(_WATCH)

    def reload(self):
        super().reload()
        self.js(_WATCH)

    def console_errors(self):
        return self.js("const e = window.__calcErrors || []; return e.splice(0)")

    def log(self):
        lines = pathlib.Path(self.log_path).read_text(encoding="utf-8", errors="replace").splitlines()
        return "\n".join(lines[-60:])

    def screenshot(self, path, element=None):
        """WebKitWebDriver's pictures of an element come out black (2.50.6
        under Xvfb), and the first picture after a change can still show the
        frame before it: the element is cut from a picture of the view, taken
        once the next frame is drawn."""
        self.js_async("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))")
        png = self.driver.get_screenshot_as_png()
        if element is not None:
            box = element.js("arguments[0].scrollIntoView({block: 'nearest'});"
                             "const r = arguments[0].getBoundingClientRect(), s = devicePixelRatio;"
                             "return [r.left * s, r.top * s, r.width * s, r.height * s].map(Math.round)")
            png = _crop_png(png, *box)
        pathlib.Path(path).write_bytes(png)

    def grant_clipboard(self, origin):
        pass  # MiniBrowser runs with javascript-can-access-clipboard

    def emulate(self, width, height, scale, mobile):
        raise Unsupported("webkit: WebKitWebDriver emulates no device, and MiniBrowser's window is never"
                          " narrower than 447 px")


class Firefox(Browser):
    engine = "firefox"

    def __init__(self, process):
        self.process = process
        self._version = None

    def request(self, op, **fields):
        self.process.stdin.write(json.dumps({"op": op, **fields}, ensure_ascii=False) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the Firefox bridge ended")
        reply = json.loads(line)
        if "error" in reply:
            if op == "find" and "No element" in reply["error"]:
                raise NoSuchElementException(reply["error"])
            raise ScriptError(reply["error"])
        return reply["value"]

    def _wrap(self, args):
        return [a.ref if isinstance(a, Element) else a for a in args]

    def version(self):
        if self._version is None:
            self._version = self.request("version")
        return self._version

    def get(self, url):
        self.request("get", url=url)

    def reload(self):
        self.request("reload")

    def js(self, body, *args):
        return self.request("call", body=body, args=self._wrap(args), asynchronous=False)

    def js_async(self, body, *args):
        return self.request("call", body=body, args=self._wrap(args), asynchronous=True)

    def find(self, css, within=None):
        ref = self.request("find", css=css, within=within.ref if within else None)
        if ref is None:
            raise NoSuchElementException(css)
        return Element(self, ref)

    def keys(self, *keys, held=()):
        self.request("keys", held=list(held), keys=[k for group in keys for k in group])

    def click(self, element, button="left"):
        self.request("click", element=element.ref, button=button)

    def screenshot(self, path, element=None):
        self.request("screenshot", path=str(path), element=element.ref if element else None)

    def console_errors(self):
        return self.request("errors")

    def has_accessible_name(self, element, name):
        return self.request("named", element=element.ref, name=name), None

    def grant_clipboard(self, origin):
        pass  # the profile lets pages read it (dom.events.testing.asyncClipboard)

    def set_offline(self, offline):
        self.request("offline", value=offline)

    def emulate(self, width, height, scale, mobile):
        self.request("viewport", width=width, height=height, scale=scale, mobile=mobile)

    def clear_emulation(self):
        self.request("viewport", width=1000, height=700, scale=1, mobile=False)


def _crop_png(png, left, top, width, height):
    """The rectangle of an 8-bit RGB or RGBA PNG, as a PNG of its own (no
    imaging library in the test's dependencies for one cut)."""
    chunks, at = [], 8
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        chunks.append((kind, png[at + 8:at + 8 + length]))
        at += 12 + length
    header = dict(chunks)[b"IHDR"]
    full_width, full_height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"cannot cut a PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = full_width * channels
    raw = zlib.decompress(b"".join(data for kind, data in chunks if kind == b"IDAT"))
    rows, previous = [], bytearray(stride)
    for y in range(full_height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(row)
        previous = row
    left, top = max(left, 0), max(top, 0)
    width, height = min(width, full_width - left), min(height, full_height - top)
    body = b"".join(b"\0" + bytes(rows[y][left * channels:(left + width) * channels]) for y in range(top, top + height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (png[:8] + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(body, 9)) + chunk(b"IEND", b""))


@contextlib.contextmanager
def _chromium(lang, width, height):
    with harness.chromium(lang=lang, width=width, height=height) as driver:
        yield Chromium(driver)


@contextlib.contextmanager
def _firefox(lang, width, height):
    if not (HERE / "node_modules/puppeteer-core").is_dir():
        raise RuntimeError(f"no puppeteer-core in {HERE}/node_modules: run npm ci --ignore-scripts there")
    profile = tempfile.mkdtemp(prefix="calc-web-firefox-")
    settings = {"executable": FIREFOX, "lang": lang, "width": width, "height": height, "profile": profile}
    process = subprocess.Popen([NODE, str(HERE / "firefox_bridge.mjs"), json.dumps(settings)], cwd=HERE,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
    try:
        browser = Firefox(process)
        ready = process.stdout.readline()
        if json.loads(ready or "{}").get("value") != "ready":
            raise RuntimeError(f"Firefox did not start: {ready!r}")
        yield browser
    finally:
        if process.poll() is None:
            try:
                browser.request("quit")
            except (RuntimeError, BrokenPipeError, OSError):
                pass
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(profile, ignore_errors=True)


def _locale(lang):
    """The C library's locale for a language tag, whose language WebKitGTK
    reports as navigator.language: "en-US" -> "en_US.UTF-8"."""
    language, _, region = lang.partition("-")
    return f"{language}_{(region or language).upper()}.UTF-8"


@contextlib.contextmanager
def _webkit(lang, width, height):
    if not os.environ.get("DISPLAY"):
        raise RuntimeError("WebKitGTK needs an X display: run under scripts/virtual-display.sh's xvfb-run")
    home = tempfile.mkdtemp(prefix="calc-web-webkit-")
    # A home of its own: MiniBrowser keeps its caches, its service workers'
    # registrations and their storage under XDG's directories, so that each
    # run starts on a new, empty profile. (Mesa makes its shader cache only
    # in a folder that is there already.)
    xdg = {f"XDG_{kind.upper()}_HOME": f"{home}/{kind}" for kind in ("cache", "data", "config")}
    for folder in xdg.values():
        os.mkdir(folder)
    env = {**os.environ, **xdg, "LANGUAGE": lang.replace("-", "_"), "LC_ALL": _locale(lang), "HOME": home}
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    for argument in ("--automation", "--javascript-can-access-clipboard=true"):
        options.add_argument(argument)
    # The driver's output and MiniBrowser's, which it starts: read back only
    # when the browser has crashed.
    log_path = f"{home}/driver.log"
    service = WebKitService(WEBKIT_DRIVER, log_path=log_path, env=env)
    service.start()
    driver = None
    try:
        driver = RemoteWebDriver(command_executor=service.service_url, options=options)
        driver.set_window_size(width, height)
        browser = WebKit(driver)
        browser.log_path = log_path
        yield browser
    finally:
        if driver is not None:
            try:
                driver.quit()
            except WebDriverException:
                pass  # the browser has crashed: its session is gone with it
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


def browser(engine, lang="ru", width=1000, height=700):
    """A new browser of `engine` on a new, empty profile in the language
    given, as a context manager."""
    return {"chromium": _chromium, "firefox": _firefox, "webkit": _webkit}[engine](lang, width, height)
