#!/usr/bin/python3
"""The web edition's weight and speed in headless Chromium, as one Markdown
table (scripts/benchmark prints it with the desktop's):

    tests/web/page_benchmark.py SITE [RUNS]

- the site's weight: every file as it is, and as nginx sends it from the
  copies the build writes beside it, gzipped and with brotli (what a first
  visit transfers, the PNGs as they are);
- the time from the navigation's start to both windows' first results
  (performance.mark "calculators-ready"), on a first visit (a new browser
  profile, every file from the server on 127.0.0.1) and on a return visit
  (the page reloaded, every file from the service worker's cache); medians
  of RUNS (default 10);
- one recalculation through the page: a change of the selection of a list
  as the browser raises it, the handler, the core's calculation and the
  results written into the page, and the same with the style and layout it
  causes; the mean over 2000 choices, median of 5 rounds.
Nothing is asserted: the figures are reported as measured.
"""

import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402

READY = "return performance.getEntriesByName('calculators-ready')[0].startTime"

# One list's selection stepped through its entries `count` times, each step
# raising "change" as a user's choice does; µs per step.
RECALCULATIONS = """
const [list, field, count, layout] = arguments;
const select = document.getElementById(list), result = document.getElementById(field);
const entries = select.options.length, start = select.selectedIndex;
let text = "";
const t0 = performance.now();
for (let i = 1; i <= count; ++i) {
  select.selectedIndex = (start + i) % entries;
  select.dispatchEvent(new Event("change"));
  text = result.value;
  if (layout) document.body.offsetHeight;
}
const t1 = performance.now();
select.selectedIndex = start;
select.dispatchEvent(new Event("change"));
return [(t1 - t0) * 1000 / count, text];
"""


def weight(site):
    # The site's files, without the .gz and .br copies beside them and the
    # server's nginx.conf; each as sent compressed is its copy, where it has
    # one.
    files = [p for p in site.iterdir() if p.is_file() and p.suffix not in (".gz", ".br") and p.name != "nginx.conf"]
    raw = sum(p.stat().st_size for p in files)

    def sent(suffix):
        return sum((p.with_name(p.name + suffix) if p.with_name(p.name + suffix).exists() else p).stat().st_size
                   for p in files)
    return len(files), raw, sent(".gz"), sent(".br")


def main():
    site = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    count, raw, packed, brotli = weight(site)
    first, again = [], []
    rounds = {}
    with harness.serve(site) as url:
        for run in range(runs):
            with harness.chromium() as driver:
                driver.get(url)
                harness.wait_ready(driver)
                first.append(driver.execute_script(READY))
                # The worker takes the page over once it has every file.
                driver.execute_async_script(
                    "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done())")
                if run == 0:
                    # What nginx sent for the whole first visit, the
                    # worker's filling of its cache included.
                    visit = url.server.requests()
                driver.get(url)
                harness.wait_ready(driver)
                again.append(driver.execute_script(READY))
                if run == 0:
                    for key, (list_, field, layout) in {
                        "rectifier": ("rectifier-ComboBox2", "rectifier-Edit2", False),
                        "rectifier_layout": ("rectifier-ComboBox2", "rectifier-Edit2", True),
                        "fuse": ("fuse-Combo3", "fuse-Text1", False),
                        "fuse_layout": ("fuse-Combo3", "fuse-Text1", True),
                    }.items():
                        rounds[key] = statistics.median(
                            driver.execute_script(RECALCULATIONS, list_, field, 2000, layout)[0] for _ in range(5))
                if harness.console_errors(driver):
                    raise SystemExit(f"the page logged errors: {harness.console_errors(driver)}")

    def ms(values):
        return f"{statistics.median(values):.0f} ms"

    print(f"| Web edition (headless Chromium {harness.chromium_version()}) | Value |")
    print("|---|---|")
    print(f"| Site: {count} files as served | {raw:,} bytes |")
    print(f"| Site gzipped (its .gz files, level 9), what a browser without brotli is sent | {packed:,} bytes |")
    print(f"| Site with brotli (its .br files, quality 11), what a first visit transfers | {brotli:,} bytes |")
    print(f"| First visit, page and worker: requests, bytes sent (headers included) "
          f"| {len(visit)}, {sum(row[3] for row in visit):,} bytes |")
    print(f"| Navigation to the first results, first visit (new profile, files from 127.0.0.1), median of {runs} "
          f"| {ms(first)} |")
    print(f"| The same, return visit (files from the service worker's cache), median of {runs} | {ms(again)} |")
    print(f"| One recalculation through the page: Выпрямитель (a current chosen) | {rounds['rectifier']:.1f} µs |")
    print(f"| The same with the style and layout it causes | {rounds['rectifier_layout']:.1f} µs |")
    print(f"| One recalculation through the page: Предохранитель (a current chosen) | {rounds['fuse']:.1f} µs |")
    print(f"| The same with the style and layout it causes | {rounds['fuse_layout']:.1f} µs |")


if __name__ == "__main__":
    main()
