#!/usr/bin/python3
"""Checks the Markdown documents of the tree against the tree itself.

    check_docs.py --top TOP [FILE...]

With no FILE, every Markdown file under TOP (README*.md, CONTRIBUTING.md,
docs/, web/BINDINGS.md and any other), build trees, node_modules and this
checker's own broken examples (tests/docs/cases/) left out. Each finding is
printed as FILE:LINE: WHAT; the exit status is 1 when there is one.

What a document may not do:
- link to or show a relative file that does not exist ([text](path),
  ![alt](path), reference definitions, <a href> and <img src>);
- link to an anchor that no heading (or explicit id) of the target has, by
  GitHub's rules for heading anchors (Cyrillic headings included);
- name, in code, a path under one of the tree's own top-level folders
  (scripts/..., packaging/..., tools/..., evidence/... and the others) that
  the tree does not have;
- give one of our scripts an option that is not in its usage text or its
  list of cases (`scripts/test --no-web`);
- name, in code, a CMake target, a test, a label (`ctest -L docs`) or a
  build target (`cmake --build build --target name`) that no CMake file of
  the tree defines. A code span that is a lower-case identifier with an
  underscore (`exhaustive_test`) counts as such a name; a function that a
  script or CMake file defines passes too.

Links inside code are not links; paths, options and names are looked for in
code only (spans and blocks), where the documents write them.
"""

import os
import re
import sys
import unicodedata
from pathlib import Path

# Folders of the tree that are never documents: build trees anywhere (a
# folder holding CMakeCache.txt, or a top-level build* folder), npm's
# packages, git's own folder, and the broken examples that prove this checker.
SKIPPED_DIRS = {"node_modules", ".git"}
CASES_DIR = Path("tests/docs/cases")

# Build targets CMake's generators make by themselves.
BUILT_IN_TARGETS = {"all", "clean", "install", "help", "test", "package", "package_source"}

# ---------------------------------------------------------------- Markdown

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(.+?)(?<!`)\1(?!`)")
INLINE_LINK = re.compile(r"(!?)\[((?:[^\[\]]|\[[^\]]*\])*)\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEF = re.compile(r"^ {0,3}\[([^\]]+)\]:\s*<?(\S+?)>?(?:\s+.*)?$")
HTML_REF = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*\"([^\"]*)\"", re.I)
HTML_ID = re.compile(r"<[a-z][^>]*?\b(?:id|name)\s*=\s*\"([^\"]*)\"", re.I)


class Document:
    """A Markdown file split into its prose lines and its code."""

    def __init__(self, path, text):
        self.path = path
        self.prose = []      # (line number, text with code spans blanked)
        self.code = []       # (line number, code text): spans and block lines
        self.headings = []   # (line number, heading text as written)
        self.ids = set()     # explicit anchors: <a name>, id="..."
        lines = text.split("\n")
        fence = None
        previous_blank = True
        in_indented = False
        for number, line in enumerate(lines, 1):
            if fence:
                if re.match(r"^ {0,3}" + re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$", line):
                    fence = None
                else:
                    self.code.append((number, line))
                continue
            opening = FENCE.match(line)
            if opening:
                fence = opening.group(1)
                previous_blank = False
                continue
            blank = not line.strip()
            # An indented code block starts after a blank line (or goes on
            # from one); within a list its lines are indented further still,
            # and prose continuing a list item is indented by less than four.
            if not blank and line.startswith("    ") and (previous_blank or in_indented):
                in_indented = True
                self.code.append((number, line))
                continue
            if not blank:
                in_indented = False
            previous_blank = blank
            prose = CODE_SPAN.sub(lambda m: self._span(number, m), line)
            self.prose.append((number, prose))
            heading = ATX.match(line)
            if heading:
                self.headings.append((number, heading.group(2) or ""))
            elif SETEXT.match(line) and number >= 2:
                above = lines[number - 2]
                if above.strip() and not ATX.match(above) and not FENCE.match(above) \
                        and not above.startswith("    ") and not re.match(r"^\s*([-*+]|\d+[.)])\s", above) \
                        and not re.match(r"^\s*\|", above) and not (set(line.strip()) == {"-"} and not above.strip()):
                    self.headings.append((number - 1, above.strip()))
            for found in HTML_ID.finditer(prose):
                self.ids.add(found.group(1))

    def _span(self, number, match):
        self.code.append((number, match.group(2).strip()))
        # Blanked, so that no link or anchor is read inside code; the length
        # is kept for nothing but readability of the prose line.
        return " " * len(match.group(0))

    def anchors(self):
        """The anchors GitHub gives the headings, and the explicit ones."""
        seen = {}
        result = set(self.ids)
        for _, text in self.headings:
            slug = github_slug(heading_text(text))
            if slug in seen:
                seen[slug] += 1
                candidate = f"{slug}-{seen[slug]}"
                while candidate in seen:
                    seen[slug] += 1
                    candidate = f"{slug}-{seen[slug]}"
                seen[candidate] = 0
                slug = candidate
            else:
                seen[slug] = 0
            result.add(slug)
        return result


def heading_text(markdown):
    """The text a heading shows: code without its backticks, links by their
    text, images by nothing, emphasis and HTML tags dropped."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", markdown)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"\[([^\]]*)\]\[[^\]]*\]", r"\1", text)
    text = re.sub(r"(`+)(.+?)\1", lambda m: m.group(2).strip(), text)
    text = re.sub(r"<[^>]+>", "", text)
    text = re.sub(r"(\*\*|__|\*|(?<!\w)_(?=\S)|(?<=\S)_(?!\w))", "", text)
    return text.strip()


def github_slug(text):
    """GitHub's heading anchor (as github-slugger makes it): lower case, every
    character that is not a letter, a mark, a digit, a connector such as "_",
    a hyphen or a space dropped, each space made a hyphen. Cyrillic letters
    are letters: "Как считается" gives "как-считается"."""
    kept = []
    for char in text.lower():
        category = unicodedata.category(char)
        if char in " -" or category[0] in "LMN" or category == "Pc":
            kept.append(char)
    return "".join(kept).replace(" ", "-")


# ---------------------------------------------------------------- the tree

class Tree:
    """What the documents may name: files, scripts' options, CMake names."""

    def __init__(self, top):
        self.top = Path(top).resolve()
        self.top_dirs = sorted(
            (p.name for p in self.top.iterdir()
             if p.is_dir() and p.name not in SKIPPED_DIRS and not is_build_dir(p, self.top)),
            key=len, reverse=True)
        self.targets = set()
        self.target_patterns = []
        self.tests = set()
        self.test_patterns = []
        self.labels = set()
        self.functions = set()
        self._read_cmake()
        self._read_functions()

    def documents(self):
        found = []
        for folder, dirs, files in os.walk(self.top):
            here = Path(folder)
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS
                             and not is_build_dir(here / d, self.top)
                             and (here / d).relative_to(self.top) != CASES_DIR)
            found += [here / f for f in sorted(files) if f.endswith(".md")]
        return found

    def sources(self, suffixes=None, names=None):
        for folder, dirs, files in os.walk(self.top):
            here = Path(folder)
            dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not is_build_dir(here / d, self.top)]
            for f in files:
                if (suffixes and Path(f).suffix in suffixes) or (names and f in names):
                    yield here / f

    def _read_cmake(self):
        call = re.compile(r"\b(add_executable|add_library|add_custom_target|add_test|calc_add_\w+)\s*\(\s*(?:NAME\s+)?([^\s)]+)", re.I)
        loop = re.compile(r"\bforeach\s*\(\s*(\w+)\s+(?:IN\s+ITEMS\s+)?([^)]*)\)", re.I)
        labels = re.compile(r"\bLABELS\s+\"?([\w;${}]+)")
        single_set = re.compile(r"\bset\s*\(\s*(\w+)\s+([^\s)\"]+)\s*\)", re.I)
        function = re.compile(r"\b(?:function|macro)\s*\(\s*(\w+)", re.I)
        # The commands the CMake files call, CMake's own among them
        # (`add_test`, `set_tests_properties`), are names a document may give.
        command = re.compile(r"^\s*(\w+)\s*\(", re.M)
        for path in self.sources({".cmake", ".txt"}):
            if path.suffix == ".txt" and path.name != "CMakeLists.txt":
                continue
            text = strip_cmake_comments(path.read_text(encoding="utf-8", errors="replace"))
            # What a variable holds where a name uses it: the items of the
            # last foreach over it above, or the one word it was last set to
            # above (set(name web_${prefix}_${group}) in a loop, then
            # add_test(NAME ${name})). Two loops may use one variable name.
            definitions = []
            for found in loop.finditer(text):
                if not re.match(r"\s*IN\s+LISTS\b", found.group(2), re.I):
                    definitions.append((found.start(), found.group(1), found.group(2).split()))
            for found in single_set.finditer(text):
                definitions.append((found.start(), found.group(1), [found.group(2)]))
            definitions.sort(key=lambda d: d[0])
            for found in call.finditer(text):
                items = {variable: values for start, variable, values in definitions if start < found.start()}
                kind, name = found.group(1).lower(), found.group(2)
                is_test = kind == "add_test" or kind.endswith("_test") or kind.endswith("_tests")
                for expanded in expand(name, items):
                    if "${" in expanded:
                        pattern = re.escape(expanded)
                        pattern = re.sub(r"\\\$\\\{\w+\\\}", "[A-Za-z0-9_.]+", pattern)
                        if re.fullmatch(r"(\[A-Za-z0-9_\.\]\+)+", pattern):
                            continue   # a function's own ${name}: names nothing
                        (self.test_patterns if is_test else self.target_patterns).append(re.compile(pattern))
                    else:
                        (self.tests if is_test else self.targets).add(expanded)
                        if kind in ("calc_add_gtest", "calc_add_qtest"):
                            self.tests.add(expanded)
            for found in labels.finditer(text):
                items = {variable: values for start, variable, values in definitions if start < found.start()}
                for label in found.group(1).split(";"):
                    self.labels.update(n for n in expand(label, items) if "${" not in n)
            self.functions.update(found.group(1) for found in function.finditer(text))
            self.functions.update(found.group(1).lower() for found in command.finditer(text))

    def _read_functions(self):
        shell = re.compile(r"^\s*(?:function\s+)?([A-Za-z_]\w*)\s*\(\)\s*\{?", re.M)
        python = re.compile(r"^\s*def\s+([A-Za-z_]\w*)\s*\(", re.M)
        for folder in ("scripts", "packaging", "tools", "tests", "evidence", "cmake", ".ci"):
            base = self.top / folder
            if not base.is_dir():
                continue
            for path in base.rglob("*"):
                if not path.is_file() or any(part in SKIPPED_DIRS for part in path.parts):
                    continue
                try:
                    text = path.read_text(encoding="utf-8")
                except (UnicodeDecodeError, OSError):
                    continue
                self.functions.update(shell.findall(text))
                self.functions.update(python.findall(text))

    def is_cmake_name(self, name):
        return (name in self.targets or name in self.tests or name in self.functions
                or name in self.labels
                or any(p.fullmatch(name) for p in self.target_patterns + self.test_patterns))

    def is_target(self, name):
        return name in BUILT_IN_TARGETS or name in self.targets \
            or any(p.fullmatch(name) for p in self.target_patterns)

    def path_exists(self, relative):
        """A path of the tree; also a program's name beside its source
        (evidence/bench/map_probe for map_probe.cpp), and a glob."""
        relative = relative.rstrip("/.,;:")
        if any(c in relative for c in "*?["):
            return any(self.top.glob(relative))
        path = self.top / relative
        if path.exists():
            return True
        return path.parent.is_dir() and any(path.parent.glob(glob_escape(path.name) + ".*"))

    def script_options(self, script):
        """The options a script's usage text or its list of cases names."""
        text = (self.top / script).read_text(encoding="utf-8", errors="replace")
        options = set()
        for line in text.split("\n"):
            token = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
            if "usage" in line.lower() or "add_argument(" in line:
                options.update(token.findall(line))
            pattern = re.match(r"^\s*([^#()\s]+)\)", line)
            if pattern:
                options.update(o for o in pattern.group(1).split("|") if o.startswith("-"))
        return options


def is_build_dir(path, top):
    return (path.parent == top and path.name.startswith("build")) or (path / "CMakeCache.txt").exists()


def strip_cmake_comments(text):
    return re.sub(r"(?m)#.*$", "", text)


def expand(name, items):
    """A name with ${var} of a foreach over known items, once for each, or of
    a variable set to one value; innermost first, so that a variable named
    by another (${prefix_${engine}}) is read once its inner part is known."""
    names = [name]
    for _ in range(8):
        changed = False
        result = []
        for n in names:
            known = [v for v in re.findall(r"\$\{(\w+)\}", n) if v in items]
            if not known:
                result.append(n)
                continue
            variable = known[0]
            result += [n.replace("${" + variable + "}", item) for item in items[variable]]
            changed = True
        names = result
        if not changed:
            break
    return names


def glob_escape(text):
    return re.sub(r"([*?\[])", r"[\1]", text)


# ---------------------------------------------------------------- checks

SHELL_BREAK = re.compile(r"^(\||\|\||&&|;|&|>|>>|2>|2>&1|<|#.*)$")
IDENTIFIER = re.compile(r"[a-z][a-z0-9]*(?:_[a-z0-9]+)+(?:\(\))?")


def check(tree, path, text=None, documents=None):
    """The findings for one document, as (line, message)."""
    path = Path(path).resolve()
    if text is None:
        text = path.read_text(encoding="utf-8")
    documents = documents if documents is not None else {}
    document = Document(path, text)
    documents[path] = document
    findings = []
    findings += check_links(tree, document, documents)
    findings += check_code(tree, document)
    return sorted(findings)


def load(path, documents):
    if path not in documents:
        documents[path] = Document(path, path.read_text(encoding="utf-8"))
    return documents[path]


def check_links(tree, document, documents):
    findings = []
    for number, line in document.prose:
        targets = [(m.group(3), m.group(1) == "!") for m in INLINE_LINK.finditer(line)]
        definition = REFERENCE_DEF.match(line)
        if definition:
            targets.append((definition.group(2), False))
        targets += [(m.group(1), "<img" in m.group(0).lower()) for m in HTML_REF.finditer(line)]
        for target, is_image in targets:
            what = "image" if is_image else "link"
            if not target or re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I) or target.startswith("//"):
                continue   # a web address, mailto: and the like
            file_part, _, anchor = target.partition("#")
            file_part = file_part.split("?")[0]
            if file_part.startswith("/"):
                resolved = (tree.top / file_part.lstrip("/")).resolve()
            elif file_part:
                resolved = (document.path.parent / unquote(file_part)).resolve()
            else:
                resolved = document.path
            if not resolved.exists():
                findings.append((number, f"{what} to a missing file: {target}"))
                continue
            try:
                resolved.relative_to(tree.top)
            except ValueError:
                findings.append((number, f"{what} out of the tree: {target}"))
                continue
            if anchor and resolved.suffix == ".md":
                anchors = load(resolved, documents).anchors()
                if unquote(anchor) not in anchors:
                    findings.append((number, f"link to a missing anchor: {target}"))
    return findings


def unquote(text):
    from urllib.parse import unquote as url_unquote
    return url_unquote(text)


def check_code(tree, document):
    findings = []
    top_dirs = "|".join(re.escape(d) for d in tree.top_dirs)
    path_token = re.compile(r"(?<![\w./~$<>{}-])((?:" + top_dirs + r")/[^\s`'\"(),;:<>|]*)")
    for number, code in document.code:
        for found in path_token.finditer(code):
            relative = found.group(1).rstrip(".")
            if "…" in relative or "..." in relative:
                continue
            if not tree.path_exists(relative):
                findings.append((number, f"no such path in the tree: {relative}"))
        findings += [(number, message) for message in check_command(tree, code)]
        if IDENTIFIER.fullmatch(code.strip()):
            name = code.strip().removesuffix("()")
            if not tree.is_cmake_name(name):
                findings.append((number, f"no CMake target, test or function of that name: {name}"))
    return findings


def check_command(tree, code):
    """Options of our scripts, build targets and ctest labels in one line."""
    findings = []
    words = code.split()
    for index, word in enumerate(words):
        script = word.lstrip("./")
        if re.match(r"^(scripts|packaging|tools)/[\w./-]+$", script) and (tree.top / script).is_file():
            options = tree.script_options(script)
            for argument in words[index + 1:]:
                if SHELL_BREAK.match(argument) or argument == "--":
                    break
                if re.match(r"^--?[A-Za-z]", argument):
                    option = argument.split("=")[0]
                    if option not in options:
                        findings.append(f"{script} has no option {option}")
        if word == "--target":
            for argument in words[index + 1:]:
                if argument.startswith("-") or SHELL_BREAK.match(argument):
                    break
                if not tree.is_target(argument):
                    findings.append(f"no CMake target {argument}")
        if word == "ctest":
            for position, argument in enumerate(words[index + 1:-1], index + 1):
                if SHELL_BREAK.match(argument):
                    break
                if argument in ("-L", "-LE", "--label-regex", "--label-exclude"):
                    label = words[position + 1]
                    if re.fullmatch(r"[\w-]+", label) and label not in tree.labels:
                        findings.append(f"no test label {label}")
    return findings


def main(argv):
    import argparse
    parser = argparse.ArgumentParser(description="Checks the tree's Markdown documents.")
    parser.add_argument("--top", required=True, help="the source tree")
    parser.add_argument("files", nargs="*", help="documents to check (default: all of the tree's)")
    arguments = parser.parse_args(argv[1:])
    tree = Tree(arguments.top)
    files = [Path(f) for f in arguments.files] or tree.documents()
    documents = {}
    total = 0
    for path in files:
        for number, message in check(tree, path, documents=documents):
            print(f"{os.path.relpath(path.resolve(), tree.top)}:{number}: {message}")
            total += 1
    print(f"{len(files)} documents, {total} findings")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
