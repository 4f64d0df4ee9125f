#include "src/shell/global_commands.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shell/command_palette.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// The library's folders and sets providers, over fixed lists.
QList<SearchProvider> libraryProviders(const QList<LibraryItemRef>& folders,
                                       const QList<LibraryItemRef>& sets)
{
    SearchProvider folderProvider{.id = "folders", .needsHomeState = true};
    folderProvider.search = [folders](const QString&) {
        QList<SearchResult> out;
        for (const LibraryItemRef& folder : folders)
            out << SearchResult{folder.name,
                                "folder",
                                "folder",
                                {"open", "folder"},
                                screens::folderRequest(folder.id)};
        return out;
    };
    SearchProvider setProvider{.id = "sets"};
    setProvider.search = [sets](const QString&) {
        QList<SearchResult> out;
        for (const LibraryItemRef& set : sets)
            out << SearchResult{set.name,
                                "set",
                                "style",
                                {"open", "set", "deck"},
                                screenRequest("set", "Set", {{"setId", set.id}})};
        return out;
    };
    return {folderProvider, setProvider};
}

// A window's worth of seams that records what the commands do.
struct FakeOpener {
    QList<LibraryItemRef> sets;
    QList<LibraryItemRef> folders;
    QStringList calls;
    QStringList placeholderTitles;
    QList<QWidget*> pushed;

    ~FakeOpener() { qDeleteAll(pushed); }

    CommandEnvironment env()
    {
        CommandEnvironment e;
        e.sets = [this] { return sets; };
        // The import feature's importers that the palette offers.
        e.importers = [] {
            FileConverter anki{.id = "ankiPackage",
                               .title = "Import Anki deck (new set)",
                               .icon = "upload_file",
                               .keywords = {"anki", "apkg", "deck", "import", "new"},
                               .request = screenRequest("ankiImport", "Anki import"),
                               .inPalette = true,
                               .intoSetTitle = "Import Anki deck into set",
                               .intoSetPrefix = "Import Anki deck into: ",
                               .intoSetKeywords = {"anki", "apkg", "deck", "import", "existing"},
                               .intoSetItemKeywords = {"anki", "apkg", "deck", "import"}};
            FileConverter csv{.id = "vovavaCsv",
                              .title = "Import Vovava CSV",
                              .icon = "table_view",
                              .keywords = {"csv", "zuvire", "vocabulary", "import"},
                              .request = screenRequest("vovavaCsvImport", "Import Vovava CSV"),
                              .inPalette = true};
            FileConverter document{.id = "document",
                                   .request = screenRequest("documentImport", "Generate")};
            return QList<FileConverter>{anki, csv, document};
        };
        // The library's search providers answer with the same folders and sets.
        e.searchProviders = [this] { return libraryProviders(folders, sets); };
        e.folders = [this] { return folders; };
        e.push = [this](QWidget* page) {
            pushed << page;
            calls << "push " + page->objectName();
        };
        e.popToFirst = [this] { calls << "popToFirst"; };
        e.selectTab = [this](int tab) { calls << QString("tab %1").arg(tab); };
        e.createSet = [this](QString name) {
            calls << "createSet " + name;
            return QString("new-set");
        };
        e.createFolder = [this](QString name) {
            calls << "createFolder " + name;
            return QString("new-folder");
        };
        // The window opens every screen by id; the placeholder titles go along.
        e.openScreen = [this](ScreenRequest r) -> QWidget* {
            QString line = "open " + r.screen;
            for (const char* key : {"setId", "folderId"})
                if (r.has(key))
                    line += " " + r.text(key);
            if (r.args.value("dark").toBool())
                line += " dark";
            calls << line;
            placeholderTitles << r.title;
            return nullptr;
        };
        return e;
    }
};

QStringList titles(const QList<PaletteCommand>& commands)
{
    QStringList out;
    for (const auto& c : commands)
        out << c.title;
    return out;
}

const PaletteCommand* find(const QList<PaletteCommand>& commands, const QString& title)
{
    for (const auto& c : commands) {
        if (c.title == title)
            return &c;
        if (c.children)
            if (const auto* inner = find(*c.children, title))
                return inner;
    }
    return nullptr;
}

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
    const CommandPaletteModel bare(buildGlobalPaletteCommands(env), {}, {});
    EXPECT_EQ(titles(bare.results()),
              (QStringList{"Rename folder", "Create", "Open", "Search shared & public decks"}));
    EXPECT_TRUE(bare.showsToggle());

    // A feature's group between Open and the search, with its command; one into Create.
    env.paletteGroups = [] {
        return QList<PaletteGroup>{{"study", "Study", "school", {}, 300, std::nullopt}};
    };
    env.featureCommands = [](const CommandEnvironment&) {
        PaletteCommand test;
        test.title = "Start test";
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
    EXPECT_EQ(root.last().title, "Practice typing");
    const auto* open = find(root, "Open");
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
    const int before = backend().syncRequests;
    CommandEnvironment env;
    env.useRepository(repo());
    find(buildGlobalPaletteCommands(env), "Force sync")->action();
    EXPECT_EQ(backend().syncRequests, before + 1);
}

} // namespace
} // namespace tavora
