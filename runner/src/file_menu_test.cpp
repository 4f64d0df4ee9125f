/*
 * Runs the menu installers against real QMenuBar objects and compares the resulting titles in
 * order. A table of starting bars covers where New Window lands, and each case calls the installer
 * twice to show that the second call changes nothing. The quit items are tested on one bar that
 * goes from empty to complete. Items are also triggered, which proves that each is wired to its
 * own callback. The menu bars are widgets, so a QApplication must exist before these tests run.
 */
#include "src/file_menu.h"

#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace tavora::runner {
namespace {

QStringList topTitles(QMenuBar& bar)
{
    QStringList out;
    for (QAction* a : bar.actions())
        out.append(a->text());
    return out;
}

// The index must name a top-level action that has a menu, since menu() is dereferenced without a
// check. Separators show up as empty strings.
QStringList fileItems(QMenuBar& bar, int index)
{
    QStringList out;
    for (QAction* a : bar.actions().at(index)->menu()->actions())
        out.append(a->text());
    return out;
}

TEST(FileMenuTest, InstallsNewWindowOnceInTheRightPlace)
{
    struct Case {
        const char* name;
        QStringList menus;        // existing top-level menus ("File*" = File without submenu)
        QStringList fileItems;    // existing items of the File menu, if there is one
        QStringList expectedTop;
        int fileIndex;            // index of the File menu holding New Window afterwards
        QStringList expectedFile;
        bool installs;
    };
    // In the last case the bare File item has no menu, so it does not count as the File menu. The
    // bar holds one item, the new menu is appended after it, and New Window is found at index 1,
    // not 0.
    const std::vector<Case> cases = {
        {"empty bar", {}, {}, {"File"}, 0, {"New Window"}, true},
        {"application menu only", {"Tavora"}, {}, {"Tavora", "File"}, 1, {"New Window"}, true},
        {"two menus", {"Tavora", "Help"}, {}, {"Tavora", "File", "Help"}, 1, {"New Window"}, true},
        {"File exists", {"Tavora", "File"}, {"Open", "Close"}, {"Tavora", "File"}, 1,
         {"New Window", "Open", "Close"}, true},
        {"already installed", {"File"}, {"New Window", "Open"}, {"File"}, 0,
         {"New Window", "Open"}, false},
        {"File without submenu", {"File*"}, {}, {"File", "File"}, 1, {"New Window"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMenuBar bar;
        for (const QString& title : c.menus) {
            // A plain action has the title but no submenu, which is the state that the asterisk
            // stands for.
            if (title == "File*") {
                bar.addAction("File");
                continue;
            }
            QMenu* menu = bar.addMenu(title);
            if (title == "File")
                for (const QString& item : c.fileItems)
                    menu->addAction(item);
        }
        int opened = 0;
        EXPECT_EQ(ensureFileMenu(&bar, &bar, [&]() { ++opened; }), c.installs);
        EXPECT_EQ(topTitles(bar), c.expectedTop);
        EXPECT_EQ(fileItems(bar, c.fileIndex), c.expectedFile);

        // A second check never adds a second item.
        EXPECT_FALSE(ensureFileMenu(&bar, &bar, [&]() { ++opened; }));
        EXPECT_EQ(fileItems(bar, c.fileIndex), c.expectedFile);

        QAction* item = bar.actions().at(c.fileIndex)->menu()->actions().first();
        // Where the item was there beforehand, the test itself made it, without a shortcut or a
        // callback, so there is nothing to trigger.
        if (c.installs) {
            EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
            item->trigger();
            // One click counts once, although two callbacks were passed in: the one from the
            // second call was never connected.
            EXPECT_EQ(opened, 1);
        }
    }
}

// Linux has no application menu: the File menu itself closes the window and quits.
TEST(FileMenuTest, EndsTheFileMenuWithCloseAndQuitOnce)
{
    QMenuBar bar;
    int closed = 0;
    int quit = 0;
    const auto onClose = [&]() { ++closed; };
    const auto onQuit = [&]() { ++quit; };
    EXPECT_FALSE(ensureQuitItems(&bar, &bar, onClose, onQuit)) << "no File menu yet";
    // The null context does no harm here because the function returns before it connects anything.
    EXPECT_FALSE(ensureQuitItems(nullptr, nullptr, onClose, onQuit));

    ensureFileMenu(&bar, &bar, []() {});
    EXPECT_TRUE(ensureQuitItems(&bar, &bar, onClose, onQuit));
    EXPECT_FALSE(ensureQuitItems(&bar, &bar, onClose, onQuit));
    // The File menu check that runs at every activation leaves them where they are.
    EXPECT_FALSE(ensureFileMenu(&bar, &bar, []() {}));
    // The separator is the empty title at index 1, which puts Close Window at 2 and Quit Tavora at
    // 3 for the checks below.
    EXPECT_EQ(fileItems(bar, 0), (QStringList{"New Window", "", "Close Window", "Quit Tavora"}));

    const QList<QAction*> items = bar.actions().at(0)->menu()->actions();
    EXPECT_EQ(items.at(2)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(items.at(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    items.at(2)->trigger();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(quit, 0);
    items.at(3)->trigger();
    EXPECT_EQ(quit, 1);
}

TEST(FileMenuTest, NoMenuBarInstallsNothing)
{
    EXPECT_FALSE(ensureFileMenu(nullptr, nullptr, []() {}));
}

} // namespace
} // namespace tavora::runner
