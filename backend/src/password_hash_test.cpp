/*
 * Exercises hashing and verifying together, mostly by feeding freshly made hashes back in. Apart
 * from the first test, which uses the default iteration count, hashes are made with 1000 rounds,
 * which verification accepts because it reads the count from the hash.
 */
#include "password_hash.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tavora::backend {
namespace {

TEST(PasswordHashTest, DefaultIsPbkdf2WithAtLeastAHundredThousandRounds)
{
    const QString hash = hashPassword(QStringLiteral("correct horse"));
    const QStringList parts = hash.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_GE(parts[1].toInt(), 100000);
    EXPECT_FALSE(hash.contains(QStringLiteral("correct horse")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("correct horse"), hash));
    // Differs only in the case of the last letter.
    EXPECT_FALSE(verifyPassword(QStringLiteral("correct horsE"), hash));
}

TEST(PasswordHashTest, EachHashHasItsOwnSalt)
{
    const QString a = hashPassword(QStringLiteral("same"), 1000);
    const QString b = hashPassword(QStringLiteral("same"), 1000);
    // Password and count are equal, so only the salt, and the key derived from it, can make the
    // two texts differ.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifyPassword(QStringLiteral("same"), a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("same"), b));
}

TEST(PasswordHashTest, NonAsciiAndEmptyPasswords)
{
    // The null string hashes as zero bytes, and its wrong guess below is just "x".
    for (const QString& password : {QStringLiteral("pässwörd 🔑"), QString()}) {
        const QString hash = hashPassword(password, 1000);
        EXPECT_TRUE(verifyPassword(password, hash)) << password.toStdString();
        EXPECT_FALSE(verifyPassword(password + QLatin1Char('x'), hash)) << password.toStdString();
    }
}

TEST(PasswordHashTest, MalformedHashesNeverMatch)
{
    const QString good = hashPassword(QStringLiteral("pw"), 1000);
    const QStringList parts = good.split(QLatin1Char('$'));
    // Built from a valid hash of the same password, so the entries with four parts each spoil one
    // field. The count 999999999 still fits an int, so it is the upper limit of 10,000,000 that
    // rejects it, not the number parsing.
    const QStringList malformed{
        QString(),
        QStringLiteral("pw"),
        QStringLiteral("md5$1000$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$0$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$-5$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$999999999$") + parts[2] + QLatin1Char('$') + parts[3],
        parts[0] + QStringLiteral("$1000$$") + parts[3],
        parts[0] + QStringLiteral("$1000$") + parts[2] + QStringLiteral("$AAAA"),
        good + QStringLiteral("$extra"),
    };
    for (const QString& stored : malformed) {
        EXPECT_FALSE(verifyPassword(QStringLiteral("pw"), stored)) << stored.toStdString();
    }
}

} // namespace
} // namespace tavora::backend
