/*
 * Checks the command list built from a CommandEnvironment without opening a palette dialog. The
 * first two tests take the environment from FakeOpener, set callbacks as features would, and look
 * at the order, grouping and effect of the resulting entries. The last one connects an environment
 * to a repository and follows one entry down to the backend.
 */
#include "src/shell/global_commands.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shell/command_opener_fixture.h"
#include "src/shell/command_palette.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::FakeOpener;
using test::find;
using test::titles;

TEST(GlobalCommands, TheShellsOwnEntriesAndTheFeaturesGroupsTakeTheirPlaces)
{
    FakeOpener opener;
    opener.sets = {{"s1", "Spanish"}};
    auto env = opener.env();
    env.screenCommands = [] {
        PaletteCommand own;
        own.title = "Rename folder";
        return QList<PaletteCommand>{own};
    };
    // With no query typed, the results leave out entries that are not primary, so the tabs and the
    // sync are missing from this list although they were built.
    const CommandPaletteModel bare(buildGlobalPaletteCommands(env), {}, {});
    EXPECT_EQ(titles(bare.results()),
              (QStringList{"Rename folder", "Create", "Open", "Search shared & public decks"}));
    EXPECT_TRUE(bare.showsToggle());

    // A feature's group between Open and the search, with its command; one into Create.
    env.paletteGroups = [] {
        // 300 is the group's priority. The closing nullopt asks for no repeats at the top level,
        // which is why "Start test" is absent from the full list at the end.
        return QList<PaletteGroup>{{"study", "Study", "school", {}, 300, std::nullopt}};
    };
    env.featureCommands = [](const CommandEnvironment&) {
        PaletteCommand test;
        test.title = "Start test";
        // Must equal the first field of the group above; "create" below likewise names the shell's
        // own group.
        test.group = "study";
        PaletteCommand make;
        make.title = "Create set";
        make.group = "create";
        return QList<PaletteCommand>{test, make};
    };
    const auto root = buildGlobalPaletteCommands(env);
    const CommandPaletteModel palette(root, {}, {});
    EXPECT_EQ(titles(palette.results()), (QStringList{"Rename folder", "Create", "Open", "Study",
                                                      "Search shared & public decks"}));
    EXPECT_EQ(titles(*find(root, "Study")->children), QStringList{"Start test"});
    EXPECT_EQ(titles(*find(root, "Create")->children), QStringList{"Create set"});
    // The Open group's entries come again at the top level, not primary, after the search.
    QStringList all;
    // Marks entries that are not primary with a star, so one list checks order and flag together:
    // "Force sync" appears as "Force sync*".
    for (const PaletteCommand& c : root)
        all << c.title + (c.primary ? "" : "*");
    EXPECT_EQ(all, (QStringList{"Rename folder", "Create", "Open", "Study",
                                "Search shared & public decks", "Open set: Spanish*",
                                "Go to Today*", "Go to Library*", "Go to Search*", "Force sync*"}));
}

TEST(GlobalCommands, FeaturesAddCommandsAndSearchableScreens)
{
    FakeOpener opener;
    auto env = opener.env();
    env.featureCommands = [](const CommandEnvironment&) {
        PaletteCommand c;
        c.title = "Practice typing";
        return QList<PaletteCommand>{c};
    };
    env.searchableScreens = [] {
        return QList<SearchableScreen>{
            {"Typing trainer", "keyboard", {"typing"}, screenRequest("typingTrainer", "Typing")}};
    };
    const auto root = buildGlobalPaletteCommands(env);
    // The command names no group and no priority, and ends up behind everything else at the top
    // level.
    EXPECT_EQ(root.last().title, "Practice typing");
    const auto* open = find(root, "Open");
    // Guards the access to the first child. The count further down looks at the top level only and
    // does not descend into groups, so its 1 is the repeated entry and not this child.
    ASSERT_EQ(open->children->size(), 1);
    open->children->at(0).action();
    EXPECT_EQ(opener.calls, QStringList{"open typingTrainer"});
    // Searchable screens come again in the flat list, not primary.
    EXPECT_EQ(std::count_if(root.begin(), root.end(),
                            [](const PaletteCommand& c) { return c.title == "Typing trainer"; }),
              1);
}

using GlobalCommandsOverLibrary = test::FlashRepositoryTest;

TEST_F(GlobalCommandsOverLibrary, ForceSyncAsksTheRepositoryForASyncRun)
{
    start();
    backend().user = QStringLiteral("user-1");
    // Only the difference is checked, so requests made during the start do not matter.
    const int before = backend().syncRequests;
    CommandEnvironment env;
    // The entry does nothing while forceSync is unset, so the count can rise only if this call has
    // provided it.
    env.useRepository(repo());
    // `find` points into the temporary list, which lives until the end of this statement; the
    // action has to be called within it.
    find(buildGlobalPaletteCommands(env), "Force sync")->action();
    EXPECT_EQ(backend().syncRequests, before + 1);
}

} // namespace
} // namespace tavora
