"""What the browser tests and the benchmark share: the built site served on
127.0.0.1 from a free port by nginx as scripts/run web serves it, and Debian's Chromium, headless, on a profile of
its own, driven through chromium-driver by Selenium.

Debian's python3 with python3-selenium, chromium, chromium-driver and nginx.
"""

import contextlib
import json
import importlib.machinery
import importlib.util
import os
import pathlib
import shutil
import tempfile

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


def _load_serve_site():
    """tools/web/serve-site as a module: the tests start the server that
    scripts/run web starts, with the site's own nginx.conf."""
    path = pathlib.Path(__file__).resolve().parents[2] / "tools/web/serve-site"
    loader = importlib.machinery.SourceFileLoader("serve_site", str(path))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("serve_site", loader))
    loader.exec_module(module)
    return module


serve_site = _load_serve_site()


class Url(str):
    """The site's address; .server is its nginx (serve_site.Nginx), for the
    tests that count its requests, stop it or give it another build."""
    server = None


@contextlib.contextmanager
def serve(site):
    """The site on http://127.0.0.1:PORT/ through nginx with the site's
    nginx.conf, PORT a free one; the server stops when the block ends."""
    for attempt in range(5):
        server = serve_site.Nginx(site, serve_site.free_port())
        try:
            server.start()
            break
        except RuntimeError:
            # The free port taken by another in the meantime.
            server.close()
            if attempt == 4:
                raise
    url = Url(server.url)
    url.server = server
    try:
        yield url
    finally:
        server.close()


@contextlib.contextmanager
def chromium(lang="ru", width=1000, height=700, prefs=None, page_load="normal", trace=None):
    """Headless Chromium on a new, empty profile in the language given,
    whose console messages the caller reads with console_errors(); prefs
    adds to its preferences (a default or minimum font size). page_load
    "eager" has a navigation return once the document is parsed, not when
    every file has come. trace, a list of Chromium's trace categories,
    records those from the start; trace_events() reads them."""
    profile = tempfile.mkdtemp(prefix="calc-web-profile-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    options.page_load_strategy = page_load
    for argument in (*HEADLESS_FLAGS, f"--user-data-dir={profile}", f"--lang={lang}",
                     f"--window-size={width},{height}"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"intl.accept_languages": lang, **(prefs or {})})
    logging = {"browser": "ALL"}
    if trace:
        options.add_experimental_option("perfLoggingPrefs", {
            "traceCategories": ",".join(trace), "enableNetwork": False, "enablePage": False})
        logging["performance"] = "ALL"
    options.set_capability("goog:loggingPrefs", logging)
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


def trace_events(driver):
    """The trace events recorded since the last call, for a browser started
    with trace=: chromium-driver hands them over as it is asked."""
    events = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") == "Tracing.dataCollected":
            events.append(message["params"])
    return events


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry.get("level") == "SEVERE"]


def chromium_version():
    import subprocess
    out = subprocess.run([CHROMIUM, "--version"], capture_output=True, text=True).stdout.split()
    return next((word for word in out if word[:1].isdigit()), "")
