/*
 * Checks how an intent is read from a preferences file and which texts belong to it. Each test
 * gets its own temporary directory, so nothing stored by one can reach another.
 */
#include "user_intent.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/preferences.h"

namespace tavora::auth {
namespace {

class UserIntentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Needs dir before it, both to build its path and so that it is destroyed before the directory
    // is removed.
    Preferences preferences{dir.filePath(QStringLiteral("prefs.ini"))};
    const QString key = QString::fromLatin1(kUserIntentKey);
};

TEST_F(UserIntentTest, NothingStoredMeansNoIntent)
{
    EXPECT_EQ(loadUserIntent(preferences), std::nullopt);
}

TEST_F(UserIntentTest, StoredTextsReadAsTheirValueOrStudent)
{
    // The last four texts differ from the names by case, by an underscore or by being empty. An
    // empty text still counts as stored, so it gives student and not "no intent".
    const struct {
        const char* stored;
        UserIntent expected;
    } cases[] = {
        {"student", UserIntent::student},
        {"brainHealth", UserIntent::brainHealth},
        {"productivity", UserIntent::productivity},
        {"BrainHealth", UserIntent::student},
        {"brain_health", UserIntent::student},
        {"PRODUCTIVITY", UserIntent::student},
        {"", UserIntent::student},
    };
    for (const auto& c : cases) {
        // Each round overwrites the same key, so only the latest text counts.
        preferences.setString(key, QString::fromLatin1(c.stored));
        EXPECT_EQ(loadUserIntent(preferences), c.expected) << c.stored;
    }
}

TEST_F(UserIntentTest, TextsAndStoredNamesOfEachValue)
{
    EXPECT_EQ(title(UserIntent::brainHealth), QStringLiteral("Brain Health"));
    EXPECT_EQ(subtitle(UserIntent::productivity),
              QStringLiteral("Train focus & maximise deep work"));
    EXPECT_EQ(subtitle(UserIntent::student), QStringLiteral("Ace exams & build lasting knowledge"));
    // What a chooser stores reads back as the same value.
    for (UserIntent intent :
         {UserIntent::student, UserIntent::brainHealth, UserIntent::productivity}) {
        preferences.setString(key, nameOf(intent));
        EXPECT_EQ(loadUserIntent(preferences), intent);
    }
}

} // namespace
} // namespace tavora::auth
