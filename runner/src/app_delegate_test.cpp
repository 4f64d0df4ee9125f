/*
 * Drives a real AppDelegate with real windows and engines, on a temporary folder and with the quit
 * and open-file callbacks replaced. The tests reach it as the program does, through channel calls,
 * menu actions, window closing and links, and then check windows, engines and the number of quit
 * requests. Most follow the start order of the program: create the main window, show it, then
 * finish launching. What happens on a later turn of the event loop, such as the App's root
 * appearing or a closed window being deleted, is waited for with runUntil or drainEvents.
 */
#include "src/app_delegate.h"

#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/calendar_plugin.h"
#include "src/core/app_plugins.h"
#include "src/plugin_registrant.h"
#include "tests/support/test_support.h"

namespace tavora::runner {
namespace {

using Kind = MethodResult::Kind;

// Members outlive the locals of a test body, so the folder and the counter are still there when
// the delegate is destroyed.
class AppDelegateTest : public ::testing::Test {
protected:
    // Quitting only raises a counter, so a test can go on after the last window closes and check
    // that quit was asked for exactly once.
    AppDelegate::Options options()
    {
        AppDelegate::Options o;
        o.paths = AppPaths::under(m_dir.path());
        o.quit = [this]() { ++m_quits; };
        o.openFile = [](const QString&) { return true; };
        return o;
    }

    // Calls a method without arguments and waits for its reply, so tests can compare results
    // directly.
    static MethodResult call(Engine* engine, const QString& channel, const QString& method)
    {
        return test::await(engine->context()->channels().invoke(channel, method));
    }

    // The App's root, which its entry point puts into the window's view.
    static QWidget* appRoot(EngineWindow* window)
    {
        return window->findChild<QWidget*>(QStringLiteral("tavoraRoot"));
    }

    QTemporaryDir m_dir;
    int m_quits = 0;
};

TEST_F(AppDelegateTest, MainWindowRunsItsEngineWithPluginsAndChannels)
{
    AppDelegate delegate(options());
    EngineWindow* main = delegate.createMainWindow();
    main->show();
    delegate.applicationDidFinishLaunching();

    EXPECT_EQ(main->windowTitle(), "Tavora");
    EXPECT_EQ(main->minimumSize(), QSize(1100, 700));
    // The delegate's guarded engine pointer must name the engine the window owns, as links and the
    // window channel go through it.
    EXPECT_EQ(delegate.mainWindowEngine(), main->engine());

    // The App's entry point runs on the next turn of the loop and fills the view.
    ASSERT_TRUE(test::runUntil([&]() { return appRoot(main) != nullptr; }));
    // Ties the root widget to this window's engine and not just to some engine.
    EXPECT_EQ(EngineContext::of(appRoot(main)), main->engine()->context());

    QStringList expectedKeys;
    for (const PluginSpec& spec : pluginSpecs())
        expectedKeys.append(QString::fromLatin1(spec.key));
    // Pins the number of plugins; a plugin added or removed needs this number changed, and the one
    // in the extra-window test.
    EXPECT_EQ(expectedKeys.size(), 22);
    // Compares whole lists, so the order of registration counts as well.
    EXPECT_EQ(main->engine()->context()->plugins().keys(), expectedKeys);
    // The App's halves were installed over them before its entry point ran.
    const auto* appHalves = main->engine()->context()->findService<AppPlugins>();
    ASSERT_NE(appHalves, nullptr);
    EXPECT_EQ(appHalves->names().size(), 9);
    EXPECT_TRUE(main->engine()->context()->channels().hasHandler(kCalendarChannel));

    // NotImplemented shows that the channel has a handler that refused the name; without a handler
    // the kind would be MissingHandler.
    EXPECT_EQ(call(main->engine(), "tavora/window", "somethingElse").kind, Kind::NotImplemented);

    // The File menu item exists once, however often the program becomes active.
    delegate.runLaunchSetup();
    // The launch set-up just above returns early the second time, but each activation goes through
    // the menus again, which is where a duplicate item could come from.
    delegate.applicationDidBecomeActive();
    delegate.applicationDidBecomeActive();
    int newWindowItems = 0;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                newWindowItems += item->text() == "New Window" ? 1 : 0;
    EXPECT_EQ(newWindowItems, 1);
}

// Follows three windows from opening to the last close, checking after each close which engine is
// gone and whether quit was asked for.
TEST_F(AppDelegateTest, ExtraWindowsHaveTheirOwnEnginesAndCloseIndependently)
{
    AppDelegate delegate(options());
    EngineWindow* main = delegate.createMainWindow();
    main->show();
    delegate.applicationDidFinishLaunching();

    // One window from the window channel, one from the File menu's item (Ctrl+N).
    EXPECT_EQ(call(main->engine(), "tavora/window", "openNewWindow").kind, Kind::Success);
    // Takes the first item of the last menu found, so the test depends on New Window standing
    // first there. An empty menu gives null, which the assertion catches.
    QAction* newWindow = nullptr;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu())
            newWindow = top->menu()->actions().value(0);
    ASSERT_NE(newWindow, nullptr);
    newWindow->trigger();

    ASSERT_EQ(delegate.extraWindowControllers().size(), 2u);
    EXPECT_EQ(delegate.windowCount(), 3);
    EngineWindow* first = delegate.extraWindowControllers()[0].get();
    EngineWindow* second = delegate.extraWindowControllers()[1].get();
    EXPECT_EQ(first->engine()->name(), "TavoraExtraWindow");
    EXPECT_EQ(first->size(), QSize(1280, 800));
    // Separate contexts are what let one window close without disturbing the others.
    EXPECT_NE(first->engine()->context(), second->engine()->context());
    EXPECT_NE(first->engine()->context(), main->engine()->context());
    EXPECT_EQ(first->engine()->context()->plugins().size(), 22);
    EXPECT_TRUE(first->engine()->context()->channels().hasHandler(kCalendarChannel));
    // The window channel lives on the main engine only.
    EXPECT_EQ(call(first->engine(), "tavora/window", "openNewWindow").kind, Kind::MissingHandler);
    ASSERT_TRUE(test::runUntil([&]() { return appRoot(second) != nullptr; }));

    // Guarded pointers turn null when their object is deleted, so deletion can be checked without
    // touching freed memory.
    QPointer<EngineContext> firstContext = first->engine()->context();
    QPointer<EngineContext> secondContext = second->engine()->context();
    QPointer<EngineWindow> firstWindow = first;
    first->close();
    // The window is deleted through deleteLater, so it goes only when pending events are handled.
    test::drainEvents();
    EXPECT_TRUE(firstContext.isNull());
    EXPECT_TRUE(firstWindow.isNull());
    EXPECT_FALSE(secondContext.isNull());
    // With the first entry erased, the second window has moved to index 0.
    ASSERT_EQ(delegate.extraWindowControllers().size(), 1u);
    EXPECT_EQ(delegate.extraWindowControllers()[0].get(), second);
    EXPECT_EQ(m_quits, 0);

    // The main window closing leaves the program running while an extra window is open;
    // the last window closing ends it.
    main->close();
    // One extra window is left at this point, so the count is 1 and nothing quits.
    EXPECT_EQ(m_quits, 0);
    // The main window is only hidden, so its plain pointer and its engine can still be used.
    EXPECT_NE(main->engine()->context(), nullptr);
    second->close();
    test::drainEvents();
    EXPECT_TRUE(secondContext.isNull());
    // No extra window and a hidden main one add up to zero: the one quit request of this test.
    EXPECT_EQ(m_quits, 1);
}

// Without an application menu or a tray, the File menu is how a window closes and the program
// ends.
TEST_F(AppDelegateTest, FileMenuClosesItsOwnWindowAndQuits)
{
    AppDelegate delegate(options());
    EngineWindow* main = delegate.createMainWindow();
    main->show();
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(call(main->engine(), "tavora/window", "openNewWindow").kind, Kind::Success);
    ASSERT_EQ(delegate.extraWindowControllers().size(), 1u);
    // Guarded, because the window is deleted once its menu item has closed it.
    QPointer<EngineWindow> extra = delegate.extraWindowControllers()[0].get();

    // Looks only in the given window's menus and returns null when no item has the text.
    const auto item = [](EngineWindow* window, const QString& text) -> QAction* {
        for (QAction* top : window->menuBar()->actions())
            if (top->menu())
                for (QAction* action : top->menu()->actions())
                    if (action->text() == text)
                        return action;
        return nullptr;
    };
    ASSERT_NE(item(extra, "Close Window"), nullptr);
    ASSERT_NE(item(main, "Quit Tavora"), nullptr);

    // Goes through close() and the closing signal, the same path as closing the window by its
    // frame.
    item(extra, "Close Window")->trigger();
    test::drainEvents();
    EXPECT_TRUE(extra.isNull());
    EXPECT_TRUE(main->isVisible());
    // The main window is still visible and counts as one left.
    EXPECT_EQ(m_quits, 0);

    item(main, "Quit Tavora")->trigger();
    // Quit Tavora calls the callback directly, without closing a window first, so no events need
    // draining.
    EXPECT_EQ(m_quits, 1);
}

// Replaces the link handlers of both engines with recorders and sends two links: one that the
// extra window waits for and one that nobody claims.
TEST_F(AppDelegateTest, LinksReachTheWindowThatWaitsForThemElseTheMainOne)
{
    AppDelegate delegate(options());
    EngineWindow* main = delegate.createMainWindow();
    main->show();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.openNewWindow());
    EngineWindow* extra = delegate.extraWindowControllers()[0].get();
    // The App is up in both (its own link handlers are in place; the test's replace them).
    ASSERT_TRUE(test::runUntil([&]() { return appRoot(main) && appRoot(extra); }));

    // Each engine answers as the App's account service does: only the window that started
    // a sign-in takes a link, unless the program says nobody claimed it.
    struct Received {
        QString url;
        bool fallback;
    };
    // The handlers write into these lists and read extraWaits through a pointer, so the second
    // half can change the answer without installing them again.
    std::vector<Received> mainGot, extraGot;
    bool extraWaits = true;
    const auto listen = [](Engine* engine, std::vector<Received>& got, const bool* waits) {
        engine->context()->channels().setHandler(
            QStringLiteral("tavora/links"), [&got, waits](const MethodCall& call, MethodReply reply) {
                const QVariantMap args = call.arguments.toMap();
                const bool fallback = args.value(QStringLiteral("fallback")).toBool();
                got.push_back({args.value(QStringLiteral("url")).toString(), fallback});
                // Takes the link when the engine waits for one, or on the fallback pass whoever is
                // asked.
                reply(MethodResult::success(fallback || (waits && *waits)));
            });
    };
    const bool mainWaits = false;
    listen(main->engine(), mainGot, &mainWaits);
    listen(extra->engine(), extraGot, &extraWaits);

    delegate.openLink(QUrl(QStringLiteral("tavora://login-callback?code=one")));
    ASSERT_TRUE(test::runUntil([&] { return !extraGot.empty(); }));
    // Lets the delivery finish, so that a surplus call would show in the sizes checked next.
    test::drainEvents();
    ASSERT_EQ(extraGot.size(), 1u);
    EXPECT_EQ(extraGot[0].url, QStringLiteral("tavora://login-callback?code=one"));
    EXPECT_FALSE(extraGot[0].fallback);
    // The main engine is asked first and declines; the extra one then takes the link, so no
    // fallback pass follows.
    ASSERT_EQ(mainGot.size(), 1u);
    EXPECT_FALSE(mainGot[0].fallback);

    extraWaits = false;
    mainGot.clear();
    extraGot.clear();
    delegate.openLink(QUrl(QStringLiteral("tavora://login-callback?code=two")));
    // Nobody waits now: main declines, extra declines, then main is asked again with fallback
    // true. That makes two calls for main and one for extra.
    ASSERT_TRUE(test::runUntil([&] { return mainGot.size() == 2; }));
    EXPECT_TRUE(mainGot[1].fallback);
    EXPECT_EQ(extraGot.size(), 1u);
}

// Only the extra entry point is broken, so the main engine still runs and can carry the request
// and its error reply.
TEST_F(AppDelegateTest, WindowThatCannotRunReportsFailureAndOpensNothing)
{
    AppDelegate::Options o = options();
    o.extraEntryPoint = "noSuchEntryPoint";
    AppDelegate delegate(o);
    EngineWindow* main = delegate.createMainWindow();
    delegate.applicationDidFinishLaunching();

    const MethodResult result = call(main->engine(), "tavora/window", "openNewWindow");
    EXPECT_EQ(result.kind, Kind::Error);
    EXPECT_EQ(result.code, "window_failed");
    EXPECT_TRUE(delegate.extraWindowControllers().empty());
    // The one window counted is the main one; the failed window never joined the list.
    EXPECT_EQ(delegate.windowCount(), 1);
}

TEST_F(AppDelegateTest, LaunchSetupDropsSavedWindowState)
{
    const AppPaths paths = AppPaths::under(m_dir.path());
    // Must match the path that clearSavedWindowState builds from the application support folder
    // and the bundle identifier.
    const QString saved =
        paths.appSupport + "/Saved Application State/co.zendro.app.savedState";
    ASSERT_TRUE(QDir().mkpath(saved));
    // A file inside checks that the folder is removed together with its contents.
    QFile(saved + "/windows.plist").open(QIODevice::WriteOnly);

    AppDelegate delegate(options());
    delegate.createMainWindow();
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(QFileInfo::exists(saved));
    // Nothing there: no error either.
    delegate.runLaunchSetup();
}

} // namespace
} // namespace tavora::runner
