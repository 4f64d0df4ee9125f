#!/usr/bin/env python3
"""Tests of check_coroutines.py: planted faults fail it, their safe forms and the tree pass."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECKER = os.path.join(HERE, "check_coroutines.py")


def run(root):
    done = subprocess.run([sys.executable, CHECKER, "--root", root],
                          capture_output=True, text=True, check=False)
    return done.returncode, done.stdout


class Planted(unittest.TestCase):
    CASES = [
        # (source, faulty)
        ("co_await confirm(anchor, Options{.title = u\"Delete\"_s});", True),
        ("auto asking = confirm(anchor, Options{});\nco_await asking;", False),
        ("co_await run([this] { go(); });", True),
        ("// co_await confirm(Options{});\nco_await asking;", False),
        ("co_await say(\"{\");", False),
        ("auto t = [&]() -> QCoro::Task<> {\n  co_await f;\n  done = true;\n}();", True),
        ("auto t = [this, id](int n) -> QCoro::Task<int> { co_return n; }(3);", True),
        ("auto body = [&]() -> QCoro::Task<> { co_await f; };\nauto t = body();", False),
        ("auto t = []() -> QCoro::Task<> { co_return; }();", False),
    ]

    def test_cases(self):
        for source, faulty in self.CASES:
            with self.subTest(source=source):
                root = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, root)
                os.makedirs(os.path.join(root, "app"))
                with open(os.path.join(root, "app", "a.cpp"), "w", encoding="utf-8") as f:
                    f.write("void f() {\n" + source + "\n}\n")
                code, out = run(root)
                self.assertEqual(code, 1 if faulty else 0, out)
                if faulty:
                    self.assertIn("app/a.cpp:", out)

    def test_the_tree_passes(self):
        code, out = run(ROOT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
