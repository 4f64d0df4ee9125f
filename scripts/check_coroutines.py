#!/usr/bin/env python3
"""Keeps braced temporaries out of co_await expressions.

GCC 12 destroys an aggregate or lambda temporary that is created inside a co_await
expression twice (the callee's copy and the caller's temporary share their members), which
frees strings still in use. Awaiting a task held in a named variable is safe:

    auto asking = confirm(anchor, ConfirmOptions{...});
    const bool yes = co_await asking;

    scripts/check_coroutines.py [--root DIR]

Prints one line per co_await statement that holds a brace and exits with 1 when there is any.
"""

import argparse
import os
import re
import sys

COMMENT_OR_TEXT = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
    re.S,
)


def blank(match):
    # Keep line breaks so that line numbers stay right.
    return re.sub(r"[^\n]", " ", match.group(0))


def statement_after(text, start):
    depth = 0
    for index in range(start, len(text)):
        char = text[index]
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth < 0:
                return text[start:index]
        elif char == ";" and depth == 0:
            return text[start:index]
    return text[start:]


def check(path, shown):
    with open(path, encoding="utf-8") as handle:
        text = COMMENT_OR_TEXT.sub(blank, handle.read())
    problems = []
    for match in re.finditer(r"\bco_await\b", text):
        if "{" in statement_after(text, match.start()):
            line = text.count("\n", 0, match.start()) + 1
            problems.append(f"{shown}:{line}: a braced temporary inside co_await; await a named task")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    root = os.path.abspath(parser.parse_args().root)
    problems = []
    for top in ("app", "backend", "runner", "bench"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(folder, name)
                    problems += check(path, os.path.relpath(path, root))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
