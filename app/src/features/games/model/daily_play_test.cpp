/*
 * Runs DailyPlay against a real preferences file in a temporary directory and a clock the tests
 * set by hand. Most tests put entries straight into the store under DailyPlay's own key functions,
 * make the recording calls and then check both the queries and the number of changed() signals.
 * Two of them open a second Preferences on the same file, to stand for another window or a later
 * start. The last test needs no store and covers the static formatting and parsing.
 */
#include "daily_play.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/core/preferences.h"

namespace tavora::games {
namespace {

// The tests run in Europe/Berlin, where 2026-03-29 has 23 hours and 2026-10-25 has 25.
class DailyPlayTest : public ::testing::Test {
protected:
    // The order of these members matters: each is built from those above it, and destruction runs
    // the other way, so `play` goes before the store and clock it refers to.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("prefs.ini"));
    Preferences prefs{file};
    FakeClock clock{Timestamp::fromParts(2026, 12, 15, 10, 0)};
    DailyPlay play{prefs, clock};
};

TEST_F(DailyPlayTest, CompletionsCarryTheStreakFromTheCalendarDayBefore)
{
    struct Case {
        const char* name;
        const char* lastPlayed; // nullptr: never
        int streak;
        int best;
        Timestamp now;
        int wantStreak;
        int wantBest;
        bool writes;
    };
    // The two daylight-saving rows fail if yesterday is worked out as 24 hours ago. At 23:30 on 25
    // October, a 25-hour day, 24 hours back is 00:30 on the same date, so the completion of the
    // 24th would not count.
    const Case cases[] = {
        {"first ever", nullptr, 0, 0, Timestamp::fromParts(2026, 12, 15, 10), 1, 1, true},
        {"yesterday", "2026-12-14", 4, 4, Timestamp::fromParts(2026, 12, 15, 10), 5, 5, true},
        {"yesterday, higher best", "2026-12-14", 4, 9, Timestamp::fromParts(2026, 12, 15, 10), 5, 9,
         true},
        {"two days ago", "2026-12-13", 4, 4, Timestamp::fromParts(2026, 12, 15, 10), 1, 4, true},
        {"same day", "2026-12-15", 3, 3, Timestamp::fromParts(2026, 12, 15, 23, 59), 3, 3, false},
        {"across the year", "2026-12-31", 3, 3, Timestamp::fromParts(2027, 1, 1, 0, 5), 4, 4, true},
        {"after the short day", "2026-03-29", 2, 2, Timestamp::fromParts(2026, 3, 30, 0, 30), 3, 3,
         true},
        {"late on the long day", "2026-10-24", 2, 2, Timestamp::fromParts(2026, 10, 25, 23, 30), 3,
         3, true},
        {"clock set back", "2026-12-20", 7, 7, Timestamp::fromParts(2026, 12, 15, 10), 7, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's name serves as the game id, so the rows share one store without reading each
        // other's entries.
        const QString id = QString::fromLatin1(c.name);
        // For the first row all three entries stay missing, not zero.
        if (c.lastPlayed) {
            prefs.setString(DailyPlay::lastPlayedKey(id), QString::fromLatin1(c.lastPlayed));
            prefs.setInt(DailyPlay::streakKey(id), c.streak);
            prefs.setInt(DailyPlay::bestStreakKey(id), c.best);
        }
        clock.setNow(c.now);
        // A new spy for each row starts its count at 0.
        QSignalSpy changed(&play, &DailyPlay::changed);
        play.markCompleted(id);
        EXPECT_EQ(play.streak(id), c.wantStreak);
        EXPECT_EQ(play.bestStreak(id), c.wantBest);
        // One signal per completion, although up to three entries are written.
        EXPECT_EQ(changed.count(), c.writes ? 1 : 0);
        if (c.writes) {
            EXPECT_TRUE(play.playedToday(id));
            EXPECT_EQ(prefs.getString(DailyPlay::lastPlayedKey(id)), play.dayKey());
        } else {
            // Both rows that write nothing have a stored day, so lastPlayed is not null here. With
            // the clock set back, the later day 2026-12-20 must remain.
            EXPECT_EQ(prefs.getString(DailyPlay::lastPlayedKey(id)),
                      QString::fromLatin1(c.lastPlayed));
        }
    }
}

TEST_F(DailyPlayTest, AStreakStaysAsStoredUntilTheNextCompletion)
{
    // Five days before the fixture's date, so the streak has lapsed but is still reported.
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("tango")),
                    QStringLiteral("2026-12-10"));
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("tango")), 4);
    EXPECT_EQ(play.streak(QStringLiteral("tango")), 4);
    EXPECT_FALSE(play.playedToday(QStringLiteral("tango")));
    // "zip" has no record and counts as 0.
    EXPECT_EQ(play.longestStreak({QStringLiteral("tango"), QStringLiteral("zip")}), 4);
    EXPECT_EQ(play.longestStreak({}), 0);
}

TEST_F(DailyPlayTest, ACorruptValueResetsThatGameOnly)
{
    // Unreadable day, a streak of the wrong type, a negative best: each starts its game afresh.
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("a")), QStringLiteral("yesterday"));
    // This streak is readable, yet the unreadable day discards it: the next completion gives 1,
    // not 13.
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("a")), 12);
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("b")), QStringLiteral("2026-12-14"));
    prefs.setString(DailyPlay::streakKey(QStringLiteral("b")), QStringLiteral("lots"));
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("c")), QStringLiteral("2026-12-14"));
    // Day and streak alone would carry on to 4; the negative best is what makes this record start
    // again at 1.
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("c")), 3);
    prefs.setInt(DailyPlay::bestStreakKey(QStringLiteral("c")), -4);
    // The control: a readable record beside the three bad ones, which must go on from 6 to 7.
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("sound")),
                    QStringLiteral("2026-12-14"));
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("sound")), 6);
    prefs.setInt(DailyPlay::bestStreakKey(QStringLiteral("sound")), 6);

    // Before any completion, unreadable numbers already read as 0.
    EXPECT_EQ(play.streak(QStringLiteral("b")), 0);
    EXPECT_EQ(play.bestStreak(QStringLiteral("c")), 0);
    for (const char* id : {"a", "b", "c"}) {
        SCOPED_TRACE(id);
        play.markCompleted(QString::fromLatin1(id));
        EXPECT_EQ(play.streak(QString::fromLatin1(id)), 1);
        EXPECT_EQ(play.bestStreak(QString::fromLatin1(id)), 1);
        EXPECT_TRUE(play.playedToday(QString::fromLatin1(id)));
    }
    EXPECT_EQ(play.streak(QStringLiteral("sound")), 6);
    play.markCompleted(QStringLiteral("sound"));
    EXPECT_EQ(play.streak(QStringLiteral("sound")), 7);
}

TEST_F(DailyPlayTest, TwoWindowsFinishingOneGameCountOneDay)
{
    prefs.setString(DailyPlay::lastPlayedKey(QStringLiteral("zip")), QStringLiteral("2026-12-14"));
    prefs.setInt(DailyPlay::streakKey(QStringLiteral("zip")), 2);
    // A separate store object on the same file, as a second window would have.
    Preferences otherPrefs(file);
    DailyPlay other(otherPrefs, clock);
    QSignalSpy otherChanged(&other, &DailyPlay::changed);
    play.markCompleted(QStringLiteral("zip"));
    // This call must see the day just written through the first store; otherwise it would count
    // the day again or emit a signal.
    other.markCompleted(QStringLiteral("zip"));
    EXPECT_EQ(play.streak(QStringLiteral("zip")), 3);
    EXPECT_EQ(other.streak(QStringLiteral("zip")), 3);
    EXPECT_TRUE(other.playedToday(QStringLiteral("zip")));
    EXPECT_EQ(otherChanged.count(), 0);
}

TEST_F(DailyPlayTest, StoredProgressAnswersFromTheFirstQuery)
{
    play.markCompleted(QStringLiteral("sudoku"));
    play.markRulesSeen(QStringLiteral("sudoku"));
    play.markWarmUp();
    // Opened while the first store still exists, so the entries must already be visible to another
    // reader of the file.
    Preferences reopened(file);
    const DailyPlay fresh(reopened, clock);
    EXPECT_TRUE(fresh.playedToday(QStringLiteral("sudoku")));
    EXPECT_TRUE(fresh.hasSeenRules(QStringLiteral("sudoku")));
    EXPECT_FALSE(fresh.hasSeenRules(QStringLiteral("zip")));
    EXPECT_TRUE(fresh.warmedUpToday());
    // `fresh` refers to this same clock, so one minute past midnight both answers change without
    // any write.
    clock.setNow(Timestamp::fromParts(2026, 12, 16, 0, 1));
    EXPECT_FALSE(fresh.playedToday(QStringLiteral("sudoku")));
    EXPECT_FALSE(fresh.warmedUpToday());
}

TEST_F(DailyPlayTest, BestTimesAndScores)
{
    const QString id = QStringLiteral("queens");
    QSignalSpy changed(&play, &DailyPlay::changed);
    EXPECT_FALSE(play.recordBestTime(id, 95)); // the first is stored, not announced
    EXPECT_EQ(play.bestTime(id), 95);
    EXPECT_FALSE(play.recordBestTime(id, 95)); // a tie is no record
    EXPECT_TRUE(play.recordBestTime(id, 80));
    EXPECT_EQ(play.bestTime(id), 80);
    // The times 95 and 80 were written; the tie was not.
    EXPECT_EQ(changed.count(), 2);

    play.recordBestHigh(100);
    play.recordBestHigh(60);
    EXPECT_EQ(play.bestScore(QStringLiteral("2048")), 100);
    play.recordBestLow(20);
    play.recordBestLow(24);
    play.recordBestLow(14);
    EXPECT_EQ(play.bestScore(QStringLiteral("memory_match")), 14);
    // Three more writes: 100 for the high score, then 20 and 14 for the low one. The 60 and the 24
    // change nothing.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_FALSE(play.bestScore(QStringLiteral("zip")));
}

TEST(DailyPlayFormatTest, TimesAndDayKeys)
{
    const std::pair<qint64, const char*> times[] = {
        {0, "0:00"}, {59, "0:59"}, {65, "1:05"}, {600, "10:00"}, {3600, "60:00"}};
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(DailyPlay::fmtTime(seconds), QString::fromLatin1(text)) << seconds;
    EXPECT_EQ(DailyPlay::dayKey(QDate(2026, 3, 9)), QStringLiteral("2026-03-09"));
    EXPECT_EQ(DailyPlay::parseDayKey(QStringLiteral("2026-03-09")), QDate(2026, 3, 9));
    // In order: a one-digit month, a day that does not exist, an empty key, a letter in the year,
    // a fourth part after the last dash, and a five-character year with a leading zero.
    for (const char* bad :
         {"2026-3-09", "2026-02-30", "", "x026-01-01", "2026-01-01-", "02026-01-01"})
        EXPECT_FALSE(DailyPlay::parseDayKey(QString::fromLatin1(bad))) << bad;
}

} // namespace
} // namespace tavora::games
