#!/usr/bin/python3
"""The site as nginx serves it with its own nginx.conf, and its service
worker over it in headless Chromium: every header, type and encoding by real
requests; a first visit that takes each file once; only the page's own
addresses answered, online and offline; a new build taking over whole.

    tests/web/server_test.py --top TOP --site SITE
"""

import argparse
import hashlib
import http.client
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402
import site_module  # noqa: E402

from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

OPTIONS = argparse.Namespace(top=None, site=None)

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml; charset=utf-8",
    ".webmanifest": "application/manifest+json; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
}
UNHASHED = {"index.html", "sw.js", "manifest.webmanifest"}
IMMUTABLE = "public, max-age=31536000, immutable"


def served(site):
    return sorted(p for p in site.iterdir() if p.suffix not in (".gz", ".br") and p.name != "nginx.conf")


def page_policy(site):
    page = (site / "index.html").read_text(encoding="utf-8")
    return re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page).group(1)


def get(url, path, encoding=None):
    """One GET, its body as sent (not decoded)."""
    host, port = url.split("//")[1].rstrip("/").split(":")
    connection = http.client.HTTPConnection(host, int(port), timeout=10)
    try:
        connection.request("GET", path, headers={"Accept-Encoding": encoding} if encoding else {})
        response = connection.getresponse()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
    finally:
        connection.close()


class Headers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._server = harness.serve(OPTIONS.site)
        cls.url = cls._server.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls._server.__exit__(None, None, None)

    def common(self, headers):
        self.assertEqual(headers.get("content-security-policy"), page_policy(OPTIONS.site).rstrip(";")
                         + "; frame-ancestors 'none'")
        self.assertEqual(headers.get("x-content-type-options"), "nosniff")
        self.assertEqual(headers.get("referrer-policy"), "no-referrer")

    def test_every_file_in_every_encoding(self):
        for path in served(OPTIONS.site):
            address = "/" if path.name == "index.html" else "/" + path.name
            compressed = path.with_name(path.name + ".gz").exists()
            # What the browser takes, what it is sent: brotli first, then gzip.
            for accept, sent in (("gzip, deflate, br", "br"), ("gzip", "gzip"), (None, None), ("identity", None)):
                with self.subTest(file=address, accept=accept):
                    status, headers, body = get(self.url, address, accept)
                    self.assertEqual(status, 200)
                    self.assertEqual(headers["content-type"], TYPES[path.suffix])
                    expected = sent if compressed else None
                    self.assertEqual(headers.get("content-encoding"), expected)
                    copy = path.with_name(f"{path.name}.{'gz' if expected == 'gzip' else 'br'}") if expected else path
                    self.assertEqual(body, copy.read_bytes())
                    if compressed:
                        self.assertEqual(headers.get("vary"), "Accept-Encoding")
                    self.assertEqual(headers["cache-control"], "no-cache" if path.name in UNHASHED else IMMUTABLE)
                    self.common(headers)

    def test_only_the_sites_files(self):
        hashed = next(p.name for p in served(OPTIONS.site) if p.name not in UNHASHED)
        stranger = re.sub(r"\.[0-9a-f]{16}\.", ".0123456789abcdef.", hashed)
        for address in ("/missing", "/sub/dir/", "/index.html.gz", "/index.html.br", "/nginx.conf",
                        "/" + stranger, "/%2e%2e/", "/..%2fnginx.conf"):
            with self.subTest(address=address):
                status, headers, _ = get(self.url, address, "gzip, br")
                self.assertIn(status, (400, 404))
                # An error is not kept, not even under a hashed name.
                self.assertEqual(headers["cache-control"], "no-cache")
                self.common(headers)


def build_b(site_a, place):
    """Another build of the same sources with its page changed: it marks the
    document as build B. Its module is A's, its reference to the .wasm
    brought back to the name the build renames."""
    top = place / "top"
    for name in ("tools/web/build-site", "tools/web/start-up-state.mjs", "tools/pictures/draw-pictures",
                 "rectifier/form1.ui", "fuse/form1.ui", "web/server/nginx.conf"):
        (top / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(OPTIONS.top / name, top / name)
    shutil.copytree(OPTIONS.top / "web/page", top / "web/page")
    with (top / "web/page/page.js").open("a", encoding="utf-8") as script:
        # (Guarded: the build imports page.js under node, where there is no page.)
        script.write('\nif (typeof document !== "undefined") document.documentElement.dataset.build = "B";\n')
    core = site_module.unhashed_module(site_a, place / "core")
    site = place / "site"
    subprocess.run([sys.executable, str(top / "tools/web/build-site"), str(top), str(core), str(site)],
                   check=True, capture_output=True)
    return site


CACHED = """
const done = arguments[0];
(async () => {
  const names = await caches.keys();
  const files = {};
  for (const name of names) {
    const cache = await caches.open(name);
    for (const request of await cache.keys()) {
      const body = await (await cache.match(request)).arrayBuffer();
      const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", body));
      files[name + " " + new URL(request.url).pathname] = Array.from(hash, b => b.toString(16).padStart(2, "0")).join("");
    }
  }
  return [names, files];
})().then(done, (e) => done(String(e)));
"""


class Worker(unittest.TestCase):
    """A visit, a new build, another visit, and the network off."""

    def assert_each_once(self, addresses):
        """Every file of the site asked for once. The worker's own script is
        the exception: the browser checks it for an update at a navigation
        and again at the page's register() (the service worker's update
        algorithm), two requests that come apart when the machine is busy."""
        files = [a for a in addresses if a != "/sw.js"]
        self.assertEqual(sorted(set(files)), sorted(files), addresses)
        self.assertIn("/sw.js", addresses)

    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="calc-server-test-"))
        self.dir.chmod(0o755)  # nginx reads build B as nobody

    def tearDown(self):
        shutil.rmtree(self.dir)

    def js(self, driver, script, *args):
        return driver.execute_script(script, *args)

    def in_control(self, driver):
        WebDriverWait(driver, 30).until(lambda d: d.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true), () => done(false))"))
        WebDriverWait(driver, 30).until(lambda d: d.execute_script("return !!navigator.serviceWorker.controller"))

    def cached(self, driver):
        result = driver.execute_async_script(CACHED)
        self.assertIsInstance(result, list, result)
        return result

    def expect_cache(self, driver, site):
        """The one cache holds this build's files, each with its bytes."""
        names, files = self.cached(driver)
        self.assertEqual(len(names), 1, names)
        expected = {f"{names[0]} /" + ("" if p.name == "index.html" else p.name): hashlib.sha256(p.read_bytes()).hexdigest()
                    for p in served(site) if p.name != "sw.js"}
        self.assertEqual(files, expected)
        return names[0]

    def status_of(self, driver, address):
        return driver.execute_async_script(
            "const done = arguments[1]; fetch(arguments[0]).then(r => done(r.status), e => done(String(e)))", address)

    def test_visits(self):
        site_b = build_b(OPTIONS.site, self.dir)
        with harness.serve(OPTIONS.site) as url, harness.chromium() as driver:
            server = url.server
            driver.get(url)
            harness.wait_ready(driver)
            self.in_control(driver)
            cache_a = self.expect_cache(driver, OPTIONS.site)

            # The first visit took each file once: what the page fetched,
            # the worker took from the browser's HTTP cache.
            first = server.requests()
            addresses = [row[1] for row in first]
            self.assert_each_once(addresses)
            self.assertEqual({a.lstrip("/") or "index.html" for a in addresses},
                             {p.name for p in served(OPTIONS.site)})
            sent = sum(row[3] for row in first)
            print(f"\nfirst visit: {len(first)} requests, {sent} bytes sent (headers included)", file=sys.stderr)

            # Only the page's own addresses: anything else is the server's
            # 404 online, and a 404 with the server gone.
            for address in ("missing", "sub/dir/", "index.html.gz"):
                self.assertEqual(self.status_of(driver, address), 404, address)
            driver.get(url + "missing")
            self.assertIn("404", self.js(driver, "return document.body.innerText"))
            self.assertEqual(self.js(driver, "return document.querySelectorAll('.window').length"), 0)

            # A new build on the same address: the next visit is B's, every
            # file of it, and B's cache replaces A's.
            server.serve(site_b)
            before = len(server.requests())
            driver.get(url)
            harness.wait_ready(driver)
            self.assertEqual(self.js(driver, "return document.documentElement.dataset.build"), "B")
            used = {e.split("/")[-1] for e in self.js(
                driver, "return performance.getEntriesByType('resource').map(e => e.name)")}
            self.assertLessEqual(used, {p.name for p in served(site_b)})
            # B's cache is filled whole before A's goes, when B's worker takes
            # over.
            def replaced(d):
                names = self.cached(d)[0]
                return len(names) == 1 and names != [cache_a]
            WebDriverWait(driver, 30).until(replaced)
            cache_b = self.expect_cache(driver, site_b)
            self.assertNotEqual(cache_b, cache_a)
            # B's worker too took what B's page had fetched.
            addresses = [row[1] for row in server.requests()[before:]]
            self.assert_each_once(addresses)

            # The network off: B from its cache, and a 404 for the rest.
            server.stop()
            try:
                self.js(driver, "document.documentElement.dataset.ready = 'reloading'")
                driver.get(url)
                harness.wait_ready(driver)
                self.assertEqual(self.js(driver, "return document.documentElement.dataset.build"), "B")
                self.assertEqual(self.js(driver, "return document.getElementById('rectifier-Edit1').value"), "15,6")
                self.assertEqual(self.js(driver, "return document.getElementById('fuse-Text1').value"), "0,039")
                for address in ("missing", "sub/dir/"):
                    self.assertEqual(self.status_of(driver, address), 404, address)
                driver.get(url + "missing")
                self.assertEqual(self.js(driver, "return document.querySelectorAll('.window').length"), 0)
                # The page's own address with a query is the page.
                driver.get(url + "?from=bookmark")
                harness.wait_ready(driver)
                self.assertEqual(self.js(driver, "return document.documentElement.dataset.build"), "B")
            finally:
                server.start()
            errors = [e for e in harness.console_errors(driver) if "404" not in e["message"]
                      and "Failed to fetch" not in e["message"] and "ERR_CONNECTION_REFUSED" not in e["message"]]
            self.assertEqual(errors, [])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", type=pathlib.Path, required=True)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    args, rest = parser.parse_known_args()
    OPTIONS.top, OPTIONS.site = args.top.resolve(), args.site.resolve()
    if not (OPTIONS.site / "index.html").is_file():
        print(f"{OPTIONS.site} holds no built site: run scripts/build-web", file=sys.stderr)
        return 1
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
