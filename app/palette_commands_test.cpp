// The global palette as the features make it: every feature registered over one engine.

#include <QLabel>
#include <gtest/gtest.h>

#include "src/features/mindmaps/fake_mindmap_backend.h"
#include "src/features/mindmaps/mindmap_backend.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shell/command_opener_fixture.h"
#include "src/shell/command_palette.h"
#include "src/shell/feature_registry.h"
#include "src/shell/global_commands.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::FakeOpener;
using test::find;
using test::titles;

// Sets the id and the title alone, which is what the palette tests search by and compare; the
// other fields keep FlashMindmap's defaults.
FlashMindmap mapRow(const char* id, const char* title)
{
    FlashMindmap map;
    map.id = QString::fromUtf8(id);
    map.title = QString::fromUtf8(title);
    return map;
}

// Builds the palette from three sources: sets and folders from the opener's lists, mindmaps from
// the fake backend's rows, and notes from the document library in the engine's context. A test
// fills these first, then calls env(), builds the commands and, where it needs a search, hands
// them to a CommandPaletteModel. Running an action leaves its trace in the opener, so tests
// compare titles and recorded calls rather than real screens.
class GlobalPaletteCommands : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below already use its engine.
        FlashRepositoryTest::SetUp();
        auto maps = std::make_unique<mindmaps::test::FakeMindmapBackend>();
        // Taken before the move, which leaves maps null. Tests write their rows through this
        // pointer after ownership has passed on.
        mapRows = maps.get();
        // In place before any feature is registered, so a feature asking the context for the
        // backend gets the fake.
        engine->context.provide<mindmaps::MindmapBackend>(std::move(maps));
        registry = std::make_unique<FeatureRegistry>(engine->context);
        registerAllFeatures(*registry);
    }

    // The registry was built over engine->context, so it is released here, before the fixture's
    // own destruction begins.
    void TearDown() override { registry.reset(); }

    // Each call returns a fresh environment. Its provider function captures this and reads the
    // opener's lists when it is called, so sets assigned after env() but before that call still
    // count. The result must not outlive the fixture.
    CommandEnvironment env()
    {
        CommandEnvironment e = opener.env();
        // Has to come before the wrapper below, which copies searchProviders as it stands at that
        // moment and calls the copy as features(). A wrapper that called e.searchProviders itself
        // would recurse without end.
        e.useFeatures(*registry);
        // The library's providers read the repository; these tests list the opener's folders
        // and sets. The other features' providers stay.
        e.searchProviders = [this, features = e.searchProviders] {
            // Replacements take the slot of the provider they stand in for, so the features' own
            // order survives. The tests rely on it when they expect sets before notes before
            // mindmaps.
            QList<SearchProvider> out;
            for (const SearchProvider& provider : features()) {
                // Matching is by id. Were the library's provider to get another id, it would pass
                // through unchanged and the opener's folders would not be listed.
                if (provider.id == "folders")
                    out << test::fixedFolderProvider(opener.folders);
                else if (provider.id == "sets")
                    out << test::fixedSetProvider(opener.sets);
                else
                    out << provider;
            }
            return out;
        };
        return e;
    }

    FakeOpener opener;
    std::unique_ptr<FeatureRegistry> registry;
    // Does not own the backend; the pointer is good only while the engine's context keeps it.
    mindmaps::test::FakeMindmapBackend* mapRows = nullptr;
};

TEST_F(GlobalPaletteCommands, RootListsScreenCommandsThenPrimaryGroups)
{
    // The local hides the method of the same name, even within its own initialiser, so this-> is
    // required.
    auto env = this->env();
    env.screenCommands = [] {
        PaletteCommand own;
        own.title = "Rename folder";
        return QList<PaletteCommand>{own};
    };
    // No query is set, so results() is the root list. "Go to Today" is in the command tree too,
    // but its primary flag is false and it is absent here.
    const CommandPaletteModel palette(buildGlobalPaletteCommands(env), {}, {});
    EXPECT_EQ(titles(palette.results()),
              (QStringList{"Rename folder", "Create", "Open", "Start spaced repetition",
                           "Start test", "Start multiplayer", "Import",
                           "Search shared & public decks", "What's due to study",
                           "Start focus session", "Profile & settings", "Sign in"}));
    EXPECT_TRUE(palette.showsToggle());
}

TEST_F(GlobalPaletteCommands, OneSetIsListedInEveryGroupInOrder)
{
    opener.sets = {{"b1", "Biology"}};
    CommandPaletteModel palette(buildGlobalPaletteCommands(env()), {}, {});
    palette.setQuery("biology");
    EXPECT_EQ(titles(palette.results()),
              (QStringList{"Add cards to: Biology", "Spaced repetition: Biology", "Test: Biology",
                           "Multiplayer: Biology", "Import Anki deck into: Biology",
                           "Duplicate set: Biology", "Generate audio: Biology",
                           "Generate images: Biology", "Open set: Biology"}));

    // Names are read at every build.
    opener.sets = {{"b1", "Botany"}};
    // Commands keep the titles they were built with, so the rename shows only in a new build. The
    // new model starts without a query, which is why it is set again.
    palette = CommandPaletteModel(buildGlobalPaletteCommands(env()), {}, {});
    palette.setQuery("biology");
    // Nothing is called Biology any more, so the "Ask Mirel" row comes first instead of a stale
    // "Add cards to: Biology".
    EXPECT_TRUE(titles(palette.results()).at(0).startsWith("Ask Mirel"));
}

// Every item the search providers and the features know is one Open entry, however the query
// reaches it: through the group's words or through the item's own.
TEST_F(GlobalPaletteCommands, ASearchListsEachOpenEntryOnce)
{
    // The set, the note and one mindmap share a name on purpose: entries must be told apart by
    // kind, not merged by title.
    opener.sets = {{"s1", "Biology"}};
    mapRows->everyMindmap = {mapRow("m1", "Biology"), mapRow("m2", "Cells")};
    // The index loads after the rows are assigned and before the commands are built; in another
    // order the mindmaps could be missing from the palette.
    test::await(engine->context.service<mindmaps::MindmapIndex>().loadAllMindmaps());
    test::await(engine->context.service<notes::DocumentLibrary>().createEncoded(
        std::nullopt, "Biology", R"({"version":5,"pages":[]})"));
    CommandPaletteModel palette(buildGlobalPaletteCommands(env()), {}, {});
    struct Case {
        const char* query;
        QStringList listed;
    };
    // "open bio" shows that both words must match: it drops "Test: Biology", which "biology" alone
    // lists, and "Open mindmap: Cells", which "Open mindmap" lists.
    const std::vector<Case> cases = {
        {"Open mindmap", {"Open mindmap: Biology", "Open mindmap: Cells"}},
        {"open note", {"Open note: Biology"}},
        {"open bio", {"Open set: Biology", "Open note: Biology", "Open mindmap: Biology"}},
        {"biology",
         {"Add cards to: Biology", "Spaced repetition: Biology", "Test: Biology",
          "Multiplayer: Biology", "Import Anki deck into: Biology", "Duplicate set: Biology",
          "Generate audio: Biology", "Generate images: Biology", "Open set: Biology",
          "Open note: Biology", "Open mindmap: Biology"}},
        // The group matches; its entries are still found, once each.
        {"jump",
         {"Open", "Open set: Biology", "Open note: Biology", "Open mindmap: Biology",
          "Open mindmap: Cells"}},
    };
    for (const Case& c : cases) {
        palette.setQuery(QString::fromUtf8(c.query));
        // Comparing the whole list catches a repeated entry and a wrong order as well as a missing
        // one.
        EXPECT_EQ(titles(palette.results()), c.listed) << c.query;
    }
}

TEST_F(GlobalPaletteCommands, EmptyLibraryGivesEmptyLevels)
{
    const auto root = buildGlobalPaletteCommands(env());
    for (const char* title :
         {"Add cards to set", "Import Anki deck into set", "Start spaced repetition", "Start test",
          "Start multiplayer", "Duplicate set", "Generate audio for all cards in set",
          "Generate images for all cards in set"}) {
        const auto* group = find(root, title);
        ASSERT_NE(group, nullptr) << title;
        // An empty group still has a children list. No list at all would be a different state, and
        // the next line could not dereference it.
        ASSERT_TRUE(group->children.has_value()) << title;
        EXPECT_TRUE(group->children->isEmpty()) << title;
    }
    // A document needs a folder: the library's first one is offered to be made for it.
    for (const auto& [title, child] :
         {std::pair{"Create note in folder", "Create note in: My Library"},
          std::pair{"Create mindmap in folder", "Create mindmap in: My Library"}}) {
        const auto* group = find(root, title);
        ASSERT_NE(group, nullptr) << title;
        ASSERT_TRUE(group->children.has_value()) << title;
        // The size is asserted first, since front() on an empty list is undefined.
        ASSERT_EQ(group->children->size(), 1) << title;
        EXPECT_EQ(group->children->front().title, QString::fromUtf8(child)) << title;
    }
    // With nothing in the library, Open lists only the screens the features make searchable.
    for (const PaletteCommand& open : *find(root, "Open")->children)
        EXPECT_FALSE(open.title.startsWith("Open ")) << open.title.toStdString();
}

TEST_F(GlobalPaletteCommands, ActionsGoThroughTheWindow)
{
    opener.sets = {{"s1", "Spanish"}};
    opener.folders = {{"f1", "Term 1"}};
    // find() returns pointers into this tree, nested children included, so root has to stay alive
    // while they are used.
    const auto root = buildGlobalPaletteCommands(env());

    find(root, "Spaced repetition: Spanish")->action();
    find(root, "Test: Spanish")->action();
    find(root, "Search shared & public decks")->action();
    find(root, "Go to Library")->action();
    find(root, "Open set: Spanish")->action();
    find(root, "Open folder: Term 1")->action();
    find(root, "Create mindmap in: Term 1")->action();
    find(root, "Profile & settings")->action();
    // Eight actions give nine calls: the deck search and "Go to Library" together record
    // popToFirst, tab 2 and tab 1, and the other six record one open each.
    EXPECT_EQ(opener.calls, (QStringList{"open studyDueCards s1", "open startTest s1", "popToFirst",
                                         "tab 2", "tab 1", "open set s1", "open folder f1",
                                         "open newMindmap f1", "open profileSettings"}));
    // What a placeholder would be titled while no feature provides the screen.
    EXPECT_EQ(opener.placeholderTitles, (QStringList{"Spaced repetition", "Test", "Set", "Folder",
                                                     "Mind-map editor", "Profile & settings"}));

    EXPECT_EQ(find(root, "Start focus session")->shortcutHint, "F");
    EXPECT_FALSE(find(root, "Go to Today")->primary);

    // Without a window to open screens in, a titled placeholder is pushed.
    CommandEnvironment bare = this->env();
    // Cleared before the build, so the commands are made from an environment that has no way to
    // open screens.
    bare.openScreen = nullptr;
    find(buildGlobalPaletteCommands(bare), "Start focus session")->action();
    // Exactly one also shows that the actions above, which had openScreen, pushed no placeholder
    // of their own.
    ASSERT_EQ(opener.pushed.size(), 1);
    // The focus command is the F key's too; its page is titled as the key's always was.
    EXPECT_EQ(opener.pushed.last()->findChild<QLabel*>("placeholderTitle")->text(), "Focus");
}

TEST_F(GlobalPaletteCommands, PerItemGroupsKeepTheLibrarysOrder)
{
    // Neither the names nor the ids are in alphabetical order, so sorting by either would change
    // the result and fail the test.
    opener.sets = {{"b1", "Biology"}, {"c2", "Chemistry"}, {"a3", "Anatomy"}};
    const auto root = buildGlobalPaletteCommands(env());
    // Dereferences without a check: the group must exist and have a children list.
    const auto childTitles = [&](const char* group) {
        return titles(*find(root, group)->children);
    };
    EXPECT_EQ(childTitles("Start test"),
              (QStringList{"Test: Biology", "Test: Chemistry", "Test: Anatomy"}));
    for (const char* group :
         {"Add cards to set", "Start spaced repetition", "Start multiplayer",
          "Import Anki deck into set", "Duplicate set", "Generate audio for all cards in set",
          "Generate images for all cards in set"}) {
        const QStringList names = childTitles(group);
        ASSERT_EQ(names.size(), 3) << group;
        EXPECT_TRUE(names[0].endsWith("Biology") && names[1].endsWith("Chemistry") &&
                    names[2].endsWith("Anatomy"))
            << group << ": " << names.join(", ").toStdString();
    }
    // Each child opens its own set.
    find(root, "Duplicate set: Anatomy")->action();
    // Anatomy is the last of the three sets; a command bound to the first one would record b1
    // instead.
    EXPECT_EQ(opener.calls, QStringList{"open duplicateSet a3"});
}

TEST_F(GlobalPaletteCommands, FreeTextCreatesAndOpens)
{
    const auto env = this->env();
    CommandPaletteModel palette(buildGlobalPaletteCommands(env), buildGlobalFreeTextTemplates(env),
                                {});
    struct Case {
        const char* query;
        const char* title;
        QStringList calls;
    };
    // The prefix matches in either case and the name is trimmed: "Create Folder  Term 2 " gives
    // "Term 2". The opened id, such as new-set, is not in the query, and the create call comes
    // before the open.
    const std::vector<Case> cases = {
        {"new set Cell Biology",
         "Create set: \"Cell Biology\"",
         {"createSet Cell Biology", "open set new-set"}},
        {"Create Folder  Term 2 ",
         "Create folder: \"Term 2\"",
         {"createFolder Term 2", "open folder new-folder"}},
    };
    for (const auto& c : cases) {
        // The opener is shared by the cases, so the calls of the previous one are dropped first.
        opener.calls.clear();
        palette.setQuery(QString::fromUtf8(c.query));
        ASSERT_EQ(palette.results().at(0).title, QString::fromUtf8(c.title));
        palette.choose(0).run();
        EXPECT_EQ(opener.calls, c.calls) << c.query;
    }
}

// The "Import" group lists the importers the features registered for the palette, in their
// order, and nothing else (the document and picture imports are not offered there).
TEST_F(GlobalPaletteCommands, TheImportGroupListsTheRegisteredImporters)
{
    // Without a set there would be no "Import Anki deck into: Biology" child to look up below.
    opener.sets = {{"b1", "Biology"}};
    auto env = this->env();
    const auto root = buildGlobalPaletteCommands(env);
    const PaletteCommand* group = find(root, "Import");
    ASSERT_TRUE(group && group->children);
    EXPECT_EQ(titles(*group->children),
              (QStringList{"Import Anki deck (new set)", "Import Anki deck into set",
                           "Import Vovava CSV"}));
    // The set's own name ends the keywords in lower case, after the words common to the importer.
    EXPECT_EQ(find(root, "Import Anki deck into: Biology")->keywords,
              (QStringList{"anki", "apkg", "deck", "import", "biology"}));
    find(root, "Import Anki deck (new set)")->action();
    find(root, "Import Anki deck into: Biology")->action();
    find(root, "Import Vovava CSV")->action();
    // Both Anki commands open the same screen; only the one made for a set passes an id, b1.
    EXPECT_EQ(opener.calls,
              (QStringList{"open ankiImport", "open ankiImport b1", "open vovavaCsvImport"}));
    EXPECT_EQ(opener.placeholderTitles,
              (QStringList{"Anki import", "Anki import", "Import Vovava CSV"}));

    // A file importer that is not for the palette is still found by its file type.
    EXPECT_EQ(registry->importersFor("lecture.PDF").size(), 1);
    // root and group come from the earlier build and are unaffected. The new build keeps the
    // "Import" group, with an empty list of children.
    env.importers = {};
    EXPECT_TRUE(find(buildGlobalPaletteCommands(env), "Import")->children->isEmpty());
}

} // namespace
} // namespace tavora
