/*
 * Runs the open commands against an environment with two hand-written search providers and checks
 * their labels, keywords and order, also without a home state. Opened screens are recorded as
 * strings, so one comparison covers which requests were made and in what order.
 */
#include "src/shell/nav_commands.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

// The environment's push and openScreen callbacks hold a pointer to this object, so it has to
// outlive every call made through the environment or a command's action.
struct NavWorld {
    QStringList calls;
    QList<QWidget*> pushed;

    ~NavWorld() { qDeleteAll(pushed); }

    CommandEnvironment env()
    {
        CommandEnvironment e;
        // The library's providers: its folders, then its sets.
        e.searchProviders = [] {
            SearchProvider folders{.id = "folders", .needsHomeState = true};
            folders.search = [](const QString&) {
                return QList<SearchResult>{{"Inbox",
                                            "folder",
                                            "folder",
                                            {"open", "folder"},
                                            screens::folderRequest("f1")}};
            };
            SearchProvider sets{.id = "sets"};
            sets.search = [](const QString&) {
                return QList<SearchResult>{{"Spanish",
                                            "set",
                                            "style",
                                            {"open", "set", "deck"},
                                            screenRequest("set", "Set", {{"setId", "s1"}})}};
            };
            return QList<SearchProvider>{folders, sets};
        };
        e.sets = [] { return QList<LibraryItemRef>{{"s1", "Spanish"}}; };
        e.push = [this](QWidget* page) {
            pushed << page;
            calls << "push " + page->objectName();
        };
        e.openScreen = [this](ScreenRequest r) -> QWidget* {
            // Joins the screen, whichever id the request carries and a mark for dark. A folder
            // request has dark set to false by default, so it is recorded as "open folder f1".
            calls << "open " + r.screen + " " + r.text("setId") + r.text("folderId") +
                         (r.args.value("dark").toBool() ? " dark" : "");
            return nullptr;
        };
        return e;
    }
};

TEST(NavCommands, ListsEveryKindInOrder)
{
    NavWorld world;
    auto env = world.env();
    const auto commands = buildAppNavCommands(env);
    QStringList labels;
    for (const auto& c : commands)
        labels << c.label + " [" + c.icon + "]";
    EXPECT_EQ(labels, (QStringList{"Open folder: Inbox [folder]", "Open set: Spanish [style]"}));
    EXPECT_EQ(commands.at(1).keywords, (QStringList{"open", "set", "deck", "go to", "jump"}));
    commands.at(0).action();
    commands.at(1).action();
    EXPECT_EQ(world.calls, (QStringList{"open folder f1", "open set s1"}));

    // The folder provider needs a home state and is now skipped, which moves the set from second
    // place to first.
    env.hasHomeState = false;
    EXPECT_EQ(buildAppNavCommands(env).at(0).label, "Open set: Spanish");
}

} // namespace
} // namespace tavora
