/*
 * Runs the landing feature inside a real app root with a single view and no signed-in user. The
 * fixture sets up the engine and data services, registers the feature, starts the root and keeps
 * the app created for the view. The tests then click through the pages and check what the router
 * shows, using shown() to find the current page by its type.
 */
#include "landing_feature.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "c6_top_bar.h"
#include "download_page.h"
#include "landing_page_c6.h"
#include "mobile_app_download_prompt.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/data_services.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/feature_registry.h"
#include "tests/support/test_support.h"

namespace tavora::landing {
namespace {

// A signed-out window with only this feature registered.
class LandingFeatureTest : public ::testing::Test {
protected:
    // The order counts: services are defined, the view is attached and the feature is registered
    // before the root starts, and the app can be fetched only after that.
    LandingFeatureTest() : engine(QStringLiteral("main"), AppPaths::under(dir.path()))
    {
        defineDataServices(engine);
        engine.attachView(&view);
        registerFeature(features);
        root = std::make_unique<TavoraMultiViewRoot>(engine, features,
                                                     [this] { return QList<QWidget*>{&view}; });
        root->start();
        app = root->treeFor(&view)->app();
    }

    template <typename T>
    T* shown() const
    {
        // Tests the page's own hidden flag, not isVisible(), because some tests never show the
        // view and nothing in it would then count as visible. Gives null if no such page is found.
        for (T* page : app->findChildren<T*>())
            if (!page->isHidden())
                return page;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse. The directory has to exist before
    // the engine that takes its path, and the root goes away before the registry, view and engine
    // it was given.
    QTemporaryDir dir;
    EngineContext engine;
    QWidget view;
    FeatureRegistry features{engine};
    std::unique_ptr<TavoraMultiViewRoot> root;
    ZendroApp* app = nullptr;
};

TEST_F(LandingFeatureTest, ASignedOutWindowShowsTheStoryAndItsSignInOpensTheSignInScreen)
{
    ASSERT_NE(app, nullptr);
    LandingPageC6* story = shown<LandingPageC6>();
    ASSERT_NE(story, nullptr);
    PageStack* navigator = app->routerView()->navigator();
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->depth(), 1);

    story->topBar()->signInButton()->click();
    // Sign-in is pushed on top of the story in the same navigator, so the depth grows from 1 to 2
    // and the story stays below.
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_NE(navigator->top(), story);
}

TEST_F(LandingFeatureTest, TheRoutersPagesLieInTheDownloadPromptWhichShowsNoBannerHere)
{
    // A shown view with a real size is needed here, because the checks below compare geometry and
    // look for the widget at a point.
    view.resize(1000, 700);
    view.show();
    PageStack* navigator = app->routerView()->navigator();
    ASSERT_NE(navigator, nullptr);
    // The navigator's parent is the frame that makePageStackFrame puts around the router's stack.
    auto* prompt = qobject_cast<MobileAppDownloadPrompt*>(navigator->parentWidget());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->parentWidget(), app->routerView());
    EXPECT_FALSE(prompt->isBannerVisible());
    EXPECT_EQ(prompt->banner(), nullptr);
    // Without a banner the navigator must fill the whole prompt, with no strip kept free at the
    // bottom.
    EXPECT_EQ(navigator->geometry(), prompt->rect());
    // Where a banner would lie, the story gets the input.
    LandingPageC6* story = shown<LandingPageC6>();
    ASSERT_NE(story, nullptr);
    QWidget* hit = prompt->childAt(prompt->width() / 2, prompt->height() - 30);
    ASSERT_NE(hit, nullptr);
    // childAt() returns the innermost widget at the point, which may be a part of the story and
    // not the story itself.
    EXPECT_TRUE(hit == story || story->isAncestorOf(hit));
}

TEST_F(LandingFeatureTest, TheStoryLeadsToTheDownloadPageAndItsWayBackReturns)
{
    LandingPageC6* story = shown<LandingPageC6>();
    ASSERT_NE(story, nullptr);
    ASSERT_NE(story->topBar()->downloadButton(), nullptr);
    story->topBar()->downloadButton()->click();
    QCoreApplication::processEvents();
    DownloadPage* download = shown<DownloadPage>();
    ASSERT_NE(download, nullptr);
    // The download page replaces the router's stack instead of being pushed on it, so there is no
    // navigator while it is shown.
    EXPECT_EQ(app->routerView()->navigator(), nullptr);

    download->backButton()->click();
    QCoreApplication::processEvents();
    // The story is searched for again after going back, and the pointer from before the navigation
    // is not reused, since the page may be a new one.
    EXPECT_NE(shown<LandingPageC6>(), nullptr);
}

} // namespace
} // namespace tavora::landing
