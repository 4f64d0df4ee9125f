/*
 * Pins down the pure functions behind the sign-in forms: the mapping from failure text to
 * sentence, the trimming of credentials, the reset check and the rules for a new password. Two
 * tests run a table of cases through one expectation, while the credential tests call the
 * functions directly. No widget or account service takes part.
 */
#include "auth_messages.h"

#include <gtest/gtest.h>

namespace tavora::auth {
namespace {

// The table covers the order of the checks as well as their phrases. "Sign up failed" holds no
// known phrase, so it falls through to the general sentence built from the action's name.
TEST(FriendlyAuthError, MapsFailureTextsToOneSentence)
{
    const QString unreachable = QString::fromLatin1(messages::kUnreachable);
    const struct {
        const char* error;
        const char* action;
        QString expected;
    } cases[] = {
        {"Failed to decode error response", "Sign in", unreachable},
        {"<HTML><body>502 Bad Gateway</body></html>", "Sign up", unreachable},
        {"SocketException: connection refused", "Sign in", unreachable},
        {"The backend could not be reached: Connection refused", "Sign in", unreachable},
        {"Invalid LOGIN credentials", "Sign in", QString::fromLatin1(messages::kWrongCredentials)},
        {"User already registered", "Sign up", QString::fromLatin1(messages::kAlreadyRegistered)},
        {"The request was cancelled", "Google sign-in",
         QStringLiteral("Google sign-in was cancelled.")},
        {"user canceled", "Apple sign-in", QStringLiteral("Apple sign-in was cancelled.")},
        {"Sign up failed", "Sign up", QStringLiteral("Sign up failed. Please try again.")},
        // First match wins: an HTML page that names credentials is still a connection fault.
        {"<html>invalid login credentials</html>", "Sign in", unreachable},
    };
    // The raw error is streamed so that a failing row can be told from the others.
    for (const auto& c : cases)
        EXPECT_EQ(friendlyAuthError(QString::fromLatin1(c.error), QString::fromLatin1(c.action)),
                  c.expected)
            << c.error;
}

// The tab and the spaces around the address go, while the spaces around the password stay. An
// address of spaces trims to nothing and so counts as missing.
TEST(Credentials, OnlyTheAddressIsTrimmed)
{
    const Credentials typed =
        Credentials::fromFields(QStringLiteral("  ana@example.com \t"), QStringLiteral(" pass "));
    EXPECT_EQ(typed.email, QStringLiteral("ana@example.com"));
    EXPECT_EQ(typed.password, QStringLiteral(" pass "));
    EXPECT_TRUE(typed.complete());

    // A password of spaces is a password (the recovery page accepts one).
    EXPECT_TRUE(
        Credentials::fromFields(QStringLiteral("a@b"), QStringLiteral("        ")).complete());
    EXPECT_FALSE(
        Credentials::fromFields(QStringLiteral("   "), QStringLiteral("secret")).complete());
    EXPECT_FALSE(Credentials::fromFields(QStringLiteral("a@b"), QString()).complete());
}

// The check looks for an at sign and not for a valid address, so a lone "@" passes.
TEST(Credentials, ResetNeedsSomeTextWithAnAtSign)
{
    EXPECT_TRUE(canRequestReset(QStringLiteral("@")));
    EXPECT_TRUE(canRequestReset(QStringLiteral(" a@b ")));
    EXPECT_FALSE(canRequestReset(QStringLiteral("   ")));
    EXPECT_FALSE(canRequestReset(QStringLiteral("ana.example.com")));
}

// Seven characters with a different confirmation give the length problem, not the mismatch. Eight
// spaces pass, and a trailing space or a change of case makes the pair differ. The seven emoji
// take fourteen UTF-16 units, so counting units would wrongly let them through.
TEST(NewPassword, LengthFirstThenExactMatch)
{
    const QString tooShort = QString::fromLatin1(messages::kPasswordTooShort);
    const QString differ = QString::fromLatin1(messages::kPasswordsDiffer);
    const struct {
        const char* password;
        const char* confirmation;
        std::optional<QString> problem;
    } cases[] = {
        {"12345678", "12345678", std::nullopt}, {"1234567", "1234567", tooShort},
        {"1234567", "different", tooShort},     {"        ", "        ", std::nullopt},
        {"password ", "password", differ},      {"Password", "password", differ},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newPasswordProblem(QString::fromLatin1(c.password),
                                     QString::fromLatin1(c.confirmation)),
                  c.problem)
            << c.password;
    // Characters, not code units: seven emoji are seven characters.
    EXPECT_EQ(newPasswordProblem(QStringLiteral("🙂🙂🙂🙂🙂🙂🙂"),
                                 QStringLiteral("🙂🙂🙂🙂🙂🙂🙂")),
              tooShort);
}

} // namespace
} // namespace tavora::auth
