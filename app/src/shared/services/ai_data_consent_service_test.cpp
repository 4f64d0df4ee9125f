/*
 * Runs AiDataConsentService against a real preferences file in a temporary folder, with a fake
 * clock and an account the tests can switch. The checks cover the key names, the stored words and
 * times, and that a choice belongs to one account and is visible to a second service on the same
 * file.
 */
#include "src/shared/services/ai_data_consent_service.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::await;

// Members are built in the order declared and the service comes last, because it keeps references
// to the preferences and the clock, and the preferences need the folder's path.
class AiDataConsentServiceTest : public ::testing::Test {
protected:
    AiDataConsentServiceTest()
        : preferences(dir.filePath(QStringLiteral("prefs.ini"))),
          service(preferences, clock, [this] { return account; })
    {
    }

    AiDataConsentChoice choice() { return await(service.getChoice()); }

    QTemporaryDir dir;
    FakeClock clock{Timestamp::fromParts(2026, 12, 16, 22, 15, 30, 250, 0, true)};
    Preferences preferences;
    std::optional<QString> account = QStringLiteral("user-1");
    AiDataConsentService service;
};

TEST_F(AiDataConsentServiceTest, EachAccountAndTheSignedOutStateHaveTheirOwnKeys)
{
    EXPECT_EQ(service.choiceKey(), "ai_data_consent_v1_user-1");
    EXPECT_EQ(service.dateKey(), "ai_data_consent_v1_user-1_date");
    account.reset();
    EXPECT_EQ(service.choiceKey(), "ai_data_consent_v1_local");
    EXPECT_EQ(service.dateKey(), "ai_data_consent_v1_local_date");
}

TEST_F(AiDataConsentServiceTest, AChoiceIsStoredWithItsTimeAndUndecidedRemovesBoth)
{
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);
    EXPECT_FALSE(await(service.hasConsent()));

    await(service.allow());
    EXPECT_EQ(choice(), AiDataConsentChoice::allowed);
    EXPECT_TRUE(await(service.hasConsent()));
    EXPECT_EQ(preferences.getString(QStringLiteral("ai_data_consent_v1_user-1")), "allowed");
    EXPECT_EQ(preferences.getString(QStringLiteral("ai_data_consent_v1_user-1_date")),
              "2026-12-16T22:15:30.250Z");

    // Moves the clock from 22:15 to 23:15, so the date check below fails if decline() left the
    // time of allow() in place.
    clock.advance(std::chrono::hours(1));
    await(service.decline());
    EXPECT_EQ(choice(), AiDataConsentChoice::declined);
    EXPECT_FALSE(await(service.hasConsent()));
    EXPECT_EQ(preferences.getString(QStringLiteral("ai_data_consent_v1_user-1_date")),
              "2026-12-16T23:15:30.250Z");

    await(service.setChoice(AiDataConsentChoice::undecided));
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);
    EXPECT_FALSE(preferences.contains(QStringLiteral("ai_data_consent_v1_user-1")));
    EXPECT_FALSE(preferences.contains(QStringLiteral("ai_data_consent_v1_user-1_date")));
}

TEST_F(AiDataConsentServiceTest, OnlyTheExactStoredWordsCount)
{
    // The comparison is exact: other case, other words, an empty text and a trailing space all
    // count as undecided, which gives no consent.
    for (const char* stored : {"Allowed", "ALLOWED", "yes", "", "declined "}) {
        preferences.setString(service.choiceKey(), QString::fromLatin1(stored));
        EXPECT_EQ(choice(), AiDataConsentChoice::undecided) << stored;
        EXPECT_FALSE(await(service.hasConsent())) << stored;
    }
    // A boolean true under the same key is no consent either.
    preferences.setBool(service.choiceKey(), true);
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);
}

TEST_F(AiDataConsentServiceTest, TheChoiceFollowsTheAccountAndOutlivesTheService)
{
    await(service.allow());
    account = QStringLiteral("user-2");
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);
    await(service.decline());
    account.reset();
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);

    // Another window, or the next start, reads the same file.
    Preferences again(dir.filePath(QStringLiteral("prefs.ini")));
    // Captured by reference, so the second service follows the assignment further down.
    std::optional<QString> who = QStringLiteral("user-1");
    AiDataConsentService later(again, clock, [&who] { return who; });
    EXPECT_EQ(await(later.getChoice()), AiDataConsentChoice::allowed);
    who = QStringLiteral("user-2");
    EXPECT_EQ(await(later.getChoice()), AiDataConsentChoice::declined);
}

} // namespace
} // namespace tavora
