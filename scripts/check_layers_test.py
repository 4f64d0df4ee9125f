#!/usr/bin/env python3
"""Tests of check_layers.py: planted violations fail it, the real tree passes."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECKER = os.path.join(HERE, "check_layers.py")


def run(root):
    done = subprocess.run([sys.executable, CHECKER, "--root", root],
                          capture_output=True, text=True, check=False)
    return done.returncode, done.stdout


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class SmallTree(unittest.TestCase):
    """A tree with one file per layer and two features, `cards` depending on `sets`."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, "app/src/core/clock.h", "#pragma once\n")
        write(self.root, "app/src/shared/data/repo.h", '#include "src/core/clock.h"\n')
        write(self.root, "app/src/shared/widgets/theme.h", '#include "src/core/clock.h"\n')
        write(self.root, "app/src/shell/registry.h",
              '#include "src/shared/data/repo.h"\n#include "src/shared/widgets/theme.h"\n')
        write(self.root, "app/src/features/sets/CMakeLists.txt",
              "tavora_add_feature(sets SOURCES sets_feature.h)\n")
        write(self.root, "app/src/features/sets/sets_feature.h",
              '#include "src/shell/registry.h"\n')
        write(self.root, "app/src/features/sets/set_rows.h", "#pragma once\n")
        write(self.root, "app/src/features/cards/CMakeLists.txt",
              "tavora_add_feature(cards\n  SOURCES cards_feature.h\n  DEPENDS sets)\n")
        write(self.root, "app/src/features/cards/cards_feature.h",
              '#include "src/features/sets/sets_feature.h"\n')
        write(self.root, "app/main.cpp", '#include "src/features/cards/cards_feature.h"\n')

    def test_the_allowed_directions_pass(self):
        self.assertEqual(run(self.root), (0, "layer check: ok\n"))

    def test_planted_violations_fail_with_their_place(self):
        cases = [
            ("app/src/core/clock.h", '#include "src/shared/data/repo.h"\n',
             "app/src/core/clock.h:2: core includes app/src/shared/data/repo.h (data)"),
            ("app/src/shared/widgets/theme.h", '#include "src/shared/data/repo.h"\n',
             "kit includes app/src/shared/data/repo.h (data)"),
            ("app/src/shared/data/repo.h", '#include "src/shell/registry.h"\n',
             "data includes app/src/shell/registry.h (shell)"),
            ("app/src/shell/registry.h", '#include "src/features/sets/sets_feature.h"\n',
             "shell includes app/src/features/sets/sets_feature.h (feature sets)"),
            ("app/src/features/sets/sets_feature.h",
             '#include "src/features/cards/cards_feature.h"\n',
             "feature sets includes app/src/features/cards/cards_feature.h (feature cards)"),
            # A feature that lists no PUBLIC headers offers only its _feature.h.
            ("app/src/features/cards/cards_feature.h",
             '#include "src/features/sets/set_rows.h"\n',
             "app/src/features/cards/cards_feature.h:2: feature cards includes "
             "app/src/features/sets/set_rows.h, which feature sets keeps private"),
            # Data classes take their peers, not the engine, nor look them up.
            ("app/src/shared/data/repo.h",
             "class Repo : public QObject {\n    explicit Repo(EngineContext& engine);\n};\n",
             "app/src/shared/data/repo.h:3: data class constructor takes the EngineContext"),
            ("app/src/shared/data/repo.h",
             "Repo::Repo(Clock& clock)\n    : m_rows(EngineContext::of(&clock)->service<Rows>())\n{\n}\n",
             "app/src/shared/data/repo.h:3: service look-up outside composition code"),
            ("app/src/features/sets/set_rows.h",
             "struct SetRows {\n    SetRows(BackendClient& c, EngineContext* e);\n};\n",
             "app/src/features/sets/set_rows.h:3: data class constructor takes the EngineContext"),
            ("app/src/shared/data/repo.h", "int x = engine.service<Clock>();\n",
             "app/src/shared/data/repo.h:2: service look-up outside composition code"),
        ]
        for path, line, expected in cases:
            with self.subTest(path=path, line=line):
                full = os.path.join(self.root, path)
                with open(full, encoding="utf-8") as f:
                    before = f.read()
                with open(full, "a", encoding="utf-8") as f:
                    f.write(line)
                code, out = run(self.root)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(before)
                self.assertEqual(code, 1)
                self.assertIn(expected, out)

    def test_a_feature_with_public_headers_offers_only_those(self):
        write(self.root, "app/src/features/sets/CMakeLists.txt",
              "tavora_add_feature(sets\n  PUBLIC sets_feature.h set_store.h\n"
              "  SOURCES set_rows.h)\n")
        write(self.root, "app/src/features/sets/set_store.h", "#pragma once\n")
        write(self.root, "app/src/features/sets/set_rows.h", "#pragma once\n")
        write(self.root, "app/src/features/cards/cards_feature.h",
              '#include "src/features/sets/sets_feature.h"\n'
              '#include "src/features/sets/set_store.h"\n')
        self.assertEqual(run(self.root), (0, "layer check: ok\n"))
        with open(os.path.join(self.root, "app/src/features/cards/cards_feature.h"), "a",
                  encoding="utf-8") as f:
            f.write('#include "src/features/sets/set_rows.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 1)
        self.assertIn("app/src/features/cards/cards_feature.h:3: feature cards includes "
                      "app/src/features/sets/set_rows.h, which feature sets keeps private", out)
        # Inside the feature its private headers are open.
        write(self.root, "app/src/features/cards/cards_feature.h",
              '#include "src/features/sets/sets_feature.h"\n')
        write(self.root, "app/src/features/sets/sets_feature.h",
              '#include "src/shell/registry.h"\n#include "src/features/sets/set_rows.h"\n')
        self.assertEqual(run(self.root), (0, "layer check: ok\n"))

    def test_screens_headers_are_open_to_every_feature_and_include_only_lower_layers(self):
        # sets neither declares cards nor is listed by it: both may open each other's screens.
        write(self.root, "app/src/features/cards/CMakeLists.txt",
              "tavora_add_feature(cards\n  PUBLIC cards_feature.h cards_screens.h\n"
              "  SOURCES card_rows.h\n  DEPENDS sets)\n")
        write(self.root, "app/src/features/cards/cards_screens.h",
              '#include "src/shell/registry.h"\n#include "src/shared/data/repo.h"\n'
              '#include "src/core/clock.h"\n')
        write(self.root, "app/src/features/sets/sets_feature.h",
              '#include "src/shell/registry.h"\n'
              '#include "src/features/cards/cards_screens.h"\n')
        self.assertEqual(run(self.root), (0, "layer check: ok\n"))
        cases = [
            ('#include "src/shared/widgets/theme.h"\n',
             "app/src/features/cards/cards_screens.h:4: screens header includes "
             "app/src/shared/widgets/theme.h (kit)"),
            ('#include "src/features/cards/card_rows.h"\n',
             "screens header includes app/src/features/cards/card_rows.h (feature cards)"),
            ('#include "src/features/sets/sets_feature.h"\n',
             "screens header includes app/src/features/sets/sets_feature.h (feature sets)"),
        ]
        write(self.root, "app/src/features/cards/card_rows.h", "#pragma once\n")
        path = os.path.join(self.root, "app/src/features/cards/cards_screens.h")
        with open(path, encoding="utf-8") as f:
            before = f.read()
        for line, expected in cases:
            with self.subTest(line=line):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(before + line)
                code, out = run(self.root)
                self.assertEqual(code, 1)
                self.assertIn(expected, out)
        with open(path, "w", encoding="utf-8") as f:
            f.write(before)
        # Any other header of a feature still needs the dependency.
        with open(os.path.join(self.root, "app/src/features/sets/sets_feature.h"), "a",
                  encoding="utf-8") as f:
            f.write('#include "src/features/cards/cards_feature.h"\n')
        code, out = run(self.root)
        self.assertEqual(code, 1)
        self.assertIn("feature sets includes app/src/features/cards/cards_feature.h", out)

    def test_stores_are_told_by_their_names_and_pages_may_take_the_engine(self):
        store = "class SetRows {\n    explicit SetRows(EngineContext& engine);\n};\n"
        for path, fails in (("app/src/features/sets/set_rows.h", True),
                            ("app/src/features/sets/set_store.cpp", True),
                            ("app/src/features/sets/set_page.h", False),
                            ("app/src/shared/data/repo_fixture.h", False),
                            ("app/src/shared/services/fake_rows.h", False)):
            with self.subTest(path=path):
                full = os.path.join(self.root, path)
                before = None
                if os.path.exists(full):
                    with open(full, encoding="utf-8") as f:
                        before = f.read()
                write(self.root, path, store)
                code, out = run(self.root)
                if before is None:
                    os.remove(full)
                else:
                    write(self.root, path, before)
                self.assertEqual(code, 1 if fails else 0, out)

    def test_a_feature_model_is_data_that_lives_with_its_feature(self):
        write(self.root, "app/src/features/sets/CMakeLists.txt",
              "tavora_add_feature(sets\n  PUBLIC sets_feature.h model/set_model.h\n"
              "  SOURCES set_rows.h)\n")
        write(self.root, "app/src/features/sets/model/set_model.h",
              '#include "src/shared/data/repo.h"\n'
              "inline constexpr std::uint32_t kDefaultColor = 0xFF5E8BFF;\n")
        model = "app/src/features/cards/model/card_model.h"
        write(self.root, model,
              '#include "src/core/clock.h"\n#include "src/features/sets/model/set_model.h"\n')
        # The rest of its feature is open to it: the typing trainer's model reads its courses.
        write(self.root, "app/src/features/cards/model/card_rules.h",
              '#include "src/features/cards/cards_feature.h"\n')
        self.assertEqual(run(self.root), (0, "layer check: ok\n"))
        cases = [
            ('#include "src/shared/widgets/theme.h"\n',
             f"{model}:3: the model of feature cards includes app/src/shared/widgets/theme.h "
             "(kit); a model includes neither the kit nor the shell"),
            ('#include "src/shell/registry.h"\n',
             "includes app/src/shell/registry.h (shell); a model includes neither"),
            ("class CardModel {\n    explicit CardModel(EngineContext& engine);\n};\n",
             f"{model}:4: data class constructor takes the EngineContext"),
        ]
        with open(os.path.join(self.root, model), encoding="utf-8") as f:
            before = f.read()
        for line, expected in cases:
            with self.subTest(line=line):
                write(self.root, model, before + line)
                code, out = run(self.root)
                self.assertEqual(code, 1)
                self.assertIn(expected, out)
        # A model is still private to its feature unless listed under PUBLIC.
        write(self.root, model, before)
        write(self.root, "app/src/features/sets/CMakeLists.txt",
              "tavora_add_feature(sets SOURCES sets_feature.h model/set_model.h)\n")
        code, out = run(self.root)
        self.assertEqual(code, 1)
        self.assertIn("includes app/src/features/sets/model/set_model.h, which feature sets "
                      "keeps private", out)

    def test_look_ups_are_allowed_in_composition_code(self):
        for path in ("app/src/shared/data/data_services.cpp", "app/src/shared/data/repo_test.cpp",
                     "app/src/features/sets/sets_feature.cpp", "app/src/shell/registry.cpp"):
            with self.subTest(path=path):
                write(self.root, path, "auto& c = engine.service<Clock>();\n")
                self.assertEqual(run(self.root)[0], 0)


class Looks(unittest.TestCase):
    """Colours and style sheets belong to the theme and the look files."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, "app/src/features/focus/CMakeLists.txt",
              "tavora_add_feature(focus SOURCES focus_page.cpp)\n")

    def check_file(self, path, text):
        write(self.root, path, text)
        code, out = run(self.root)
        os.remove(os.path.join(self.root, path))
        return code, out

    def test_colours_and_style_sheets_in_a_page_fail(self):
        page = "app/src/features/focus/focus_page.cpp"
        cases = [
            ('title->setStyleSheet(sheet);\n', "setStyleSheet outside the theme and look files"),
            ('auto s = QStringLiteral("QLabel{color:#1E2742;}");\n', "hex colour"),
            ('auto s = QStringLiteral("border:1px solid #CCC;");\n', "hex colour"),
            ('auto s = QStringLiteral("background:#801E2742");\n', "hex colour"),
            ("p.setBrush(QColor(0xFF5462D6));\n", "hex colour"),
            ("const QColor ink = QColor::fromRgb(0x1E2742);\n", "hex colour"),
            ("static constexpr QRgb kSpines[] = {0x7A3B22, 0x35502F};\n", "hex colour"),
            ("glow.setColorAt(0, shade(0x80FFB347));\n", "hex colour"),
            ("constexpr std::uint32_t kAccent = 0xFF5E8BFF;\n", "hex colour"),
            ("paintBadge(p, 0xff5462d6u, 0.4);\n", "hex colour"),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                code, out = self.check_file(page, "// a page\n" + line)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{page}:2: {expected}", out)

    def test_theme_look_files_tests_and_other_hex_numbers_pass(self):
        both = 'w->setStyleSheet("QLabel{color:#1E2742;}");\nQColor c(0xFF5462D6);\n'
        cases = [
            ("app/src/features/focus/focus_look.cpp", both),
            ("app/src/features/focus/focus_look.h", both),
            ("app/src/shared/widgets/theme.cpp", both),
            ("app/src/features/focus/focus_page_test.cpp", both),
            ("app/src/shared/models/entities.h",
             "inline constexpr std::uint32_t kDefaultLibraryColor = 0xFF5E8BFF;\n"),
            ("app/src/features/focus/focus_page.cpp",
             "constexpr std::uint64_t kSeed = 0x7A0175;\n"
             'const Glyph kGlyphs[] = {{"add", 0xe145}, {"close", 0x10FFFF}};\n'
             "hash = (hash ^ byte) * 0x01000193u + 0x811C9DC5;\n"
             "return std::uint32_t(value & 0xFFFFFFFFu);\n"
             "return std::uint32_t((value + 0xFF000000ull) & 0xFFFFFFFFull);\n"
             'auto mark = QStringLiteral("&#169; Card #12, issue #1234567");\n'
             "// no setStyleSheet(...) here, and #1E2742 is only a comment\n"
             "/* QColor(0xFF5462D6) */\n"),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                self.assertEqual(self.check_file(path, text), (0, "layer check: ok\n"))


class BlockKinds(unittest.TestCase):
    """Only a kind's folder tests for its content class; nothing switches on the block type."""

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        write(self.root, "app/src/features/notes/CMakeLists.txt",
              "tavora_add_feature(notes SOURCES notes_feature.h)\n")
        write(self.root, "app/src/features/notes/blocks/table/table_content.h",
              "class TableContent final : public BlockContent {\n};\n")
        write(self.root, "app/src/features/notes/blocks/chart/chart_content.h",
              "class ChartContent final : public BlockContent {\n};\n")

    def check_file(self, path, text):
        write(self.root, path, text)
        code, out = run(self.root)
        os.remove(os.path.join(self.root, path))
        return code, out

    def test_casts_and_switches_outside_the_kind_fail(self):
        cast = "auto* t = dynamic_cast<const TableContent*>(block.content.get());\n"
        cases = [
            ("app/src/features/notes/export/pdf_table.cpp", cast,
             "cast to TableContent outside app/src/features/notes/blocks/table/"),
            ("app/src/features/notes/blocks/chart/chart_kind.cpp", cast,
             "cast to TableContent outside app/src/features/notes/blocks/table/"),
            ("app/src/features/sites/site_blocks.cpp",
             "if (dynamic_cast<notes::TableContent&>(c).rows()) {}\n", "cast to TableContent"),
            ("app/src/features/notes/editor/outline.cpp",
             "switch (block.type) { case BlockType::table: break; }\n",
             "switch on the block type outside the kinds' folders"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                code, out = self.check_file(path, "// a file\n" + text)
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}:2: {expected}", out)

    def test_the_kind_itself_tests_and_other_casts_pass(self):
        cases = [
            ("app/src/features/notes/blocks/table/table_view.cpp",
             "auto* t = dynamic_cast<TableContent*>(content);\n"),
            ("app/src/features/notes/export/pdf_export_test.cpp",
             "auto* t = dynamic_cast<const TableContent*>(content);\ncase BlockType::table:\n"),
            ("app/src/features/notes/canvas/canvas_area.cpp",
             "auto* view = dynamic_cast<TableBlockView*>(widget);\n"
             "// dynamic_cast<TableContent*> is only a comment\n"),
        ]
        for path, text in cases:
            with self.subTest(path=path):
                self.assertEqual(self.check_file(path, text), (0, "layer check: ok\n"))


class RealTree(unittest.TestCase):
    def test_an_upward_include_planted_in_the_real_tree_fails(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for top in ("app", "runner"):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(root, top),
                            ignore=shutil.ignore_patterns("*.svg", "*.png", "build*"))
        self.assertEqual(run(root)[0], 0, run(root)[1])
        with open(os.path.join(root, "app/src/core/clock.h"), "a", encoding="utf-8") as f:
            f.write('#include "src/shell/feature_registry.h"\n')
        code, out = run(root)
        self.assertEqual(code, 1)
        self.assertIn("app/src/core/clock.h", out)
        self.assertIn("core includes app/src/shell/feature_registry.h (shell)", out)

    def test_a_private_cross_feature_include_planted_in_the_real_tree_fails(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for top in ("app", "runner"):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(root, top),
                            ignore=shutil.ignore_patterns("*.svg", "*.png", "build*"))
        with open(os.path.join(root, "app/src/features/learn/learn_feature.cpp"), "a",
                  encoding="utf-8") as f:
            f.write('#include "src/features/cards/card_draft.h"\n')
        code, out = run(root)
        self.assertEqual(code, 1)
        self.assertIn("feature learn includes app/src/features/cards/card_draft.h, which "
                      "feature cards keeps private", out)

    def test_a_cast_to_a_content_class_planted_in_the_real_tree_fails(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for top in ("app", "runner"):
            shutil.copytree(os.path.join(ROOT, top), os.path.join(root, top),
                            ignore=shutil.ignore_patterns("*.svg", "*.png", "build*"))
        find = "app/src/features/notes/editor/document_find.cpp"
        with open(os.path.join(root, find), "a", encoding="utf-8") as f:
            f.write("const bool isCode = dynamic_cast<const CodeContent*>(content) != nullptr;\n")
        code, out = run(root)
        self.assertEqual(code, 1)
        self.assertIn("cast to CodeContent outside app/src/features/notes/blocks/code/", out)


if __name__ == "__main__":
    unittest.main()
