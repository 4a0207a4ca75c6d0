#!/usr/bin/python3
"""The web edition's weight and speed in headless Chromium, as Markdown
tables (scripts/benchmark --web prints them):

    tests/web/page_benchmark.py SITE [RUNS] [LIGHTHOUSE_RUNS]

- the site's weight: every file as it is, and as nginx sends it from the
  copies the build writes beside it, gzipped and with brotli, and what a
  first visit fetches, compressed either way;
- the page against a static copy of itself (the same HTML with its windows'
  start-up state written in, the same styles and pictures, no script), in
  turn, RUNS times (default 10), each load on a new profile, for a Russian
  and an English browser, on a first visit (every file from the server on
  127.0.0.1) and on a return visit (the page's files from its service
  worker, the copy's from the HTTP cache): medians of the time from the
  navigation's start to the correct start-up results on screen, and their
  ratios. The static copy's is its first contentful paint (its time from
  Chromium's trace, to the microsecond, where the page's own entry for it
  comes in steps of 4 ms); the page's the
  same where the results written in are those of the browser's language,
  for a browser with the point the moment the page has taken the written-in
  texts with the point (mark "point-texts-taken"), else the moment its
  handlers have written them (mark "calculators-ready");
- the first recalculation after a choice, on each first visit: the change
  of a list's selection as the browser raises it, the handler, the cores and
  the results written, with the style and layout they cause;
- the page's long tasks (over 50 ms) during each first visit, seen by a
  PerformanceObserver from the document's start: the longest and how many;
- Lighthouse 12.2.3's performance metrics (tests/web/node_modules), mobile
  and desktop, for the page and the static copy: medians of LIGHTHOUSE_RUNS
  (default 3; 0 leaves them out), in Debian's Chromium with the harness's
  headless flags.
Nothing is asserted: the figures are reported as measured, with the load
average they were measured at.
"""

import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
LIGHTHOUSE = HERE / "node_modules/lighthouse/cli/index.js"

# Installed before any of the page's scripts: every long task of the load.
OBSERVER = """
window.__longTasks = [];
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
}).observe({ type: "longtask" });
"""

# What a load shows: the start-up results, and when.
LOAD = """
const paint = performance.getEntriesByName("first-contentful-paint")[0];
const ready = performance.getEntriesByName("calculators-ready")[0];
const point = performance.getEntriesByName("point-texts-taken")[0];
const value = (id) => document.getElementById(id).value;
const first = (id) => document.getElementById(id).options[0]?.text ?? null;
return {
  paint: paint ? paint.startTime : null,
  ready: ready ? ready.startTime : null,
  point: point ? point.startTime : null,
  results: [value("rectifier-Edit1"), value("rectifier-Edit2"), first("rectifier-ComboBox3"), value("fuse-Text1")],
  longTasks: window.__longTasks || [],
  fetched: [performance.getEntriesByType("navigation")[0].name,
            ...performance.getEntriesByType("resource").map((e) => e.name)],
};
"""

# The first choice after the start-up: the next current of a list, as a
# user's choice raises "change", and the results read; ms.
FIRST_CHOICE = """
const [list, field] = arguments;
const select = document.getElementById(list), result = document.getElementById(field);
const t0 = performance.now();
select.selectedIndex = select.selectedIndex + 1;
select.dispatchEvent(new Event("change"));
const text = result.value;
document.body.offsetHeight;
return [performance.now() - t0, text];
"""

PAINTED = "return !!performance.getEntriesByName('first-contentful-paint')[0]"


def static_copy(site, into):
    """The page without its script: the same files, the HTML without the
    script element and the links that fetch the cores for it."""
    shutil.copytree(site, into)
    page = (into / "index.html").read_text(encoding="utf-8")
    page, scripts = re.subn(r'<script [^>]*></script>\n?', "", page)
    page, preloads = re.subn(r'<link rel="(?:modulepreload|preload)"[^>]*>\n?', "", page)
    if scripts < 1 or preloads < 1:
        raise SystemExit("page_benchmark: the page's scripts and preloads are not where the static copy expects")
    (into / "index.html").write_text(page, encoding="utf-8")
    # nginx would send the page's own compressed copies in its place.
    for suffix in (".gz", ".br"):
        (into / ("index.html" + suffix)).unlink(missing_ok=True)
    # Served as nobody where the benchmark runs as root.
    for path in (into, *into.rglob("*")):
        path.chmod(0o755 if path.is_dir() else 0o644)
    into.parent.chmod(0o755)
    return into


def wait(driver, script, timeout=30):
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(driver, timeout).until(lambda d: d.execute_script(script))


def visit(driver, url, scripted):
    driver.get(url)
    if scripted:
        harness.wait_ready(driver)
    wait(driver, PAINTED)
    return driver.execute_script(LOAD)


# Chromium's own record of each navigation and its first contentful paint:
# the paint's time to the microsecond, where the page's entry for it comes in
# steps of 4 ms (as large as the gap a return visit is judged by).
TRACE = ("blink.user_timing", "loading")


def traced_paints(events):
    """For each navigation to the server, the time from its start to its
    first contentful paint, in ms, in the order they were made."""
    starts = sorted(e["ts"] for e in events if e.get("name") == "navigationStart"
                    and "127.0.0.1" in json.dumps(e.get("args", {})))
    paints = sorted(e["ts"] for e in events if e.get("name") == "firstContentfulPaint")
    return [(min(p for p in paints if p > start) - start) / 1000 for start in starts]


def measure(url, lang, scripted):
    """A first and a return visit on a new profile, and on the first the
    first recalculation; each visit's paint from the trace."""
    with harness.chromium(lang=lang, trace=TRACE) as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": OBSERVER})
        first = visit(driver, url, scripted)
        choice = None
        if scripted:
            choice = {"rectifier": driver.execute_script(FIRST_CHOICE, "rectifier-ComboBox2", "rectifier-Edit2")[0],
                      "fuse": driver.execute_script(FIRST_CHOICE, "fuse-Combo3", "fuse-Text1")[0]}
            # The worker takes the page over once it has every file.
            driver.execute_async_script(
                "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done())")
        again = visit(driver, url, scripted)
        paints = traced_paints(harness.trace_events(driver))
        if len(paints) != 2:
            raise SystemExit(f"the trace holds {len(paints)} navigations to the server, not the two visits")
        first["paint"], again["paint"] = paints
        if harness.console_errors(driver):
            raise SystemExit(f"the page logged errors: {harness.console_errors(driver)}")
    return first, again, choice


def correct_at(load, written):
    """When the correct results were on screen: at the first paint when the
    results written in are the final ones; for a browser with the point,
    once the page took the written-in texts with the point (which the
    start-up test shows are the handlers' own); else once the handlers
    wrote them."""
    if load["ready"] is None or load["results"] == written:
        return load["paint"]
    return max(load["paint"], load["point"] if load["point"] is not None else load["ready"])


def lighthouse(url, preset):
    flags = " ".join(harness.HEADLESS_FLAGS)
    command = ["/usr/bin/node", str(LIGHTHOUSE), url, "--only-categories=performance", "--output=json",
               "--output-path=stdout", "--quiet", f"--chrome-flags={flags}"]
    if preset == "desktop":
        command.append("--preset=desktop")
    run = subprocess.run(command, capture_output=True, text=True, env={**os.environ, "CHROME_PATH": harness.CHROMIUM})
    if run.returncode != 0:
        raise SystemExit(f"lighthouse failed: {run.stderr[-2000:]}")
    report = json.loads(run.stdout)
    audits = report["audits"]
    metrics = {key: audits[key]["numericValue"] for key in
               ("first-contentful-paint", "largest-contentful-paint", "speed-index", "total-blocking-time",
                "cumulative-layout-shift", "interactive")}
    metrics["score"] = report["categories"]["performance"]["score"] * 100
    return metrics


def main():
    site = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    lighthouse_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    # The site's files, without the .gz and .br copies beside them and the
    # server's nginx.conf; each as sent compressed is its copy, where the
    # build wrote one (as nginx sends it), else the file as it is.
    files = {p.name: p.read_bytes() for p in site.iterdir()
             if p.is_file() and p.suffix not in (".gz", ".br") and p.name != "nginx.conf"}

    def sent(name, suffix):
        copy = site / (name + suffix)
        return copy.stat().st_size if copy.exists() else len(files[name])
    sizes = {name: (len(data), sent(name, ".gz"), sent(name, ".br")) for name, data in files.items()}
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="calc-web-bench-"))
    load_before = os.getloadavg()[0]
    try:
        copy = static_copy(site, scratch / "static")
        times = {}   # (lang, variant, visit) -> [ms]
        choices = {"rectifier": [], "fuse": []}
        long_tasks = {"page": [], "static": []}  # per first visit: the durations
        fetched = set()
        with harness.serve(site) as page_url, harness.serve(copy) as copy_url:
            for _ in range(runs):
                for lang in ("ru", "en-US"):
                    written = None
                    # In turn, the copy first: the written-in results are
                    # what it shows.
                    for variant, url, scripted in (("static", copy_url, False), ("page", page_url, True)):
                        first, again, choice = measure(url, lang, scripted)
                        long_tasks[variant].append(first["longTasks"])
                        if not scripted:
                            written = first["results"]
                            times.setdefault((lang, variant, "first"), []).append(first["paint"])
                            times.setdefault((lang, variant, "again"), []).append(again["paint"])
                            continue
                        times.setdefault((lang, variant, "first"), []).append(correct_at(first, written))
                        times.setdefault((lang, variant, "again"), []).append(correct_at(again, written))
                        for key in choices:
                            choices[key].append(choice[key])
                        fetched.update(name[len(page_url):].split("?")[0] or "index.html" for name in first["fetched"])
            lighthouse_results = {}
            for variant, url in (("page", page_url), ("static", copy_url)):
                for preset in ("mobile", "desktop"):
                    lighthouse_results[(variant, preset)] = [lighthouse(url, preset) for _ in range(lighthouse_runs)]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    load_after = os.getloadavg()[0]

    def med(values):
        return statistics.median(values)

    total = [sum(s[i] for s in sizes.values()) for i in range(3)]
    visited = [n for n in fetched if n in sizes]
    first_visit = [sum(sizes[n][i] for n in visited) for i in range(3)]
    print(f"| Web edition (headless Chromium {harness.chromium_version()}; load average {load_before:.1f} before, "
          f"{load_after:.1f} after) | Value |")
    print("|---|---|")
    print(f"| Site: {len(files)} files, as they are / as sent gzipped / as sent with brotli "
          f"| {total[0]:,} / {total[1]:,} / {total[2]:,} bytes |")
    print(f"| What a first visit fetches ({len(visited)} files), as served / gzipped / brotli "
          f"| {first_visit[0]:,} / {first_visit[1]:,} / {first_visit[2]:,} bytes |")
    print(f"| index.html with the windows' start-up state, as served / gzipped / brotli "
          f"| {sizes['index.html'][0]:,} / {sizes['index.html'][1]:,} / {sizes['index.html'][2]:,} bytes |")
    print()
    print(f"| Navigation to the correct start-up results on screen, median of {runs} | Page | Static copy | Ratio |")
    print("|---|---|---|---|")
    for lang, name in (("ru", "Russian browser (comma)"), ("en-US", "English browser (point)")):
        for visit_, what in (("first", "first visit"), ("again", "return visit")):
            page = med(times[(lang, "page", visit_)])
            static = med(times[(lang, "static", visit_)])
            print(f"| {name}, {what} | {page:.0f} ms | {static:.0f} ms | {page / static:.2f}× |")
    print()
    longest = {k: [max(tasks, default=0) for tasks in v] for k, v in long_tasks.items()}
    counts = {k: [len(tasks) for tasks in v] for k, v in long_tasks.items()}
    print(f"| First visits ({len(long_tasks['page'])} loads each, both languages) | Page | Static copy |")
    print("|---|---|---|")
    print(f"| First recalculation after a choice, with style and layout: Выпрямитель (a current), median "
          f"| {med(choices['rectifier']):.2f} ms (longest {max(choices['rectifier']):.2f} ms) | |")
    print(f"| The same: Предохранитель (a current) | {med(choices['fuse']):.2f} ms "
          f"(longest {max(choices['fuse']):.2f} ms) | |")
    print("| Long tasks (over 50 ms) during a load: how many, median (most) | "
          + " | ".join(f"{med(counts[k]):.0f} ({max(counts[k])})" for k in ("page", "static")) + " |")
    print("| The longest task of a load, median (longest of all) | "
          + " | ".join(f"{med(longest[k]):.0f} ms ({max(longest[k]):.0f} ms)" for k in ("page", "static")) + " |")
    if not lighthouse_runs:
        return  # the timings alone, as asked
    print()
    print(f"| Lighthouse 12.2.3 performance, median of {lighthouse_runs} | Page, mobile | Static copy, mobile "
          f"| Page, desktop | Static copy, desktop |")
    print("|---|---|---|---|---|")
    for key, name, unit in (("score", "Score", ""), ("first-contentful-paint", "First Contentful Paint", "ms"),
                            ("largest-contentful-paint", "Largest Contentful Paint", "ms"),
                            ("speed-index", "Speed Index", "ms"), ("total-blocking-time", "Total Blocking Time", "ms"),
                            ("interactive", "Time to Interactive", "ms"),
                            ("cumulative-layout-shift", "Cumulative Layout Shift", "")):
        cells = []
        for variant, preset in (("page", "mobile"), ("static", "mobile"), ("page", "desktop"),
                                ("static", "desktop")):
            value = med([r[key] for r in lighthouse_results[(variant, preset)]])
            cells.append(f"{value:.3f}" if key == "cumulative-layout-shift" else f"{value:.0f}{' ' + unit if unit else ''}")
        print(f"| {name} | {' | '.join(cells)} |")


if __name__ == "__main__":
    main()
