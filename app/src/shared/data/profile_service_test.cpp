/*
 * Runs ProfileService against the fixture's backend and checks both sides of each change: what
 * getUserEmail reads from the session and what storedMetadata finds in the backend. Addresses
 * other than the login one have to go through prove before setUserEmail can store them. The last
 * test stops the backend and then signs out, to tell request failures from a missing session.
 */
#include "src/shared/data/profile_service.h"

#include "src/shared/data/account_data_fixture.h"

namespace tavora::test {
namespace {

class ProfileServiceTest : public AccountDataTest {
protected:
    // An account whose metadata already holds other keys.
    std::unique_ptr<Account> accountWithMetadata(const QString& email)
    {
        // A text and a number, so the tests notice if writing the address drops or alters a
        // neighbouring key.
        auto user = account(email);
        await(
            user->client().updateUser(std::nullopt, Json{{"display_name", "Ada"}, {"avatar", 3}}));
        return user;
    }

    // Opens the confirmation link the backend mailed for `address`, as its holder would.
    void prove(Account& user, const QString& address)
    {
        // The request has to come first: the link is then read from the newest mail in the outbox.
        await(user.context().service<ProfileService>().requestSharingEmail(address));
        const QUrl link(backend->outbox().last().value(QStringLiteral("link")).toString());
        await(user.client().sendChecked("GET", link.path(), QUrlQuery(link.query())));
        // The session's copy of the user follows on the next change.
    }
};

TEST_F(ProfileServiceTest, PublicEmailIsStoredLowerCasedAndTrimmedBesideTheOtherKeys)
{
    auto ada = accountWithMetadata(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();
    EXPECT_FALSE(profile.getUserEmail());

    // Without this the backend would refuse the address in the next step.
    prove(*ada, QStringLiteral("ada.lovelace@example.com"));
    await(profile.setUserEmail(QStringLiteral("  Ada.Lovelace@Example.COM \t")));
    EXPECT_EQ(profile.getUserEmail(), QStringLiteral("ada.lovelace@example.com"));
    Json stored = storedMetadata(kAda);
    EXPECT_EQ(readString(stored, "public_email"), "ada.lovelace@example.com");
    EXPECT_EQ(readString(stored, "display_name"), "Ada");
    EXPECT_EQ(readInt(stored, "avatar"), 3);

    // Clearing has to empty the key in the session and in the backend, and leave the two other
    // keys as they were.
    await(profile.clearUserEmail());
    EXPECT_FALSE(profile.getUserEmail());
    stored = storedMetadata(kAda);
    EXPECT_TRUE(readString(stored, "public_email").isEmpty());
    EXPECT_EQ(readString(stored, "display_name"), "Ada");
    EXPECT_EQ(readInt(stored, "avatar"), 3);
}

TEST_F(ProfileServiceTest, EnsuringTheAddressFillsOnlyAMissingOne)
{
    auto ada = accountWithMetadata(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();

    // Works without prove, because the login address is accepted as it is.
    await(profile.ensurePublicEmail());
    EXPECT_EQ(profile.getUserEmail(), kAda);
    EXPECT_EQ(readString(storedMetadata(kAda), "display_name"), "Ada");

    // An address the user chose and proved stays, though the account's differs.
    prove(*ada, QStringLiteral("share@example.org"));
    await(profile.setUserEmail(QStringLiteral("share@example.org")));
    // Finds a non-empty text under the key and returns before any request, so the account's
    // address does not replace it.
    await(profile.ensurePublicEmail());
    EXPECT_EQ(profile.getUserEmail(), QStringLiteral("share@example.org"));
    EXPECT_EQ(readString(storedMetadata(kAda), "public_email"), "share@example.org");
}

// Shares follow the public address: one the account has not proved is refused.
TEST_F(ProfileServiceTest, AnUnprovedAddressIsRefusedUntilItsLinkIsOpened)
{
    auto ada = account(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();
    EXPECT_FALSE(await(errorOf(profile.setUserEmail(QStringLiteral("bob@example.com")))).isEmpty());
    EXPECT_TRUE(readString(storedMetadata(kAda), "public_email").isEmpty());

    await(profile.requestSharingEmail(QStringLiteral(" Bob@Example.com ")));
    const QList<QJsonObject> mails = backend->outbox();
    // One mail: the refused setUserEmail above sent none.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].value(QStringLiteral("to")).toString(), "bob@example.com");
    // Asking for the link stores nothing yet; the address would count after the link is opened.
    EXPECT_TRUE(readString(storedMetadata(kAda), "public_email").isEmpty());

    auto signedOut = account(QStringLiteral("out@example.com"), false);
    EXPECT_EQ(await(errorOf(signedOut->context().service<ProfileService>().requestSharingEmail(
                  QStringLiteral("x@example.com")))),
              "Not authenticated");
}

TEST_F(ProfileServiceTest, FailuresAreLoggedAndPassedOnExceptForTheSignInHelper)
{
    auto ada = account(kAda);
    ProfileService& profile = ada->context().service<ProfileService>();
    // The session still holds its user, so the calls below pass the signed-in check and fail at
    // the request instead.
    backend->stop();
    {
        LogCapture log;
        EXPECT_FALSE(await(errorOf(profile.setUserEmail(kAda))).isEmpty());
        EXPECT_FALSE(await(errorOf(profile.clearUserEmail())).isEmpty());
        EXPECT_TRUE(log.hasStart(QStringLiteral("Error setting user email: ")));
        EXPECT_TRUE(log.hasStart(QStringLiteral("Error clearing user email: ")));
        // An empty text means no error: setUserEmail threw inside, and ensurePublicEmail swallowed
        // it.
        EXPECT_EQ(await(errorOf(profile.ensurePublicEmail())), QString());
    }

    // The sign-out throws with the backend down, yet the local session is gone afterwards, as "Not
    // authenticated" below shows.
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    LogCapture log;
    EXPECT_EQ(await(errorOf(profile.setUserEmail(kAda))), "Not authenticated");
    EXPECT_EQ(await(errorOf(profile.clearUserEmail())), "Not authenticated");
    EXPECT_TRUE(log.has(QStringLiteral("Error setting user email: Not authenticated")));
    EXPECT_TRUE(log.has(QStringLiteral("Error clearing user email: Not authenticated")));
    EXPECT_FALSE(profile.getUserEmail());
    // Drops the lines of the calls above, so what follows is judged alone. Signed out,
    // ensurePublicEmail returns before it reaches setUserEmail, so not even that method's log line
    // appears.
    log.clear();
    EXPECT_EQ(await(errorOf(profile.ensurePublicEmail())), QString());
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
} // namespace tavora::test
