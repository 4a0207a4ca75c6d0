#!/usr/bin/python3
"""The built page as Lighthouse judges it: accessibility, best practices and
SEO, each 100, on a phone (Lighthouse's own mobile emulation) or on the
desktop. Lighthouse (npm, pinned in tests/web/package-lock.json) runs under
node against Debian's Chromium, with the flags the browser tests give it.
Performance is left out: it measures the machine's load as much as the page
(scripts/benchmark --web reports it).

    tests/web/lighthouse_test.py --site SITE --lighthouse CLI_JS [--report DIR] mobile|desktop
"""

import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402

CATEGORIES = ["accessibility", "best-practices", "seo"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", type=pathlib.Path, required=True)
    parser.add_argument("--lighthouse", type=pathlib.Path, required=True, help="lighthouse/cli/index.js")
    parser.add_argument("--report", type=pathlib.Path, help="where to keep Lighthouse's JSON report")
    parser.add_argument("form", choices=["mobile", "desktop"])
    options = parser.parse_args()
    if not (options.site / "index.html").is_file():
        print(f"{options.site} holds no built site: run scripts/build-web", file=sys.stderr)
        return 1
    if not options.lighthouse.is_file():
        print(f"{options.lighthouse} is missing: npm ci --ignore-scripts in tests/web", file=sys.stderr)
        return 1
    node = shutil.which("node") or "/usr/bin/node"
    work = pathlib.Path(tempfile.mkdtemp(prefix="calc-lighthouse-"))
    try:
        report = work / "report.json"
        profile = work / "profile"
        flags = [*harness.HEADLESS_FLAGS, f"--user-data-dir={profile}", "--lang=ru"]
        with harness.serve(options.site) as url:
            command = [node, str(options.lighthouse), url, "--quiet", "--output=json", f"--output-path={report}",
                       f"--only-categories={','.join(CATEGORIES)}", f"--chrome-flags={' '.join(flags)}",
                       "--locale=en-US"]
            if options.form == "desktop":
                command.append("--preset=desktop")
            environment = dict(os.environ, CHROME_PATH=harness.CHROMIUM)
            run = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=300)
        if run.returncode != 0 or not report.is_file():
            print(run.stdout, run.stderr, sep="\n", file=sys.stderr)
            print(f"lighthouse ended with {run.returncode}", file=sys.stderr)
            return 1
        result = json.loads(report.read_text(encoding="utf-8"))
        if options.report:
            options.report.mkdir(parents=True, exist_ok=True)
            shutil.copy(report, options.report / f"lighthouse-{options.form}.json")
    finally:
        shutil.rmtree(work, ignore_errors=True)

    failed = False
    print(f"Lighthouse {result['lighthouseVersion']} on {result['environment']['hostUserAgent']} ({options.form})")
    for name in CATEGORIES:
        category = result["categories"][name]
        score = category["score"]
        print(f"{category['title']}: {'none' if score is None else round(score * 100)}")
        if score != 1:
            failed = True
            for ref in category["auditRefs"]:
                audit = result["audits"][ref["id"]]
                if ref["weight"] > 0 and audit["score"] is not None and audit["score"] < 1:
                    items = audit.get("details", {}).get("items", [])
                    print(f"  {ref['id']} ({audit['score']}): {audit['title']}: "
                          f"{json.dumps(items, ensure_ascii=False)[:600]}")
    # An audit the page cannot pass nor fail here (no data) is said, not hidden.
    for name in CATEGORIES:
        for ref in result["categories"][name]["auditRefs"]:
            audit = result["audits"][ref["id"]]
            if ref["weight"] > 0 and audit["scoreDisplayMode"] == "error":
                print(f"  {ref['id']} could not run: {audit.get('errorMessage')}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
