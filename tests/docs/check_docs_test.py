#!/usr/bin/python3
"""The documents' checker against documents broken on purpose.

    check_docs_test.py --top TOP

Each file of tests/docs/cases/ is checked as a document of the tree; the
table says what the checker must find in it, line and message, and nothing
else. good.md and other.md hold every kind of reference the checker reads,
each one right, so that a checker that finds too much fails as well as one
that finds too little.
"""

import argparse
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_docs  # noqa: E402

CASES = [
    # (file, [(line, what the message says)])
    ("good.md", []),
    ("other.md", []),
    ("missing-image.md", [(3, "image to a missing file: no-such-picture.png")]),
    ("missing-file.md", [(3, "link to a missing file: ../../../docs/no-such-guide.md")]),
    ("missing-reference.md", [(5, "link to a missing file: ../../../no-such-folder/")]),
    ("missing-html-image.md", [(3, "image to a missing file: no-such-icon.svg")]),
    ("missing-anchor.md", [(3, "link to a missing anchor: other.md#no-such-heading")]),
    ("anchor-case.md", [(3, "link to a missing anchor: #Как-считается")]),
    ("anchor-duplicate.md", [(5, "link to a missing anchor: #итог-2")]),
    ("missing-script.md", [(3, "no such path in the tree: scripts/no-such-script")]),
    ("missing-option.md", [(3, "scripts/test has no option --no-such-stage")]),
    ("missing-target.md", [(3, "no CMake target no_such_window")]),
    ("missing-test.md", [(3, "no CMake target, test or function of that name: no_such_test")]),
    ("missing-label.md", [(3, "no test label no-such-label")]),
]


class CheckerCases(unittest.TestCase):
    top = None

    def test_every_case_finds_exactly_its_fault(self):
        tree = check_docs.Tree(self.top)
        cases = Path(__file__).resolve().parent / "cases"
        for name, expected in CASES:
            with self.subTest(case=name):
                self.assertEqual(check_docs.check(tree, cases / name), expected)

    def test_every_case_file_is_in_the_table(self):
        cases = Path(__file__).resolve().parent / "cases"
        self.assertEqual(sorted(p.name for p in cases.glob("*.md")), sorted(name for name, _ in CASES))

    def test_the_tree_scan_leaves_the_cases_out(self):
        documents = check_docs.Tree(self.top).documents()
        self.assertTrue(any(p.name == "README.md" for p in documents))
        self.assertFalse(any("cases" in p.parts for p in documents))

    def test_github_anchors(self):
        # As GitHub renders them: lower case, punctuation dropped, spaces made
        # hyphens, letters of any script, digits, "_" and "-" kept.
        table = [
            ("Выпрямитель and Предохранитель", "выпрямитель-and-предохранитель"),
            ("Как считается Uвх, В", "как-считается-uвх-в"),
            ("The `scripts/test` stages", "the-scriptstest-stages"),
            ("Speed and size: 2 × 2", "speed-and-size-2--2"),
            ("calc_add_gtest and **bold**", "calc_add_gtest-and-bold"),
            ("[Linked](docs/x.md) heading", "linked-heading"),
            ("Ёмкость фильтра — С", "ёмкость-фильтра--с"),
        ]
        for heading, anchor in table:
            with self.subTest(heading=heading):
                self.assertEqual(check_docs.github_slug(check_docs.heading_text(heading)), anchor)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    arguments, rest = parser.parse_known_args()
    CheckerCases.top = arguments.top
    unittest.main(argv=[sys.argv[0]] + rest)
