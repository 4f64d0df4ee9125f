/*
 * Pins down the settings tables and checks with plain values, without a widget or a backend. The
 * table tests fix positions as well as contents, because callers use indexes; the others pair
 * accepted input with near misses.
 */
#include "settings_rules.h"

#include <gtest/gtest.h>

namespace tavora::account {
namespace {

TEST(SettingsRulesTest, StoredTiersSelectTheirModelChip)
{
    // The chip number is an index into modelChoices(). The last three rows are an empty tier, a
    // wrong case and an unknown name, which all land on 0.
    const struct {
        const char* tier;
        int chip;
    } cases[] = {{"standard", 0}, {"pro", 1}, {"pro-latin", 1}, {"scholar", 2},
                 {"", 0},         {"PRO", 0}, {"gold", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(modelChoiceForTier(QString::fromLatin1(c.tier)), c.chip) << c.tier;
    // An assertion and not an expectation, since the lines below index the list and must not run
    // on a shorter one.
    ASSERT_EQ(modelChoices().size(), 3);
    EXPECT_EQ(modelChoices()[0].label, "Nimba");
    EXPECT_EQ(modelChoices()[0].quality, AiQuality::fast);
    EXPECT_EQ(modelChoices()[1].label, "Corvo");
    EXPECT_EQ(modelChoices()[1].quality, AiQuality::balanced);
    EXPECT_EQ(modelChoices()[2].label, "Zeph");
    EXPECT_EQ(modelChoices()[2].quality, AiQuality::best);
}

TEST(SettingsRulesTest, LanguagesRunDownTheLeftColumnThenTheRight)
{
    const QList<NativeLanguage>& languages = nativeLanguages();
    ASSERT_EQ(languages.size(), 32);
    EXPECT_EQ(languages.first().code, "AR");
    EXPECT_EQ(languages.last().code, "ZH");
    EXPECT_EQ(nativeLanguageIndex(QStringLiteral("EN-US")) + 1,
              nativeLanguageIndex(QStringLiteral("EN-GB")));
    EXPECT_EQ(nativeLanguageIndex(QStringLiteral("PT-PT")) + 1,
              nativeLanguageIndex(QStringLiteral("PT-BR")));
    // With 32 entries in two columns of 16, "JA" at index 15 ends the left column and "KO" at 16
    // opens the right one.
    EXPECT_EQ(nativeLanguageIndex(QStringLiteral("JA")) + 1,
              nativeLanguageIndex(QStringLiteral("KO")));
    EXPECT_EQ(languages[nativeLanguageIndex(QStringLiteral("NB"))].label, "🇳🇴 Norwegian");
    EXPECT_EQ(nativeLanguageIndex(QStringLiteral("XX")), -1);
}

TEST(SettingsRulesTest, SharingAddressesNeedAnAtAndADotAnywhere)
{
    EXPECT_EQ(sharingEmailError(QString()), QStringLiteral("Enter a valid email"));
    EXPECT_EQ(sharingEmailError(QStringLiteral("   ")), QStringLiteral("Enter a valid email"));
    // This address lacks only the dot and the next lacks only the at sign, so each half of the
    // check is tried alone.
    EXPECT_EQ(sharingEmailError(QStringLiteral("ada@example")),
              QStringLiteral("Enter a valid email"));
    EXPECT_EQ(sharingEmailError(QStringLiteral("ada.example.com")),
              QStringLiteral("Enter a valid email"));
    // The dot stands before the at sign, which is still accepted.
    EXPECT_EQ(sharingEmailError(QStringLiteral("a.da@example")), std::nullopt);
    EXPECT_EQ(sharingEmailError(QStringLiteral("  Ada@Example.com ")), std::nullopt);
}

// Shares follow the sharing address: only one the account has proved may take them.
TEST(SettingsRulesTest, OnlyTheLoginOrTheStoredAddressCountsAsProved)
{
    const auto login = std::optional<QString>(QStringLiteral("ada@example.com"));
    const auto stored = std::optional<QString>(QStringLiteral("ada@school.edu"));
    // Spaces and capitals are ignored, and the login address suffices when nothing is stored.
    EXPECT_TRUE(isProvenSharingEmail(QStringLiteral(" Ada@Example.COM "), login, std::nullopt));
    EXPECT_TRUE(isProvenSharingEmail(QStringLiteral("ADA@school.edu"), login, stored));
    EXPECT_FALSE(isProvenSharingEmail(QStringLiteral("bob@example.com"), login, stored));
    // The address is well formed, but with neither a login nor a stored one there is nothing to
    // prove it.
    EXPECT_FALSE(
        isProvenSharingEmail(QStringLiteral("ada@example.com"), std::nullopt, std::nullopt));
    // The empty strings become optionals that do hold a value, so this guards against an empty
    // address matching an empty known one.
    EXPECT_FALSE(isProvenSharingEmail(QString(), QString(), QString()));
}

TEST(SettingsRulesTest, SchoolSaveNeedsAChoiceOrATypedName)
{
    EXPECT_TRUE(canSaveSchool(true, QString()));
    EXPECT_TRUE(canSaveSchool(false, QStringLiteral("Hill School")));
    // Spaces alone count as an empty field.
    EXPECT_FALSE(canSaveSchool(false, QStringLiteral("   ")));
    EXPECT_FALSE(canSaveSchool(false, QString()));
}

} // namespace
} // namespace tavora::account
