/*
 * Tests the progress store and the settings store against a real preferences file in a temporary
 * directory. Most cases either record results and check the saved text, or plant a text, build a
 * store over it and check what was read and what was backed up. A second store built over the same
 * preferences stands in for a restart, since loading happens only in the constructor.
 */
#include "progress_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "settings_store.h"
#include "src/core/preferences.h"

namespace tavora::typing {
namespace {

using namespace std::chrono_literals;

// Builds a result from triples of character, presses and misses, deriving the totals from them:
// {"f", 10, 1} and {" ", 4, 0} give 13 correct characters and 1 error.
ExerciseResult result(int stars, double wpm, double accuracy,
                      std::initializer_list<std::tuple<const char*, int, int>> keys = {})
{
    ExerciseResult out;
    out.stars = stars;
    out.wpm = wpm;
    out.accuracy = accuracy;
    // Fixed, so the expected total time is a plain multiple of it.
    out.elapsed = 12'345ms;
    for (const auto& [key, presses, misses] : keys) {
        out.keyStats.insert(QString::fromUtf8(key), KeyStat{presses, misses});
        out.correctChars += presses - misses;
        out.errors += misses;
    }
    return out;
}

class ProgressStoreTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }
    Preferences& prefs() { return m_prefs; }
    QString stored()
    {
        return m_prefs.getString(QLatin1String(ProgressStore::kKey)).value_or(QString());
    }
    void store(const char* text)
    {
        m_prefs.setString(QLatin1String(ProgressStore::kKey), QString::fromUtf8(text));
    }

private:
    // Must stay declared before the preferences: members are initialised in this order, and the
    // file path comes from the directory. Destruction runs the other way, so the directory goes
    // last.
    QTemporaryDir m_dir;
    Preferences m_prefs{m_dir.filePath(QStringLiteral("prefs.ini"))};
};

TEST_F(ProgressStoreTest, RecordsBestsAndTotalsAndReadsThemBack)
{
    {
        ProgressStore progress(prefs());
        QSignalSpy changes(&progress, &ProgressStore::changed);
        EXPECT_TRUE(progress.record(QStringLiteral("en"), QStringLiteral("u1l1-e1"),
                                    result(3, 31.4, 0.96, {{"f", 10, 1}, {" ", 4, 0}})));
        // Compares the exact text, so the order of members and the number format are part of what
        // is checked. A renamed or moved member fails here.
        EXPECT_EQ(stored().toStdString(),
                  R"({"ex":{"u1l1-e1":{"s":3,"w":31.4,"a":0.96,"n":1}},)"
                  R"("agg":{"en":{"kp":{"f":10," ":4},"ke":{"f":1},"tc":13,"te":1,"tm":12345,)"
                  R"("ec":1,"wh":[31.4]}}})");
        // Same exercise under another course, with fewer stars, a higher speed and a lower
        // accuracy. Only the speed may replace its best, which leaves 3 stars, 40.0, 0.96 and 2
        // attempts.
        EXPECT_TRUE(progress.record(QStringLiteral("en-uk"), QStringLiteral("u1l1-e1"),
                                    result(2, 40, 0.9, {{"f", 2, 0}})));
        EXPECT_EQ(changes.count(), 2);
        const ExerciseProgress& best = *progress.exercises().find(QStringLiteral("u1l1-e1"));
        EXPECT_EQ(best, (ExerciseProgress{3, 40.0, 0.96, 2}));
        EXPECT_TRUE(
            stored().contains(QStringLiteral(R"("u1l1-e1":{"s":3,"w":40.0,"a":0.96,"n":2})")));
        // One curriculum, one set of stars; the statistics stay per course.
        EXPECT_EQ(progress.aggregateFor(QStringLiteral("en")).totalPresses(), 14);
        EXPECT_EQ(progress.aggregateFor(QStringLiteral("en-uk")).totalPresses(), 2);
    }
    // A new store has nothing but the saved text to read from.
    ProgressStore again(prefs());
    EXPECT_EQ(again.starsForExercise(QStringLiteral("u1l1-e1")), 3);
    EXPECT_TRUE(again.isExerciseDone(QStringLiteral("u1l1-e1")));
    // The second id was never recorded and adds 0 to the sum.
    EXPECT_EQ(again.starsForExercises({QStringLiteral("u1l1-e1"), QStringLiteral("u1l1-e2")}), 3);
    EXPECT_EQ(again.aggregateFor(QStringLiteral("en")).errorRate(QStringLiteral("f")), 0.1);
    // Reading and encoding again must give the same text, so a load followed by a save changes
    // nothing.
    EXPECT_EQ(again.encode(), stored().toStdString());
    EXPECT_TRUE(again.backupKey().isEmpty());
}

TEST_F(ProgressStoreTest, ReadsNumbersLeniently)
{
    // Whole numbers where fractions are usual and the reverse: 2.7 attempts read as 2, 3.9 presses
    // as 3 and 7.5 characters as 7. The missing members count as 0 or empty and cause no backup.
    store(R"({"ex":{"a-e1":{"s":4.0,"w":45,"a":1,"n":2.7}},)"
          R"("agg":{"de":{"kp":{"ü":3.9},"tc":7.5,"wh":[30,31.5]}}})");
    ProgressStore progress(prefs());
    EXPECT_EQ(*progress.exercises().find(QStringLiteral("a-e1")),
              (ExerciseProgress{4, 45.0, 1.0, 2}));
    const AggregateStats& de = progress.aggregateFor(QStringLiteral("de"));
    EXPECT_EQ(de.keyPresses.value(QStringLiteral("ü")), 3);
    EXPECT_EQ(de.totalChars, 7);
    EXPECT_EQ(de.wpmHistory, (QList<double>{30.0, 31.5}));
    EXPECT_TRUE(progress.backupKey().isEmpty());
    // Recording an unrelated exercise forces a save, which shows the older entry written back in
    // its normal form.
    progress.record(QStringLiteral("de"), QStringLiteral("b-e1"), result(1, 10, 0.5));
    EXPECT_TRUE(stored().contains(QStringLiteral(R"("a-e1":{"s":4,"w":45.0,"a":1.0,"n":2})")));
    EXPECT_TRUE(stored().contains(QStringLiteral(R"("wh":[30.0,31.5,10.0])")));
}

TEST_F(ProgressStoreTest, MalformedEntryIsSkippedAndLaterStarsSurvive)
{
    // Entries "b" and "d" fail for a string in place of a number and an array in place of an
    // object. Course "de" has a readable total, yet the "x" in its history rejects it whole. Good
    // entries follow the bad ones, to prove that reading goes on.
    const char* text =
        R"({"ex":{"a":{"s":1,"w":2.0,"a":0.5,"n":1},"b":{"s":"x"},"c":{"s":5,"w":50.0,)"
        R"("a":1.0,"n":3},"d":[1]},"agg":{"en":"bad","de":{"tc":5,"wh":[1,"x"]},)"
        R"("fr":{"tc":9}}})";
    store(text);
    {
        ProgressStore progress(prefs());
        EXPECT_EQ(progress.exercises().keys(),
                  (QList<QString>{QStringLiteral("a"), QStringLiteral("c")}));
        EXPECT_EQ(progress.aggregates().keys(), QList<QString>{QStringLiteral("fr")});
        EXPECT_EQ(progress.backupKey(), QLatin1String(ProgressStore::kBackupKey));
        EXPECT_EQ(prefs().getString(QLatin1String(ProgressStore::kBackupKey)),
                  QString::fromUtf8(text));
        // This save overwrites the damaged text, so the next store loads without a backup.
        progress.record(QStringLiteral("en"), QStringLiteral("e"), result(2, 20, 0.9));
    }
    ProgressStore reread(prefs());
    EXPECT_EQ(reread.starsForExercise(QStringLiteral("c")), 5);
    EXPECT_EQ(reread.starsForExercise(QStringLiteral("e")), 2);
    EXPECT_TRUE(reread.backupKey().isEmpty());

    // A second bad text never replaces the first backup.
    store(R"({"ex":{"z":{"n":"x"}}})");
    ProgressStore third(prefs());
    // The first slot holds different text, so the search moves on to the second.
    EXPECT_EQ(third.backupKey(), QLatin1String(ProgressStore::kBackupKey) + QStringLiteral("_2"));
    EXPECT_EQ(prefs().getString(QLatin1String(ProgressStore::kBackupKey)), QString::fromUtf8(text));
}

TEST_F(ProgressStoreTest, TextThatIsNotAnObjectLoadsEmptyAndIsKept)
{
    // Cut-off JSON, an array, a string, and an object whose "ex" section alone has the wrong kind.
    for (const char* text : {"{", "[1,2]", "\"ex\"", R"({"ex":[],"agg":{"en":{"tc":3}}})"}) {
        SCOPED_TRACE(text);
        // Frees the first slot; otherwise each further text would go to a later one and the check
        // below would compare against the first.
        prefs().remove(QLatin1String(ProgressStore::kBackupKey));
        store(text);
        ProgressStore progress(prefs());
        EXPECT_TRUE(progress.exercises().isEmpty());
        EXPECT_EQ(prefs().getString(QLatin1String(ProgressStore::kBackupKey)),
                  QString::fromUtf8(text));
        progress.record(QStringLiteral("en"), QStringLiteral("u1l1-e1"), result(1, 5, 0.5));
        EXPECT_TRUE(tryParseJson(stored().toUtf8()).has_value());
    }
    // The last text's readable statistics were kept.
    ProgressStore progress(prefs());
    // The result recorded in the loop has no keys, so it adds no characters to the 3 that were
    // read.
    EXPECT_EQ(progress.aggregateFor(QStringLiteral("en")).totalChars, 3);
}

TEST_F(ProgressStoreTest, HistoryKeepsTheLastSixtyAndEmptyStatsAreZero)
{
    ProgressStore progress(prefs());
    const AggregateStats& none = progress.aggregateFor(QStringLiteral("ko"));
    // A course without results must give plain zeros, with no division by zero, and no error rate
    // at all.
    EXPECT_EQ(none.totalPresses(), 0);
    EXPECT_EQ(none.overallAccuracy(), 0);
    EXPECT_EQ(none.bestWpm(), 0);
    EXPECT_EQ(none.avgWpm(), 0);
    EXPECT_FALSE(none.errorRate(QStringLiteral("a")));

    // The high speed comes first, so the 60 results after it push it out of the history. The best
    // then falls to 20.0, which is 20.04 rounded to one decimal, while the count of completed
    // exercises stays at 61.
    progress.record(QStringLiteral("en"), QStringLiteral("x"), result(1, 99.94, 1.0));
    for (int i = 0; i < 60; ++i)
        progress.record(QStringLiteral("en"), QStringLiteral("x"), result(1, 20.04, 1.0));
    const AggregateStats& en = progress.aggregateFor(QStringLiteral("en"));
    EXPECT_EQ(en.wpmHistory.size(), 60);
    EXPECT_EQ(en.bestWpm(), 20.0);
    EXPECT_EQ(en.exercisesCompleted, 61);
    EXPECT_EQ(en.totalTime(), 61 * 12'345ms);

    AggregateStats odd;
    odd.keyPresses.insert(QStringLiteral("a"), 2);
    odd.totalErrors = 5; // stored totals can disagree
    // (2 - 5) / 2 is negative and must come out as 0.
    EXPECT_EQ(odd.overallAccuracy(), 0);

    EXPECT_TRUE(progress.resetAll());
    // The preference itself must be gone, not replaced by an empty object.
    EXPECT_FALSE(prefs().contains(QLatin1String(ProgressStore::kKey)));
    EXPECT_EQ(progress.starsForExercise(QStringLiteral("x")), 0);
}

TEST_F(ProgressStoreTest, SettingsDefaultsAndRoundTrip)
{
    {
        SettingsStore settings(prefs());
        EXPECT_FALSE(settings.darkMode());
        EXPECT_TRUE(settings.soundEnabled());
        EXPECT_EQ(settings.courseId(), QStringLiteral("en"));
        EXPECT_EQ(settings.keyboardOs(), QStringLiteral("auto"));
        // The default "auto" is expected to resolve to the Windows variant.
        EXPECT_EQ(settings.osVariant(), OsVariant::windows);
        QSignalSpy changes(&settings, &SettingsStore::changed);
        EXPECT_TRUE(settings.setDarkMode(true));
        EXPECT_TRUE(settings.setSoundEnabled(false));
        EXPECT_TRUE(settings.setCourseId(QStringLiteral("de")));
        EXPECT_TRUE(settings.setKeyboardOs(QStringLiteral("mac")));
        // One signal for each setter call.
        EXPECT_EQ(changes.count(), 4);
    }
    // A fresh store shows that the values reached the preferences and not just the first store's
    // memory.
    SettingsStore settings(prefs());
    EXPECT_TRUE(settings.darkMode());
    EXPECT_FALSE(settings.soundEnabled());
    EXPECT_EQ(settings.courseId(), QStringLiteral("de"));
    EXPECT_EQ(settings.osVariant(), OsVariant::mac);
    settings.setKeyboardOs(QStringLiteral("windows"));
    EXPECT_EQ(settings.osVariant(), OsVariant::windows);
}

} // namespace
} // namespace tavora::typing
