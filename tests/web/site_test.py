#!/usr/bin/python3
"""The site's build: the page follows the .ui descriptions (a control moved
or recaptioned there moves or changes on the page, the tab order is the
document's order), the pictures are the committed ones pixel for pixel, and
the built site is whole and within its weight.

    tests/web/site_test.py --top TOP --site SITE
"""

import argparse
import gzip
import html.parser
import json
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

OPTIONS = argparse.Namespace(top=None, site=None)
SOURCES = ["tools/web/build-site", "tools/web/start-up-state.mjs", "tools/pictures/draw-pictures", "rectifier/form1.ui", "fuse/form1.ui"]


def build(top, site, core):
    return subprocess.run([sys.executable, str(top / "tools/web/build-site"), str(top), str(core), str(site)],
                          capture_output=True, text=True)


class Elements(html.parser.HTMLParser):
    """The elements of a page in document order: (tag, attributes, text)."""

    def __init__(self):
        super().__init__()
        self.elements = []
        self.open = []

    def handle_starttag(self, tag, attrs):
        element = [tag, dict(attrs), ""]
        self.elements.append(element)
        if tag not in ("img", "input", "meta", "link", "br"):
            self.open.append(element)

    def handle_endtag(self, tag):
        while self.open:
            if self.open.pop()[0] == tag:
                break

    def handle_data(self, data):
        if self.open:
            self.open[-1][2] += data


def parse(page):
    parser = Elements()
    parser.feed(page)
    return parser.elements


class FollowsTheDescriptions(unittest.TestCase):
    """The generator on a copy of the sources with the fuse window changed."""

    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="calc-site-test-"))
        self.top = self.dir / "top"
        for name in SOURCES:
            (self.top / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(OPTIONS.top / name, self.top / name)
        shutil.copytree(OPTIONS.top / "web/page", self.top / "web/page")
        # The built site's module: the generator runs it for the windows'
        # start-up state.
        self.core = self.dir / "core"
        self.core.mkdir()
        for name in ("calculators.js", "calculators.wasm"):
            shutil.copy(OPTIONS.site / name, self.core / name)
        self.ui = self.top / "fuse/form1.ui"

    def tearDown(self):
        shutil.rmtree(self.dir)

    def edit(self, old, new):
        text = self.ui.read_text(encoding="utf-8")
        self.assertEqual(text.count(old), 1, old)
        self.ui.write_text(text.replace(old, new), encoding="utf-8")

    def built(self):
        result = build(self.top, self.dir / "site", self.core)
        self.assertEqual(result.returncode, 0, result.stderr)
        site = self.dir / "site"
        return (site / "index.html").read_text(encoding="utf-8"), (site / "layout.css").read_text(encoding="utf-8")

    def test_a_moved_and_recaptioned_control(self):
        page, layout = self.built()
        self.assertIn("#fuse-Combo2{left:calc(112*var(--u));top:calc(37*var(--u));width:calc(89*var(--u));"
                      "height:calc(21*var(--u))}", layout)
        self.assertIn("#fuse-Form1{width:calc(234*var(--u));height:calc(170*var(--u))}", layout)
        self.edit("<x>112</x>\n      <y>37</y>", "<x>120</x>\n      <y>40</y>")
        self.edit("<string>Материал:</string>", "<string>Металл:</string>")
        page, layout = self.built()
        self.assertIn("#fuse-Combo2{left:calc(120*var(--u));top:calc(40*var(--u));", layout)
        labels = {e[1]["id"]: (e[1].get("for"), e[2]) for e in parse(page) if e[0] == "label"}
        self.assertEqual(labels["fuse-Label3"], ("fuse-Combo4", "Металл:"))

    def test_tab_order_is_the_document_order(self):
        def focus_order(page):
            return [e[1]["id"] for e in parse(page) if e[0] in ("select", "input") and e[1]["id"].startswith("fuse")]

        page, _ = self.built()
        self.assertEqual(focus_order(page), ["fuse-Combo1", "fuse-Combo2", "fuse-Combo3", "fuse-Combo4", "fuse-Text1"])
        self.edit("<tabstop>Combo2</tabstop>\n  <tabstop>Combo3</tabstop>",
                  "<tabstop>Combo3</tabstop>\n  <tabstop>Combo2</tabstop>")
        page, _ = self.built()
        self.assertEqual(focus_order(page), ["fuse-Combo1", "fuse-Combo3", "fuse-Combo2", "fuse-Combo4", "fuse-Text1"])
        # The result between two inputs of the other frame: no document order
        # keeps the frames whole and follows it, and the build says so.
        self.edit("<tabstop>Combo1</tabstop>", "<tabstop>Combo1</tabstop>\n  <tabstop>Text1</tabstop>")
        self.edit("<tabstop>Combo4</tabstop>\n  <tabstop>Text1</tabstop>", "<tabstop>Combo4</tabstop>")
        result = build(self.top, self.dir / "site", self.core)
        self.assertEqual(result.returncode, 1)
        self.assertIn("tab order", result.stderr)


def xpm_pixels(path):
    lines = re.findall(r'"([^"]*)"', path.read_text(encoding="ascii"))
    width, height, colours, _ = (int(v) for v in lines[0].split())
    table = {}
    for line in lines[1:1 + colours]:
        table[line[0]] = line.split(" c ")[1].strip().lower()
    return [[table[c] for c in row] for row in lines[1 + colours:1 + colours + height]], width, height


def svg_pixels(path):
    root = ET.parse(path).getroot()
    width, height = int(root.get("width")), int(root.get("height"))
    pixels = [["none"] * width for _ in range(height)]
    for node in root.iter("{http://www.w3.org/2000/svg}path"):
        for x, y, w in re.findall(r"M(\d+) (\d+)h(\d+)v1h-\d+z", node.get("d")):
            for dx in range(int(w)):
                assert pixels[int(y)][int(x) + dx] == "none", "overlapping runs"
                pixels[int(y)][int(x) + dx] = node.get("fill")
    return pixels, width, height


def png_size(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", data[16:24])


class TheBuiltSite(unittest.TestCase):
    def test_pictures_are_the_committed_ones(self):
        for svg, xpm in (("schematic.svg", "rectifier/images/schematic.xpm"),
                         ("rectifier-icon.svg", "rectifier/images/icon_32.xpm"),
                         ("fuse-icon.svg", "fuse/images/icon_32.xpm")):
            with self.subTest(picture=svg):
                self.assertEqual(svg_pixels(OPTIONS.site / svg), xpm_pixels(OPTIONS.top / xpm))

    def test_manifest_icons(self):
        for size in (192, 512):
            for name in ("rectifier-icon", "fuse-icon"):
                self.assertEqual(png_size(OPTIONS.site / f"{name}-{size}.png"), (size, size))
        # The large icon is the small one's pixels repeated: its first row
        # of pixels decoded equals the 32-pixel picture's first row.
        data = (OPTIONS.site / "rectifier-icon-512.png").read_bytes()
        idat = data[data.index(b"IDAT") + 4:data.index(b"IEND") - 8]
        raw = zlib.decompress(idat)
        row = raw[1:1 + 512 * 4]
        pixels, _, _ = svg_pixels(OPTIONS.site / "rectifier-icon.svg")
        for x in range(32):
            rgba = row[x * 16 * 4:x * 16 * 4 + 4]
            expected = pixels[0][x]
            self.assertEqual(rgba[3] == 0, expected == "none")
            if expected != "none":
                self.assertEqual("#" + rgba[:3].hex(), expected)

    def test_every_file_is_referenced_and_present(self):
        page = (OPTIONS.site / "index.html").read_text(encoding="utf-8")
        referenced = {e[1].get("src") or e[1].get("href") for e in parse(page)} - {None}
        for name in referenced:
            self.assertTrue((OPTIONS.site / name).is_file(), name)
        worker = (OPTIONS.site / "sw.js").read_text(encoding="utf-8")
        listed = set(json.loads(re.search(r"const FILES = (\[.*?\]);", worker).group(1)))
        on_disk = {p.name for p in OPTIONS.site.iterdir()} - {"index.html", "sw.js"}
        self.assertEqual(listed, on_disk | {"./"})
        self.assertTrue(referenced - {"./"} <= on_disk | {"index.html"})

    def test_weight_gzipped(self):
        total = sum(len(gzip.compress(p.read_bytes(), 9)) for p in OPTIONS.site.iterdir())
        print(f"\nsite: {total} bytes gzipped", file=sys.stderr)
        self.assertLess(total, 100 * 1024)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=pathlib.Path, required=True)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    args, rest = parser.parse_known_args()
    OPTIONS.top, OPTIONS.site = args.top.resolve(), args.site.resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
