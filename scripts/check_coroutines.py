#!/usr/bin/env python3
"""Keeps braced temporaries out of co_await expressions, and coroutine lambdas alive.

GCC 12 destroys an aggregate or lambda temporary that is created inside a co_await
expression twice (the callee's copy and the caller's temporary share their members), which
frees strings still in use. Awaiting a task held in a named variable is safe:

    auto asking = confirm(anchor, ConfirmOptions{...});
    const bool yes = co_await asking;

A capturing lambda that is a coroutine and is called where it is written dies at the end of
that statement, while the coroutine it started still reads its captures. Name the lambda
first, so that it lives as long as its task:

    auto body = [&]() -> QCoro::Task<> { ... };
    auto running = body();

    scripts/check_coroutines.py [--root DIR]

Prints one line per fault found and exits with 1 when there is any.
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


CORO_LAMBDA = re.compile(r"\[([^\]]*)\]\s*\([^)]*\)\s*(?:mutable\s*)?->\s*QCoro::Task\b[^{;]*\{")


def closing_brace(text, opening):
    depth = 0
    for index in range(opening, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    return len(text) - 1


def check(path, shown):
    with open(path, encoding="utf-8") as handle:
        text = COMMENT_OR_TEXT.sub(blank, handle.read())
    problems = []
    for match in re.finditer(r"\bco_await\b", text):
        if "{" in statement_after(text, match.start()):
            line = text.count("\n", 0, match.start()) + 1
            problems.append(f"{shown}:{line}: a braced temporary inside co_await; await a named task")
    for match in CORO_LAMBDA.finditer(text):
        end = closing_brace(text, match.end() - 1)
        if match.group(1).strip() and text[end + 1 : end + 2] == "(":
            line = text.count("\n", 0, match.start()) + 1
            problems.append(f"{shown}:{line}: a capturing coroutine lambda called where it is written; name it first")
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
