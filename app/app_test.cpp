/*
 * Drives whole windows of the app through sign-in, design choice, keyboard commands, languages,
 * routing and share links. The tests open windows through the shared fixture, act on them with
 * clicks, keys or direct calls, and then drain or await events before they check the result, as
 * much of the work finishes later. Several tests open a second window to tell what belongs to one
 * window, such as its palette, selected tab and language, from what the windows share, such as the
 * signed-in session.
 */
#include "main.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_scope.h"
#include "src/app.h"
#include "src/features/account/profile_settings_dialog.h"
#include "src/features/home/design_choice_dialog.h"
#include "src/features/home/home_page.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/services/mirel_audio_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/adaptive_navigation.h"
#include "src/shell/command_palette.h"
#include "src/shell/feature_registry.h"
#include "src/shell/global_commands.h"
#include "src/shell/mirel_owl_scatter.h"
#include "src/shell/window_actions.h"
#include "whole_window_fixture.h"

namespace tavora::test {
namespace {

using home::DesignChoiceDialog;
using home::DesignOptionTile;

// The last page of the layout is the one on top. A layout without pages counts as Landing, which
// also keeps last() from being called on an empty list.
RouterPage::Kind topPageKind(ZendroApp& app)
{
    const RouterLayout layout = app.routerDelegate().layout();
    return layout.pages.isEmpty() ? RouterPage::Kind::Landing : layout.pages.last().kind;
}

class ShellTest : public WholeWindowTest {};

TEST_F(ShellTest, SignedOutOpensTheLandingPageAndSigningInOpensHome)
{
    auto window = openWindow(QStringLiteral("main"));
    EXPECT_EQ(topPageKind(window->app()), RouterPage::Kind::Landing);
    // The spy must exist before the sign-up, or the rebuild it causes would go uncounted. The
    // check asks for at least one, as the exact number is not part of the behaviour.
    QSignalSpy rebuilt(&window->app(), &ZendroApp::rebuilt);
    signUp(*window, QStringLiteral("ana@example.com"));
    EXPECT_EQ(topPageKind(window->app()), RouterPage::Kind::Home);
    EXPECT_GE(rebuilt.count(), 1);

    // Home, under the aurora design, lies over the owls of seed 0.
    auto* owls = window->app().findChild<MirelOwlScatter*>();
    ASSERT_NE(owls, nullptr);
    EXPECT_EQ(owls->seed(), 0);
    EXPECT_EQ(owls->count(), 10);
    EXPECT_TRUE(owls->isVisible());
    EXPECT_EQ(owls->placements().size(), 10);
    // Another design hides the owls but keeps the widget: the same pointer is read again below.
    window->root->homeStateFor(&window->view)->selectBackdrop(QStringLiteral("mirel_minimal"));
    EXPECT_FALSE(owls->isVisible());

    // The next window of the program finds the session and starts at home.
    auto second = openWindow(QStringLiteral("second"));
    // Nobody signs in through this window, so Home can only come from the session the first one
    // left.
    EXPECT_EQ(topPageKind(second->app()), RouterPage::Kind::Home);
}

// Dialogs and sheets are anchored on the window around the screens: it carries the App's look
// from the first screen on, as does a window the screens are moved into later.
TEST_F(ShellTest, TheWindowAroundTheScreensCarriesTheAppsLook)
{
    auto window = openWindow(QStringLiteral("main"));
    ZendroApp& app = window->app();
    // Compares style sheet, window colour and font, the three things a dialog anchored on the
    // window would take from it.
    const auto looksLikeTheApp = [&app](const QWidget& other) {
        EXPECT_EQ(other.styleSheet(), app.styleSheet());
        EXPECT_EQ(other.palette().color(QPalette::Window), app.palette().color(QPalette::Window));
        EXPECT_EQ(other.font(), app.font());
    };
    ASSERT_EQ(app.window(), &window->view);
    // Two empty style sheets would also be equal, so the comparison proves something only if the
    // app's own is not empty.
    ASSERT_FALSE(app.styleSheet().isEmpty());
    looksLikeTheApp(window->view);

    QWidget other;
    // Moves the screens under another top-level widget, which must take on the look although it
    // was created without it.
    window->tree().setParent(&other);
    other.show();
    looksLikeTheApp(other);
    // The tree goes back before `other` is destroyed at the end of the scope, because a QWidget
    // deletes its children and the tree still belongs to the first window.
    window->tree().setParent(&window->view);
}

TEST_F(ShellTest, TheAssistantsSoundsFollowTheWindowsDesign)
{
    auto window = openWindow(QStringLiteral("main"));
    auto& audio = window->engine->context.service<MirelAudioService>();
    HomeState* home = window->root->homeStateFor(&window->view);
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(audio.isEnabled()); // the aurora design is silent
    // Sound belongs to this one design: choosing it turns the service on, and the next choice
    // turns it off again.
    home->selectBackdrop(QString::fromLatin1(MirelAudioService::kThemeId));
    EXPECT_TRUE(audio.isEnabled());
    home->selectBackdrop(QStringLiteral("mirel_minimal"));
    EXPECT_FALSE(audio.isEnabled());
}

TEST_F(ShellTest, HomeOffersTheDesignCheckInUntilItIsAnswered)
{
    // Finds the open check-in of a window, or null. An answered dialog may still be among the
    // children, so those that are done are passed over.
    const auto checkIn = [](Window& window) -> DesignChoiceDialog* {
        for (auto* dialog : window.view.findChildren<DesignChoiceDialog*>())
            if (!dialog->isDone())
                return dialog;
        return nullptr;
    };
    auto window = openWindow(QStringLiteral("main"));
    // Lets queued work run first; without it a missing dialog could just mean that it had not been
    // opened yet.
    drainEvents();
    EXPECT_EQ(checkIn(*window), nullptr); // the landing page asks nothing
    await(window->auth().signUp(QStringLiteral("bea@example.com"), QStringLiteral("pass-word-1")));
    answerAiConsent(*window);
    // The check-in comes up some time after the consent is answered, so it is awaited rather than
    // expected at once.
    ASSERT_TRUE(runUntil([&] { return checkIn(*window) != nullptr; }));
    DesignOptionTile* tile = checkIn(*window)->tiles().at(2);
    // The id is copied before the click, since the tile may be gone with its dialog once the
    // events are drained.
    const QString chosen = tile->optionId();
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    drainEvents();
    EXPECT_EQ(checkIn(*window), nullptr);
    EXPECT_EQ(window->root->homeStateFor(&window->view)->backdrop().id, chosen);
    EXPECT_EQ(window->engine->context.preferences().getInt("home_design_prompt_stage"), 0);

    // Answered: the next window opens at home without asking.
    auto second = openWindow(QStringLiteral("second"));
    // Home must be on top for the last check to count, as the landing page shows no check-in
    // either.
    ASSERT_EQ(topPageKind(second->app()), RouterPage::Kind::Home);
    drainEvents();
    EXPECT_EQ(checkIn(*second), nullptr);
}

TEST_F(ShellTest, CtrlKOpensEachWindowsOwnPalette)
{
    auto first = openWindow(QStringLiteral("main"));
    auto second = openWindow(QStringLiteral("second"));
    // Window shortcuts fire only in the active window, so the window is activated and waited for,
    // up to 60000 ms, before the key is sent to its current page.
    const auto press = [](Window& window) {
        window.view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window.view, 60000));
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
    // Still one: the key pressed in the second window neither closed the first one's palette nor
    // opened another there.
    EXPECT_EQ(first->view.findChildren<CommandPaletteDialog*>().size(), 1);
}

TEST_F(ShellTest, TheCommandsKeysWorkOnTheHomePage)
{
    auto window = openWindow(QStringLiteral("main"));
    signUp(*window, QStringLiteral("kai@example.com"));
    answerAiConsent(*window);
    // The design check-in would lie over the home page, so it is awaited and answered before any
    // key is tried.
    ASSERT_TRUE(
        runUntil([&] { return !window->view.findChildren<DesignChoiceDialog*>().isEmpty(); }));
    for (auto* dialog : window->view.findChildren<DesignChoiceDialog*>())
        if (!dialog->isDone())
            QTest::mouseClick(dialog->tiles().first(), Qt::LeftButton);
    drainEvents();
    auto* page = window->view.findChild<home::HomePage*>();
    ASSERT_NE(page, nullptr);
    // The page exists before its content does; the keys are tried only once the content is there.
    ASSERT_TRUE(runUntil([&] { return page->content() != nullptr; }));
    // Gives the home page the focus before each key, so that a dialog or page opened by an earlier
    // key does not receive it. ASSERT_TRUE can be used here because the lambda returns void.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        window->view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->view, 60000));
        page->setFocus();
        QTest::keyClick(page, Qt::Key(key), modifiers);
        drainEvents();
    };
    HomeState& home = *window->root->homeStateFor(&window->view);
    // Tabs count from 0, so the 2 key selects index 1 and the 1 key index 0. Control and Meta both
    // serve as the modifier.
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(home.selectedTab(), 1);
    press(Qt::Key_1, Qt::MetaModifier);
    EXPECT_EQ(home.selectedTab(), 0);

    // The account's settings, from the account feature's command.
    press(Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(runUntil(
        [&] { return !window->view.findChildren<account::ProfileSettingsDialog*>().isEmpty(); }));
    // The settings are closed again so that they are out of the way of the next key.
    for (auto* dialog : window->view.findChildren<account::ProfileSettingsDialog*>())
        dialog->dismiss();
    drainEvents();

    // The focus feature's command: its page, over home.
    PageStack* navigator = window->app().routerView()->navigator();
    // The depth is noted first, so the check asks for exactly one page more, whatever the stack
    // held before.
    const int depth = navigator->depth();
    press(Qt::Key_F, {});
    ASSERT_EQ(navigator->depth(), depth + 1);
    EXPECT_EQ(navigator->top()->accessibleName(), "Focus");

    // The palette's key works above any page, and its entry for a command triggers the same
    // action as the key.
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(window->view.findChildren<CommandPaletteDialog*>().size(), 1);
    // The spy sits on the window's own action: if the palette entry changed the tab by another
    // route, the tab check would pass but the count would stay 0.
    QSignalSpy triggered(window->app().windowActions().action("home.library"), &QAction::triggered);
    const CommandEnvironment env = window->app().commandEnvironment();
    for (const PaletteCommand& command : buildGlobalPaletteCommands(env))
        if (command.title == u"Go to Library")
            command.action();
    EXPECT_EQ(triggered.count(), 1);
    // Meta+1 had left home on tab 0, so index 1 shows that the palette entry had its effect.
    EXPECT_EQ(home.selectedTab(), 1);

    // A second window opens at home at once, its page made with the window's root: its keys
    // are its own.
    auto second = openWindow(QStringLiteral("second"));
    auto* secondPage = second->view.findChild<home::HomePage*>();
    ASSERT_NE(secondPage, nullptr);
    ASSERT_TRUE(runUntil([&] { return secondPage->content() != nullptr; }));
    drainEvents();
    second->view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second->view, 60000));
    secondPage->setFocus();
    QTest::keyClick(secondPage, Qt::Key_3, Qt::ControlModifier);
    drainEvents();
    // Ctrl+3 gives index 2 here, while the first window keeps the index 1 set through its palette.
    EXPECT_EQ(second->root->homeStateFor(&second->view)->selectedTab(), 2);
    EXPECT_EQ(home.selectedTab(), 1);
}

TEST_F(ShellTest, EachWindowSpeaksItsOwnLanguage)
{
    auto first = openWindow(QStringLiteral("main"));
    auto second = openWindow(QStringLiteral("second"));
    // Builds a new navigation overlay on each call, so its rows are made after the language was
    // set, and deletes it once the labels are copied, so that none stays behind in the window.
    const auto menuLabels = [](Window& window) {
        auto* overlay =
            new AdaptiveNavigationOverlay(0, false, {}, new QWidget, window.app().routerView());
        overlay->setExpanded(true);
        QStringList labels;
        for (auto* row : overlay->sheet()->rows())
            labels << row->text();
        delete overlay;
        return labels;
    };
    // The scope is a service of the window's engine, so each call reaches one window only.
    first->engine->context.service<AppLocalizationsScope>().setLocale(AppLocale::fromTag(u"de-DE"));
    second->engine->context.service<AppLocalizationsScope>().setLocale(AppLocale::fromTag(u"en"));
    const QString germanSearch = AppLocalizationsDe().navSearch();
    // If the German word were the same as the English one, the comparisons below could not tell
    // the languages apart.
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
    // The variable holds for the whole process, so it is set only while the second window opens
    // and removed at once, before it can reach later tests.
    qputenv("TAVORA_WIDGET_GALLERY", "1");
    auto gallery = openWindow(QStringLiteral("second"));
    qunsetenv("TAVORA_WIDGET_GALLERY");
    EXPECT_NE(gallery->view.findChild<QWidget*>(QStringLiteral("widgetGallery")), nullptr);
}

TEST_F(ShellTest, NavigatingToATabLeavesFolderAndSetPagesForHome)
{
    auto window = openWindow(QStringLiteral("main"));
    signUp(*window, QStringLiteral("cy@example.com"));
    AppRouterDelegate& router = window->app().routerDelegate();
    await(router.setNewRoutePath({QStringLiteral("/f/folder-1"), std::nullopt}));
    drainEvents();
    PageStack* navigator = window->app().routerView()->navigator();
    ASSERT_NE(navigator, nullptr);
    // Home lies at the bottom with the folder page above it.
    ASSERT_EQ(navigator->depth(), 2);
    // A screen pushed above the folder page goes too.
    auto* above = new QWidget;
    navigator->push(above);
    drainEvents();

    // The window is found from the widget passed in, here the topmost screen. The stack goes from
    // three pages to one, and the router drops its folder too; otherwise its path would still name
    // a page that is closed.
    navigateToTab(above, 2);
    drainEvents();
    EXPECT_EQ(window->root->homeStateFor(&window->view)->selectedTab(), 2);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(router.folderId(), std::nullopt);
    EXPECT_EQ(router.currentConfiguration(), "/");
    EXPECT_EQ(topPageKind(window->app()), RouterPage::Kind::Home);

    // Outside a window nothing happens.
    QWidget stray;
    // The stray widget has no app window around it, so the selected tab stays at 2.
    navigateToTab(&stray, 1);
    EXPECT_EQ(window->root->homeStateFor(&window->view)->selectedTab(), 2);
}

TEST_F(ShellTest, AnInvitationLinkIsAcceptedOnceTheWindowsUserSignsIn)
{
    // Declared before alice and therefore destroyed after her, so her files are still there while
    // she shuts down.
    QTemporaryDir folder;
    const AppPaths alicePaths = AppPaths::under(folder.path());
    ASSERT_TRUE(alicePaths.ensureExist());
    SyncDevice alice(QStringLiteral("alice"), alicePaths, settings);
    await(alice.engine.client->signUp(QStringLiteral("alice@example.com"),
                                      QStringLiteral("pass-word-1")));
    alice.start();
    const QString deck = alice.repo().createSet(QStringLiteral("Biology"))->id;
    alice.repo().addCardToSet(deck, QStringLiteral("Cell"), QStringLiteral("unit"));
    alice.idle();
    // The new set has to reach the backend before an invitation to it can be created there.
    alice.runSync();
    const auto token = await(
        alice.sync().createShareInvitation(deck, QStringLiteral("share"), true, false, false));
    ASSERT_TRUE(token.has_value());
    const QString aliceId = alice.sync().userId().value_or(QString());
    // Asks the backend, through Alice's signed-in client, how many receivers the deck has. An
    // answer that is not an array gives -1, so it cannot pass for an empty list.
    const auto shares = [&] {
        const Json receivers = await(alice.engine.client->rpc(
            QStringLiteral("get_deck_share_receivers"),
            Json{{"p_deck_id", toJson(deck)}, {"p_owner_id", toJson(aliceId)}}));
        return receivers.is_array() ? int(receivers.size()) : -1;
    };
    ASSERT_EQ(shares(), 1); // the link itself

    // B's window, signed out when the link arrives.
    auto window = openWindow(QStringLiteral("window"));
    AppRouterDelegate& router = window->app().routerDelegate();
    AppRouteInformationParser parser(window->engine->context.service<PlatformStorage>());
    // The link goes through the parser, as a real one would: path /set/ plus the deck id, with the
    // token in the query.
    await(router.setNewRoutePath(parser.parseRouteInformation(
        QUrl(QStringLiteral("/set/") + deck + QStringLiteral("?invite_token=") + *token))));
    drainEvents();
    // While signed out the router only holds the token; the unchanged count shows that nothing was
    // accepted yet.
    EXPECT_TRUE(router.hasInviteToken());
    EXPECT_EQ(shares(), 1);

    await(window->auth().signUp(QStringLiteral("bob@example.com"), QStringLiteral("pass-word-1")));
    auto& repo = window->engine->context.service<FlashRepository>();
    // Waits for both ends of the acceptance, the router letting go of the token and the set
    // arriving in Bob's repository, with 20 seconds allowed for the trips to the backend.
    ASSERT_TRUE(runUntil([&] { return !router.hasInviteToken() && repo.sharedSets().size() == 1; },
                         std::chrono::seconds(20)));
    EXPECT_EQ(repo.sharedSets()[0]->originSharedId, deck);
    // The link itself and Bob, who accepted it.
    EXPECT_EQ(shares(), 2);
}

} // namespace
} // namespace tavora::test
