/*
 * Tests Preferences on real INI files in temporary directories. The tests reopen a store after
 * closing it, read text placed in the file by a bare QSettings, and run two stores side by side on
 * one path.
 */
#include "src/core/preferences.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(PreferencesTest, ValuesKeepTheirTypeAcrossARestart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        // The inner scope destroys this store before another opens on the same path.
        Preferences prefs(file);
        prefs.setString("tv_name", "Ada, \"Lovelace\" = 1/2");
        // This is 2^53 + 1, which a double cannot hold, so a detour through double would show up
        // as 9007199254740992.
        prefs.setInt("typing_observed_count", 9007199254740993LL);
        // The sum is 0.30000000000000004, not 0.3, so it reads back equal only if all 17 digits
        // are stored.
        prefs.setDouble("typing_observed_avg_wpm", 0.1 + 0.2);
        prefs.setBool("password_recovery_pending", true);
        // Covers an empty item, a non-ASCII letter and a comma inside an item.
        prefs.setStringList("recent", {"a", "", "ü,x"});
        prefs.setString("mg_streak_a/b", "slash key");
        prefs.setString("int_as_text", "42");
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.getString("tv_name"), "Ada, \"Lovelace\" = 1/2");
    EXPECT_EQ(prefs.getInt("typing_observed_count"), 9007199254740993LL);
    EXPECT_EQ(prefs.getDouble("typing_observed_avg_wpm"), 0.1 + 0.2);
    EXPECT_EQ(prefs.getBool("password_recovery_pending"), true);
    EXPECT_EQ(prefs.getStringList("recent"), QStringList({"a", "", "ü,x"}));
    EXPECT_EQ(prefs.getString("mg_streak_a/b"), "slash key");

    // A getter of another type reads nothing, as does a missing key.
    EXPECT_EQ(prefs.getInt("int_as_text"), std::nullopt);
    EXPECT_EQ(prefs.getString("password_recovery_pending"), std::nullopt);
    EXPECT_EQ(prefs.getBool("missing"), std::nullopt);
    // keys() must give back the unescaped name, not "mg_streak_a%2Fb".
    EXPECT_TRUE(prefs.keys().contains("mg_streak_a/b"));

    prefs.remove("tv_name");
    EXPECT_FALSE(prefs.contains("tv_name"));
}

TEST(PreferencesTest, StringListsStoredByEarlierVersionsReadTheSame)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        // Writes the stored form directly, bypassing the setters; leaving the scope flushes it to
        // the file.
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("recent", QStringLiteral(R"(l:["a","","ü,x","tab\tquote\"","\u00e9"])"));
        raw.setValue("mixed", QStringLiteral(R"(l:["a",1])"));
        raw.setValue("object", QStringLiteral(R"(l:{"a":"b"})"));
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.getStringList("recent"), QStringList({"a", "", "ü,x", "tab\tquote\"", "é"}));
    // The number in "mixed" voids the whole list, including the valid "a".
    EXPECT_EQ(prefs.getStringList("mixed"), std::nullopt);
    EXPECT_EQ(prefs.getStringList("object"), std::nullopt);
}

TEST(PreferencesTest, TwoStoresOnOneFileSeeEachOthersWritesAtOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    Preferences first(file);
    Preferences second(file);
    int changes = 0;
    // Only first is connected. The value is shared but the signal belongs to the object that
    // wrote, so the write through second leaves the count at 1.
    QObject::connect(&first, &Preferences::changed, [&](const QString& key) {
        EXPECT_EQ(key, "focus_anim");
        ++changes;
    });
    first.setString("focus_anim", "orbit");
    EXPECT_EQ(second.getString("focus_anim"), "orbit");
    second.setString("focus_anim", "waves");
    EXPECT_EQ(first.getString("focus_anim"), "waves");
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace tavora
