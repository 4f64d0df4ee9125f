/*
 * Builds the global palette tree against a recording window and checks both what it lists and what
 * its commands do. FakeOpener supplies an environment whose callbacks append to `calls` and keep
 * created pages in `pushed`. The tests either put the tree into a CommandPaletteModel, to see the
 * rows a user would get, or walk the raw tree with find() and run an action. The callbacks point
 * back into the FakeOpener, so it has to outlive the actions run from a tree built on it.
 */
#include "src/core/keyboard/global_commands.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "src/core/keyboard/command_palette.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// A window's worth of seams that records what the commands do.
struct FakeOpener {
    QList<LibraryItemRef> sets;
    QList<LibraryItemRef> folders;
    QStringList calls;
    QList<QWidget*> pushed;

    // No window takes the pushed pages, so the fake owns them and deletes them when the test ends.
    ~FakeOpener() { qDeleteAll(pushed); }

    CommandEnvironment env()
    {
        CommandEnvironment e;
        // Reads the member at call time, not when env() runs, so a test can change `sets` and have
        // the next build see it.
        e.sets = [this] { return sets; };
        e.folders = [this] { return folders; };
        e.push = [this](QWidget* page) {
            pushed << page;
            calls << "push " + page->objectName();
        };
        e.popToFirst = [this] { calls << "popToFirst"; };
        e.selectTab = [this](int tab) { calls << QString("tab %1").arg(tab); };
        // The id returned here is the one the command should open next: creating a set must be
        // followed by "push set new-set".
        e.createSet = [this](QString name) {
            calls << "createSet " + name;
            return QString("new-set");
        };
        e.createFolder = [this](QString name) {
            calls << "createFolder " + name;
            return QString("new-folder");
        };
        e.setPage = [](QString id) {
            auto* page = new QLabel;
            page->setObjectName("set " + id);
            return static_cast<QWidget*>(page);
        };
        // The suffix makes the `dark` flag visible in the recorded name, so an expected "push
        // folder new-folder" also checks that the flag was false.
        e.folderPage = [](QString id, bool dark) {
            auto* page = new QLabel;
            page->setObjectName("folder " + id + (dark ? " dark" : ""));
            return static_cast<QWidget*>(page);
        };
        e.startTest = [this](QString id) { calls << "test " + id; };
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

// Searches depth first, testing a command before its children, and returns the first match or
// null. The pointer leads into the given list, so the list must stay alive and unchanged while it
// is used; callers keep the tree in a const local for that reason.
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

TEST(GlobalCommands, RootListsScreenCommandsThenPrimaryGroups)
{
    FakeOpener opener;
    auto env = opener.env();
    env.screenCommands = [] {
        PaletteCommand own;
        own.title = "Rename folder";
        return QList<PaletteCommand>{own};
    };
    const CommandPaletteModel palette(buildGlobalPaletteCommands(env), {}, {});
    // No query is set, so entries that are not primary must be missing from this exact list,
    // although the tree does hold some, such as "Go to Today".
    EXPECT_EQ(
        titles(palette.results()),
        (QStringList{"Rename folder", "Create", "Open", "Start spaced repetition", "Start test",
                     "Start multiplayer", "Import", "Search shared & public decks",
                     "What's due to study", "Start focus session", "Profile & settings"}));
    EXPECT_TRUE(palette.showsToggle());
}

TEST(GlobalCommands, OneSetIsListedInEveryGroupInOrder)
{
    FakeOpener opener;
    opener.sets = {{"b1", "Biology"}};
    CommandPaletteModel palette(buildGlobalPaletteCommands(opener.env()), {}, {});
    palette.setQuery("biology");
    // "Open set: Biology" is expected twice: once from the Open group and once, at the end, from
    // the navigation commands that are repeated for the flat search.
    EXPECT_EQ(
        titles(palette.results()),
        (QStringList{"Add cards to: Biology", "Open set: Biology", "Spaced repetition: Biology",
                     "Test: Biology", "Multiplayer: Biology", "Import Anki deck into: Biology",
                     "Duplicate set: Biology", "Generate audio: Biology",
                     "Generate images: Biology", "Open set: Biology"}));

    // Names are read at every build.
    opener.sets = {{"b1", "Botany"}};
    // The model holds the tree it was given, so the renamed set shows up only after a rebuild.
    palette = CommandPaletteModel(buildGlobalPaletteCommands(opener.env()), {}, {});
    palette.setQuery("biology");
    // With the set now called Botany, no set command matches and the "Ask" row moves up to first
    // place.
    EXPECT_TRUE(titles(palette.results()).at(0).startsWith("Ask Mirel"));
}

TEST(GlobalCommands, EmptyLibraryGivesEmptyLevels)
{
    FakeOpener opener;
    const auto root = buildGlobalPaletteCommands(opener.env());
    for (const char* title :
         {"Add cards to set", "Import Anki deck into set", "Start spaced repetition", "Start test",
          "Start multiplayer", "Duplicate set", "Generate audio for all cards in set",
          "Generate images for all cards in set", "Create note in folder",
          "Create mindmap in folder", "Open"}) {
        const auto* group = find(root, title);
        ASSERT_NE(group, nullptr) << title;
        // A present but empty list is what makes the entry open an empty level; without it the
        // entry would count as a plain command. The assertion also guards the dereference on the
        // next line.
        ASSERT_TRUE(group->children.has_value()) << title;
        EXPECT_TRUE(group->children->isEmpty()) << title;
    }
}

TEST(GlobalCommands, ActionsGoThroughTheWindow)
{
    FakeOpener opener;
    opener.sets = {{"s1", "Spanish"}};
    const auto root = buildGlobalPaletteCommands(opener.env());

    find(root, "Test: Spanish")->action();
    find(root, "Search shared & public decks")->action();
    find(root, "Go to Library")->action();
    find(root, "Open set: Spanish")->action();
    // The comparison covers order as well as content, since all the callbacks write to the one
    // list.
    EXPECT_EQ(opener.calls,
              (QStringList{"test s1", "popToFirst", "tab 2", "tab 1", "push set s1"}));

    // A flow that is not there yet shows a titled placeholder instead.
    opener.calls.clear();
    find(root, "Profile & settings")->action();
    // Clearing `calls` leaves `pushed` alone, so the set page opened above is still the first of
    // the two pages and the placeholder is the last.
    ASSERT_EQ(opener.pushed.size(), 2);
    EXPECT_EQ(opener.pushed.last()->findChild<QLabel*>("placeholderTitle")->text(),
              "Profile & settings");

    EXPECT_EQ(find(root, "Start focus session")->shortcutHint, "F");
    EXPECT_FALSE(find(root, "Go to Today")->primary);
}

TEST(GlobalCommands, FreeTextCreatesAndOpens)
{
    FakeOpener opener;
    const auto env = opener.env();
    CommandPaletteModel palette(buildGlobalPaletteCommands(env), buildGlobalFreeTextTemplates(env),
                                {});
    struct Case {
        const char* query;
        const char* title;
        QStringList calls;
    };
    // The second query has capitals, a doubled blank and a trailing blank: the prefix must match
    // regardless of case, and the name must reach the callback trimmed, as "Term 2".
    const std::vector<Case> cases = {
        {"new set Cell Biology",
         "Create set: \"Cell Biology\"",
         {"createSet Cell Biology", "push set new-set"}},
        {"Create Folder  Term 2 ",
         "Create folder: \"Term 2\"",
         {"createFolder Term 2", "push folder new-folder"}},
    };
    for (const auto& c : cases) {
        // All cases share one fake, so the record is emptied to keep the calls of one case out of
        // the next.
        opener.calls.clear();
        palette.setQuery(QString::fromUtf8(c.query));
        ASSERT_EQ(palette.results().at(0).title, QString::fromUtf8(c.title));
        // Running the top row must create the item first and then open the page for the id that
        // the create callback returned.
        palette.choose(0).run();
        EXPECT_EQ(opener.calls, c.calls) << c.query;
    }
}

} // namespace
} // namespace tavora
