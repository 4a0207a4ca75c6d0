"""What the browser tests and the benchmark share: the built site served on
127.0.0.1 from a free port, and Debian's Chromium, headless, on a profile of
its own, driven through chromium-driver by Selenium.

Debian's python3 with python3-selenium, chromium and chromium-driver.
"""

import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
# Chromium's flags for every run here, the benchmark's Lighthouse included:
# headless, and quiet (no first-run page, no background traffic). Its
# sandbox cannot run as root; as any other user it stays on.
HEADLESS_FLAGS = ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--disable-default-apps",
                  *(("--no-sandbox",) if os.geteuid() == 0 else ()))


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".svg": "image/svg+xml",
    }

    def log_message(self, *args):  # the tests report what matters themselves
        pass


@contextlib.contextmanager
def serve(site):
    """The site on http://127.0.0.1:PORT/, PORT a free one the system picks;
    the server stops when the block ends."""
    handler = functools.partial(_Handler, directory=os.fspath(site))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


@contextlib.contextmanager
def chromium(lang="ru", width=1000, height=700, page_load="normal"):
    """Headless Chromium on a new, empty profile in the language given,
    whose console messages the caller reads with console_errors().
    page_load "eager" has a navigation return once the document is parsed,
    not when every file has come."""
    profile = tempfile.mkdtemp(prefix="calc-web-profile-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    options.page_load_strategy = page_load
    for argument in (*HEADLESS_FLAGS, f"--user-data-dir={profile}", f"--lang={lang}",
                     f"--window-size={width},{height}"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": lang})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def wait_ready(driver, timeout=20):
    """Until both windows show their first results."""
    WebDriverWait(driver, timeout).until(
        lambda d: d.execute_script("return document.documentElement.dataset.ready === 'true'"))


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry.get("level") == "SEVERE"]


def chromium_version():
    import subprocess
    out = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout.split()
    return next((word for word in out if word[:1].isdigit()), "")
