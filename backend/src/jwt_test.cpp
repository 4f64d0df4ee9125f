/*
 * Checks tokens in a round trip, at the exact moment of expiry, and in a table of damaged or
 * foreign ones. All calls get the same fixed time and, but for one case, the same secret, so
 * results do not depend on the clock. The table compares the failure text too, which pins down the
 * order in which the checks run.
 */
#include "jwt.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

const QByteArray kSecret = "a-secret-that-is-long-enough-for-the-test-cases";
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

QJsonObject claims(qint64 exp)
{
    return {{QStringLiteral("sub"), QStringLiteral("user-1")},
            {QStringLiteral("role"), QStringLiteral("authenticated")},
            {QStringLiteral("exp"), exp}};
}

TEST(JwtTest, SignedTokensVerifyWithTheirClaims)
{
    const QByteArray token = signJwt(claims(kNow.toSecsSinceEpoch() + 60), kSecret);
    EXPECT_EQ(token.count('.'), 2);
    const QByteArray header =
        QByteArray::fromBase64(token.split('.')[0], QByteArray::Base64UrlEncoding);
    EXPECT_EQ(QJsonDocument::fromJson(header).object().value(QStringLiteral("alg")),
              QStringLiteral("HS256"));
    const JwtCheck check = verifyJwt(token, kSecret, kNow);
    ASSERT_TRUE(check.claims) << check.failure.toStdString();
    EXPECT_EQ(check.claims->value(QStringLiteral("sub")), QStringLiteral("user-1"));
    EXPECT_TRUE(check.failure.isEmpty());
}

TEST(JwtTest, ExpiryIsExclusive)
{
    const qint64 exp = kNow.toSecsSinceEpoch();
    const QByteArray token = signJwt(claims(exp), kSecret);
    // With exp at 1800000000, a clock at 1799999999 still accepts the token and one at 1800000000
    // refuses it.
    EXPECT_TRUE(verifyJwt(token, kSecret, kNow.addSecs(-1)).claims);
    EXPECT_FALSE(verifyJwt(token, kSecret, kNow).claims);
    EXPECT_EQ(verifyJwt(token, kSecret, kNow).failure, QStringLiteral("token is expired"));
}

TEST(JwtTest, RefusesEverythingElse)
{
    const QByteArray good = signJwt(claims(kNow.toSecsSinceEpoch() + 60), kSecret);
    const QList<QByteArray> parts = good.split('.');
    const auto encode = [](const QByteArray& json) { return base64Url(json); };
    const QByteArray payload = parts[1];
    // Valid claims with a later expiry, but never signed: joined to the good token's signature
    // they must fail there.
    const QByteArray otherPayload = encode(
        QJsonDocument(claims(kNow.toSecsSinceEpoch() + 9999)).toJson(QJsonDocument::Compact));
    // Properly signed, so that the check gets past the signature and stops at the missing expiry.
    const QByteArray noExpiry = signJwt({{QStringLiteral("sub"), QStringLiteral("x")}}, kSecret);

    struct Case {
        const char* name;
        QByteArray token;
        const char* failure;
    };
    // The altered headers also break the signature, so the expected algorithm message shows that
    // the header is judged first. The "none" token ends in a dot, which gives an empty third part
    // and so still passes the count of three; the empty token splits into one empty part and does
    // not.
    const Case cases[] = {
        {"empty", {}, "token is malformed"},
        {"one part", "abc", "token is malformed"},
        {"four parts", good + ".x", "token is malformed"},
        {"header not base64", "!!!." + payload + '.' + parts[2], "token is malformed"},
        {"header not JSON", encode("nope") + '.' + payload + '.' + parts[2], "token is malformed"},
        {"alg none", encode(R"({"alg":"none"})") + '.' + payload + '.',
         "signing method is not HS256"},
        {"alg HS512", encode(R"({"alg":"HS512"})") + '.' + payload + '.' + parts[2],
         "signing method is not HS256"},
        {"alg lower case", encode(R"({"alg":"hs256"})") + '.' + payload + '.' + parts[2],
         "signing method is not HS256"},
        {"payload swapped", parts[0] + '.' + otherPayload + '.' + parts[2], "signature is invalid"},
        {"signature cut", parts[0] + '.' + payload + '.' + parts[2].chopped(1),
         "signature is invalid"},
        {"other secret", signJwt(claims(kNow.toSecsSinceEpoch() + 60), kSecret + "x"),
         "signature is invalid"},
        {"no expiry", noExpiry, "token has no expiry"},
    };
    for (const Case& c : cases) {
        const JwtCheck check = verifyJwt(c.token, kSecret, kNow);
        EXPECT_FALSE(check.claims) << c.name;
        // A refusal for the wrong reason would leave the claims unset just the same, so the text
        // is compared as well.
        EXPECT_EQ(check.failure, QString::fromLatin1(c.failure)) << c.name;
    }
}

TEST(JwtTest, ConstantTimeEqualsComparesWholeValues)
{
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    // With two empty values the loop does not run and the difference stays 0.
    EXPECT_TRUE(constantTimeEquals({}, {}));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "ab"));
    EXPECT_FALSE(constantTimeEquals("", "a"));
}

} // namespace
} // namespace tavora::backend
