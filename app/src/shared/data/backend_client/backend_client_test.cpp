/*
 * Exercises the backend client through complete flows against a backend that the tests can stop
 * and whose clock they can advance, then checks the JSON and error parsing without any server. A
 * flow makes one or more engines, initializes their clients, signs up, and then asserts on the
 * session, the stored preferences and the emitted auth events. Engines made in one test stand for
 * windows sharing the stored session. Each engine's clock and the backend's clock move separately,
 * so a test can make a token look old to the client while choosing how much time the server sees
 * pass.
 */
#include "client_test_fixture.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

#include "src/core/log.h"
#include "src/shared/data/rest_requests.h"

namespace tavora::test {
namespace {

using namespace std::chrono_literals;

// Fixture of the tests that need a running backend; the parsing tests further down use plain TEST
// and do without it.
class BackendClientTest : public BackendClientTestBase {
protected:
    // Asks the server who the bearer token belongs to. It uses send(), which returns a reply of
    // any status, so a rejected token shows up as a number to compare instead of an exception; 200
    // means the server itself accepts the token, not just that the client holds one.
    int userStatus(ClientEngine& engine)
    {
        return await(engine.client->send("GET", QStringLiteral("/auth/v1/user"))).status;
    }
};

TEST_F(BackendClientTest, SignUpKeepsTheSessionForTheNextStartOfAnyWindow)
{
    auto first = makeEngine();
    await(first->client->initialize());
    // Created after initialize(), so the count below covers the sign-up alone.
    QSignalSpy events(first->client, &BackendClient::authStateChanged);
    const SignUpResult result = await(
        first->client->signUp(QStringLiteral("ana@example.com"), QStringLiteral("pass-word-1")));
    ASSERT_TRUE(result.session);
    EXPECT_EQ(result.user->email, QStringLiteral("ana@example.com"));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.at(0).at(0).value<AuthEvent>(), AuthEvent::signedIn);
    EXPECT_TRUE(first->context.preferences().contains(settings.sessionKey()));
    EXPECT_EQ(userStatus(*first), 200);

    // The session is already in the preferences here, yet the new client has no user until
    // initialize() has restored it.
    auto second = makeEngine(QStringLiteral("second"));
    EXPECT_FALSE(second->client->currentUser());
    await(second->client->initialize());
    ASSERT_TRUE(second->client->currentUser());
    EXPECT_EQ(second->client->currentUser()->id, result.user->id);
    EXPECT_EQ(userStatus(*second), 200);
}

TEST_F(BackendClientTest, BackendErrorsPassOnWithTheServersMessage)
{
    auto engine = makeEngine();
    await(engine->client->initialize());
    await(engine->client->signUp(QStringLiteral("ben@example.com"), QStringLiteral("pass-word-1")));
    // Signing out first removes the session that sign-up left in memory and in the preferences;
    // otherwise the last two checks could not tell whether the failed sign-in had stored anything.
    await(engine->client->signOut(SignOutScope::local));

    try {
        await(engine->client->signInWithPassword(QStringLiteral("ben@example.com"),
                                                 QStringLiteral("wrong-password")));
        FAIL() << "signed in with a wrong password";
    } catch (const BackendError& error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_FALSE(QString::fromUtf8(error.what()).isEmpty());
    }
    EXPECT_FALSE(engine->client->currentSession());
    EXPECT_FALSE(engine->context.preferences().contains(settings.sessionKey()));
}

TEST_F(BackendClientTest, AnAnswerLargerThanTheClientTakesIsRefused)
{
    // The writer has to be made before the cap is lowered. Its client holds the settings by value,
    // so the later change does not reach it and it can still read the whole list at the end.
    auto writer = makeEngine();
    await(writer->client->initialize());
    await(writer->client->signUp(QStringLiteral("cap@example.com"), QStringLiteral("pass-word-1")));
    // Eight decks of long names: about 8 kB as a list.
    const std::string name(1000, 'x');
    // sendChecked() throws on a failed insert, which stops the test here; with send() a missing
    // row would go unnoticed and could leave the list below the cap.
    for (int i = 0; i < 8; ++i)
        await(writer->client->sendChecked(
            "POST", QStringLiteral("/rest/v1/decks"), {},
            QByteArray::fromStdString(
                dumpJson(Json{{"id", "deck-" + std::to_string(i)}, {"name", name}}))));

    // Must come before makeEngine() for the capped client, as a client keeps the settings it was
    // constructed with.
    settings.maxAnswerBytes = 4096;
    auto capped = makeEngine(QStringLiteral("capped"));
    await(capped->client->initialize());
    ASSERT_TRUE(capped->client->currentUser());
    // Against the cap of 4096 bytes: eight names of 1000 characters exceed it, two names make a
    // little over 2000 bytes, and eight short ids stay far below it. The same table thus gives
    // both outcomes, depending on the size of the answer alone.
    const std::vector<std::pair<const char*, bool>> cases{
        {"select=name", true},
        {"select=name&limit=2", false},
        {"select=id", false},
    };
    for (const auto& [query, refused] : cases) {
        SCOPED_TRACE(query);
        try {
            const QByteArray text = await(rest_requests::selectText(
                *capped->client, QStringLiteral("decks"), QUrlQuery(QString::fromLatin1(query))));
            EXPECT_FALSE(refused) << text.size() << " bytes taken";
            EXPECT_LE(text.size(), 4096);
        } catch (const BackendError& error) {
            EXPECT_TRUE(refused) << error.what();
            EXPECT_EQ(error.code(), QStringLiteral("too_large"));
        }
    }
    // The writer's own client takes the whole list.
    EXPECT_GT(await(rest_requests::selectText(*writer->client, QStringLiteral("decks"),
                                              QUrlQuery(QStringLiteral("select=name"))))
                  .size(),
              8000);
}

TEST_F(BackendClientTest, ExpiringTokenIsRefreshedOnceForConcurrentCallers)
{
    auto engine = makeEngine();
    await(engine->client->initialize());
    await(engine->client->signUp(QStringLiteral("cy@example.com"), QStringLiteral("pass-word-1")));
    // A copy, because the refresh replaces the session that currentSession() refers to.
    const QString refreshBefore = engine->client->currentSession()->refreshToken;

    // Within the last minute of the token's life: the next requests refresh it first.
    const qint64 expiresAt = engine->client->currentSession()->expiresAt;
    // expiresAt is in seconds and the timestamp in microseconds, hence the factor. An expiry of
    // 1893456000 gives a clock of 1893455970 s, 30 seconds before the end. Only the client's clock
    // moves.
    engine->clock->setNow(
        Timestamp::fromMicrosecondsSinceEpoch((expiresAt - 30) * 1'000'000, false));
    QSignalSpy events(engine->client, &BackendClient::authStateChanged);
    // Both calls are started before either is awaited, so the second one finds the refresh of the
    // first in flight. Awaiting the first before making the second would only show that a fresh
    // token is reused.
    auto a = engine->client->bearerToken();
    auto b = engine->client->bearerToken();
    const QByteArray tokenA = await(std::move(a));
    const QByteArray tokenB = await(std::move(b));
    EXPECT_EQ(tokenA, tokenB);
    EXPECT_NE(engine->client->currentSession()->refreshToken, refreshBefore);
    // One event for two callers shows that they shared a single refresh.
    EXPECT_EQ(events.count(), 1);
    EXPECT_EQ(userStatus(*engine), 200);
}

TEST_F(BackendClientTest, SecondWindowTakesOverTheTokenTheFirstRotated)
{
    auto first = makeEngine();
    auto second = makeEngine(QStringLiteral("second"));
    await(first->client->initialize());
    await(first->client->signUp(QStringLiteral("dee@example.com"), QStringLiteral("pass-word-1")));
    // Has to follow the sign-up, so that the second client restores the very token pair the first
    // one holds.
    await(second->client->initialize());
    const qint64 expiresAt = first->client->currentSession()->expiresAt;
    const auto late = Timestamp::fromMicrosecondsSinceEpoch((expiresAt - 30) * 1'000'000, false);
    // Each engine has its own clock; both must be late, or one of the clients would see no reason
    // to refresh.
    first->clock->setNow(late);
    second->clock->setNow(late);

    const QString original = second->client->currentSession()->refreshToken;
    await(first->client->bearerToken());
    // Past the server's reuse window the old refresh token would end the session; the
    // second window must use the pair the first one stored instead.
    backend->advanceClock(60);
    await(second->client->bearerToken());
    // A refused refresh does not throw but leaves the client signed out with the anonymous key, so
    // the session has to be checked explicitly.
    ASSERT_TRUE(second->client->currentSession());
    EXPECT_NE(second->client->currentSession()->refreshToken, original);
    EXPECT_EQ(userStatus(*second), 200);
    // And the first, whose pair the second has spent meanwhile, takes over in turn.
    backend->advanceClock(60);
    await(first->client->bearerToken());
    ASSERT_TRUE(first->client->currentSession());
    EXPECT_EQ(userStatus(*first), 200);
}

TEST_F(BackendClientTest, RefusedRefreshEndsTheSession)
{
    auto first = makeEngine();
    await(first->client->initialize());
    await(first->client->signUp(QStringLiteral("eve@example.com"), QStringLiteral("pass-word-1")));
    auto other = makeEngine(QStringLiteral("other"));
    // The other window must restore the session before it signs out, since the global sign-out is
    // made on behalf of that session.
    await(other->client->initialize());
    // Signing out everywhere from the other window revokes every refresh token.
    await(other->client->signOut(SignOutScope::global));
    // The first window still holds its copy of the old session.
    ASSERT_TRUE(first->client->currentSession());

    QSignalSpy events(first->client, &BackendClient::authStateChanged);
    const qint64 expiresAt = first->client->currentSession()->expiresAt;
    first->clock->setNow(
        Timestamp::fromMicrosecondsSinceEpoch((expiresAt - 30) * 1'000'000, false));
    // Unlike in the previous test, no window has stored a newer pair to take over. The refresh is
    // refused, and bearerToken() answers with the anonymous key instead of throwing.
    const QByteArray bearer = await(first->client->bearerToken());
    EXPECT_EQ(bearer, settings.anonKey);
    EXPECT_FALSE(first->client->currentSession());
    // The number of events is left open and only the last one is fixed; the assertion also keeps
    // last() from being called on an empty list.
    ASSERT_GE(events.count(), 1);
    EXPECT_EQ(events.last().at(0).value<AuthEvent>(), AuthEvent::signedOut);
}

TEST_F(BackendClientTest, RecoveryMailLinkSignsInInRecoveryMode)
{
    auto engine = makeEngine();
    await(engine->client->initialize());
    await(engine->client->signUp(QStringLiteral("fay@example.com"), QStringLiteral("pass-word-1")));
    // Signed out, so that a session found after the callback can only come from the mail link.
    await(engine->client->signOut(SignOutScope::local));

    await(engine->client->resetPasswordForEmail(QStringLiteral("fay@example.com")));
    const auto mails = backend->waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    const QUrl callback = followMailLink(mails.first().value(QStringLiteral("link")).toString());
    ASSERT_EQ(callback.scheme(), QStringLiteral("tavora")) << callback.toString().toStdString();

    QSignalSpy events(engine->client, &BackendClient::authStateChanged);
    // The link signs the user in, but the single event must be passwordRecovery and not signedIn,
    // which is how listeners can tell the two apart.
    EXPECT_TRUE(await(engine->client->handleCallbackUrl(callback)));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.at(0).at(0).value<AuthEvent>(), AuthEvent::passwordRecovery);
    EXPECT_EQ(engine->client->currentUser()->email, QStringLiteral("fay@example.com"));

    // Works only because the link has signed the user in. The sign-out and the new sign-in then
    // prove that the server took the new password.
    await(engine->client->updateUser(QStringLiteral("new-pass-word")));
    await(engine->client->signOut(SignOutScope::local));
    await(engine->client->signInWithPassword(QStringLiteral("fay@example.com"),
                                             QStringLiteral("new-pass-word")));

    // A spent code cannot sign in again; links without a code are not ours.
    EXPECT_THROW(await(engine->client->handleCallbackUrl(callback)), BackendError);
    EXPECT_FALSE(
        await(engine->client->handleCallbackUrl(QUrl(QStringLiteral("tavora://login-callback")))));
}

TEST_F(BackendClientTest, OAuthAddressCarriesProviderCallbackAndChallenge)
{
    auto engine = makeEngine();
    // Returns the address directly, not a task, and needs no initialize() first.
    const QUrl url = engine->client->oauthSignInUrl(
        QStringLiteral("google"), {{QStringLiteral("prompt"), QStringLiteral("select_account")}});
    const QUrlQuery query(url);
    EXPECT_EQ(url.path(), QStringLiteral("/auth/v1/authorize"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    // The callback is an address inside a query, so its reserved characters may be
    // percent-encoded; full decoding makes it comparable with the setting.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
              settings.callbackUrl);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("prompt")), QStringLiteral("select_account"));
    // A 32-byte SHA-256 digest in base64url without padding has 43 characters: 256 bits at 6 bits
    // each, rounded up.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    EXPECT_TRUE(engine->context.preferences().contains(settings.codeVerifierKey()));
}

TEST_F(BackendClientTest, SignOutEndsTheLocalSessionEvenWhenTheServerIsGone)
{
    auto engine = makeEngine();
    await(engine->client->initialize());
    await(engine->client->signUp(QStringLiteral("gus@example.com"), QStringLiteral("pass-word-1")));
    // Stopped only after the sign-up, so there is a session to end but no server left to tell.
    backend->stop();
    QSignalSpy events(engine->client, &BackendClient::authStateChanged);
    // signOut() clears the local session first and throws afterwards, so the error and the cleared
    // state checked below must both be seen.
    try {
        await(engine->client->signOut(SignOutScope::global));
        FAIL() << "the unreachable server went unnoticed";
    } catch (const BackendError& error) {
        EXPECT_TRUE(error.isNetworkError());
    }
    EXPECT_FALSE(engine->client->currentSession());
    EXPECT_FALSE(engine->context.preferences().contains(settings.sessionKey()));
    ASSERT_EQ(events.count(), 1);
    EXPECT_EQ(events.at(0).at(0).value<AuthEvent>(), AuthEvent::signedOut);
}

TEST_F(BackendClientTest, TokensStayOutOfErrorsAndLogs)
{
    auto engine = makeEngine();
    await(engine->client->initialize());
    await(engine->client->signUp(QStringLiteral("hal@example.com"), QStringLiteral("pass-word-1")));
    // Copied, so the tokens compared below are the ones held when the request was made.
    const AuthSession session = *engine->client->currentSession();
    LogCapture log;
    // A table that does not exist gives a request that is sent with the user's token and still
    // fails, which covers both the error text and whatever is logged on the way.
    const HttpReply reply =
        await(engine->client->send("GET", QStringLiteral("/rest/v1/no_such_table"),
                                   QUrlQuery{{QStringLiteral("select"), QStringLiteral("*")}}));
    EXPECT_EQ(reply.status, 404);
    const QString message = QString::fromUtf8(backendError(reply).what());
    for (const QString& secret : {session.accessToken, session.refreshToken}) {
        EXPECT_FALSE(message.contains(secret));
        EXPECT_FALSE(log.contains(secret));
    }
}

// Sessions stored by earlier versions (Qt's writer: keys sorted, no spaces) read as before.
TEST(AuthSessionTest, StoredSessionsOfEarlierVersionsReadTheSame)
{
    // The token_type member has no field in AuthSession, yet the comparison at the end includes
    // it, so toJson() must write it itself.
    const QByteArray stored =
        R"({"access_token":"a-1","expires_at":1893456000,"refresh_token":"r-1",)"
        R"("token_type":"bearer","user":{"email":"ana@example.com","id":"u-1",)"
        R"("user_metadata":{"avatar":3,"public_email":"ana@example.com","tags":["x"]}}})";
    const auto session = AuthSession::fromJson(parseJson(stored));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->accessToken, "a-1");
    EXPECT_EQ(session->refreshToken, "r-1");
    EXPECT_EQ(session->expiresAt, 1893456000);
    EXPECT_EQ(session->user.id, "u-1");
    EXPECT_EQ(session->user.email, "ana@example.com");
    // Compared as text, so the order of the keys and the absence of spaces count here too.
    EXPECT_EQ(dumpJson(session->user.metadata),
              R"({"avatar":3,"public_email":"ana@example.com","tags":["x"]})");
    // Written again it means the same, key order aside.
    EXPECT_EQ(nlohmann::json::parse(dumpJson(session->toJson())), nlohmann::json::parse(stored));
}

TEST(AuthSessionTest, MembersOfAnotherTypeReadAsEmpty)
{
    struct Case {
        const char* json;
        bool valid;
        qint64 expiresAt;
    };
    // The expiry is optional: 1.7e9 is a whole number and reads as 1700000000, while 1.5 and the
    // string "9" read as 0 and the session stays valid. A token or user id of another type reads
    // as empty, and then there is no session at all.
    const Case cases[] = {
        {R"({"access_token":"a","refresh_token":"r","expires_at":1.7e9,"user":{"id":"u"}})", true,
         1700000000},
        {R"({"access_token":"a","refresh_token":"r","expires_at":1.5,"user":{"id":"u"}})", true, 0},
        {R"({"access_token":"a","refresh_token":"r","expires_at":"9","user":{"id":"u"}})", true, 0},
        {R"({"access_token":"a","refresh_token":"r","user":{"id":7}})", false, 0},
        {R"({"access_token":"a","refresh_token":"r","user":["u"]})", false, 0},
        {R"({"access_token":1,"refresh_token":"r","user":{"id":"u"}})", false, 0},
        {R"(["a","r"])", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto session = AuthSession::fromJson(parseJson(c.json));
        ASSERT_EQ(session.has_value(), c.valid);
        // Rows without a session have no expiry to compare; their 0 is only a filler.
        if (session) {
            EXPECT_EQ(session->expiresAt, c.expiresAt);
        }
    }
    // A list in place of the metadata becomes an empty object, which keeps the rule that metadata
    // is always an object.
    const AuthUser user = AuthUser::fromJson(parseJson(R"({"id":"u","user_metadata":[1]})"));
    EXPECT_EQ(user.metadata, Json::object());
}

TEST(BackendErrorTest, CodeAndMessageComeFromEitherShapeOfAnswer)
{
    struct Case {
        const char* body;
        const char* code;
        const char* message;
    };
    // error_code wins over code, so the first row gives "weak_password" and not "400"; a numeric
    // code alone becomes text, as in "422". The error member never becomes the code; it serves as
    // the message when error_description is missing. A body that is no JSON, or empty, falls back
    // to "HTTP " and the status.
    const Case cases[] = {
        {R"({"code":400,"error_code":"weak_password","msg":"Too short"})", "weak_password",
         "Too short"},
        {R"({"code":422,"msg":"Taken"})", "422", "Taken"},
        {R"({"code":"PGRST116","message":"No rows","details":null})", "PGRST116", "No rows"},
        {R"({"error":"invalid_grant","error_description":"Bad token"})", "", "Bad token"},
        {R"({"error":"invalid_grant"})", "", "invalid_grant"},
        {"<html>gateway</html>", "", "HTTP 502"},
        {"", "", "HTTP 502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        HttpReply reply;
        // The same for every row, and different from the 400 and 422 in the bodies, to show that
        // status() comes from the reply and not from its JSON.
        reply.status = 502;
        reply.body = c.body;
        const BackendError error = backendError(reply);
        EXPECT_EQ(error.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromLatin1(c.message));
        EXPECT_EQ(error.status(), 502);
    }
}

TEST_F(BackendClientTest, ASessionStoredByAnEarlierVersionIsRestored)
{
    auto engine = makeEngine();
    // Written before initialize(), which reads it. The expiry is the present time in seconds plus
    // 3600, put in as a bare number. An hour ahead, the session is not about to expire, so no
    // background refresh is started with "r-1", a token this server never issued.
    engine->context.preferences().setString(
        settings.sessionKey(),
        QStringLiteral(R"({"access_token":"a-1","expires_at":%1,"refresh_token":"r-1",)"
                       R"("token_type":"bearer","user":{"email":"ana@example.com","id":"u-1",)"
                       R"("user_metadata":{"public_email":"ana@example.com"}}})")
            .arg(Timestamp::systemNow().millisecondsSinceEpoch() / 1000 + 3600));
    await(engine->client->initialize());
    EXPECT_EQ(engine->client->currentUserId(), QStringLiteral("u-1"));
    EXPECT_EQ(readString(engine->client->currentUser()->metadata, "public_email"),
              "ana@example.com");
}

} // namespace
} // namespace tavora::test
