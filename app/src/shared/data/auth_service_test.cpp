/*
 * Checks the sign-in service against a running test backend, and its link classification without
 * one. Most tests open a window, which is an engine with its own service, run the service's
 * coroutines to their end with await, and then compare the service state, the preferences, the log
 * and the library. Windows of one test share stored preferences, so opening a second one plays a
 * restart. Stopping the backend in the middle of a test plays the loss of the network.
 */
#include "src/shared/data/auth_service.h"

#include <QSignalSpy>

#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/fake_library_backend.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::test {
namespace {

const QString kRecoveryKey = QLatin1String(AuthService::kRecoveryPendingKey);

// Windows are opened by name and closed by dropping their pointer. No window is initialized by
// openWindow() itself, so a test can prepare preferences before it calls initialize().
class AuthServiceTest : public BackendClientTestBase {
protected:
    // The auth pointer and both accessors reach into the engine's context, so they are valid only
    // while the window lives.
    struct Window {
        std::unique_ptr<ClientEngine> engine;
        AuthService* auth = nullptr;
        std::vector<QUrl> opened;

        Preferences& preferences() { return engine->context.preferences(); }
        FlashRepository& repo() { return engine->context.service<FlashRepository>(); }
    };

    std::unique_ptr<Window> openWindow(const QString& name = QStringLiteral("main"))
    {
        auto window = std::make_unique<Window>();
        window->engine = makeEngine(name);
        // Provided before the first service is requested, so that services built afterwards find
        // the fake monitor.
        window->engine->context.provide<ConnectivityMonitor>(
            std::make_unique<FakeConnectivityMonitor>());
        window->auth = &window->engine->context.service<AuthService>();
        Window* raw = window.get();
        // The raw pointer stays valid when the unique_ptr is returned, since the Window itself
        // does not move. Returning true stands for a browser that opened.
        window->auth->setUrlOpener([raw](const QUrl& url) {
            raw->opened.push_back(url);
            return true;
        });
        return window;
    }

    // Creates the account instead of signing in to an existing one; the tests rely on the backend
    // answering a sign-up with a session at once.
    std::unique_ptr<Window> signedInWindow(const QString& email)
    {
        auto window = openWindow();
        await(window->auth->initialize());
        await(window->auth->signUp(email, QStringLiteral("pass-word-1")));
        return window;
    }
};

TEST_F(AuthServiceTest, SignedOutStateHasNoUser)
{
    auto window = openWindow();
    await(window->auth->initialize());
    EXPECT_FALSE(window->auth->isSignedIn());
    EXPECT_FALSE(window->auth->currentUser());
    EXPECT_FALSE(window->auth->userEmail());
    EXPECT_FALSE(window->auth->passwordRecoveryMode());
}

TEST_F(AuthServiceTest, RecoveryModeSurvivesARestartOnlyWithASession)
{
    {
        auto window = signedInWindow(QStringLiteral("ana@example.com"));
        // Written directly, without an event, so the mode in the next window can come only from
        // initialize().
        window->preferences().setBool(kRecoveryKey, true);
    }
    auto restarted = openWindow(QStringLiteral("restarted"));
    await(restarted->auth->initialize());
    // The session was stored by the first window, which is gone by now.
    EXPECT_TRUE(restarted->auth->isSignedIn());
    EXPECT_TRUE(restarted->auth->passwordRecoveryMode());

    // Without a stored session the flag waits for the next sign-in.
    await(restarted->auth->signOut());
    restarted->preferences().setBool(kRecoveryKey, true);
    auto fresh = openWindow(QStringLiteral("fresh"));
    await(fresh->auth->initialize());
    EXPECT_FALSE(fresh->auth->passwordRecoveryMode());
    // initialize() reads the flag without using it up, even when it has no effect.
    EXPECT_TRUE(fresh->preferences().getBool(kRecoveryKey).value_or(false));
}

TEST_F(AuthServiceTest, EventsMoveRecoveryModeAndThePreference)
{
    auto window = signedInWindow(QStringLiteral("ben@example.com"));
    Preferences& prefs = window->preferences();
    // Created after the sign-up, so that the events of the sign-up are not counted.
    QSignalSpy changed(window->auth, &AuthService::changed);

    emit window->engine->client->authStateChanged(AuthEvent::passwordRecovery);
    EXPECT_TRUE(window->auth->passwordRecoveryMode());
    EXPECT_TRUE(prefs.getBool(kRecoveryKey).value_or(false));

    // Signing in again clears the flag but not the mode: the new password is still owed.
    emit window->engine->client->authStateChanged(AuthEvent::signedIn);
    EXPECT_TRUE(window->auth->passwordRecoveryMode());
    EXPECT_FALSE(prefs.contains(kRecoveryKey));

    // The signedIn event has removed the flag, so it is set again to show that signedOut clears
    // the mode but keeps the preference.
    prefs.setBool(kRecoveryKey, true);
    emit window->engine->client->authStateChanged(AuthEvent::signedOut);
    EXPECT_FALSE(window->auth->passwordRecoveryMode());
    EXPECT_TRUE(prefs.contains(kRecoveryKey));

    emit window->engine->client->authStateChanged(AuthEvent::tokenRefreshed);
    // One signal for each of the four events above, including tokenRefreshed, which changes
    // nothing in the service.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(AuthServiceTest, PasswordResetThroughTheMailEndsWithANewPassword)
{
    {
        auto window = signedInWindow(QStringLiteral("cy@example.com"));
        // The account has to exist for a reset, but the reset itself must start signed out.
        await(window->auth->signOut());
    }
    auto window = openWindow();
    await(window->auth->initialize());
    await(window->auth->resetPassword(QStringLiteral("cy@example.com")));
    EXPECT_TRUE(window->preferences().getBool(kRecoveryKey).value_or(false));
    // Asking for the mail alone does not switch the mode on; that takes the link.
    EXPECT_FALSE(window->auth->passwordRecoveryMode());

    const auto mails = backend->waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    const QUrl callback = followMailLink(mails.first().value(QStringLiteral("link")).toString());

    // Works because resetPassword() left its code verifier in the preferences; handleLink()
    // exchanges it together with the code from the link.
    EXPECT_TRUE(await(window->auth->handleLink(callback)));
    EXPECT_TRUE(window->auth->isSignedIn());
    // Shows that the client announced passwordRecovery and not signedIn, which would have left the
    // mode off.
    EXPECT_TRUE(window->auth->passwordRecoveryMode());

    await(window->auth->updatePassword(QStringLiteral("brand-new-pass")));
    EXPECT_FALSE(window->auth->passwordRecoveryMode());
    EXPECT_FALSE(window->preferences().contains(kRecoveryKey));
    await(window->auth->signOut());
    // Signing in anew proves that the server holds the new password, not just that the local state
    // was reset.
    await(window->auth->signIn(QStringLiteral("cy@example.com"), QStringLiteral("brand-new-pass")));
    EXPECT_TRUE(window->auth->isSignedIn());
}

TEST_F(AuthServiceTest, FailedResetRequestRemovesThePreferenceAgain)
{
    auto window = openWindow();
    await(window->auth->initialize());
    // From here on requests fail without an HTTP answer.
    backend->stop();
    EXPECT_FALSE(
        await(errorOf(window->auth->resetPassword(QStringLiteral("dee@example.com")))).isEmpty());
    // The flag is set before the request goes out, so its absence shows that the failure path took
    // it back.
    EXPECT_FALSE(window->preferences().contains(kRecoveryKey));
}

TEST_F(AuthServiceTest, OfflineSignOutClearsLibraryAndSessionWithoutAnError)
{
    auto window = signedInWindow(QStringLiteral("eve@example.com"));
    await(window->repo().ensureInitialized());
    window->repo().createSet(QStringLiteral("Spanish"));
    ASSERT_EQ(window->repo().sets().size(), 1);
    // Makes sure the library really works with the session before the sign-out, or the checks
    // below would prove little.
    ASSERT_TRUE(window->repo().isCloudAuthenticated());
    backend->stop();
    QSignalSpy changed(window->auth, &AuthService::changed);
    LogCapture log;
    await(window->auth->signOut());
    EXPECT_FALSE(window->auth->isSignedIn());
    EXPECT_TRUE(window->repo().sets().isEmpty());
    // At least one, because both the client's signedOut event and the end of endSession() emit it.
    EXPECT_GE(changed.count(), 1);
    // Only the start is compared, since the rest is the network error's own text. The leading sign
    // is added by the log for warnings.
    EXPECT_TRUE(log.hasStart(
        QStringLiteral("⚠️ signOut: server error ignored (local session already cleared): ")));
}

TEST_F(AuthServiceTest, OAuthOpensTheProviderPageInTheBrowser)
{
    auto window = openWindow();
    await(window->auth->initialize());
    await(window->auth->signInWithGoogle());
    await(window->auth->signInWithApple());
    ASSERT_EQ(window->opened.size(), 2u);
    EXPECT_TRUE(window->opened[0].query().contains(QStringLiteral("provider=google")));
    EXPECT_TRUE(window->opened[0].query().contains(QStringLiteral("prompt=select_account")));
    EXPECT_TRUE(window->opened[1].query().contains(QStringLiteral("provider=apple")));
    // Apple is started without extra query items, so Google's account prompt must not leak into
    // its address.
    EXPECT_FALSE(window->opened[1].query().contains(QStringLiteral("prompt=")));

    // An opener that returns false makes startOAuth() log the failure under the provider's prefix
    // and throw.
    window->auth->setUrlOpener([](const QUrl&) { return false; });
    LogCapture log;
    EXPECT_FALSE(await(errorOf(window->auth->signInWithGoogle())).isEmpty());
    EXPECT_TRUE(log.hasStart(QStringLiteral("Google sign-in error: ")));
}

TEST_F(AuthServiceTest, DeleteAccountRemovesTheAccountAndClearsThisDevice)
{
    auto window = signedInWindow(QStringLiteral("fin@example.com"));
    await(window->repo().ensureInitialized());
    window->repo().createSet(QStringLiteral("Latin"));
    ASSERT_TRUE(window->repo().isCloudAuthenticated());
    LogCapture log;
    await(window->auth->deleteAccount());
    // The status is logged before it is judged, and only 200 lets the local clearing go ahead.
    EXPECT_TRUE(
        log.has(QStringLiteral("🗑️ deleteAccount: Edge Function response status=200")));
    EXPECT_FALSE(window->auth->isSignedIn());
    EXPECT_TRUE(window->repo().sets().isEmpty());
    // The account is gone on the server too.
    EXPECT_FALSE(await(errorOf(window->auth->signIn(QStringLiteral("fin@example.com"),
                                                    QStringLiteral("pass-word-1"))))
                     .isEmpty());
}

TEST_F(AuthServiceTest, DeleteAccountNeedsASession)
{
    auto window = openWindow();
    await(window->auth->initialize());
    // The text comes from the service's own session check, which runs before any request.
    EXPECT_EQ(await(errorOf(window->auth->deleteAccount())), QStringLiteral("Not signed in"));
}

} // namespace
} // namespace tavora::test

namespace tavora {
namespace {

// Covers both address forms, plus a foreign scheme, a local file and a fragment below a path other
// than the root.
TEST(AuthServiceLinks, OnlyShareLinksOfPublishedItemsAreRoutedAsSuch)
{
    const struct {
        const char* url;
        bool published;
    } cases[] = {
        {"http://127.0.0.1:54321/#/public/abc-123", true},
        {"https://example.org/public/abc", true},
        {"https://example.org/#/set/abc", false},
        {"tavora://login-callback?code=1", false},
        {"file:///tmp/#/public/x", false},
        {"https://example.org/docs/#/public/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthService::isPublicItemLink(QUrl(QString::fromLatin1(c.url))), c.published)
            << c.url;
}

TEST(AuthServiceLinks, JoinLinksOfLiveQuizzesAreRoutedToTheWindow)
{
    const struct {
        const char* url;
        bool join;
    } cases[] = {
        {"https://tavora.app/join/ABC234", true},
        {"https://tavora.app/join", true},
        {"https://tavora.app/#/join/ABC234", true},
        {"https://tavora.app/joinery", false},
        {"tavora://join/ABC234", false},
        {"https://tavora.app/docs/#/join/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthService::isJoinLink(QUrl(QString::fromLatin1(c.url))), c.join) << c.url;
}

} // namespace
} // namespace tavora
