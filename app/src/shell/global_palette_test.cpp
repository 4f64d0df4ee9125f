/*
 * Tests the palette end to end, by sending key events to a window that holds a router view.
 * ShellWindow connects the router, the palette's action and recorders for selected tabs and asked
 * questions. The tests go to a path, press the shortcut on the current page, and look for an open
 * dialog or for what a chosen entry did to the router.
 */
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "src/routing/app_router.h"
#include "src/shell/command_palette.h"
#include "src/shell/global_commands.h"
#include "src/shell/window_actions.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// A window as the root will assemble it: the router's view with the palette's action.
struct ShellWindow {
    QWidget window;
    PlatformStorage storage;
    QList<int> tabs;
    QStringList asked;
    // Declared after `storage`, which its initializer takes, and after `tabs`, which the services'
    // callback writes to.
    AppRouterDelegate delegate{services(), storage};
    AppRouterView* view = nullptr;

    RouterServices services()
    {
        RouterServices s;
        s.isSignedIn = [] { return true; };
        s.selectTab = [this](int tab) { tabs << tab; };
        return s;
    }

    ShellWindow()
    {
        view = new AppRouterView(delegate, {}, &window);
        view->resize(800, 600);
        window.resize(800, 600);
        new WindowActions(
            {paletteAction([this] {
                // Made anew at each key press, with the navigator looked up at that moment, since
                // it depends on the page shown. Only selectTab is set; push and pop are left for
                // openGlobalPalette to fill in.
                CommandEnvironment env;
                env.selectTab = [this](int tab) { tabs << tab; };
                openGlobalPalette(view->navigator(), env, [this](const QString& q) { asked << q; });
            })},
            [] { return CommandEnvironment{}; }, &window);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. The wait ends as soon as the window is active,
        // and fails after 60 seconds.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }

    void go(const char* path)
    {
        test::await(delegate.setNewRoutePath({QString::fromUtf8(path), std::nullopt}));
        test::drainEvents();
        // Focus is set only after the route has settled, when the current page is the new one.
        view->currentPage()->setFocus();
    }

    CommandPaletteDialog* palette() const
    {
        // A dismissed dialog can remain a child of the window for a while, so finished ones are
        // passed over.
        for (auto* d : window.findChildren<CommandPaletteDialog*>())
            if (!d->isDone())
                return d;
        return nullptr;
    }
};

TEST(GlobalPalette, ControlKOpensOverTheNavigatorOnly)
{
    for (const auto modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
        ShellWindow w;
        w.go("/set/s1");
        QTest::keyClick(w.view->currentPage(), Qt::Key_K, modifier);
        ASSERT_NE(w.palette(), nullptr);
        // Closed before moving on, so that a palette found later could not be this one.
        w.palette()->dismiss();
        test::drainEvents();

        // This route and the next show pages without a navigator, so the shortcut arrives but
        // openGlobalPalette returns without making a dialog.
        w.go("/join/abc");
        QTest::keyClick(w.view->currentPage(), Qt::Key_K, modifier);
        EXPECT_EQ(w.palette(), nullptr);
        w.go("/download");
        QTest::keyClick(w.view->currentPage(), Qt::Key_K, modifier);
        EXPECT_EQ(w.palette(), nullptr);
    }
}

TEST(GlobalPalette, SearchSharedDecksReturnsToHomeOnSearch)
{
    ShellWindow w;
    w.go("/set/s1");
    QTest::keyClick(w.view->currentPage(), Qt::Key_K, Qt::ControlModifier);
    auto* palette = w.palette();
    ASSERT_NE(palette, nullptr);
    // The words are enough to put the shared decks entry first, and Return runs it: back to the
    // first page, then tab 2. The list {2} also shows that the tab was selected exactly once.
    QTest::keyClicks(palette->queryField(), "shared public");
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    test::drainEvents();
    EXPECT_EQ(w.palette(), nullptr);
    EXPECT_EQ(w.delegate.currentConfiguration(), "/");
    EXPECT_EQ(w.view->navigator()->depth(), 1);
    EXPECT_EQ(w.tabs, QList<int>{2});
}

} // namespace
} // namespace tavora
