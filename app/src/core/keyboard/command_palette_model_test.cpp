/*
 * Drives the palette model without a view: each test builds a small command tree, feeds it
 * queries, keys or choices, and checks the result titles, the selection and the returned Effect.
 * The helpers cmd, group and tree build that input, and titles reduces the results to comparable
 * text. Since the model returns actions instead of running them, the tests call effect.run
 * themselves, as the view would after closing.
 */
#include "src/core/keyboard/command_palette_model.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

using Key = CommandPaletteModel::Key;

// The action defaults to an empty lambda rather than a null function, so the run of a chosen
// command can be called even in tests that do not care about it.
PaletteCommand cmd(
    const char* title, bool primary = true, QStringList keywords = {}, const char* hint = "",
    std::function<void()> action = [] {})
{
    PaletteCommand c;
    c.title = QString::fromUtf8(title);
    c.primary = primary;
    c.keywords = std::move(keywords);
    c.shortcutHint = QString::fromUtf8(hint);
    c.action = std::move(action);
    c.icon = QStringLiteral("add");
    return c;
}

// A group has children in place of an action. An empty list still makes it a group, so choosing it
// opens a level with no rows.
PaletteCommand group(const char* title, QList<PaletteCommand> children, bool primary = true)
{
    PaletteCommand c = cmd(title, primary);
    c.action = nullptr;
    c.children = std::move(children);
    return c;
}

QStringList titles(const CommandPaletteModel& model)
{
    QStringList out;
    for (const auto& c : model.results())
        out << c.title;
    return out;
}

// A small tree shaped like the global one.
QList<PaletteCommand> tree()
{
    // This title also stands at the root as a non-primary command, so searches find it twice: once
    // inside "Open" and once by itself.
    const auto openBio = cmd("Open set: Biology", true, {"open", "set"});
    return {
        group("Create", {cmd("Create set", true, {"new", "set"}),
                         group("Add cards to set", {cmd("Add cards to: Biology", true, {"biology"}),
                                                    cmd("Add cards to: History")})}),
        group("Open", {openBio}),
        group("Duplicate set", {cmd("Duplicate set: Biology")}, false),
        cmd("Open set: Biology", false, {"open", "set"}),
        cmd("Start focus session", true, {"pomodoro"}, "F"),
        cmd("Go to Library", false, {"tab", "go to"}, "\u23182"),
    };
}

// Records what the first template's action receives in ran, which is held as a plain pointer and
// must outlive the commands built from it. The folder template has no action, so choosing its
// entry closes the palette and does nothing more.
QList<FreeTextTemplate> templates(QStringList* ran = nullptr)
{
    FreeTextTemplate set;
    set.prefixes = {"create set ", "new set "};
    set.labelBuilder = [](const QString& rest) { return "Create set: \"" + rest + '"'; };
    set.action = [ran](const QString& rest) {
        if (ran)
            *ran << "set:" + rest;
    };
    FreeTextTemplate folder;
    folder.prefixes = {"new ", "new folder "}; // the first prefix that fits decides
    folder.labelBuilder = [](const QString& rest) { return "Folder: " + rest; };
    return {set, folder};
}

TEST(PaletteModel, EmptyQueryShowsPrimaryRootAndToggle)
{
    CommandPaletteModel m(tree(), {}, {});
    // The other three of the six root commands are not primary and stay hidden until the list is
    // expanded.
    EXPECT_EQ(titles(m), (QStringList{"Create", "Open", "Start focus session"}));
    EXPECT_TRUE(m.showsToggle());
    EXPECT_EQ(m.hint(), QString::fromUtf8("Search commands…"));

    m.toggleShowAll();
    EXPECT_EQ(titles(m).size(), 6);
    EXPECT_EQ(titles(m).at(2), "Duplicate set");

    // Entering and leaving a level collapses the list again.
    m.choose(0);
    EXPECT_FALSE(m.showsToggle());
    EXPECT_EQ(titles(m), (QStringList{"Create set", "Add cards to set"}));
    m.back();
    EXPECT_FALSE(m.showAll());
    EXPECT_EQ(titles(m).size(), 3);

    m.setQuery("x");
    EXPECT_FALSE(m.showsToggle());
}

TEST(PaletteModel, SearchWalksTheTreeInOrder)
{
    struct Case {
        const char* query;
        QStringList expected;
    };
    // For "biology" the walk enters Create, then Add cards to set, then Open and Duplicate set,
    // and ends at the root's own command, which gives the four rows in that order. "add cards"
    // stops at the group itself, and its two children are not listed.
    const std::vector<Case> cases = {
        // A matching parent is listed alone; non-primary commands take part.
        {"add cards", {"Add cards to set"}},
        {"biology",
         {"Add cards to: Biology", "Open set: Biology", "Duplicate set: Biology",
          "Open set: Biology"}},
        {"go to lib", {"Go to Library"}},
        {"\u23182", {"Go to Library"}},
        {"  LIBRARY   go  ", {"Go to Library"}},
        {"pomo", {"Start focus session"}},
        // Tokens in any order; a command in two places is listed for each.
        {"set open", {"Open set: Biology", "Open set: Biology"}},
    };
    for (const auto& c : cases) {
        CommandPaletteModel m(tree(), {}, {});
        m.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(titles(m), c.expected) << c.query;
    }
}

TEST(PaletteModel, FreeTextTemplatesLeadAtTheRootOnly)
{
    QStringList ran;
    CommandPaletteModel m(tree(), templates(&ran), {});
    m.setQuery("  new set Biology ");
    // Guards the at() calls below, which need both template entries to be there.
    ASSERT_GE(m.results().size(), 2);
    // The query is trimmed to "new set Biology". "create set " does not fit, "new set " does, and
    // the remaining "Biology" goes into the label with its capital.
    EXPECT_EQ(titles(m).at(0), "Create set: \"Biology\"");
    // "new " of the second template decides for it, so its later prefix is never tried.
    EXPECT_EQ(titles(m).at(1), "Folder: set Biology");
    const auto effect = m.choose(0);
    EXPECT_TRUE(effect.close);
    ASSERT_TRUE(effect.run);
    effect.run();
    EXPECT_EQ(ran, QStringList{"set:Biology"}); // case kept

    m.setQuery("create set ");
    // Trimming removes the blank that the prefix ends with, so the template drops out and the row
    // comes from the tree search. The group "Create" lacks the token "set", so its child is found
    // instead.
    EXPECT_EQ(titles(m), QStringList{"Create set"}); // no text after the prefix: no entry

    m.setQuery("");
    m.choose(0); // into Create
    m.setQuery("new set Biology");
    // Inside a level the templates are not consulted, although the same text gave an entry at the
    // root.
    EXPECT_FALSE(titles(m).contains("Create set: \"Biology\""));
}

TEST(PaletteModel, NothingFoundAsksMirelAtTheRoot)
{
    QStringList asked;
    CommandPaletteModel m(tree(), {}, [&](const QString& q) { asked << q; });
    m.setQuery("  What is Mitosis? ");
    // The question is passed on trimmed but with its capitals, both in the title and to the
    // callback.
    ASSERT_EQ(titles(m), QStringList{"Ask Mirel: \"What is Mitosis?\""});
    EXPECT_EQ(m.results().at(0).icon, "auto_awesome");
    auto effect = m.handleKey(Key::Enter, false);
    EXPECT_TRUE(effect.close);
    effect.run();
    EXPECT_EQ(asked, QStringList{"What is Mitosis?"});

    CommandPaletteModel sub(tree(), {}, [&](const QString& q) { asked << q; });
    sub.choose(0);
    sub.setQuery("mitosis");
    // Below the root a search without a match leaves the list empty instead of offering to ask.
    EXPECT_TRUE(sub.results().isEmpty());
    effect = sub.handleKey(Key::Enter, false);
    // Enter is still consumed on an empty list, so it does not reach the query field, and the
    // palette stays open.
    EXPECT_TRUE(effect.handled);
    EXPECT_FALSE(effect.close);
}

TEST(PaletteModel, SelectionStaysInRangeAndResetsOnTyping)
{
    CommandPaletteModel m(tree(), {}, {});
    m.handleKey(Key::Up, false);
    EXPECT_EQ(m.selected(), 0);
    // Five steps down on three rows: the index goes 1, 2 and then stays at 2.
    for (int i = 0; i < 5; ++i)
        m.handleKey(Key::Down, false);
    EXPECT_EQ(m.selected(), 2); // last of three rows
    m.setQuery("o");
    EXPECT_EQ(m.selected(), 0);

    // A model without commands has no row to select. The move must leave the index at 0 and not
    // push it to -1.
    CommandPaletteModel empty({}, {}, {});
    empty.moveSelection(1);
    EXPECT_EQ(empty.selected(), 0);
}

TEST(PaletteModel, LevelsAndKeys)
{
    bool ran = false;
    auto commands = tree();
    // Appended before the model is built, because the model keeps its own list. The command
    // becomes the third row of Create.
    commands[0].children->append(cmd("Run me", true, {}, "", [&] { ran = true; }));
    CommandPaletteModel m(commands, {}, {});

    // Backspace at the root is the query field's; Escape at the root closes.
    EXPECT_FALSE(m.handleKey(Key::Backspace, false).handled);
    // Escape at the root asks the view to close but leaves the model as it was, so the test can go
    // on with the same one.
    EXPECT_TRUE(m.handleKey(Key::Escape, false).close);

    m.handleKey(Key::Enter, false); // into Create
    EXPECT_FALSE(m.atRoot());
    EXPECT_EQ(m.levelTitle(), "Create");
    EXPECT_EQ(m.hint(), QString::fromUtf8("Filter create…"));
    // Moves from "Create set" to the second row, the nested group that Enter then opens.
    m.handleKey(Key::Down, false);
    m.handleKey(Key::Enter, false); // into Add cards to set
    EXPECT_EQ(m.hint(), QString::fromUtf8("Filter add cards to set…"));
    EXPECT_EQ(m.selected(), 0);

    // A held Backspace edits the query and never leaves a level.
    EXPECT_FALSE(m.handleKey(Key::Backspace, true).handled);
    EXPECT_EQ(m.levelTitle(), "Add cards to set");
    m.setQuery("h");
    // The query holds "h", so the key belongs to the field. Once the text is empty, the same key
    // goes up one level.
    EXPECT_FALSE(m.handleKey(Key::Backspace, false).handled);
    m.setQuery("");
    EXPECT_TRUE(m.handleKey(Key::Backspace, false).handled);
    EXPECT_EQ(m.levelTitle(), "Create");

    // Back in Create, just the appended command contains "run", so it is the first row and Enter
    // chooses it.
    m.setQuery("run");
    const auto effect = m.handleKey(Key::Enter, false);
    EXPECT_TRUE(effect.close);
    EXPECT_FALSE(ran); // the view closes first, then runs it
    effect.run();
    EXPECT_TRUE(ran);

    // An empty level lists nothing.
    CommandPaletteModel e({group("Empty", {})}, {}, {});
    e.choose(0);
    EXPECT_TRUE(e.results().isEmpty());
    EXPECT_TRUE(e.handleKey(Key::Escape, false).handled);
    EXPECT_TRUE(e.atRoot());
}

} // namespace
} // namespace tavora
