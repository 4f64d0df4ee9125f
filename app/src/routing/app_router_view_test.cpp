/*
 * Tests how the router's view turns the delegate's decisions into widgets. Window joins a delegate
 * to a view whose screen maker returns labels named after their request, so the navigator's stack
 * can be compared as a list of names. Routes go straight to the delegate, the view follows, and
 * pops made in the navigator have to travel back into the delegate's route. The later tests cover
 * the frame around the navigator and the placeholders shown where the maker gives no page.
 */
#include "src/routing/app_router.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "src/shared/widgets/page_stack.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

// A page that names what it was made for.
QWidget* named(const QString& text)
{
    auto* page = new QLabel(text);
    page->setObjectName(text);
    return page;
}

struct Window {
    bool signedIn = true;
    QStringList made;
    PlatformStorage storage;
    AppRouterDelegate delegate{services(), storage};
    std::unique_ptr<AppRouterView> view;
    // What the navigator is shown in; none: shown bare.
    std::function<QWidget*(const ScreenRequest&)> frame;

    // Only the sign-in state is supplied; the other functions stay empty, so no tab, backend or
    // password recovery service stands behind the delegate.
    RouterServices services()
    {
        RouterServices s;
        s.isSignedIn = [this] { return signedIn; };
        return s;
    }

    explicit Window(bool withPages = true)
    {
        // Stays an empty function when withPages is false, and the view then has to show
        // placeholders for every screen.
        AppRouterView::ScreenMaker pages;
        if (withPages) {
            // Home, folder, set and join pages exist; the others are left to the router.
            pages = [this](const ScreenRequest& r) -> QWidget* {
                if (r.screen == screens::kHome)
                    return make("home");
                // A set "dark" argument would show up in the name. The tests expect plain "folder
                // 1", so a folder opened by its route must come without it.
                if (r.screen == screens::kFolder)
                    return make("folder " + r.text("folderId") +
                                (r.args.value("dark").toBool() ? " dark" : ""));
                if (r.screen == screens::kSet)
                    return make("set " + r.text("setId"));
                if (r.screen == screens::kJoin)
                    return make("join " + (r.has("code") ? r.text("code") : QString("-")));
                // The frame is looked up at each request, but the constructor below already builds
                // the first navigator, before a test can set one. That first navigator is
                // therefore shown bare.
                if (r.screen == screens::kPageStackFrame && frame)
                    return frame(r);
                return nullptr;
            };
        }
        view = std::make_unique<AppRouterView>(delegate, pages);
        view->resize(400, 300);
    }

    QWidget* make(const QString& text)
    {
        made << text;
        return named(text);
    }

    // Skips the parser, so the path must already be in route form. Draining the events lets queued
    // work finish before the stack is read.
    void go(const char* path)
    {
        test::await(delegate.setNewRoutePath({QString::fromUtf8(path), std::nullopt}));
        test::drainEvents();
    }

    QStringList stack() const
    {
        QStringList names;
        if (auto* nav = view->navigator())
            for (auto* page : nav->pages())
                names << page->objectName();
        return names;
    }
};

TEST(RouterView, KeepsPagesThatStayAndBuildsNewOnes)
{
    Window w;
    EXPECT_EQ(w.stack(), QStringList{"home"});
    w.go("/f/1");
    EXPECT_EQ(w.stack(), (QStringList{"home", "folder 1"}));
    w.go("/set/2");
    EXPECT_EQ(w.stack(), (QStringList{"home", "set 2"}));
    w.go("/set/3"); // another id is another page
    EXPECT_EQ(w.stack(), (QStringList{"home", "set 3"}));
    EXPECT_EQ(w.made, (QStringList{"home", "folder 1", "set 2", "set 3"})); // home made once
}

TEST(RouterView, PoppingThroughTheNavigatorUpdatesTheRoute)
{
    Window w;
    w.go("/set/2");
    ASSERT_TRUE(w.view->handleBack());
    test::drainEvents();
    EXPECT_EQ(w.delegate.currentConfiguration(), "/");
    EXPECT_EQ(w.stack(), QStringList{"home"});
    // Home is the only page left, so there is nothing to pop and the request is reported as not
    // handled.
    EXPECT_FALSE(w.view->handleBack());

    // A screen pushed above a route page stays until that page goes, and pops alone.
    w.go("/f/1");
    // Pushed directly on the navigator, so the delegate knows nothing of it. Routing to "/f/1"
    // again must leave it in place, and popping it must leave the route at "/f/1".
    w.view->navigator()->push(named("editor"));
    w.go("/f/1");
    EXPECT_EQ(w.stack(), (QStringList{"home", "folder 1", "editor"}));
    ASSERT_TRUE(w.view->handleBack());
    test::drainEvents();
    EXPECT_EQ(w.delegate.currentConfiguration(), "/f/1");
    w.view->navigator()->push(named("editor"));
    // Removes editor and folder in one go. Only the folder belongs to the route, so the route has
    // to go back exactly to "/".
    w.view->navigator()->popToFirst();
    test::drainEvents();
    EXPECT_EQ(w.delegate.currentConfiguration(), "/");
    EXPECT_EQ(w.stack(), QStringList{"home"});
}

TEST(RouterView, PagesWithoutNavigatorHaveNone)
{
    Window w;
    ASSERT_NE(w.view->navigator(), nullptr);
    w.go("/join/ab");
    EXPECT_EQ(w.view->navigator(), nullptr);
    // The label also shows that the code reaches the page in upper case: "ab" in the route, "AB"
    // in the request.
    EXPECT_EQ(w.view->currentPage()->objectName(), "join AB");
    w.go("/download");
    EXPECT_EQ(w.view->navigator(), nullptr);
    w.delegate.showLandingPage();
    test::drainEvents();
    ASSERT_NE(w.view->navigator(), nullptr);
    EXPECT_EQ(w.stack(), QStringList{"home"});
}

// Takes the navigator in and keeps the download exit it was given.
struct Frames {
    int made = 0;
    std::function<void()> download;

    QWidget* operator()(const ScreenRequest& r)
    {
        ++made;
        download = r.exits.value(screen_exits::kDownload);
        auto* frame = new QWidget;
        frame->setObjectName("frame");
        // The navigator arrives as a QObject pointer in the arguments. Adding it to the layout
        // makes the frame its parent, which is how the view can tell that it was taken in.
        auto* stack = qobject_cast<QWidget*>(r.args.value("stack").value<QObject*>());
        if (stack)
            (new QVBoxLayout(frame))->addWidget(stack);
        return frame;
    }
};

TEST(RouterView, TheNavigatorShowsInsideTheFrameAFeatureMakes)
{
    Frames frames;
    Window w;
    // Captured by reference, because storing the Frames object itself would copy it and the test
    // would not see its counter change.
    w.frame = [&frames](const ScreenRequest& r) { return frames(r); };
    // Leaves the navigator behind, so that returning builds a new one, this time with the frame
    // set above.
    w.go("/download");
    ASSERT_EQ(w.view->navigator(), nullptr);
    w.delegate.showLandingPage();
    test::drainEvents();
    PageStack* navigator = w.view->navigator();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(frames.made, 1);
    ASSERT_NE(navigator->parentWidget(), nullptr);
    EXPECT_EQ(navigator->parentWidget()->objectName(), "frame");
    EXPECT_EQ(navigator->parentWidget()->parentWidget(), w.view.get());
    EXPECT_EQ(w.stack(), QStringList{"home"});

    // Pages come and go inside the same frame.
    w.go("/set/2");
    EXPECT_EQ(w.stack(), (QStringList{"home", "set 2"}));
    EXPECT_EQ(frames.made, 1);

    // The frame's download exit is the router's way to the download page.
    ASSERT_TRUE(frames.download);
    frames.download();
    test::drainEvents();
    EXPECT_EQ(w.delegate.specialPath(), "/download");
    EXPECT_EQ(w.view->navigator(), nullptr);
}

TEST(RouterView, AFrameThatLeavesTheNavigatorOutIsNotUsed)
{
    Window w(true);
    w.frame = [](const ScreenRequest&) { return new QWidget; };
    w.go("/download");
    w.delegate.showLandingPage();
    test::drainEvents();
    PageStack* navigator = w.view->navigator();
    ASSERT_NE(navigator, nullptr);
    // The returned widget did not take the navigator in, so the view must fall back to holding it
    // directly instead of showing an empty frame.
    EXPECT_EQ(navigator->parentWidget(), w.view.get());
    // The view is never shown here, so isVisible() would be false in any case; this asks whether
    // the navigator would appear together with the view.
    EXPECT_TRUE(navigator->isVisibleTo(w.view.get()));
}

TEST(RouterView, MissingScreensArePlaceholders)
{
    Window w(false);
    // The download page's placeholder leads back to the landing page.
    w.signedIn = false;
    w.go("/download");
    ASSERT_EQ(w.view->navigator(), nullptr);
    // The back button is present only if the view gave the placeholder a way out; clicking it has
    // to run the same step as the real page's exit.
    auto* back = w.view->currentPage()->findChild<QPushButton*>("placeholderBack");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    test::drainEvents();
    ASSERT_NE(w.view->navigator(), nullptr);

    w.signedIn = false;
    w.go("/");
    auto* title = w.view->currentPage()->findChild<QLabel*>("placeholderTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Welcome");

    // The public preview's placeholder closes the preview.
    w.go("/public/p9");
    // Here the same button has to clear the public id, and a signed-out user then lands on the
    // "Welcome" placeholder again.
    auto* close = w.view->currentPage()->findChild<QPushButton*>("placeholderBack");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(w.delegate.publicId(), std::nullopt);
    EXPECT_EQ(w.view->currentPage()->findChild<QLabel*>("placeholderTitle")->text(), "Welcome");
}

} // namespace
} // namespace tavora
