/*
 * Drives the account endpoints over HTTP against a running backend and checks the status, error
 * code, JSON body and redirect of the answers. Time comes from the fixture's clock, so tokens,
 * codes, mails and rate limits expire by moving it forward instead of waiting. Requests go out
 * either as JSON objects or as raw bytes with hand-picked headers, the second way for malformed
 * bodies, missing keys and what a browser would send. Mails are read back from an outbox, and
 * their links are followed as a browser would. Derived fixtures change the backend options to hold
 * password hashes, lower the limits or put off the recovery work.
 */
#include "jwt.h"
#include "test_backend.h"

#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>
#include <QUrlQuery>
#include <atomic>

namespace tavora::backend::test {
namespace {

using AuthApiTest = BackendTest;

const QString kEmail = QStringLiteral("ada@example.org");
const QString kPassword = QStringLiteral("correct horse");
// 54 characters, within the 43 to 128 that PKCE allows for a verifier.
const QString kVerifier = QStringLiteral("verifier-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFG");

// The S256 challenge of PKCE: the SHA-256 digest of the verifier in base64url. A flow starts with
// this value alone; the verifier itself is first sent at the exchange.
QString challengeFor(const QString& verifier)
{
    return QString::fromLatin1(
        base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)));
}

// A missing key or a value that is not a string reads as an empty string, so a check for emptiness
// also passes when the field is absent.
QString str(const QJsonObject& object, const char* key)
{
    return object.value(QString::fromLatin1(key)).toString();
}

// Decodes the middle one of the three dot-separated parts without checking the signature, which is
// enough to compare claims. Anything that does not have three parts gives an empty object. Where
// the signature matters, the tests use verifyJwt instead.
QJsonObject claimsOf(const QString& accessToken)
{
    const QList<QByteArray> parts = accessToken.toLatin1().split('.');
    return parts.size() == 3 ? QJsonDocument::fromJson(
                                   QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding))
                                   .object()
                             : QJsonObject();
}

// Reads the code from the query of the Location header. The result is empty when there is no such
// header, or when the answer carries its values in the fragment.
QString codeFrom(const Reply& redirect)
{
    return QUrlQuery(QUrl(QString::fromUtf8(redirect.headers.value("location"))))
        .queryItemValue(QStringLiteral("code"));
}

TEST_F(AuthApiTest, SignUpOpensASessionForTheNewUser)
{
    // The name holds U+0000 in its middle. QStringLiteral takes its length from the array, so all
    // four characters are sent, and the metadata must bring them all back. Addresses and passwords
    // with such a character are refused, as a later test shows.
    const Reply reply =
        call("POST", QStringLiteral("/auth/v1/signup"),
             {{QStringLiteral("email"), kEmail},
              {QStringLiteral("password"), kPassword},
              {QStringLiteral("data"),
               QJsonObject{{QStringLiteral("name"), QStringLiteral("A\u0000da")}}}});
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QJsonObject& session = reply.json;
    EXPECT_EQ(str(session, "token_type"), QStringLiteral("bearer"));
    EXPECT_EQ(session.value(QStringLiteral("expires_in")).toInt(), 3600);
    // An absolute time in seconds, measured on the test's clock: a sign-up at T has to give T +
    // 3600, in step with expires_in.
    EXPECT_EQ(session.value(QStringLiteral("expires_at")).toInteger(),
              m_now.toSecsSinceEpoch() + 3600);
    EXPECT_FALSE(str(session, "refresh_token").isEmpty());
    const QJsonObject user = session.value(QStringLiteral("user")).toObject();
    EXPECT_EQ(str(user, "email"), kEmail);
    EXPECT_FALSE(str(user, "created_at").isEmpty());
    EXPECT_EQ(user.value(QStringLiteral("user_metadata")).toObject().value(QStringLiteral("name")),
              QStringLiteral("A\u0000da"));
    EXPECT_EQ(
        user.value(QStringLiteral("app_metadata")).toObject().value(QStringLiteral("provider")),
        QStringLiteral("email"));

    // Checks the signature with the server's own secret and the expiry at the test's time. The
    // claims are an optional, so they are asserted before the lines below dereference them.
    const JwtCheck check = verifyJwt(str(session, "access_token").toLatin1(), kSecret, m_now);
    ASSERT_TRUE(check.claims) << check.failure.toStdString();
    EXPECT_EQ(str(*check.claims, "sub"), str(user, "id"));
    EXPECT_EQ(str(*check.claims, "email"), kEmail);
    EXPECT_EQ(str(*check.claims, "role"), QStringLiteral("authenticated"));
    EXPECT_EQ(str(*check.claims, "aud"), QStringLiteral("authenticated"));
    // The session id ties the access token to its session, which is how a sign-out can end a token
    // before it expires.
    EXPECT_FALSE(str(*check.claims, "session_id").isEmpty());
    EXPECT_EQ(check.claims->value(QStringLiteral("iat")).toInteger(), m_now.toSecsSinceEpoch());
}

TEST_F(AuthApiTest, AnEmailIsTakenWhateverItsCase)
{
    signUp(kEmail, kPassword);
    // The second password differs from the first, so the sign-in at the end would fail if this
    // request had overwritten the account.
    const Reply again = call("POST", QStringLiteral("/auth/v1/signup"),
                             {{QStringLiteral("email"), kEmail.toUpper()},
                              {QStringLiteral("password"), QStringLiteral("another one")}});
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.errorCode(), QStringLiteral("user_already_exists"));
    EXPECT_EQ(str(again.json, "msg"), QStringLiteral("User already registered"));
    // The first account is untouched.
    signIn(kEmail, kPassword);
}

TEST_F(AuthApiTest, SignUpRefusesBadInput)
{
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        const char* errorCode;
    };
    // Each body breaks one thing. A missing or malformed address is a validation failure with 400,
    // while a missing password counts as a weak one and gets 422, the same as one of five
    // characters.
    const Case cases[] = {
        {"no email", R"({"password":"secret12"})", 400, "validation_failed"},
        {"not an address", R"({"email":"nobody","password":"secret12"})", 400, "validation_failed"},
        {"email not a string", R"({"email":42,"password":"secret12"})", 400, "validation_failed"},
        {"short password", R"({"email":"a@example.org","password":"12345"})", 422, "weak_password"},
        {"no password", R"({"email":"a@example.org"})", 422, "weak_password"},
        {"metadata not an object", R"({"email":"a@example.org","password":"secret12","data":[1]})",
         400, "validation_failed"},
        {"body not JSON", "email=a@example.org", 400, "bad_json"},
        {"body a JSON array", "[]", 400, "bad_json"},
    };
    for (const Case& c : cases) {
        // Sent as raw bytes, because two of the bodies are not JSON objects. The key has to be
        // added by hand here; without it the answer would be 401 and say nothing about the body.
        const Reply reply = send("POST", QStringLiteral("/auth/v1/signup"), c.body,
                                 {{"apikey", m_backend->anonKey()}});
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.errorCode(), QString::fromLatin1(c.errorCode)) << c.name;
        EXPECT_FALSE(str(reply.json, "msg").isEmpty()) << c.name;
        // Both fields carry the same text, so a client may read either one.
        EXPECT_EQ(str(reply.json, "msg"), str(reply.json, "error_description")) << c.name;
    }
    // Nothing was created by any of them.
    const Reply later = call("POST", QStringLiteral("/auth/v1/signup"),
                             {{QStringLiteral("email"), QStringLiteral("a@example.org")},
                              {QStringLiteral("password"), QStringLiteral("secret12")}});
    // Several of the cases name this address. Had one of them left an account behind, this sign-up
    // would get 422 for a taken address.
    EXPECT_EQ(later.status, 200);
}

TEST_F(AuthApiTest, PasswordSignInChecksThePassword)
{
    signUp(kEmail, kPassword);
    // Signs in with other capitals than at sign-up; the user record still shows the address as it
    // was registered.
    const QJsonObject session = signIn(QStringLiteral("ADA@example.org"), kPassword);
    EXPECT_EQ(str(session.value(QStringLiteral("user")).toObject(), "email"), kEmail);
    EXPECT_FALSE(session.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("last_sign_in_at"))
                     .isNull());

    const Reply wrong = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                             {{QStringLiteral("email"), kEmail},
                              {QStringLiteral("password"), QStringLiteral("wrong horse")}});
    const Reply unknown = call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                               {{QStringLiteral("email"), QStringLiteral("eve@example.org")},
                                {QStringLiteral("password"), kPassword}});
    // A wrong password and an unknown address must give the same answer, or a client could find
    // out which addresses have an account.
    for (const Reply& reply : {wrong, unknown}) {
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.errorCode(), QStringLiteral("invalid_credentials"));
        EXPECT_EQ(str(reply.json, "msg"), QStringLiteral("Invalid login credentials"));
        EXPECT_FALSE(reply.json.contains(QStringLiteral("access_token")));
    }
}

TEST_F(AuthApiTest, UnknownGrantTypeIsRefused)
{
    const Reply reply = call("POST", QStringLiteral("/auth/v1/token?grant_type=magic"), {});
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.errorCode(), QStringLiteral("unsupported_grant_type"));
}

TEST_F(AuthApiTest, RequestsNeedOurApiKey)
{
    // A body that would be accepted with a good key, so the 401 can only come from the key.
    const QByteArray body = R"({"email":"a@example.org","password":"secret12"})";
    // A well-formed key that stays valid for another minute; only the secret it is signed with
    // differs from ours.
    const QByteArray foreignKey = signJwt({{QStringLiteral("role"), QStringLiteral("anon")},
                                           {QStringLiteral("exp"), m_now.toSecsSinceEpoch() + 60}},
                                          "some-other-secret-some-other-secret!!");
    struct Case {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> headers;
        const char* errorCode;
    };
    // A missing key and a key that does not verify share the status 401 and are told apart by the
    // error code.
    const Case cases[] = {
        {"no key", {}, "no_api_key"},
        {"key of another project", {{"apikey", foreignKey}}, "bad_api_key"},
        {"not a token", {{"apikey", "hello"}}, "bad_api_key"},
    };
    for (const Case& c : cases) {
        const Reply reply = send("POST", QStringLiteral("/auth/v1/signup"), body, c.headers);
        EXPECT_EQ(reply.status, 401) << c.name;
        EXPECT_EQ(reply.errorCode(), QString::fromLatin1(c.errorCode)) << c.name;
    }
}

TEST_F(AuthApiTest, UserEndpointRefusesBadTokens)
{
    const QJsonObject session = signUp(kEmail, kPassword);
    const QString good = str(session, "access_token");
    // The bad tokens below reuse the claims of a working token where they can, so that each
    // differs from it in the one point under test.
    QJsonObject claims = claimsOf(good);

    const QByteArray forged = signJwt(claims, "not-the-server-secret-not-the-server-secret");
    // Properly signed and not expired, with an id in UUID form that belongs to nobody. The
    // signature check lets this token through, so it has to be refused by looking up the user or
    // the session.
    QJsonObject otherUser = claims;
    otherUser.insert(QStringLiteral("sub"), QStringLiteral("00000000-0000-4000-8000-000000000000"));
    const QByteArray unknownUser = signJwt(otherUser, kSecret);
    // The header names the algorithm "none" and the signature after the last dot is empty. The
    // server must not let the token choose how it is checked.
    const QByteArray noneHeader = base64Url(R"({"alg":"none","typ":"JWT"})") + '.' +
                                  base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) +
                                  '.';
    const QList<QByteArray> parts = good.toLatin1().split('.');
    // The header and signature of the good token around another payload. The signature covers both
    // header and payload, so it no longer matches. The expiry lies far in the future and cannot be
    // the reason for the refusal.
    const QByteArray tamperedPayload =
        parts[0] + '.' + base64Url(R"({"sub":"x","role":"service_role","exp":9999999999})") + '.' +
        parts[2];

    struct Case {
        const char* name;
        QByteArray token;
    };
    // The last case carries a good signature as well: the project key is a token of ours, but it
    // names no user and so cannot stand in for a signed-in one.
    const Case cases[] = {
        {"no token", {}},
        {"garbage", "not.a.token"},
        {"two parts", parts[0] + '.' + parts[1]},
        {"signed with another secret", forged},
        {"alg none", noneHeader},
        {"payload swapped", tamperedPayload},
        {"a user who does not exist", unknownUser},
        {"the anon key", m_backend->anonKey()},
    };
    for (const Case& c : cases) {
        const Reply reply =
            call("GET", QStringLiteral("/auth/v1/user"), {}, QString::fromLatin1(c.token));
        EXPECT_EQ(reply.status, 401) << c.name;
        EXPECT_FALSE(str(reply.json, "msg").isEmpty()) << c.name;
    }

    // The same token the cases were built from still works, so the refusals above came from the
    // changes and not from the account.
    const Reply ok = call("GET", QStringLiteral("/auth/v1/user"), {}, good);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(str(ok.json, "email"), kEmail);

    // Exactly the lifetime of the token. One issued at T expires at T + 3600 and is refused in
    // that very second, not one second later.
    advanceClock(3600);
    const Reply expired = call("GET", QStringLiteral("/auth/v1/user"), {}, good);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.errorCode(), QStringLiteral("bad_jwt"));
    EXPECT_TRUE(str(expired.json, "msg").contains(QStringLiteral("expired")));
}

TEST_F(AuthApiTest, RefreshRotatesTheToken)
{
    const QJsonObject first = signUp(kEmail, kPassword);
    // A minute passes so that the times of the two pairs differ: the new expiry is 3600 s from the
    // refresh, which is 60 s later than that of the first pair.
    advanceClock(60);
    int status = 0;
    const QJsonObject second = refresh(str(first, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    EXPECT_NE(str(second, "refresh_token"), str(first, "refresh_token"));
    EXPECT_NE(str(second, "access_token"), str(first, "access_token"));
    EXPECT_EQ(second.value(QStringLiteral("expires_at")).toInteger(),
              m_now.toSecsSinceEpoch() + 3600);
    // Rotation replaces the tokens and keeps the session, so signing out or a replayed token still
    // reaches every pair that came from it.
    EXPECT_EQ(str(claimsOf(str(second, "access_token")), "session_id"),
              str(claimsOf(str(first, "access_token")), "session_id"));

    // The new token can be refreshed in its turn, and the access token at the end of the chain is
    // accepted.
    const QJsonObject third = refresh(str(second, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(third, "access_token")).status,
              200);
}

TEST_F(AuthApiTest, ARefreshRepeatedWithinTheWindowGetsTheSamePair)
{
    const QJsonObject first = signUp(kEmail, kPassword);
    int status = 0;
    const QJsonObject fromWindowA = refresh(str(first, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    // Ten seconds after the rotation a repeat is still answered; the next test waits 11 s and is
    // refused.
    advanceClock(10);
    const QJsonObject fromWindowB = refresh(str(first, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    // Two windows of one client may both send the old token. Giving them the same pair keeps a
    // single current token in the session, where two different ones would make each window's next
    // refresh look like a replay.
    EXPECT_EQ(str(fromWindowB, "refresh_token"), str(fromWindowA, "refresh_token"));
    EXPECT_EQ(str(fromWindowB, "access_token"), str(fromWindowA, "access_token"));
    // Also the expiry is that of the first answer: with the rotation at T it stays T + 3600 and
    // does not become T + 3610 for the repeat.
    EXPECT_EQ(fromWindowB.value(QStringLiteral("expires_at")),
              fromWindowA.value(QStringLiteral("expires_at")));

    // Both windows now carry on with the one new token.
    const QJsonObject next = refresh(str(fromWindowB, "refresh_token"), &status);
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(str(next, "refresh_token").isEmpty());
}

TEST_F(AuthApiTest, ARefreshTokenUsedAfterTheWindowEndsTheSession)
{
    const QJsonObject first = signUp(kEmail, kPassword);
    int status = 0;
    const QJsonObject second = refresh(str(first, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    // The second token has not been used yet, so only the age of the rotation decides here.
    advanceClock(11);
    const QJsonObject reused = refresh(str(first, "refresh_token"), &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(str(reused, "error_code"), QStringLiteral("refresh_token_already_used"));
    // A leaked token coming back signs out its session: the current pair dies with it.
    refresh(str(second, "refresh_token"), &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(second, "access_token")).status,
              401);
    // Other sessions of the user are not touched.
    const QJsonObject other = signIn(kEmail, kPassword);
    refresh(str(other, "refresh_token"), &status);
    EXPECT_EQ(status, 200);
}

TEST_F(AuthApiTest, AParentTokenReplayedAfterItsChildWasRotatedEndsTheSession)
{
    const QJsonObject first = signUp(kEmail, kPassword);
    int status = 0;
    const QJsonObject second = refresh(str(first, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    // The first token is rotated at 0 s, the second at 2 s, and the first comes back at 4 s. By
    // time alone that would fall inside the 10 s window.
    advanceClock(2);
    const QJsonObject third = refresh(str(second, "refresh_token"), &status);
    ASSERT_EQ(status, 200);
    // Still within the window of the first rotation, but the pair it gave is gone already:
    // nobody can legitimately hold the first token any more.
    advanceClock(2);
    const QJsonObject replayed = refresh(str(first, "refresh_token"), &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(str(replayed, "error_code"), QStringLiteral("refresh_token_already_used"));
    // The refusal must not hand out a pair along with its error.
    EXPECT_TRUE(str(replayed, "access_token").isEmpty());
    // The newest pair goes too, although it was never replayed: the whole session ends, not just
    // the branch below the old token.
    refresh(str(third, "refresh_token"), &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(third, "access_token")).status,
              401);
}

TEST_F(AuthApiTest, RefreshRefusesUnknownTokens)
{
    // The empty token belongs here as well: it has to be refused with a message like an unknown
    // one, not treated as a server error.
    for (const QString& token : {QStringLiteral("nope"), QString()}) {
        int status = 0;
        const QJsonObject reply = refresh(token, &status);
        EXPECT_EQ(status, 400) << token.toStdString();
        EXPECT_FALSE(str(reply, "msg").isEmpty());
    }
}

TEST_F(AuthApiTest, LogoutEndsSessionsByScope)
{
    // With the two sign-ins below the user has three sessions, of which the local sign-out may end
    // only the one whose token it carries.
    signUp(kEmail, kPassword);
    const QJsonObject laptop = signIn(kEmail, kPassword);
    const QJsonObject desktop = signIn(kEmail, kPassword);

    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/v1/logout?scope=local"), {}, str(laptop, "access_token"))
            .status,
        204);
    int status = 0;
    refresh(str(laptop, "refresh_token"), &status);
    EXPECT_EQ(status, 400);
    // The clock has not moved, so the access token has its full hour left. It is refused because
    // requests look up whether the session still lives.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(laptop, "access_token")).status,
              401);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(desktop, "access_token")).status,
              200);

    // An unknown scope is refused and ends nothing: the same token still signs out successfully in
    // the next step.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/logout?scope=sideways"), {},
                   str(desktop, "access_token"))
                  .status,
              400);
    // Without a scope the caller's own session ends at least; its refresh token is dead
    // afterwards.
    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/v1/logout"), {}, str(desktop, "access_token")).status,
        204);
    refresh(str(desktop, "refresh_token"), &status);
    EXPECT_EQ(status, 400);
    // Signing out again with the token of an ended session is an authentication error, not a
    // second success.
    EXPECT_EQ(
        call("POST", QStringLiteral("/auth/v1/logout"), {}, str(desktop, "access_token")).status,
        401);
}

TEST_F(AuthApiTest, UpdateUserChangesPasswordAndMergesMetadata)
{
    const QString token = str(signUp(kEmail, kPassword), "access_token");
    Reply reply = call("PUT", QStringLiteral("/auth/v1/user"),
                       {{QStringLiteral("data"), QJsonObject{{QStringLiteral("a"), 1}}}}, token);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // Sends only "b". The answer must still hold "a", because an update adds to the stored
    // metadata and does not replace it.
    reply = call("PUT", QStringLiteral("/auth/v1/user"),
                 {{QStringLiteral("data"), QJsonObject{{QStringLiteral("b"), 2}}}}, token);
    EXPECT_EQ(reply.json.value(QStringLiteral("user_metadata")).toObject(),
              (QJsonObject{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}));

    reply = call("PUT", QStringLiteral("/auth/v1/user"),
                 {{QStringLiteral("password"), QStringLiteral("short")}}, token);
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.errorCode(), QStringLiteral("weak_password"));
    // The old password still works, so the refused change left nothing behind.
    signIn(kEmail, kPassword);

    reply = call("PUT", QStringLiteral("/auth/v1/user"),
                 {{QStringLiteral("password"), QStringLiteral("battery staple")}}, token);
    EXPECT_EQ(reply.status, 200);
    signIn(kEmail, QStringLiteral("battery staple"));
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                   {{QStringLiteral("email"), kEmail}, {QStringLiteral("password"), kPassword}})
                  .status,
              400);

    // The login address cannot be changed here. The answer is 422 and not 401, so the token also
    // outlived the password change it made itself.
    reply = call("PUT", QStringLiteral("/auth/v1/user"),
                 {{QStringLiteral("email"), QStringLiteral("other@example.org")}}, token);
    EXPECT_EQ(reply.status, 422);
}

TEST_F(AuthApiTest, OAuthPageSignsInWithPkce)
{
    // The redirect target is percent-encoded because it is a URL inside a query. The challenge
    // goes along at this point, so that the code handed out later is bound to the verifier.
    const QString query =
        QStringLiteral("?provider=google&prompt=select_account&redirect_to=") +
        QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("tavora://login-callback"))) +
        QStringLiteral("&code_challenge=") + challengeFor(kVerifier) +
        QStringLiteral("&code_challenge_method=s256");
    const Reply page = send("GET", QStringLiteral("/auth/v1/authorize") + query);
    ASSERT_EQ(page.status, 200) << page.body.toStdString();
    EXPECT_TRUE(page.headers.value("content-type").startsWith("text/html"));
    // The form posts back to the path it came from, where the same route answers with the
    // redirect.
    EXPECT_TRUE(page.body.contains("action=\"/auth/v1/authorize\""));

    // Sends what the browser would submit from the page: the fields of the flow again, together
    // with the address and password typed in.
    const auto submit = [this](const QString& email, const QString& password) {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
        form.addQueryItem(QStringLiteral("redirect_to"), QStringLiteral("tavora://login-callback"));
        form.addQueryItem(QStringLiteral("code_challenge"), challengeFor(kVerifier));
        form.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
        form.addQueryItem(QStringLiteral("email"), email);
        // A plus sign in form data stands for a space, and QUrlQuery leaves it as it is. Encoded
        // beforehand, "pass+word 1" travels as "pass%2Bword%201" and arrives as typed.
        form.addQueryItem(QStringLiteral("password"),
                          QString::fromLatin1(QUrl::toPercentEncoding(password)));
        return send("POST", QStringLiteral("/auth/v1/authorize"),
                    form.toString(QUrl::FullyEncoded).toUtf8(),
                    {{"Content-Type", "application/x-www-form-urlencoded"}});
    };

    // A new address gets an account from the provider.
    const Reply first = submit(kEmail, QStringLiteral("pass+word 1"));
    // 303 makes the browser go on with a GET, so the posted password is not sent along to the
    // redirect target.
    ASSERT_EQ(first.status, 303) << first.body.toStdString();
    EXPECT_TRUE(first.headers.value("location").startsWith("tavora://login-callback?code="));
    const Reply exchanged = call("POST", QStringLiteral("/auth/v1/token?grant_type=pkce"),
                                 {{QStringLiteral("auth_code"), codeFrom(first)},
                                  {QStringLiteral("code_verifier"), kVerifier}});
    ASSERT_EQ(exchanged.status, 200) << exchanged.body.toStdString();
    const QJsonObject user = exchanged.json.value(QStringLiteral("user")).toObject();
    EXPECT_EQ(str(user, "email"), kEmail);
    // The account was created by this page, so it records the provider of the form, where a plain
    // sign-up records "email".
    EXPECT_EQ(str(user.value(QStringLiteral("app_metadata")).toObject(), "provider"),
              QStringLiteral("google"));

    // A code is good once.
    const Reply again = call("POST", QStringLiteral("/auth/v1/token?grant_type=pkce"),
                             {{QStringLiteral("auth_code"), codeFrom(first)},
                              {QStringLiteral("code_verifier"), kVerifier}});
    EXPECT_EQ(again.status, 404);

    // The known address now needs its password; the form comes back with the problem.
    const Reply wrongPassword = submit(kEmail, QStringLiteral("something else"));
    EXPECT_EQ(wrongPassword.status, 400);
    EXPECT_TRUE(wrongPassword.body.contains("Invalid login credentials"));
    // With the right password the existing account signs in again, and the answer is a redirect as
    // before.
    EXPECT_TRUE(submit(kEmail, QStringLiteral("pass+word 1")).headers.contains("location"));
}

TEST_F(AuthApiTest, PkceExchangeNeedsTheRightVerifierInTime)
{
    signUp(kEmail, kPassword);
    // Leaves out code_challenge_method although the challenge is a hash. The exchange with the
    // right verifier succeeds further down, so an absent method has to be read as s256.
    const auto newCode = [this] {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("provider"), QStringLiteral("apple"));
        form.addQueryItem(QStringLiteral("redirect_to"), QStringLiteral("tavora://login-callback"));
        form.addQueryItem(QStringLiteral("code_challenge"), challengeFor(kVerifier));
        form.addQueryItem(QStringLiteral("email"), kEmail);
        form.addQueryItem(QStringLiteral("password"), kPassword);
        return codeFrom(send("POST", QStringLiteral("/auth/v1/authorize"),
                             form.toString(QUrl::FullyEncoded).toUtf8()));
    };
    const auto exchange = [this](const QString& code, const QString& verifier) {
        return call(
            "POST", QStringLiteral("/auth/v1/token?grant_type=pkce"),
            {{QStringLiteral("auth_code"), code}, {QStringLiteral("code_verifier"), verifier}});
    };

    const QString code = newCode();
    ASSERT_FALSE(code.isEmpty());
    // One character too many is enough to fail. The code is bound to the exact verifier.
    const Reply wrong = exchange(code, kVerifier + QStringLiteral("x"));
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.errorCode(), QStringLiteral("bad_code_verifier"));
    // A wrong guess spends the code.
    EXPECT_EQ(exchange(code, kVerifier).status, 404);

    const QString late = newCode();
    // A second past five minutes. The code has not been tried before, so its age is the only
    // reason for the refusal, and the error code tells that apart from a spent or unknown code,
    // which gets 404.
    advanceClock(301);
    const Reply expired = exchange(late, kVerifier);
    EXPECT_EQ(expired.status, 400);
    EXPECT_EQ(expired.errorCode(), QStringLiteral("flow_state_expired"));

    EXPECT_EQ(exchange(newCode(), kVerifier).status, 200);
    // An empty code is a malformed request and gets 400; one that was made up is well formed but
    // not found, hence 404.
    EXPECT_EQ(exchange(QString(), kVerifier).status, 400);
    EXPECT_EQ(exchange(QStringLiteral("made-up"), kVerifier).status, 404);
}

TEST_F(AuthApiTest, WithoutPkceTheSessionReturnsInTheFragment)
{
    signUp(kEmail, kPassword);
    // No code_challenge among the fields, so there is no verifier to exchange a code with, and the
    // session itself has to come back in the redirect.
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
    form.addQueryItem(QStringLiteral("redirect_to"), QStringLiteral("http://127.0.0.1:9/cb"));
    form.addQueryItem(QStringLiteral("email"), kEmail);
    form.addQueryItem(QStringLiteral("password"), kPassword);
    const Reply signedIn = send("POST", QStringLiteral("/auth/v1/authorize"),
                                form.toString(QUrl::FullyEncoded).toUtf8());

    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), {{QStringLiteral("email"), kEmail}})
                  .status,
              200);
    // The mail is written after the answer to the request, so the test has to wait for it instead
    // of reading the outbox at once.
    ASSERT_EQ(waitForMails(1).size(), 1);
    // The link is an absolute URL while the request helper takes a path, so the path and the
    // encoded query are put together again for it.
    const QUrl link(str(outbox()[0], "link"));
    const Reply recovered =
        send("GET", link.path() + QLatin1Char('?') + link.query(QUrl::FullyEncoded));

    struct Case {
        const char* name;
        Reply reply;
        const char* target;
        QString type;
    };
    // The recovery request named no redirect, so its link falls back to the App's own address.
    // Only that one is marked with a type, which lets the App tell a recovery from an ordinary
    // sign-in.
    const Case cases[] = {
        {"sign-in page", signedIn, "http://127.0.0.1:9/cb#", {}},
        {"recovery link", recovered, "tavora://login-callback#", QStringLiteral("recovery")},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.reply.status, 303) << c.name;
        const QString location = QString::fromUtf8(c.reply.headers.value("location"));
        EXPECT_TRUE(location.startsWith(QString::fromLatin1(c.target))) << c.name;
        // The fragment is laid out like a query and parsed as one. Browsers do not send it to a
        // server, which keeps the tokens out of the request to the redirect target.
        const QUrlQuery fragment(QUrl(location).fragment());
        const QString access = fragment.queryItemValue(QStringLiteral("access_token"));
        EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, access).status, 200) << c.name;
        EXPECT_FALSE(fragment.queryItemValue(QStringLiteral("refresh_token")).isEmpty()) << c.name;
        EXPECT_EQ(fragment.queryItemValue(QStringLiteral("type")), c.type) << c.name;
    }
}

TEST_F(AuthApiTest, SignInRedirectsOnlyToTheAppOrLoopback)
{
    struct Case {
        const char* redirect;
        bool allowed;
    };
    const Case cases[] = {
        {"tavora://login-callback", true},
        {"TAVORA://login-callback", true},
        {"http://127.0.0.1:8080/callback", true},
        {"http://localhost:3000/cb", true},
        {"http://[::1]:3000/cb", true},
        {"https://evil.example/callback", false},
        {"http://127.0.0.1.evil.example/cb", false},
        {"http://user@evil.example@127.0.0.1/cb", false},
        {"javascript:alert(1)", false},
        {"otherapp://login-callback", false},
        {"//evil.example/cb", false},
    };
    for (const Case& c : cases) {
        // No key is sent: a browser opens this page by its address and cannot add the header.
        const Reply page =
            send("GET",
                 QStringLiteral("/auth/v1/authorize?provider=google&redirect_to=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(c.redirect))));
        EXPECT_EQ(page.status, c.allowed ? 200 : 400) << c.redirect;
    }
    // The provider decodes to a script tag. It is not a known provider, so the request is refused
    // instead of a page being built from it.
    EXPECT_EQ(send("GET", QStringLiteral("/auth/v1/authorize?provider=%3Cscript%3E")).status, 400);
}

TEST_F(AuthApiTest, RecoveryMailLetsThePasswordChange)
{
    signUp(kEmail, kPassword);
    // The challenge is sent with the request for the mail. The code that the opened link returns
    // is therefore of use only to the client that asked and holds the verifier.
    const Reply requested = call(
        "POST",
        QStringLiteral("/auth/v1/recover?redirect_to=") +
            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("tavora://login-callback"))),
        {{QStringLiteral("email"), kEmail},
         {QStringLiteral("code_challenge"), challengeFor(kVerifier)},
         {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}});
    ASSERT_EQ(requested.status, 200) << requested.body.toStdString();

    const QList<QJsonObject> mails = waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(str(mails[0], "to"), kEmail);
    EXPECT_EQ(str(mails[0], "kind"), QStringLiteral("recovery"));
    const QUrl link(str(mails[0], "link"));
    // The link stands in the readable text too, in the same encoded form as in the field the test
    // reads.
    EXPECT_TRUE(str(mails[0], "text").contains(link.toString(QUrl::FullyEncoded)));
    EXPECT_EQ(link.path(), QStringLiteral("/auth/v1/verify"));

    // The browser opens the link and is sent back to the App with a code.
    const Reply opened =
        send("GET", link.path() + QLatin1Char('?') + link.query(QUrl::FullyEncoded));
    ASSERT_EQ(opened.status, 303) << opened.body.toStdString();
    EXPECT_TRUE(opened.headers.value("location").startsWith("tavora://login-callback?code="));
    EXPECT_TRUE(opened.headers.value("location").endsWith("&type=recovery"));
    const Reply session = call("POST", QStringLiteral("/auth/v1/token?grant_type=pkce"),
                               {{QStringLiteral("auth_code"), codeFrom(opened)},
                                {QStringLiteral("code_verifier"), kVerifier}});
    ASSERT_EQ(session.status, 200) << session.body.toStdString();
    // The token was issued through the pkce grant, yet the session remembers how it was opened.
    // The "amr" claim has to carry the method over from the flow: "recovery", not the name of the
    // grant.
    EXPECT_EQ(claimsOf(str(session.json, "access_token"))
                  .value(QStringLiteral("amr"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("method")),
              QStringLiteral("recovery"));

    // The recovery session may set a new password without naming the old one, which is the purpose
    // of the whole flow.
    const Reply updated = call("PUT", QStringLiteral("/auth/v1/user"),
                               {{QStringLiteral("password"), QStringLiteral("brand new pass")}},
                               str(session.json, "access_token"));
    EXPECT_EQ(updated.status, 200);
    signIn(kEmail, QStringLiteral("brand new pass"));

    // The link is spent; opened again it returns to the App with an error instead.
    const Reply reopened =
        send("GET", link.path() + QLatin1Char('?') + link.query(QUrl::FullyEncoded));
    // Still a redirect, because a person in a browser is looking at the result. The same spent
    // token posted as JSON gets 403, as the next test shows.
    EXPECT_EQ(reopened.status, 303);
    EXPECT_TRUE(reopened.headers.value("location").contains("error_code=otp_expired"));
}

TEST_F(AuthApiTest, RecoveryTokenWorksOnceAndNotForStrangers)
{
    signUp(kEmail, kPassword);
    // An address without an account gets the same 200 as one that has it.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/recover"),
                   {{QStringLiteral("email"), QStringLiteral("stranger@example.org")}})
                  .status,
              200);
    EXPECT_TRUE(outbox().isEmpty());
    // A redirect target outside the allowed ones is refused before a mail is made, although the
    // account exists.
    EXPECT_EQ(call("POST",
                   QStringLiteral("/auth/v1/recover?redirect_to=https%3A%2F%2Fevil.example"),
                   {{QStringLiteral("email"), kEmail}})
                  .status,
              400);
    EXPECT_TRUE(outbox().isEmpty());

    // The refused request above must not count towards the interval between two mails, or this one
    // would get 429.
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), {{QStringLiteral("email"), kEmail}})
                  .status,
              200);
    // The stranger's request, made first, left no mail.
    ASSERT_EQ(waitForMails(1).size(), 1);
    EXPECT_EQ(str(outbox()[0], "to"), kEmail);
    const QString token = str(outbox()[0], "token");
    const QJsonObject body{{QStringLiteral("type"), QStringLiteral("recovery")},
                           {QStringLiteral("token"), token}};
    // The way for a client that has the token itself: the session comes back in the body, with no
    // redirect and no code to exchange.
    const Reply verified = call("POST", QStringLiteral("/auth/v1/verify"), body);
    ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
    EXPECT_FALSE(str(verified.json, "access_token").isEmpty());
    const Reply again = call("POST", QStringLiteral("/auth/v1/verify"), body);
    EXPECT_EQ(again.status, 403);
    EXPECT_EQ(again.errorCode(), QStringLiteral("otp_expired"));

    // An old mail is no good either (asked for after the interval between two mails).
    advanceClock(61);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), {{QStringLiteral("email"), kEmail}})
                  .status,
              200);
    ASSERT_EQ(waitForMails(2).size(), 2);
    // A second more than an hour. The token of the second mail has not been used, so only its age
    // can refuse it.
    advanceClock(3601);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/verify"),
                   {{QStringLiteral("type"), QStringLiteral("recovery")},
                    {QStringLiteral("token"), str(outbox().last(), "token")}})
                  .status,
              403);
}

// Password hashes wait here while the test holds them.
struct HashGate {
    // Both flags are atomic because the test sets and reads them on its own thread while hashing
    // threads read the gate.
    std::atomic<bool> closed{false};
    std::atomic<bool> ranOnServerThread{false};
    // Counts the hashes that have arrived. The test only looks at the number and takes nothing
    // from it.
    QSemaphore waiting;
    // Holds one permit for each hash that is allowed to go on.
    QSemaphore released;

    // With the gate open a hash passes at once, so accounts can be made before the test closes it.
    // With the gate closed a worker reports its arrival and then blocks until it gets a permit.
    void pass()
    {
        if (!closed) {
            return;
        }
        // Blocking the server's own thread would block the test with it.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // Remembered for the test to check: a hash on this thread is the very thing that must
            // not happen.
            ranOnServerThread = true;
            return;
        }
        // The arrival is announced before blocking; the other way round the test would see nobody
        // waiting and would not hand out the permits.
        waiting.release();
        released.acquire();
    }
};

class AuthHashingTest : public BackendTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = BackendTest::options();
        // The lambda takes its own share of the gate, so the gate lives as long as a copy of these
        // options does, even if a hash is still running when the fixture goes.
        options.beforeHashing = [gate = m_gate] { gate->pass(); };
        return options;
    }

    // Sends a request and returns without waiting for the answer, so that several can be under way
    // at once. The caller has to wait for the reply and delete it.
    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& body,
                         const QByteArray& contentType, const QString& bearer = {})
    {
        QNetworkRequest request(QUrl(m_backend->publicUrl() + path));
        request.setRawHeader("apikey", m_backend->anonKey());
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (!bearer.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        }
        return m_network.sendCustomRequest(request, method, body);
    }

    std::shared_ptr<HashGate> m_gate = std::make_shared<HashGate>();
};

TEST_F(AuthHashingTest, OtherRequestsAreAnsweredWhilePasswordsAreHashed)
{
    // Done while the gate is still open, since signing up hashes a password as well.
    const QString token = str(signUp(kEmail, kPassword), "access_token");
    m_gate->closed = true;
    const auto json = [](const QJsonObject& object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    // One request for each endpoint that hashes: checking a password, a new account, a changed
    // password, and an account created by the sign-in page.
    const QList<QNetworkReply*> hashing{
        start("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
              json({{QStringLiteral("email"), kEmail}, {QStringLiteral("password"), kPassword}}),
              "application/json"),
        start("POST", QStringLiteral("/auth/v1/signup"),
              json({{QStringLiteral("email"), QStringLiteral("bo@example.org")},
                    {QStringLiteral("password"), kPassword}}),
              "application/json"),
        start("PUT", QStringLiteral("/auth/v1/user"),
              json({{QStringLiteral("password"), QStringLiteral("a new password")}}),
              "application/json", token),
        start("POST", QStringLiteral("/auth/v1/authorize"),
              "provider=google&redirect_to=tavora%3A%2F%2Flogin-callback&email=cy%40example.org"
              "&password=secret12",
              "application/x-www-form-urlencoded"),
    };
    // All four have to be held at the same moment, so the hashes must run side by side; with fewer
    // threads the later ones would not reach the gate.
    const bool allWaiting =
        tavora::test::runUntil([&] { return m_gate->waiting.available() == hashing.size(); });
    // Only an expectation, so the test goes on after a failure. Leaving at this point would keep
    // the workers blocked with nobody to hand out permits.
    EXPECT_FALSE(m_gate->ranOnServerThread);
    if (allWaiting) {
        // Answered while four hashes are held, which shows that the server's thread is free.
        const Reply health = send("GET", QStringLiteral("/auth/v1/health"));
        EXPECT_EQ(health.status, 200);
        for (QNetworkReply* reply : hashing) {
            EXPECT_FALSE(reply->isFinished()) << reply->url().path().toStdString();
        }
    }
    // Opened before the permits are given out: the hashes already waiting take one each, and one
    // that arrives later walks straight through.
    m_gate->closed = false;
    m_gate->released.release(int(hashing.size()));
    ASSERT_TRUE(tavora::test::runUntil([&] {
        return std::all_of(hashing.begin(), hashing.end(),
                           [](QNetworkReply* reply) { return reply->isFinished(); });
    }));
    for (QNetworkReply* reply : hashing) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The sign-in page answers with a redirect, the other three with 200.
        EXPECT_TRUE(status == 200 || status == 303)
            << reply->url().path().toStdString() << " " << status;
        reply->deleteLater();
    }
}

class AuthLimitsTest : public BackendTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = BackendTest::options();
        // Lower per account than per client address, so the first limit can be reached on one
        // account while the second still has room for others.
        options.signInFailuresPerAccount = 3;
        options.signInFailuresPerAddress = 5;
        options.signInWindowSeconds = 300;
        options.recoveryIntervalSeconds = 60;
        return options;
    }

    // Returns the whole reply, so that refused sign-ins can be looked at as well as good ones.
    Reply signInWith(const QString& email, const QString& password)
    {
        return call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                    {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    }
};

TEST_F(AuthLimitsTest, FailedSignInsAreLimitedPerAccountAndPerClientAddress)
{
    const QString bo = QStringLiteral("bo@example.org");
    signUp(kEmail, kPassword);
    signUp(bo, kPassword);
    // These three use up the account's limit and put the count of the client address at 3 of 5.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(signInWith(kEmail, QStringLiteral("guess %1").arg(i)).status, 400);
    }
    // The right password no longer helps, and the address is written any way.
    for (const QString& email : {kEmail, QStringLiteral(" ADA@example.org")}) {
        // The second spelling differs by a leading space and capitals and must meet the same
        // count, or each way of writing an address would bring fresh attempts. The two refused
        // tries must not count as failures either: the address would then stand at 5 and the next
        // sign-in below would fail.
        const Reply limited = signInWith(email, kPassword);
        EXPECT_EQ(limited.status, 429);
        EXPECT_EQ(limited.errorCode(), QStringLiteral("over_request_rate_limit"));
        EXPECT_EQ(limited.json.value(QStringLiteral("code")).toInt(), 429);
    }
    // Another account from the same address still signs in, and that is no failure.
    EXPECT_EQ(signInWith(bo, kPassword).status, 200);
    // This is the fourth failure from the address and the unknown account below makes the fifth.
    // The account of bo has only one of its three, so the 429 that follows comes from the address
    // limit alone.
    EXPECT_EQ(signInWith(bo, QStringLiteral("guess")).status, 400);
    EXPECT_EQ(signInWith(QStringLiteral("nobody@example.org"), kPassword).status, 400);
    // Five failures from this address now: even a good password of a third account waits.
    EXPECT_EQ(signInWith(bo, kPassword).status, 429);
    // The local sign-in page counts too.
    const Reply page = send("POST", QStringLiteral("/auth/v1/authorize"),
                            "provider=google&email=bo%40example.org&password=correct+horse",
                            {{"Content-Type", "application/x-www-form-urlencoded"}});
    EXPECT_EQ(page.status, 429);

    // A second past the 300 s window, so both counts are forgotten and the right passwords work
    // again.
    advanceClock(301);
    EXPECT_EQ(signInWith(kEmail, kPassword).status, 200);
    EXPECT_EQ(signInWith(bo, kPassword).status, 200);
}

TEST_F(AuthLimitsTest, RecoveryMailsAreLimitedPerAddressWhetherItHasAnAccountOrNot)
{
    signUp(kEmail, kPassword);
    // The known address and the stranger must go through the same sequence, so the limit does not
    // tell which one has an account either.
    for (const QString& email : {kEmail, QStringLiteral("stranger@example.org")}) {
        const auto recover = [&] {
            return call("POST", QStringLiteral("/auth/v1/recover"),
                        {{QStringLiteral("email"), email}});
        };
        EXPECT_EQ(recover().status, 200);
        const Reply again = recover();
        EXPECT_EQ(again.status, 429) << email.toStdString();
        EXPECT_EQ(again.errorCode(), QStringLiteral("over_email_send_rate_limit"));
    }
    // Four requests, one mail: the repeats were refused and the stranger has no account to write
    // to.
    EXPECT_EQ(waitForMails(1).size(), 1);
    // A second past the interval of 60 s, after which the same address may ask again.
    advanceClock(61);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), {{QStringLiteral("email"), kEmail}})
                  .status,
              200);
    EXPECT_EQ(waitForMails(2).size(), 2);
}

// Recovery work that never comes within the test: its answer cannot have waited for it.
class SlowRecoveryTest : public AuthApiTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = AuthApiTest::options();
        // Both ends of the range are one hour in milliseconds, so the delay is fixed and far
        // longer than the test.
        options.recoveryDelayMinMs = 3600 * 1000;
        options.recoveryDelayMaxMs = 3600 * 1000;
        return options;
    }
};

TEST_F(SlowRecoveryTest, RecoveryAnswersBeforeItsLookupAndMail)
{
    signUp(kEmail, kPassword);
    for (const QString& email : {kEmail, QStringLiteral("stranger@example.org")}) {
        const Reply reply =
            call("POST", QStringLiteral("/auth/v1/recover"), {{QStringLiteral("email"), email}});
        EXPECT_EQ(reply.status, 200);
        // Compared byte for byte, because a difference in the body would tell the account as
        // surely as one in the status.
        EXPECT_EQ(reply.body, QByteArray("{}"));
    }
    // The answers are here while the mail is not, so they cannot have waited for it.
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(AuthApiTest, RecoveryAnswersAlikeWhenTheMailCannotBeSent)
{
    signUp(kEmail, kPassword);
    // An outbox that cannot be written to: the answer must not tell the account by failing.
    QDir(m_backend->outboxDir()).removeRecursively();
    // A plain file takes the place of the directory. No file can be created beneath it, whatever
    // rights the user running the test has.
    QFile blocker(m_backend->outboxDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Reply known =
        call("POST", QStringLiteral("/auth/v1/recover"), {{QStringLiteral("email"), kEmail}});
    const Reply unknown = call("POST", QStringLiteral("/auth/v1/recover"),
                               {{QStringLiteral("email"), QStringLiteral("stranger@example.org")}});
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(known.status, unknown.status);
    // The status and the body agree for both addresses although only the known one has a mail that
    // fails.
    EXPECT_EQ(known.body, unknown.body);
}

TEST_F(AuthApiTest, TextsWithNulAreRefusedNotCut)
{
    // A string of one character, U+0000, not an empty one.
    const QString nul = QString(QChar(0));
    const QString cut = QStringLiteral("x@y.zz");
    signUp(QStringLiteral("other@y.zz"), kPassword);
    const QString token = str(signIn(QStringLiteral("other@y.zz"), kPassword), "access_token");
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QJsonObject body;
    };
    const Case cases[] = {
        {"sign-up e-mail",
         "POST",
         QStringLiteral("/auth/v1/signup"),
         {{QStringLiteral("email"), cut + nul + QStringLiteral("evil")},
          {QStringLiteral("password"), kPassword}}},
        {"sign-up password",
         "POST",
         QStringLiteral("/auth/v1/signup"),
         {{QStringLiteral("email"), cut}, {QStringLiteral("password"), kPassword + nul}}},
        {"sign-in e-mail",
         "POST",
         QStringLiteral("/auth/v1/token?grant_type=password"),
         {{QStringLiteral("email"), QStringLiteral("other@y.zz") + nul},
          {QStringLiteral("password"), kPassword}}},
        {"recovery e-mail",
         "POST",
         QStringLiteral("/auth/v1/recover"),
         {{QStringLiteral("email"), QStringLiteral("other@y.zz") + nul + QStringLiteral("x")}}},
        {"new password",
         "PUT",
         QStringLiteral("/auth/v1/user"),
         {{QStringLiteral("password"), QStringLiteral("secret") + nul + QStringLiteral("x")}}},
    };
    for (const Case& c : cases) {
        // The token goes along with each case, though only the password change needs it.
        const Reply reply = call(c.method, c.path, c.body, token);
        EXPECT_EQ(reply.status, 400) << c.name << ": " << reply.body.toStdString();
        EXPECT_EQ(reply.errorCode(), QStringLiteral("validation_failed")) << c.name;
    }
    // Nothing was made of the cut address, and the password stayed.
    EXPECT_EQ(str(signUp(cut, kPassword), "token_type"), QStringLiteral("bearer"));
    EXPECT_EQ(str(signIn(QStringLiteral("other@y.zz"), kPassword), "token_type"),
              QStringLiteral("bearer"));
    // The recovery case named an existing account once cut, so a mail here would mean that the
    // shortened address had been used.
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(AuthApiTest, UserMetadataIsCappedSoThatTokensStayUsable)
{
    // 20,000 characters in one value, over the cap in a single request.
    const QJsonObject big{{QStringLiteral("bio"), QString(20000, QLatin1Char('x'))}};
    const Reply refused = call("POST", QStringLiteral("/auth/v1/signup"),
                               {{QStringLiteral("email"), kEmail},
                                {QStringLiteral("password"), kPassword},
                                {QStringLiteral("data"), big}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.errorCode(), QStringLiteral("validation_failed"));

    // One half of 9,000 characters fits and both together, about 18,000, do not. The cap therefore
    // has to be checked on the merged metadata, not just on what a request brings.
    const QString half(9000, QLatin1Char('y'));
    const Reply created =
        call("POST", QStringLiteral("/auth/v1/signup"),
             {{QStringLiteral("email"), kEmail},
              {QStringLiteral("password"), kPassword},
              {QStringLiteral("data"), QJsonObject{{QStringLiteral("a"), half}}}});
    ASSERT_EQ(created.status, 200);
    const QString token = str(created.json, "access_token");
    // Each half is small; merged they are too much.
    const Reply merged =
        call("PUT", QStringLiteral("/auth/v1/user"),
             {{QStringLiteral("data"), QJsonObject{{QStringLiteral("b"), half}}}}, token);
    EXPECT_EQ(merged.status, 400);
    EXPECT_EQ(merged.errorCode(), QStringLiteral("validation_failed"));
    const Reply user = call("GET", QStringLiteral("/auth/v1/user"), {}, token);
    EXPECT_EQ(user.status, 200);
    // The refused merge must have stored nothing, neither "b" nor a part of it.
    EXPECT_FALSE(user.json.value(QStringLiteral("user_metadata")).toObject().contains(u"b"));
    // With the large but accepted metadata in place the account can still open a session.
    EXPECT_EQ(str(signIn(kEmail, kPassword), "token_type"), QStringLiteral("bearer"));
}

TEST_F(AuthApiTest, ChangingThePasswordEndsEveryOtherSession)
{
    // Two sessions of one user; the password is changed through this one, which has to survive it.
    const QJsonObject kept = signUp(kEmail, kPassword);
    const QJsonObject other = signIn(kEmail, kPassword);
    const Reply changed = call("PUT", QStringLiteral("/auth/v1/user"),
                               {{QStringLiteral("password"), QStringLiteral("a new password")}},
                               str(kept, "access_token"));
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();

    // The other session ends at once with both its tokens, so a client that signed in with the old
    // password does not stay signed in.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(other, "access_token")).status,
              401);
    int status = 0;
    refresh(str(other, "refresh_token"), &status);
    EXPECT_EQ(status, 400);

    // The session that made the change keeps its access token and can still refresh.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), {}, str(kept, "access_token")).status,
              200);
    refresh(str(kept, "refresh_token"), &status);
    EXPECT_EQ(status, 200);
}

TEST_F(AuthApiTest, ErrorsAreJsonWithAClearMessage)
{
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
    };
    // A known path with the wrong method gets 405, where an unknown path gets 404. The last body
    // is 102,400 bytes, and its size is judged before its content: it is not JSON either, yet the
    // answer is 413 and not 400.
    const Case cases[] = {
        {"unknown endpoint", "GET", QStringLiteral("/auth/v1/nothing-here"), {}, 404},
        {"unknown service", "GET", QStringLiteral("/elsewhere"), {}, 404},
        {"wrong method", "DELETE", QStringLiteral("/auth/v1/signup"), {}, 405},
        {"oversized body", "POST", QStringLiteral("/auth/v1/signup"), QByteArray(100 * 1024, 'x'),
         413},
    };
    for (const Case& c : cases) {
        const Reply reply = send(c.method, c.path, c.body, {{"apikey", m_backend->anonKey()}});
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_TRUE(reply.headers.value("content-type").startsWith("application/json")) << c.name;
        // The body repeats the HTTP status as a number, so a client that sees only the JSON can
        // still tell the kind of error.
        EXPECT_EQ(reply.json.value(QStringLiteral("code")).toInt(), c.status) << c.name;
        EXPECT_FALSE(str(reply.json, "msg").isEmpty()) << c.name;
    }
}

TEST_F(AuthApiTest, HealthAnswersWithoutAKey)
{
    // Sent without the header that the other endpoints ask for, so a monitor needs no key.
    const Reply reply = send("GET", QStringLiteral("/auth/v1/health"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(str(reply.json, "status"), QStringLiteral("ok"));
}

TEST_F(AuthApiTest, HealthTellsWhenTheDatabaseIsGone)
{
    // Takes the database away while the server keeps running. The health check has to report that
    // with a 503 of its own.
    m_cluster.reset();
    const Reply reply = send("GET", QStringLiteral("/auth/v1/health"));
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(str(reply.json, "status"), QStringLiteral("unavailable"));
}

TEST_F(AuthApiTest, ListensOnLoopbackByDefault)
{
    // Looks at the bare defaults as well as at the running server, because the fixture may set
    // options of its own.
    EXPECT_TRUE(BackendOptions().host.isLoopback());
    EXPECT_TRUE(m_backend->listenAddress().isLoopback());
    EXPECT_TRUE(m_backend->publicUrl().startsWith(QStringLiteral("http://127.0.0.1:")));
}

// Shares go to the holder of the sharing address, so an account may name only an address it
// has proved: its login address, or one whose mailed link it opened.
TEST_F(AuthApiTest, SharingAddressMustBeProvedThroughTheMailLink)
{
    const QString token = str(signUp(kEmail, kPassword), "access_token");
    const auto setPublic = [&](const QString& address) {
        return call(
            "PUT", QStringLiteral("/auth/v1/user"),
            {{QStringLiteral("data"), QJsonObject{{QStringLiteral("public_email"), address}}}},
            token);
    };
    const QString other = QStringLiteral("ada.other@example.org");
    Reply refused = setPublic(QStringLiteral("bob@example.org"));
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.errorCode(), QStringLiteral("email_not_confirmed"));
    // The login address needs no further proof, and it is compared without regard to case.
    EXPECT_EQ(setPublic(kEmail.toUpper()).status, 200);
    EXPECT_EQ(setPublic(other).status, 422);

    // Written with spaces and capitals. The mail has to go to the trimmed, lower-case form, which
    // is also the one the later updates name.
    const Reply requested =
        call("POST", QStringLiteral("/auth/v1/sharing-email"),
             {{QStringLiteral("email"), QStringLiteral(" Ada.Other@example.org ")}}, token);
    ASSERT_EQ(requested.status, 200) << requested.body.toStdString();
    // Read at once, without waiting: this mail is written before the answer, unlike the one for
    // recovery.
    ASSERT_EQ(outbox().size(), 1);
    const QJsonObject mail = outbox()[0];
    EXPECT_EQ(str(mail, "kind"), QStringLiteral("sharing_email"));
    EXPECT_EQ(str(mail, "to"), other);
    const QUrl link(str(mail, "link"));
    EXPECT_EQ(link.path(), QStringLiteral("/auth/v1/sharing-email/confirm"));
    // Not yet opened: still refused.
    EXPECT_EQ(setPublic(other).status, 422);

    // Opened without a token or a key. Holding the link shows that the person can read the mail
    // sent to that address.
    const Reply opened =
        send("GET", link.path() + QLatin1Char('?') + link.query(QUrl::FullyEncoded));
    ASSERT_EQ(opened.status, 200) << opened.body.toStdString();
    // Opening the link also stores the address as the sharing address, with no further update
    // needed.
    const Reply user = call("GET", QStringLiteral("/auth/v1/user"), {}, token);
    EXPECT_EQ(str(user.json.value(QStringLiteral("user_metadata")).toObject(), "public_email"),
              other);
    // Switches to the login address and back. By then the other address is no longer the stored
    // one, so the second update can only pass because the proof is remembered.
    EXPECT_EQ(setPublic(kEmail).status, 200);
    EXPECT_EQ(setPublic(other).status, 200);
    // The link works once; opened again it is refused with 403.
    EXPECT_EQ(send("GET", link.path() + QLatin1Char('?') + link.query(QUrl::FullyEncoded)).status,
              403);

    // Another account cannot ride on that proof, nor claim an address when signing up.
    const QString bob = str(signUp(QStringLiteral("bob@example.org"), kPassword), "access_token");
    // The proof belongs to the account that asked for the mail, not to the address as such.
    EXPECT_EQ(call("PUT", QStringLiteral("/auth/v1/user"),
                   {{QStringLiteral("data"), QJsonObject{{QStringLiteral("public_email"), other}}}},
                   bob)
                  .status,
              422);
    // The same rule holds at sign-up: the new account names the login address of another user as
    // its sharing address and is refused.
    const Reply claimed =
        call("POST", QStringLiteral("/auth/v1/signup"),
             {{QStringLiteral("email"), QStringLiteral("eve@example.org")},
              {QStringLiteral("password"), kPassword},
              {QStringLiteral("data"), QJsonObject{{QStringLiteral("public_email"), kEmail}}}});
    EXPECT_EQ(claimed.status, 422);
}

} // namespace
} // namespace tavora::backend::test
