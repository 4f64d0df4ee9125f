#include "src/shared/data/profile_service.h"

#include <QJsonObject>

#include "src/shared/data/account_data_fixture.h"

namespace tavora::test {
namespace {

const QString kAda = QStringLiteral("ada@example.com");

class ProfileServiceTest : public AccountDataTest {
protected:
    // The metadata as the backend keeps it, read by a fresh sign-in on another device.
    QJsonObject storedMetadata(const QString& email)
    {
        QTemporaryDir folder;
        const AppPaths devicePaths = AppPaths::under(folder.path());
        EXPECT_TRUE(devicePaths.ensureExist());
        ClientEngine other(QStringLiteral("other"), devicePaths, settings);
        await(other.client->initialize());
        const AuthSession session =
            await(other.client->signInWithPassword(email, kAccountPassword));
        return session.user.metadata;
    }

    // An account whose metadata already holds other keys.
    std::unique_ptr<Account> accountWithMetadata(const QString& email)
    {
        auto user = account(email);
        QJsonObject data;
        data.insert(QStringLiteral("display_name"), QStringLiteral("Ada"));
        data.insert(QStringLiteral("avatar"), 3);
        await(user->client().updateUser(std::nullopt, data));
        return user;
    }
};

TEST_F(ProfileServiceTest, PublicEmailIsStoredLowerCasedAndTrimmedBesideTheOtherKeys)
{
    auto ada = accountWithMetadata(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();
    EXPECT_FALSE(profile.getUserEmail());

    await(profile.setUserEmail(QStringLiteral("  Ada.Lovelace@Example.COM \t")));
    EXPECT_EQ(profile.getUserEmail(), QStringLiteral("ada.lovelace@example.com"));
    QJsonObject stored = storedMetadata(kAda);
    EXPECT_EQ(stored.value(QStringLiteral("public_email")).toString(), "ada.lovelace@example.com");
    EXPECT_EQ(stored.value(QStringLiteral("display_name")).toString(), "Ada");
    EXPECT_EQ(stored.value(QStringLiteral("avatar")).toInt(), 3);

    await(profile.clearUserEmail());
    EXPECT_FALSE(profile.getUserEmail());
    stored = storedMetadata(kAda);
    EXPECT_TRUE(stored.value(QStringLiteral("public_email")).toString().isEmpty());
    EXPECT_EQ(stored.value(QStringLiteral("display_name")).toString(), "Ada");
    EXPECT_EQ(stored.value(QStringLiteral("avatar")).toInt(), 3);
}

TEST_F(ProfileServiceTest, EnsuringTheAddressFillsOnlyAMissingOne)
{
    auto ada = accountWithMetadata(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();

    await(profile.ensurePublicEmail());
    EXPECT_EQ(profile.getUserEmail(), kAda);
    EXPECT_EQ(storedMetadata(kAda).value(QStringLiteral("display_name")).toString(), "Ada");

    // An address the user chose stays, though the account's differs.
    await(profile.setUserEmail(QStringLiteral("share@example.org")));
    await(profile.ensurePublicEmail());
    EXPECT_EQ(profile.getUserEmail(), QStringLiteral("share@example.org"));
    EXPECT_EQ(storedMetadata(kAda).value(QStringLiteral("public_email")).toString(),
              "share@example.org");
}

TEST_F(ProfileServiceTest, FailuresAreLoggedAndPassedOnExceptForTheSignInHelper)
{
    auto ada = account(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();
    backend->stop();
    {
        LogCapture log;
        EXPECT_FALSE(await(errorOf(profile.setUserEmail(kAda))).isEmpty());
        EXPECT_FALSE(await(errorOf(profile.clearUserEmail())).isEmpty());
        EXPECT_TRUE(log.hasStart(QStringLiteral("Error setting user email: ")));
        EXPECT_TRUE(log.hasStart(QStringLiteral("Error clearing user email: ")));
        EXPECT_EQ(await(errorOf(profile.ensurePublicEmail())), QString());
    }

    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    LogCapture log;
    EXPECT_EQ(await(errorOf(profile.setUserEmail(kAda))), "Not authenticated");
    EXPECT_EQ(await(errorOf(profile.clearUserEmail())), "Not authenticated");
    EXPECT_TRUE(log.has(QStringLiteral("Error setting user email: Not authenticated")));
    EXPECT_TRUE(log.has(QStringLiteral("Error clearing user email: Not authenticated")));
    EXPECT_FALSE(profile.getUserEmail());
    log.clear();
    EXPECT_EQ(await(errorOf(profile.ensurePublicEmail())), QString());
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
} // namespace tavora::test
