#!/usr/bin/python3
"""The site's build: the page follows the .ui descriptions (a control moved
or recaptioned there moves or changes on the page, the tab order is the
document's order), the pictures are the committed ones pixel for pixel, and
the built site is whole and within its weight.

    tests/web/site_test.py --top TOP --site SITE
"""

import argparse
import gzip
import hashlib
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

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import site_module  # noqa: E402

OPTIONS = argparse.Namespace(top=None, site=None)
SOURCES = ["tools/web/build-site", "tools/web/start-up-state.mjs", "tools/pictures/draw-pictures",
           "rectifier/form1.ui", "fuse/form1.ui", "web/server/nginx.conf"]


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
        self.core = site_module.unhashed_module(OPTIONS.site, self.dir / "core")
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
        return (site / "index.html").read_text(encoding="utf-8"), named(site, "layout.css").read_text(encoding="utf-8")

    def test_a_moved_and_recaptioned_control(self):
        page, layout = self.built()
        # 37 in the .ui, 3 lower for the list above it (test_lists_spread_for_touch).
        self.assertIn("#fuse-Combo2{left:calc(112*var(--u));top:calc(40*var(--u));width:calc(89*var(--u));"
                      "height:calc(21*var(--u))}", layout)
        self.assertIn("#fuse-Form1{width:calc(234*var(--u));height:calc(179*var(--u))}", layout)
        # 24 under the list above it already.
        self.edit("<x>112</x>\n      <y>37</y>", "<x>120</x>\n      <y>40</y>")
        self.edit("<string>Материал:</string>", "<string>Металл:</string>")
        page, layout = self.built()
        self.assertIn("#fuse-Combo2{left:calc(120*var(--u));top:calc(40*var(--u));", layout)
        labels = {e[1]["id"]: (e[1].get("for"), e[2]) for e in parse(page) if e[0] == "label"}
        self.assertEqual(labels["fuse-Label3"], ("fuse-Combo4", "Металл:"))

    def test_lists_spread_for_touch(self):
        """Lists one under the other get WCAG 2.5.8's 24 px from centre to
        centre: each row moves down whole, with its caption and unit, and
        what is below it follows; a window whose lists stand apart keeps the
        .ui's places."""
        def places(layout, window):
            return {m[0]: tuple(int(v) for v in m[1:]) for m in re.findall(
                rf"#{window}-(\w+){{(?:left:calc\((\d+)\*var\(--u\)\);top:calc\((\d+)\*var\(--u\)\);)?"
                r"width:calc\((\d+)\*var\(--u\)\);height:calc\((\d+)\*var\(--u\)\)}", layout)
                if m[1]} | {m[0]: m[1:] for m in re.findall(
                rf"#{window}-(Form1){{width:calc\((\d+)\*var\(--u\)\);height:calc\((\d+)\*var\(--u\)\)}}",
                layout)}

        _, layout = self.built()
        fuse = places(layout, "fuse")
        # (control, its top, its height) as built, against the .ui's 16, 37, 58, 79.
        rows = [("Combo1", "Label1", None, 16, 20), ("Combo2", "Label2", "Label5", 40, 44),
                ("Combo3", "Label4", "Label6", 64, 68), ("Combo4", "Label3", None, 88, 92)]
        for combo, label, unit, top, label_top in rows:
            with self.subTest(row=combo):
                self.assertEqual((fuse[combo][1], fuse[combo][3]), (top, 21))
                self.assertEqual(fuse[label][1], label_top)
                if unit:
                    self.assertEqual(fuse[unit][1], label_top)
        self.assertEqual(fuse["Frame1"][1:], (0, 233, 118))
        self.assertEqual(fuse["Frame2"][1:], (121, 233, 57))
        self.assertEqual(fuse["Text1"][1], 24)
        self.assertEqual(fuse["Form1"], ("234", "179"))
        # The rectifier's lists are 24 apart in its .ui: nothing moves.
        ui = ET.parse(self.top / "rectifier/form1.ui").getroot()
        for widget in ui.iter("widget"):
            rect = widget.find("property[@name='geometry']/rect")
            if rect is not None and widget.get("name") != "Form1":
                with self.subTest(control=widget.get("name")):
                    self.assertEqual(places(layout, "rectifier")[widget.get("name")],
                                     tuple(int(rect.findtext(k)) for k in ("x", "y", "width", "height")))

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


def served(site):
    """The site's own files, without the compressed copies and the server's
    configuration beside them."""
    return sorted(p for p in site.iterdir() if p.suffix not in (".gz", ".br") and p.name != "nginx.conf")


def named(site, name):
    """The built file of a source name: "schematic.svg" is schematic.HASH.svg."""
    stem, suffix = name.rsplit(".", 1)
    found = [p for p in site.iterdir() if re.fullmatch(rf"{re.escape(stem)}\.[0-9a-f]{{16}}\.{suffix}", p.name)]
    assert len(found) == 1, (name, found)
    return found[0]


class TheBuiltSite(unittest.TestCase):
    def test_pictures_are_the_committed_ones(self):
        for svg, xpm in (("schematic.svg", "rectifier/images/schematic.xpm"),
                         ("rectifier-icon.svg", "rectifier/images/icon_32.xpm"),
                         ("fuse-icon.svg", "fuse/images/icon_32.xpm")):
            with self.subTest(picture=svg):
                self.assertEqual(svg_pixels(named(OPTIONS.site, svg)), xpm_pixels(OPTIONS.top / xpm))

    def test_manifest_icons(self):
        # The PNGs are the manifest's and no more: the page shows SVGs.
        manifest = json.loads((OPTIONS.site / "manifest.webmanifest").read_text(encoding="utf-8"))
        pngs = {icon["src"]: icon["sizes"] for icon in manifest["icons"] if icon["type"] == "image/png"}
        self.assertEqual({p.name for p in served(OPTIONS.site) if p.suffix == ".png"}, set(pngs))
        for src, sizes in pngs.items():
            size = png_size(OPTIONS.site / src)
            self.assertEqual(f"{size[0]}x{size[1]}", sizes)
        self.assertEqual(sorted(sizes for sizes in pngs.values()), ["192x192", "512x512"])
        # The large icon is the small one's pixels repeated: its first row
        # of pixels decoded equals the 32-pixel picture's first row.
        data = named(OPTIONS.site, "rectifier-icon-512.png").read_bytes()
        idat = data[data.index(b"IDAT") + 4:data.index(b"IEND") - 8]
        raw = zlib.decompress(idat)
        row = raw[1:1 + 512 * 4]
        pixels, _, _ = svg_pixels(named(OPTIONS.site, "rectifier-icon.svg"))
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
        listed = json.loads(re.search(r"const FILES = (\{.*?\});", worker, re.S).group(1))
        on_disk = {p.name for p in served(OPTIONS.site)} - {"index.html", "sw.js"}
        self.assertEqual(set(listed), on_disk | {"./"})
        self.assertTrue(referenced - {"./"} <= on_disk | {"index.html"})
        # Each with the digest the worker checks it by.
        for name, digest in listed.items():
            data = (OPTIONS.site / ("index.html" if name == "./" else name)).read_bytes()
            self.assertEqual(digest, hashlib.sha256(data).hexdigest()[:16], name)

    def test_hashed_names(self):
        # Every name but the page's, the worker's and the manifest's carries
        # the start of its content's SHA-256; no file names another by its
        # source name any more.
        source_names = []
        for path in served(OPTIONS.site):
            if path.name in ("index.html", "sw.js", "manifest.webmanifest"):
                continue
            found = re.fullmatch(r"(.+)\.([0-9a-f]{16})(\.[a-z]+)", path.name)
            self.assertTrue(found, path.name)
            self.assertEqual(found.group(2), hashlib.sha256(path.read_bytes()).hexdigest()[:16], path.name)
            source_names.append(found.group(1) + found.group(3))
        for path in served(OPTIONS.site):
            if path.suffix in (".html", ".js", ".css", ".webmanifest"):
                text = path.read_text(encoding="utf-8")
                for name in source_names:
                    self.assertIsNone(re.search(rf"(?<![\w.-]){re.escape(name)}(?![\w.-])", text), (path.name, name))

    def test_compressed_copies(self):
        for path in served(OPTIONS.site):
            compressed = path.suffix in (".html", ".js", ".css", ".svg", ".webmanifest", ".wasm")
            with self.subTest(file=path.name):
                self.assertEqual(path.with_name(path.name + ".gz").is_file(), compressed)
                self.assertEqual(path.with_name(path.name + ".br").is_file(), compressed)
                if compressed:
                    self.assertEqual(gzip.decompress(path.with_name(path.name + ".gz").read_bytes()),
                                     path.read_bytes())
                    unpacked = subprocess.run(["brotli", "--decompress", "--stdout",
                                               str(path.with_name(path.name + ".br"))],
                                              capture_output=True, check=True).stdout
                    self.assertEqual(unpacked, path.read_bytes())

    def test_server_policy_is_the_pages(self):
        page = (OPTIONS.site / "index.html").read_text(encoding="utf-8")
        meta = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page).group(1)
        config = (OPTIONS.site / "nginx.conf").read_text(encoding="utf-8")
        header = re.findall(r'add_header Content-Security-Policy "([^"]*)" always;', config)
        self.assertEqual(header, [meta.rstrip(";") + "; frame-ancestors 'none'"])

    def test_weight(self):
        # What a browser taking brotli, or only gzip, is sent: the copies
        # beside the files, the PNGs as they are.
        def sent(suffix):
            return sum((p.with_name(p.name + suffix) if p.with_name(p.name + suffix).exists() else p).stat().st_size
                       for p in served(OPTIONS.site))
        gzipped, brotli = sent(".gz"), sent(".br")
        print(f"\nsite: {len(served(OPTIONS.site))} files, {sum(p.stat().st_size for p in served(OPTIONS.site))} "
              f"bytes, {gzipped} gzipped, {brotli} with brotli", file=sys.stderr)
        self.assertLess(gzipped, 100 * 1024)
        self.assertLess(brotli, gzipped)


class SameSourcesSameBytes(unittest.TestCase):
    def test_two_builds(self):
        work = pathlib.Path(tempfile.mkdtemp(prefix="calc-site-twice-"))
        try:
            core = work / "core"
            core.mkdir()
            for name in ("calculators.js", "calculators.wasm"):
                # The module as built, or a stand-in that names its .wasm.
                built = OPTIONS.site.parent / "core/web/core" / name
                core.joinpath(name).write_bytes(built.read_bytes() if built.is_file() else b'"calculators.wasm"')
            trees = []
            for place in ("a", "second-place"):
                result = build(OPTIONS.top, work / place, core)
                self.assertEqual(result.returncode, 0, result.stderr)
                trees.append({p.name: p.read_bytes() for p in (work / place).iterdir()})
            self.assertEqual(trees[0].keys(), trees[1].keys())
            for name in trees[0]:
                self.assertEqual(trees[0][name], trees[1][name], name)
        finally:
            shutil.rmtree(work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=pathlib.Path, required=True)
    parser.add_argument("--site", type=pathlib.Path, required=True)
    args, rest = parser.parse_known_args()
    OPTIONS.top, OPTIONS.site = args.top.resolve(), args.site.resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
