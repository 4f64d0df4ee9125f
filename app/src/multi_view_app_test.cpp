#include "src/multi_view_app.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_scope.h"
#include "src/app.h"
#include "src/shared/widgets/adaptive_navigation.h"
#include "src/core/keyboard/command_palette.h"
#include "src/features/focus/focus_session_provider.h"
#include "src/providers/home_state.h"
#include "src/shared/widgets/mirel_owl_scatter.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/widgets/design_choice_dialog.h"

namespace tavora::test {
namespace {

RouterPage::Kind topPageKind(ZendroApp& app)
{
    const RouterLayout layout = app.routerDelegate().layout();
    return layout.pages.isEmpty() ? RouterPage::Kind::Landing : layout.pages.last().kind;
}

TEST(TavoraMultiViewRoot, FollowsViewsWithoutRebuildingForASizeChange)
{
    QTemporaryDir dir;
    EngineContext engine(QStringLiteral("main"), AppPaths::under(dir.path()));
    QWidget implicitView, second, third;
    engine.attachView(&implicitView);
    QList<QWidget*> views{&implicitView, &second};
    FocusSessionProvider& entryProvider = engine.service<FocusSessionProvider>();
    TavoraMultiViewRoot root(engine, entryProvider, [&views] { return views; });
    root.start();

    ASSERT_EQ(root.views().size(), 2);
    EXPECT_EQ(root.focusProviderFor(&implicitView), &entryProvider);
    EXPECT_NE(root.focusProviderFor(&second), &entryProvider);
    HomeState* firstHome = root.homeStateFor(&implicitView);
    HomeState* secondHome = root.homeStateFor(&second);
    ASSERT_TRUE(firstHome && secondHome);
    EXPECT_NE(firstHome, secondHome);
    EXPECT_EQ(&WindowTree::of(root.treeFor(&second)->app())->homeState(), secondHome);

    // A resize: nothing rebuilt, nothing made.
    root.onViewsChanged();
    EXPECT_EQ(root.homeStateFor(&implicitView), firstHome);
    EXPECT_EQ(root.homeStateFor(&second), secondHome);

    // The implicit view goes and comes back: the entry point's provider survives but is not
    // handed out again; a new view gets state of its own.
    views = {&second, &third};
    root.onViewsChanged();
    EXPECT_EQ(root.homeStateFor(&implicitView), nullptr);
    EXPECT_EQ(root.homeStateFor(&second), secondHome);
    ASSERT_NE(root.homeStateFor(&third), nullptr);
    EXPECT_NE(root.focusProviderFor(&third), &entryProvider);
    views = {&second, &third, &implicitView};
    root.onViewsChanged();
    EXPECT_NE(root.focusProviderFor(&implicitView), &entryProvider);
    EXPECT_NE(root.homeStateFor(&implicitView), nullptr);

    views.clear();
    root.onViewsChanged();
    EXPECT_TRUE(root.views().isEmpty());
}

class ShellTest : public BackendClientTestBase {
protected:
    struct Window {
        std::unique_ptr<ClientEngine> engine;
        QWidget view;
        TavoraMultiViewRoot* root = nullptr;

        ZendroApp& app() { return *root->treeFor(&view)->app(); }
        AuthService& auth() { return engine->context.service<AuthService>(); }
    };

    std::unique_ptr<Window> openWindow(const QString& name)
    {
        auto window = std::make_unique<Window>();
        window->engine = makeEngine(name);
        EngineContext& context = window->engine->context;
        context.attachView(&window->view);
        window->view.resize(1280, 800);
        window->view.show();
        await(context.service<AuthService>().initialize());
        window->root = &context.provide(std::make_unique<TavoraMultiViewRoot>(
            context, context.service<FocusSessionProvider>()));
        window->root->start();
        drainEvents();
        return window;
    }
};

TEST_F(ShellTest, SignedOutOpensTheLandingPageAndSigningInOpensHome)
{
    auto window = openWindow(QStringLiteral("main"));
    EXPECT_EQ(topPageKind(window->app()), RouterPage::Kind::Landing);
    QSignalSpy rebuilt(&window->app(), &ZendroApp::rebuilt);
    await(window->auth().signUp(QStringLiteral("ana@example.com"), QStringLiteral("pass-word-1")));
    drainEvents();
    EXPECT_EQ(topPageKind(window->app()), RouterPage::Kind::Home);
    EXPECT_GE(rebuilt.count(), 1);

    // Home, under the aurora design, lies over the owls of seed 0.
    auto* owls = window->app().findChild<MirelOwlScatter*>();
    ASSERT_NE(owls, nullptr);
    EXPECT_EQ(owls->seed(), 0);
    EXPECT_EQ(owls->count(), 10);
    EXPECT_TRUE(owls->isVisible());
    EXPECT_EQ(owls->placements().size(), 10);
    window->root->homeStateFor(&window->view)->selectBackdrop(QStringLiteral("mirel_minimal"));
    EXPECT_FALSE(owls->isVisible());

    // The next window of the program finds the session and starts at home.
    auto second = openWindow(QStringLiteral("second"));
    EXPECT_EQ(topPageKind(second->app()), RouterPage::Kind::Home);
}

TEST_F(ShellTest, HomeOffersTheDesignCheckInUntilItIsAnswered)
{
    const auto checkIn = [](Window& window) -> DesignChoiceDialog* {
        for (auto* dialog : window.view.findChildren<DesignChoiceDialog*>())
            if (!dialog->isDone())
                return dialog;
        return nullptr;
    };
    auto window = openWindow(QStringLiteral("main"));
    drainEvents();
    EXPECT_EQ(checkIn(*window), nullptr); // the landing page asks nothing
    await(window->auth().signUp(QStringLiteral("bea@example.com"), QStringLiteral("pass-word-1")));
    ASSERT_TRUE(runUntil([&] { return checkIn(*window) != nullptr; }));
    DesignOptionTile* tile = checkIn(*window)->tiles().at(2);
    const QString chosen = tile->optionId();
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    drainEvents();
    EXPECT_EQ(checkIn(*window), nullptr);
    EXPECT_EQ(window->root->homeStateFor(&window->view)->backdrop().id, chosen);
    EXPECT_EQ(window->engine->context.preferences().getInt("home_design_prompt_stage"), 0);

    // Answered: the next window opens at home without asking.
    auto second = openWindow(QStringLiteral("second"));
    ASSERT_EQ(topPageKind(second->app()), RouterPage::Kind::Home);
    drainEvents();
    EXPECT_EQ(checkIn(*second), nullptr);
}

TEST_F(ShellTest, CtrlKOpensEachWindowsOwnPalette)
{
    auto first = openWindow(QStringLiteral("main"));
    auto second = openWindow(QStringLiteral("second"));
    const auto press = [](Window& window) {
        window.view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window.view));
        QWidget* page = window.app().routerView()->currentPage();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_K, Qt::ControlModifier);
        drainEvents();
    };
    press(*first);
    EXPECT_EQ(first->view.findChildren<CommandPaletteDialog*>().size(), 1);
    EXPECT_TRUE(second->view.findChildren<CommandPaletteDialog*>().isEmpty());
    press(*second);
    EXPECT_EQ(second->view.findChildren<CommandPaletteDialog*>().size(), 1);
    EXPECT_EQ(first->view.findChildren<CommandPaletteDialog*>().size(), 1);
}

TEST_F(ShellTest, EachWindowSpeaksItsOwnLanguage)
{
    auto first = openWindow(QStringLiteral("main"));
    auto second = openWindow(QStringLiteral("second"));
    const auto menuLabels = [](Window& window) {
        auto* overlay = new AdaptiveNavigationOverlay(0, false, {}, new QWidget,
                                                      window.app().routerView());
        overlay->setExpanded(true);
        QStringList labels;
        for (auto* row : overlay->sheet()->rows())
            labels << row->text();
        delete overlay;
        return labels;
    };
    first->engine->context.service<AppLocalizationsScope>().setLocale(
        AppLocale::fromTag(u"de-DE"));
    second->engine->context.service<AppLocalizationsScope>().setLocale(
        AppLocale::fromTag(u"en"));
    const QString germanSearch = AppLocalizationsDe().navSearch();
    EXPECT_NE(germanSearch, QStringLiteral("Search"));
    EXPECT_EQ(menuLabels(*first).at(2), germanSearch);
    EXPECT_EQ(menuLabels(*second).at(2), QStringLiteral("Search"));
    // Fixed English labels stay English.
    EXPECT_EQ(menuLabels(*first).at(0), QStringLiteral("Home"));
}

TEST_F(ShellTest, WidgetGalleryOnlyBehindTheDeveloperFlag)
{
    auto plain = openWindow(QStringLiteral("main"));
    EXPECT_EQ(plain->view.findChild<QWidget*>(QStringLiteral("widgetGallery")), nullptr);
    qputenv("TAVORA_WIDGET_GALLERY", "1");
    auto gallery = openWindow(QStringLiteral("second"));
    qunsetenv("TAVORA_WIDGET_GALLERY");
    EXPECT_NE(gallery->view.findChild<QWidget*>(QStringLiteral("widgetGallery")), nullptr);
}

} // namespace
} // namespace tavora::test
