#!/usr/bin/env python3
"""Counts the members (methods and fields) each class declares in the given headers.

Usage: count_members.py [--top N] PATH...   (folders are searched for *.h)
A heuristic over the header text: declarations at the class's own brace level are counted;
nested types, access labels, macros, friends and aliases are not.
"""
import argparse
import pathlib
import re
import sys

CLASS_RE = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;{]*)?\{")
SKIP_PREFIX = re.compile(r"^\s*(public|private|protected|signals|Q_SIGNALS|public slots|private slots|protected slots)\s*:")


def strip(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\])'", "''", text)
    return "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("#"))


def body_end(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def count(body):
    methods = fields = 0
    i, n, stmt = 0, len(body), ""
    while i < n:
        c = body[i]
        if c == "{":
            end = body_end(body, i)
            head = SKIP_PREFIX.sub("", stmt).strip()
            if re.match(r"^(enum|struct|class|union)\b", head):
                # A nested type; a field declared with it ends at the next ';'.
                semi = body.find(";", end)
                tail = body[end + 1:semi].strip() if semi >= 0 else ""
                if tail:
                    fields += 1
                i = semi + 1 if semi >= 0 else end + 1
                stmt = ""
                continue
            if "(" in head:
                methods += 1
                i = end + 1
                # A method body may end with ';' after it; drop it.
                while i < n and body[i] in " \t\n":
                    i += 1
                if i < n and body[i] == ";":
                    i += 1
                stmt = ""
                continue
            # A braced initialiser of a field.
            stmt += body[i:end + 1]
            i = end + 1
            continue
        if c == ";":
            head = stmt
            while SKIP_PREFIX.match(head):
                head = SKIP_PREFIX.sub("", head, count=1)
            head = re.sub(r"\bQ_(OBJECT|GADGET|PROPERTY\([^)]*\)|DISABLE_COPY\w*\([^)]*\))", "", head).strip()
            if head and not re.match(r"^(using|friend|typedef|static_assert|template\s*<[^>]*>\s*(class|struct)\b|(class|struct|enum)\s+\w+$)", head):
                if re.search(r"\boperator\b|\w\s*\(", head) and not re.search(r"=\s*[^=]*$", head.split("(")[0]):
                    methods += 1
                else:
                    fields += 1
            stmt = ""
            i += 1
            continue
        stmt += c
        i += 1
    return methods, fields


def classes(path):
    text = strip(path.read_text(encoding="utf-8", errors="replace"))
    found = []
    pos = 0
    while True:
        m = CLASS_RE.search(text, pos)
        if not m:
            break
        brace = m.end() - 1
        end = body_end(text, brace)
        methods, fields = count(text[brace + 1:end])
        found.append((m.group(2), methods, fields, str(path)))
        # Nested classes are counted on their own too.
        pos = brace + 1
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    rows = []
    for p in map(pathlib.Path, args.paths):
        files = sorted(p.rglob("*.h")) if p.is_dir() else [p]
        for f in files:
            rows.extend(classes(f))
    rows.sort(key=lambda r: -(r[1] + r[2]))
    for name, methods, fields, path in rows[: args.top]:
        print(f"{methods + fields:4d}  {methods:4d} methods {fields:3d} fields  {name}  ({path})")


if __name__ == "__main__":
    sys.exit(main())
