/*
 * Tests the route parser and the router delegate with no widgets involved. A URI goes through the
 * parser, which may put an invitation token into the storage, and the resulting route goes to the
 * delegate, whose layout and reported route are then compared with the expected ones. FakeWorld
 * supplies the sign-in state and the backend's answer from plain fields and records the tabs,
 * loads and tokens it receives. Parser and delegate share one storage, because a token left there
 * turns the next parsed route into an invitation again.
 */
#include "src/routing/app_router.h"

#include <gtest/gtest.h>

#include "src/core/async.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::LogCapture;

// ---- Parsing

struct ParseCase {
    const char* uri;
    const char* path;
    // No value and an empty map are different results here: "/home" has to give no query at all,
    // while "/set/abc" has to give an empty one.
    std::optional<RouteQuery> query;
};

TEST(RouteParser, MapsUrisToRoutes)
{
    // The pairs worth knowing: "/folder/42?x=1" loses its query because folder routes carry none.
    // In "/?x=1#/set/abc?y=2" the path comes from the fragment but the query from the URI itself,
    // so x survives and y does not. With no outer query, "/#/set/abc?y=2" keeps y.
    const std::vector<ParseCase> cases = {
        {"/", "/", std::nullopt},
        {"", "/", std::nullopt},
        {"/home", "/home", std::nullopt},
        {"/set/abc", "/set/abc", RouteQuery{}},
        {"/set/9?x=1", "/set/9", RouteQuery{{"x", "1"}}},
        {"/set/", "/set/", RouteQuery{}},
        {"/f/12", "/f/12", std::nullopt},
        {"/folder/42?x=1", "/folder/42", std::nullopt},
        {"/#/folder/42", "/folder/42", std::nullopt},
        {"https://tavora.example/#/set/abc", "/set/abc", RouteQuery{}},
        {"/#/set/abc?y=2", "/set/abc", RouteQuery{{"y", "2"}}},
        {"/?x=1#/set/abc?y=2", "/set/abc", RouteQuery{{"x", "1"}}},
        {"/#/join/ab12", "/join/ab12", std::nullopt},
        {"/public/p1", "/public/p1", std::nullopt},
        {"/public/", "/public/", std::nullopt},
        {"/delete-account", "/delete-account", std::nullopt},
        {"/download", "/download", std::nullopt},
        {"/download/", "/download", std::nullopt},
        {"/join", "/join", std::nullopt},
        {"/join/xyz", "/join/xyz", std::nullopt},
        {"/joinx", "/", std::nullopt},
        {"/about", "/", std::nullopt},
        {"/folder", "/", std::nullopt},
        {"/home/", "/", std::nullopt},
        {"/#notaroute", "/", std::nullopt},
        {"/about#/set/x", "/", std::nullopt}, // the fragment counts only on the root path
    };
    for (const auto& c : cases) {
        // Each case needs a storage of its own: a token stored by one URI would turn the routes of
        // the following cases into invitations.
        PlatformStorage storage;
        const AppRouteInformationParser parser(storage);
        const auto route = parser.parseRouteInformation(QUrl(QString::fromUtf8(c.uri)));
        EXPECT_EQ(route.path, QString::fromUtf8(c.path)) << c.uri;
        EXPECT_EQ(route.queryParams, c.query) << c.uri;
        EXPECT_FALSE(storage.getStoredToken()) << c.uri;
    }
}

TEST(RouteParser, InvitationTokenIsKeptUntilCleared)
{
    PlatformStorage storage;
    const AppRouteInformationParser parser(storage);

    const auto first = parser.parseRouteInformation(QUrl("/?invite_token=tok1&x=2"));
    EXPECT_EQ(first.path, "/");
    EXPECT_EQ(first.queryParams, (RouteQuery{{"invite_token", "tok1"}})); // x is dropped
    EXPECT_EQ(storage.getStoredToken(), "tok1");

    // A later route of the same engine is again an invitation, with its path unchanged.
    const auto second = parser.parseRouteInformation(QUrl("/set/x"));
    EXPECT_EQ(second.path, "/set/x");
    EXPECT_EQ(second.queryParams, (RouteQuery{{"invite_token", "tok1"}}));
    // Without a token "/about" becomes "/", as in the table above; while one is stored the path is
    // passed through as it came.
    const auto odd = parser.parseRouteInformation(QUrl("/about"));
    EXPECT_EQ(odd.path, "/about");

    // A new token replaces the stored one; an empty one still counts.
    parser.parseRouteInformation(QUrl("/set/y?invite_token=tok2"));
    EXPECT_EQ(storage.getStoredToken(), "tok2");
    const auto empty = parser.parseRouteInformation(QUrl("/#/set/z?invite_token="));
    EXPECT_EQ(empty.path, "/set/z");
    EXPECT_EQ(empty.queryParams, (RouteQuery{{"invite_token", ""}}));

    // Only clearing the storage ends the invitation state. "/set/x" then has the empty query of a
    // plain set route, not a missing one.
    storage.clearStoredToken();
    EXPECT_EQ(parser.parseRouteInformation(QUrl("/set/x")).queryParams, RouteQuery{});
}

TEST(RouteParser, RestoreGivesThePathBack)
{
    // The query is left out on the way back to the platform: x=1 does not reappear in the restored
    // URL.
    const AppRouteInformation route{"/set/abc", RouteQuery{{"x", "1"}}};
    EXPECT_EQ(AppRouteInformationParser::restoreRouteInformation(route), QUrl("/set/abc"));
}

TEST(RouteParser, NeverLogsTheToken)
{
    // Has to exist before the first parse, so that the lines written by the parser are captured.
    LogCapture log;
    PlatformStorage storage;
    const AppRouteInformationParser parser(storage);
    parser.parseRouteInformation(QUrl("/set/9?invite_token=s3cr3tvalue&x=1"));
    parser.parseRouteInformation(QUrl("/#/set/9?invite_token=s3cr3tvalue"));
    parser.parseRouteInformation(QUrl("/folder/1"));
    EXPECT_FALSE(log.contains("s3cr3tvalue"));
    // The logged query is the full one of the URI: x: 1 appears here although the invitation route
    // itself drops x. The keys come in the sorted order of the QMap.
    EXPECT_TRUE(log.contains(QString::fromUtf8("Router parsing: /set/9 with query: "
                                               "{invite_token: ***, x: 1}")));
}

// ---- The delegate

struct FakeWorld {
    bool signedIn = false;
    bool recovery = false;
    QList<int> tabs;
    int sharedLoads = 0;
    QStringList offeredTokens;
    enum class Answer { Accept, Refuse, Throw, Wait } answer = Answer::Accept;
    // Used with Answer::Wait only: accept() stays suspended until a test completes this.
    Completer<bool> pending;

    // The functions capture this and read the fields at each call, so a test can change signedIn
    // or recovery at any time. The FakeWorld must stay at its address and outlive the delegate
    // that holds them.
    RouterServices services()
    {
        RouterServices s;
        s.isSignedIn = [this] { return signedIn; };
        s.isPasswordRecovery = [this] { return recovery; };
        s.selectTab = [this](int tab) { tabs.append(tab); };
        s.loadSharedSets = [this]() -> QCoro::Task<> {
            ++sharedLoads;
            co_return;
        };
        s.acceptShareInvitation = [this](QString token) { return accept(std::move(token)); };
        return s;
    }

    QCoro::Task<bool> accept(QString token)
    {
        // Recorded before the answer is chosen, so refused, failed and still waiting offers are
        // counted as well.
        offeredTokens.append(token);
        switch (answer) {
        case Answer::Accept:
            co_return true;
        case Answer::Refuse:
            co_return false;
        case Answer::Throw:
            // The text contains the token, so TokenNeverReachesTheLog would notice an error
            // message logged unchanged. Being thrown inside a coroutine, the exception reaches the
            // caller when it awaits the task, not at the call.
            throw std::runtime_error("share rejected for token " + token.toStdString());
        case Answer::Wait:
            break;
        }
        // A copy kept in the coroutine's frame while it is suspended. It has to share its state
        // with pending, since the test completes that one and this wait must end.
        const Completer<bool> waiting = pending;
        co_return co_await waiting.wait();
    }
};

// The order of the members matters: parser and delegate hold references to storage, and the
// delegate's functions point into world, so both are declared first and destroyed last.
struct Router {
    FakeWorld world;
    PlatformStorage storage;
    AppRouteInformationParser parser{storage};
    AppRouterDelegate delegate{world.services(), storage};

    // Waits for the delegate's whole task. When signed in, that includes the acceptance of an
    // invitation, so its outcome can be checked right after the call.
    void go(const char* uri)
    {
        test::await(delegate.setNewRoutePath(parser.parseRouteInformation(QUrl(uri))));
    }
    QStringList pageKeys() const
    {
        QStringList keys;
        for (const auto& page : delegate.layout().pages)
            keys << page.key();
        return keys;
    }
};

TEST(RouterDelegate, RoutesDecideScreenAndReportedRoute)
{
    struct Case {
        const char* uri;
        bool signedIn;
        RouterScreen screen;
        QStringList pages;
        const char* reported;
    };
    // The reported route can differ from the one opened: "/folder/42" is reported as "/f/42" and
    // "/join/abc" as "/", which keeps the code out. "/public/" has no id, so it opens no preview
    // and ends on home. Screens without a navigator have no pages.
    const std::vector<Case> cases = {
        {"/", false, RouterScreen::Pages, {"landing"}, "/"},
        {"/", true, RouterScreen::Pages, {"home"}, "/"},
        {"/home", true, RouterScreen::Pages, {"home"}, "/"},
        {"/set/x", false, RouterScreen::Pages, {"landing"}, "/set/x"},
        {"/set/x", true, RouterScreen::Pages, {"home", "set_x"}, "/set/x"},
        {"/folder/42", true, RouterScreen::Pages, {"home", "folder_42"}, "/f/42"},
        {"/f/42", true, RouterScreen::Pages, {"home", "folder_42"}, "/f/42"},
        {"/public/p1", false, RouterScreen::PublicPreview, {"public_p1"}, "/public/p1"},
        {"/public/", true, RouterScreen::Pages, {"home"}, "/"},
        {"/join/abc", true, RouterScreen::Join, {}, "/"},
        {"/download", false, RouterScreen::Download, {}, "/download"},
        {"/delete-account", true, RouterScreen::DeleteAccount, {}, "/delete-account"},
        {"/nowhere", true, RouterScreen::Pages, {"home"}, "/"},
    };
    for (const auto& c : cases) {
        // A new router for each case, because route state such as a join code outlives the next
        // route.
        Router r;
        r.world.signedIn = c.signedIn;
        r.go(c.uri);
        EXPECT_EQ(r.delegate.layout().screen, c.screen) << c.uri;
        EXPECT_EQ(r.pageKeys(), c.pages) << c.uri;
        EXPECT_EQ(r.delegate.currentConfiguration(), QString::fromUtf8(c.reported)) << c.uri;
    }
}

TEST(RouterDelegate, JoinCodeIsUpperCasedAndOutlivesASetRoute)
{
    Router r;
    r.world.signedIn = true;
    r.go("/join/ab1c");
    EXPECT_EQ(r.delegate.layout().joinCode, "AB1C");
    r.go("/set/x");
    EXPECT_EQ(r.delegate.setId(), "x");
    EXPECT_EQ(r.delegate.layout().screen, RouterScreen::Join); // the set route keeps the code
    EXPECT_EQ(r.delegate.currentConfiguration(), "/set/x");
    // A join route without a code replaces AB1C but still selects the join screen, so "no code
    // given" and "no join route" have to stay distinct in the delegate. The plain "/" below is
    // what finally leaves the screen.
    r.go("/join");
    EXPECT_EQ(r.delegate.layout().screen, RouterScreen::Join);
    EXPECT_EQ(r.delegate.layout().joinCode, std::nullopt);
    r.go("/");
    EXPECT_EQ(r.pageKeys(), QStringList{"home"});
}

TEST(RouterDelegate, PasswordRecoveryOverridesEverything)
{
    Router r;
    r.world.signedIn = true;
    r.go("/set/x");
    // No notification follows: layout() has to ask for the recovery state each time. The set id is
    // kept meanwhile, so its page is back as soon as recovery ends.
    r.world.recovery = true;
    EXPECT_EQ(r.delegate.layout().screen, RouterScreen::PasswordRecovery);
    EXPECT_FALSE(r.delegate.layout().hasNavigator());
    r.world.recovery = false;
    EXPECT_EQ(r.pageKeys(), (QStringList{"home", "set_x"}));
}

TEST(RouterDelegate, SignInFollowsDeepLinkAndSelectsToday)
{
    Router r;
    r.go("/set/x");
    EXPECT_EQ(r.pageKeys(), QStringList{"landing"});
    // The set id was remembered while signed out, when only the landing story could show. The
    // notification therefore needs no second route to open the page.
    r.world.signedIn = true;
    r.delegate.handleAuthChanged();
    EXPECT_EQ(r.pageKeys(), (QStringList{"home", "set_x"}));
    EXPECT_EQ(r.world.tabs, QList<int>{0});
    EXPECT_EQ(r.world.sharedLoads, 1);

    // A token refresh is another notification: Today again, shared sets again.
    r.delegate.handleAuthChanged();
    EXPECT_EQ(r.world.tabs, (QList<int>{0, 0}));
    EXPECT_EQ(r.world.sharedLoads, 2);
}

TEST(RouterDelegate, LandingSkipAndSignOut)
{
    Router r;
    int changes = 0;
    QObject::connect(&r.delegate, &AppRouterDelegate::changed, [&] { ++changes; });
    r.delegate.skipTutorial();
    EXPECT_EQ(r.pageKeys(), QStringList{"home"});
    EXPECT_EQ(r.world.tabs, QList<int>{0});
    // The second call must neither emit changed() nor select Today again, so both counts stay at
    // one.
    r.delegate.skipTutorial(); // only once
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(r.world.tabs, QList<int>{0});

    r.delegate.handleAuthChanged(); // still signed out: the landing story returns
    EXPECT_EQ(r.pageKeys(), QStringList{"landing"});
}

TEST(RouterDelegate, DownloadWayBackDependsOnSignIn)
{
    Router r;
    r.delegate.showDownloadPage();
    EXPECT_EQ(r.delegate.layout().screen, RouterScreen::Download);
    r.delegate.showLandingPage();
    EXPECT_EQ(r.pageKeys(), QStringList{"landing"});

    // The way back leads to whatever the sign-in state allows at that moment: landing before, home
    // now, even without an auth notification.
    r.world.signedIn = true;
    r.delegate.showDownloadPage();
    r.delegate.showLandingPage();
    EXPECT_EQ(r.pageKeys(), QStringList{"home"});
}

TEST(RouterDelegate, PoppingPagesWalksTheRouteBack)
{
    Router r;
    r.world.signedIn = true;
    r.go("/f/F");
    r.go("/set/S"); // a set route replaces the folder
    EXPECT_EQ(r.pageKeys(), (QStringList{"home", "set_S"}));
    // Popping the set does not bring folder F back, because the set route had already cleared it.
    // The route becomes "/" and the next pop finds nothing to forget, hence false.
    EXPECT_TRUE(r.delegate.didPopPage());
    EXPECT_EQ(r.delegate.currentConfiguration(), "/");
    EXPECT_FALSE(r.delegate.didPopPage());

    r.go("/f/F");
    EXPECT_EQ(r.delegate.currentConfiguration(), "/f/F");
    EXPECT_TRUE(r.delegate.didPopPage());
    EXPECT_EQ(r.pageKeys(), QStringList{"home"});
}

TEST(RouterDelegate, PublicPreviewCloses)
{
    Router r;
    r.go("/public/p1");
    r.delegate.closePublicPreview();
    EXPECT_EQ(r.delegate.publicId(), std::nullopt);
    EXPECT_EQ(r.pageKeys(), QStringList{"landing"});
}

// ---- Invitations

TEST(RouterInvitation, SignedInAcceptsAtOnceAndEndsOnSearch)
{
    Router r;
    r.world.signedIn = true;
    r.go("/set/x?invite_token=tok");
    EXPECT_EQ(r.world.offeredTokens, QStringList{"tok"});
    EXPECT_EQ(r.world.tabs, QList<int>{2});
    EXPECT_EQ(r.world.sharedLoads, 1);
    EXPECT_FALSE(r.delegate.hasInviteToken());
    // Clearing the delegate's own token is not enough: one left in the storage would make the
    // parser turn the next route into an invitation again.
    EXPECT_FALSE(r.storage.getStoredToken());
    EXPECT_FALSE(r.delegate.isAcceptingInvite());
    // The invitation route does not apply its path.
    EXPECT_EQ(r.delegate.setId(), std::nullopt);
}

TEST(RouterInvitation, RefusedOrFailedClearsTokenAndKeepsTab)
{
    // A refusal and an exception must end alike: the token is gone from both places, the accepting
    // flag is reset and no tab is selected. A flag left set would block later invitations.
    for (const auto answer : {FakeWorld::Answer::Refuse, FakeWorld::Answer::Throw}) {
        Router r;
        r.world.signedIn = true;
        r.world.answer = answer;
        r.go("/?invite_token=tok");
        EXPECT_EQ(r.world.offeredTokens, QStringList{"tok"});
        EXPECT_TRUE(r.world.tabs.isEmpty());
        EXPECT_FALSE(r.delegate.hasInviteToken());
        EXPECT_FALSE(r.storage.getStoredToken());
        EXPECT_FALSE(r.delegate.isAcceptingInvite());
        // The next route is an ordinary one again.
        r.go("/set/y");
        EXPECT_EQ(r.delegate.setId(), "y");
    }
}

TEST(RouterInvitation, SignedOutWaitsForSignIn)
{
    Router r;
    r.go("/set/x?invite_token=tok");
    EXPECT_TRUE(r.delegate.hasInviteToken());
    EXPECT_TRUE(r.world.offeredTokens.isEmpty());

    r.world.signedIn = true;
    r.delegate.handleAuthChanged();
    // handleAuthChanged() returns no task to await, so the event loop runs until the delegate has
    // dropped its token.
    ASSERT_TRUE(test::runUntil([&] { return !r.delegate.hasInviteToken(); }));
    EXPECT_EQ(r.world.offeredTokens, QStringList{"tok"});
    EXPECT_EQ(r.world.tabs, QList<int>{2}); // not Today: the invitation decides
    EXPECT_FALSE(r.storage.getStoredToken());
}

TEST(RouterInvitation, OnlyOneAcceptanceRunsAtATime)
{
    Router r;
    r.world.signedIn = true;
    r.world.answer = FakeWorld::Answer::Wait;
    // Started but not awaited: the task runs at once up to the pending answer, so the accepting
    // flag is already set when the call returns.
    auto routing =
        r.delegate.setNewRoutePath(r.parser.parseRouteInformation(QUrl("/?invite_token=tok")));
    EXPECT_TRUE(r.delegate.isAcceptingInvite());
    r.delegate.handleAuthChanged(); // a sign-in notification at the same moment
    // Gives a second acceptance the chance to start; the single recorded token shows that the flag
    // held it back.
    test::drainEvents();
    EXPECT_EQ(r.world.offeredTokens, QStringList{"tok"});

    r.world.pending.complete(true);
    test::await(std::move(routing));
    EXPECT_FALSE(r.delegate.isAcceptingInvite());
    EXPECT_FALSE(r.delegate.hasInviteToken());
    EXPECT_EQ(r.world.tabs, QList<int>{2});
}

TEST(RouterInvitation, TokenNeverReachesTheLog)
{
    LogCapture log;
    for (const auto answer :
         {FakeWorld::Answer::Accept, FakeWorld::Answer::Refuse, FakeWorld::Answer::Throw}) {
        Router r;
        r.world.answer = answer;
        // Routed while signed out and accepted after sign-in, so the captured lines cover both
        // receiving the token and offering it. One capture spans all three answers.
        r.go("/set/x?invite_token=s3cr3tvalue");
        r.world.signedIn = true;
        r.delegate.handleAuthChanged();
        ASSERT_TRUE(test::runUntil([&] { return !r.delegate.hasInviteToken(); }));
    }
    EXPECT_TRUE(log.hasStart(QString::fromUtf8("❌ Error accepting invitation: ")));
    EXPECT_TRUE(log.contains("Invitation accepted"));
    // With no lines captured, the loop below would pass without checking anything.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const auto& line : log.lines())
        EXPECT_FALSE(line.contains("s3cr3tvalue")) << line.toStdString();
}

} // namespace
} // namespace tavora
