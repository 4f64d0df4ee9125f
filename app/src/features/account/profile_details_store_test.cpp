/*
 * Checks the profile store against the test backend, from a signed-out client through a missing
 * row to a saved one. Each account gets a store on its own client, so the tests also show whose
 * row is read.
 */
#include "profile_details_store.h"

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/school_service.h"

namespace tavora::account {
namespace {

using test::await;

class ProfileDetailsStoreTest : public test::AccountDataTest {};

TEST_F(ProfileDetailsStoreTest, ReadsNothingSignedOutAndAnEmptyProfileWithoutARow)
{
    auto out = account(QStringLiteral("out@example.com"), false);
    ProfileDetailsStore signedOut(out->client(), out->clock());
    // Signed out is nullopt, while the signed-in account without a row below gets an empty
    // ProfileDetails; callers can tell the two apart.
    EXPECT_EQ(await(signedOut.load()), std::nullopt);
    EXPECT_FALSE(await(signedOut.saveName(QStringLiteral("Nobody"))));

    auto ada = account(QStringLiteral("ada@example.com"));
    ProfileDetailsStore store(ada->client(), ada->clock());
    EXPECT_EQ(await(store.load()), ProfileDetails{});
}

TEST_F(ProfileDetailsStoreTest, SavedNameAndTheSchoolComeBackWithTheirOwnersRowOnly)
{
    auto ada = account(QStringLiteral("ada@example.com"));
    ProfileDetailsStore store(ada->client(), ada->clock());
    EXPECT_TRUE(await(store.saveName(QStringLiteral("Ada L."))));
    EXPECT_EQ(await(store.load()), (ProfileDetails{QStringLiteral("Ada L."), std::nullopt}));

    // The school is written by the settings dialog; the name survives it.
    await(ada->context().service<SchoolService>().saveSchool(
        std::nullopt, QStringLiteral("Hill School"), QStringLiteral("high_school")));
    EXPECT_EQ(await(store.load()),
              (ProfileDetails{QStringLiteral("Ada L."), QStringLiteral("Hill School")}));

    // Queries the table directly because load() does not return updated_at. One row also shows
    // that the name and school writes met in the same record.
    const QList<Json> rows =
        ada->rows(QStringLiteral("profiles"), QStringLiteral("select=full_name,updated_at"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]["updated_at"].is_string());

    // Ada's row exists by now, yet Bob must still get an empty profile.
    auto bob = account(QStringLiteral("bob@example.com"));
    EXPECT_EQ(await(ProfileDetailsStore(bob->client(), bob->clock()).load()), ProfileDetails{});
}

} // namespace
} // namespace tavora::account
