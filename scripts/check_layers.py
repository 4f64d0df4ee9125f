#!/usr/bin/env python3
"""Keeps the App's layers apart.

Reads every `#include "…"` of app/ and runner/ and fails on an include against the layer
order (core <- data <- shell <- features, core <- kit <- shell), into a feature that the
including feature does not declare in its CMake list, or of a header that the included
feature keeps private (a feature offers only its `<name>_feature.h` and the headers its CMake
call lists under PUBLIC). A feature's `<name>_screens.h` (screen ids and request builders) is
open to every feature and may itself include only core, data and shell headers. It also fails
where a file outside the composition code looks services up (`service<T>()`,
`findService<T>()`, `EngineContext::of`): everything else is handed what it uses. Data classes
take their peers (repository, backend client, clock, preferences, ...), never the whole
`EngineContext`: the check fails on a constructor with an `EngineContext` parameter in a data
class, that is any file of the data layer (app/src/shared/data, services, models), of a
feature's model (app/src/features/<name>/model/) and any feature file named as a store
(`*_store`, `*_rows`, `*_index`, `*_provider`, `*_service`, `*_observer`, `*_backend`);
fixtures, fakes and tests are exempt.

A feature's model (app/src/features/<name>/model/) is data that lives with its feature: like
the data layer it includes neither the kit nor the shell.

Colours and style sheets live in the theme (app/src/shared/widgets/theme.*) and in the look
files (`*_look.h`, `*_look.cpp`, one per feature, and the kit's); the check fails on a
`setStyleSheet` call or a hex colour anywhere else in the widget layers and the program (the
kit, the shell, the features, the entry points, runner/). Tests and their fakes and fixtures
are exempt, and so are core, data and the features' models, which hold colours only as stored
values. A hex number counts as a colour by its context, so that hashes, code points and flags
pass:
- in a string literal, `#` and 3, 6 or 8 hex digits ending there (`"#1E2742"`, `"#CCC"`); an
  HTML character reference (`"&#169;"`) is not one;
- a 6- or 8-digit hex literal (`0xRRGGBB`, `0xAARRGGBB`) on a line that builds or names a
  colour (`QColor`, `QRgb`, `qRgb`, `fromRgb`, `setColorAt`, `setPen`, `setBrush`, `fillRect`,
  a name containing "color"/"colour");
- any 8-digit literal with an opaque alpha byte (`0xFF5462D6`), the form the code writes
  colours in, unless it is an operand of `&`, `|`, `^`, `+`, `-` or a shift (a mask).

A notes document is made of block kinds, each a folder app/src/features/notes/blocks/<kind>/
with its content class (declared in its `*_content.h`): only that folder casts to the class
(`dynamic_cast<TableContent*>`), and no code outside the kinds' folders switches on the block
type (`case BlockType::...`); everything else reaches a block through its kind. Tests are
exempt.

    scripts/check_layers.py [--root DIR]

Prints one line per violation and exits with 1 when there is any.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FEATURE_CALL = re.compile(r"tavora_add_feature\s*\((.*?)\)", re.S)
SET_STYLE_SHEET = re.compile(r"\bsetStyleSheet\s*\(")
STRING_LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"')
HEX_IN_STRING = re.compile(r"(?<!&)#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3})(?![0-9A-Za-z_])")
HEX_LITERAL = re.compile(r"\b0[xX]([0-9a-fA-F]{8}|[0-9a-fA-F]{6})[uUlL]*\b")
COLOUR_CONTEXT = re.compile(
    r"QColor|QRgb|\bqRgba?\s*\(|fromRgba?\s*\(|setColorAt|setPen|setBrush|fillRect|[Cc]olou?r")
MASK_OPERATOR = re.compile(r"(?:[&|^+\-]|<<|>>)\s*$")
LOOKUP = re.compile(r"\bservice\s*<|\bfindService\s*<|\boptionalService\s*<|EngineContext::of\s*\(")

BLOCKS_DIR = "app/src/features/notes/blocks"
CONTENT_CLASS = re.compile(r"\bclass\s+(\w+)\s+(?:final\s+)?:\s*public\s+BlockContent\b")
CONTENT_CAST = re.compile(r"\bdynamic_cast\s*<\s*(?:const\s+)?(?:(?:tavora::)?notes::)?(\w+)\s*[*&]\s*>")
BLOCK_TYPE_CASE = re.compile(r"\bcase\s+(?:(?:tavora::)?notes::)?BlockType::\w+")

def content_classes(root):
    """Each block content class, by name, with the folder of its kind."""
    classes = {}
    base = os.path.join(root, BLOCKS_DIR)
    if not os.path.isdir(base):
        return classes
    for folder, _, files in os.walk(base):
        for name in files:
            if not name.endswith("_content.h"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for match in CONTENT_CLASS.finditer(f.read()):
                    classes[match.group(1)] = os.path.relpath(folder, root) + "/"
    return classes


def kind_problems(rel, text, classes):
    """Casts to a content class outside its kind's folder, switches on the block type outside
    the kinds' folders."""
    if rel.endswith("_test.cpp"):
        return []
    problems = []
    for number, line in enumerate(strip_comments(text).splitlines(), 1):
        for match in CONTENT_CAST.finditer(line):
            folder = classes.get(match.group(1))
            if folder and not rel.startswith(folder):
                problems.append(f"{rel}:{number}: cast to {match.group(1)} outside {folder}; "
                                "reach the block through its kind")
        if BLOCK_TYPE_CASE.search(line) and not rel.startswith(BLOCKS_DIR + "/"):
            problems.append(f"{rel}:{number}: switch on the block type outside the kinds' "
                            "folders; reach the block through its kind")
    return problems


# Which layers each layer may include (features are handled apart).
ALLOWED = {
    "core": {"core"},
    "data": {"core", "data"},
    "kit": {"core", "kit"},
    "shell": {"core", "data", "kit", "shell"},
    "app": {"core", "data", "kit", "shell", "app", "feature"},
    "runner": {"core", "app", "runner"},
}


def layer_of(rel):
    """The layer of a path relative to the repository root, or None outside the layers."""
    parts = rel.split("/")
    if parts[0] == "runner":
        return ("runner", None)
    if parts[0] != "app":
        return None
    if rel.startswith("app/l10n/") or rel.startswith("app/src/core/"):
        return ("core", None)
    for prefix in ("app/src/shared/models/", "app/src/shared/data/", "app/src/shared/services/"):
        if rel.startswith(prefix):
            return ("data", None)
    if rel.startswith("app/src/shared/widgets/") or rel.startswith("app/src/shared/l10n_ext"):
        return ("kit", None)
    if rel.startswith("app/src/features/"):
        if len(parts) < 5:
            return ("app", None)  # the features folder's own generated list
        return ("feature", parts[3])
    if rel.startswith("app/src/"):
        # app/src/shell, routing, providers and the root files: the window's shell.
        return ("shell", None)
    return ("app", None)  # app/main.*: the entry points


def is_feature_model(rel):
    """A file of a feature's model folder (app/src/features/<name>/model/...)."""
    parts = rel.split("/")
    return len(parts) > 5 and parts[:3] == ["app", "src", "features"] and parts[4] == "model"


def model_include_problem(rel, target, dest):
    """A feature's model stays data: no widget kit, no shell."""
    if not is_feature_model(rel) or dest[0] not in ("kit", "shell"):
        return None
    return (f"the model of {describe(layer_of(rel))} includes {target} ({describe(dest)}); "
            "a model includes neither the kit nor the shell")


KEYWORDS = ("SOURCES", "DEPENDS", "PUBLIC")


def words_after(words, keyword):
    """The words of a CMake call after `keyword`, up to the next keyword."""
    if keyword not in words:
        return []
    out = []
    for word in words[words.index(keyword) + 1:]:
        if word in KEYWORDS:
            break
        out.append(word)
    return out


def feature_calls(root):
    """Each feature's tavora_add_feature arguments as words, by feature folder."""
    calls = {}
    base = os.path.join(root, "app/src/features")
    if not os.path.isdir(base):
        return calls
    for name in sorted(os.listdir(base)):
        lists = os.path.join(base, name, "CMakeLists.txt")
        if not os.path.isfile(lists):
            continue
        with open(lists, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        calls[name] = [word for call in FEATURE_CALL.findall(text) for word in call.split()]
    return calls


def feature_dependencies(root):
    return {name: set(words_after(words, "DEPENDS"))
            for name, words in feature_calls(root).items()}


def feature_public_headers(root):
    """The headers each feature offers others: `<name>_feature.h` and its PUBLIC list."""
    return {name: {f"app/src/features/{name}/{header}"
                   for header in [f"{name}_feature.h"] + words_after(words, "PUBLIC")}
            for name, words in feature_calls(root).items()}


def private_feature_include(source, dest, target, public):
    """An include of another feature's header that it does not offer."""
    if source[0] != "feature" or dest[0] != "feature" or source[1] == dest[1]:
        return False
    return target not in public.get(dest[1], set())


def resolve(root, including, target):
    """The included file relative to the root, or None when it is not one of ours."""
    here = os.path.dirname(including)
    candidates = [os.path.join(here, target)]
    if including.startswith("runner/"):
        candidates.append(os.path.join("runner", target))
    candidates.append(os.path.join("app", target))
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def may_look_up(rel):
    """Composition code: entry points, the shell, feature registrations, service wiring,
    pages, and tests with their fixtures."""
    name = os.path.basename(rel)
    kind = layer_of(rel)
    if kind is None:
        return True
    if kind[0] in ("app", "runner", "shell"):
        return True
    stem = name.rsplit(".", 1)[0]
    if re.search(r"(_test|_fixture|_feature|_services|_page)$", stem) or stem.startswith("fake_"):
        return True
    # The context accessors themselves.
    return rel in ("app/src/core/engine_context.h", "app/src/core/engine_context.cpp",
                   "app/l10n/app_localizations.cpp")


def is_block_kind_data(rel):
    """A block kind's content class or codec, which hold colours as stored values."""
    return rel.startswith(BLOCKS_DIR + "/") and re.search(r"_(content\.h|content\.cpp|kind\.cpp)$", rel)


def keeps_looks_apart(rel):
    """Whether `rel` may hold no colour or style sheet of its own."""
    kind = layer_of(rel)
    if kind is None or kind[0] in ("core", "data") or is_feature_model(rel) or is_block_kind_data(rel):
        return False
    name = os.path.basename(rel)
    stem = name.rsplit(".", 1)[0]
    if re.search(r"(_test|_fixture|_look)$", stem) or stem.startswith("fake_"):
        return False
    return not rel.startswith("app/src/shared/widgets/theme.")


def strip_comments(text):
    """`text` with its comments blanked, strings and line numbers kept."""
    def blank(match):
        found = match.group(0)
        if found.startswith('"'):
            return found
        return re.sub(r"[^\n]", " ", found)
    return re.sub(r'"(?:\\.|[^"\\\n])*"|//[^\n]*|/\*.*?\*/', blank, text, flags=re.S)


def look_problems(rel, text):
    """Style sheets and hex colours written outside the theme and the look files."""
    problems = []
    for number, line in enumerate(strip_comments(text).splitlines(), 1):
        if SET_STYLE_SHEET.search(line):
            problems.append(f"{rel}:{number}: setStyleSheet outside the theme and look files")
        colour = any(HEX_IN_STRING.search(literal) for literal in STRING_LITERAL.findall(line))
        code = STRING_LITERAL.sub('""', line)
        for match in HEX_LITERAL.finditer(code):
            if MASK_OPERATOR.search(code[:match.start()]):
                continue
            if COLOUR_CONTEXT.search(code) or (len(match.group(1)) == 8
                                               and match.group(1)[:2] in ("FF", "ff")):
                colour = True
        if colour:
            problems.append(f"{rel}:{number}: hex colour outside the theme and look files")
    return problems


DATA_FEATURE_FILE = re.compile(r"_(store|rows|index|provider|service|observer|backend)$")
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*[:{]")


def is_data_class_file(rel):
    """The data layer's files and the features' stores, without tests, fixtures and fakes."""
    kind = layer_of(rel)
    if kind is None or kind[0] not in ("data", "feature"):
        return False
    stem = os.path.basename(rel).rsplit(".", 1)[0]
    if re.search(r"(_test|_fixture)$", stem) or stem.startswith("fake_"):
        return False
    return kind[0] == "data" or is_feature_model(rel) or bool(DATA_FEATURE_FILE.search(stem))


def engine_taking_constructors(rel, text):
    """Lines of constructors in `text` that take an EngineContext."""
    code = re.sub(r"//[^\n]*", "", text)
    names = set(CLASS.findall(code))
    names.update(re.findall(r"\b(\w+)::\1\s*\(", code))
    found = []
    for name in names:
        for match in re.finditer(r"(?<![\w~])" + re.escape(name) + r"\s*\(([^()]*)\)", code):
            if re.search(r"\bEngineContext\s*[&*]", match.group(1)):
                found.append(code.count("\n", 0, match.start()) + 1)
    return [f"{rel}:{line}: data class constructor takes the EngineContext; hand it its peers"
            for line in sorted(set(found))]


def check(root):
    deps = feature_dependencies(root)
    public = without_screens_only(feature_public_headers(root))
    classes = content_classes(root)
    problems = []
    for top in ("app", "runner"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                source = layer_of(rel)
                if source is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for number, line in enumerate(text.splitlines(), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = resolve(root, rel, match.group(1))
                    if target is None:
                        continue
                    dest = layer_of(target)
                    if dest is None:
                        continue
                    screens_problem = screens_header_problem(rel, source, target, dest)
                    if screens_problem:
                        problems.append(f"{rel}:{number}: {screens_problem}")
                        continue
                    model_problem = model_include_problem(rel, target, dest)
                    if model_problem:
                        problems.append(f"{rel}:{number}: {model_problem}")
                        continue
                    if dest == source or is_screens_header(source, target, dest):
                        continue
                    # The runner's tests put its handlers together with the App parts
                    # they serve, as the program does.
                    ok = allowed(source, dest, deps) or (
                        source[0] == "runner" and rel.endswith("_test.cpp"))
                    if not ok:
                        problems.append(
                            f"{rel}:{number}: {describe(source)} includes {target} ({describe(dest)})")
                    elif private_feature_include(source, dest, target, public):
                        problems.append(
                            f"{rel}:{number}: {describe(source)} includes {target}, which "
                            f"{describe(dest)} keeps private")
                if keeps_looks_apart(rel):
                    problems.extend(look_problems(rel, text))
                problems.extend(kind_problems(rel, text, classes))
                if is_data_class_file(rel):
                    problems.extend(engine_taking_constructors(rel, text))
                if not may_look_up(rel):
                    code = re.sub(r"//[^\n]*", "", text)
                    for number, line in enumerate(code.splitlines(), 1):
                        if LOOKUP.search(line):
                            problems.append(
                                f"{rel}:{number}: service look-up outside composition code")
    return problems


def without_screens_only(public):
    """Screens headers are open anyway: a feature that lists only those keeps nothing private."""
    return {name: headers for name, headers in public.items()
            if any(not header.endswith("_screens.h") for header in headers)}


def is_screens_header(source, target, dest):
    """A feature's `<name>_screens.h`: its screen ids and request builders, open to every
    feature without a declared dependency (features open each other's screens both ways)."""
    return source[0] == "feature" and dest[0] == "feature" and target.endswith("_screens.h")


def screens_header_problem(rel, source, target, dest):
    """Because any feature includes it, a `*_screens.h` includes only core, data and shell
    headers: nothing that would need its feature linked or close a cycle."""
    if source[0] != "feature" or not rel.endswith("_screens.h"):
        return None
    if dest[0] in ("core", "data", "shell"):
        return None
    return f"screens header includes {target} ({describe(dest)}); only core, data and shell"


def allowed(source, dest, deps):
    src_layer, src_feature = source
    dst_layer, dst_feature = dest
    if src_layer == "feature":
        if dst_layer == "feature":
            return dst_feature == src_feature or dst_feature in deps.get(src_feature, set())
        return dst_layer in ("core", "data", "kit", "shell")
    return dst_layer in ALLOWED[src_layer]


def describe(kind):
    layer, feature = kind
    return f"feature {feature}" if layer == "feature" else layer


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    problems = check(os.path.abspath(args.root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("layer check: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
