/*
 * Checks the speed and nudge rules as plain functions over tables, then the observer's operations
 * over a preferences file in a temporary directory. The observers here have no client, so loads
 * read only the preferences and a push writes them before the operation that started it returns.
 * That is why these tests compare stored values right after awaiting a change, without waiting for
 * the stored signal. Several observers over the same preferences stand for successive or
 * simultaneous runs, each loading once, at its first operation that needs the values.
 */
#include "typing_observer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "tests/support/test_support.h"

namespace tavora::typing {
namespace {

using namespace std::chrono_literals;
using test::await;
using Values = TypingObserver::Values;

// Expected speeds are characters / seconds * 12 after the time is cut to whole seconds and
// clamped. For example, 300 characters in 120 seconds count as 300 / 30 * 12 = 120, and 30999 ms
// is cut to 30 seconds. The length is checked first, so 4 characters give none whatever the time.
TEST(TypingObserverSpeedTest, WholeSecondsBetweenOneAndThirtyFiveCharactersAWord)
{
    struct Row {
        int characters;
        std::chrono::microseconds elapsed;
        std::optional<double> wpm;
    };
    const Row rows[] = {
        {4, 1s, std::nullopt},
        {4, 0s, std::nullopt},
        {0, 10s, std::nullopt},
        {-7, 10s, std::nullopt},
        {5, 1s, 60.0},
        {10, 400ms, 120.0}, // counted as 1 second
        {10, 0s, 120.0},
        {10, -5s, 120.0},   // a clock step back still counts 1 second
        {300, 120s, 120.0}, // counted as 30 seconds
        {60, 30s, 24.0},
        {60, 30999ms, 24.0},
        {50, 9900ms, 50.0 / 9.0 * 12.0}, // counted as 9 seconds: 66.67
        {50, 1999999us, 600.0},          // counted as 1 second
    };
    for (const Row& row : rows) {
        const auto speed = TypingObserver::answerSpeed(row.characters, row.elapsed);
        // Has to stop the test on a mismatch, since the comparison below dereferences speed.
        ASSERT_EQ(speed.has_value(), row.wpm.has_value()) << row.characters;
        if (row.wpm) {
            EXPECT_DOUBLE_EQ(*speed, *row.wpm) << row.characters << " in " << row.elapsed.count();
        }
    }
}

// Both limits are strict: 2 answers are too few and 3 enough, 54.99 is slow enough and 55 is not.
// The all-zero row is below the speed limit but is refused for its count.
TEST(TypingObserverSpeedTest, NudgeNeedsThreeAnswersBelowFiftyFiveAndNotDoneBefore)
{
    struct Row {
        Values values;
        bool due;
    };
    const Row rows[] = {
        {{20, 2, 0, false}, false},  {{20, 3, 0, false}, true},   {{54.99, 3, 0, false}, true},
        {{55, 3, 0, false}, false},  {{80, 40, 0, false}, false}, {{20, 3, 0, true}, false},
        {{20, 3, 100, false}, true}, // the trainer's best never counts
        {{0, 0, 0, false}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TypingObserver::nudgeDue(row.values), row.due)
            << row.values.average << " wpm over " << row.values.count;
    }
}

class TypingObserverTest : public ::testing::Test {
protected:
    TypingObserverTest() : preferences(file()) {}

    QString file() const { return dir.filePath("prefs.ini"); }
    // A run of a window: its own observer over the shared preferences, signed out.
    std::unique_ptr<TypingObserver> run()
    {
        // With a null client there is no user, so neither the clock nor a backend is used. The
        // observer keeps references to the fixture's preferences and clock and must be gone before
        // they are.
        return std::make_unique<TypingObserver>(preferences, clock, nullptr);
    }
    // Missing numbers read as -1, so an equal Values also proves that the numbers were written
    // rather than left at a default.
    Values stored() const
    {
        return {preferences.getDouble("typing_observed_avg_wpm").value_or(-1),
                preferences.getInt("typing_observed_count").value_or(-1),
                preferences.getDouble("typing_best_wpm").value_or(-1),
                preferences.getBool("typing_nudge_done_v1").value_or(false)};
    }

    // Must stay declared before preferences: members are built in this order, and the constructor
    // asks dir for the file path. On the way down the directory is removed last, after preferences
    // is done with it.
    QTemporaryDir dir;
    FakeClock clock;
    Preferences preferences;
};

TEST_F(TypingObserverTest, AverageIsThePlainMeanOfEveryCountedAnswer)
{
    struct Answer {
        int characters;
        std::chrono::microseconds elapsed;
    };
    struct Row {
        const char* what;
        std::vector<Answer> answers;
        std::optional<double> observed;
        qint64 count;
    };
    const Row rows[] = {
        {"none", {}, std::nullopt, 0},
        {"only short ones", {{4, 1s}, {3, 2s}}, std::nullopt, 0},
        {"one", {{10, 1s}}, 120.0, 1},
        {"two", {{10, 1s}, {10, 2s}}, 90.0, 2},
        {"short ones skipped", {{10, 1s}, {4, 1s}, {20, 10s}}, (120.0 + 24.0) / 2, 2},
        {"three", {{5, 3s}, {5, 3s}, {50, 9900ms}}, (20.0 + 20.0 + 200.0 / 3) / 3, 3},
    };
    for (const Row& row : rows) {
        // A new observer alone wouldn't start from zero, as it would load the previous row's
        // average and count. The other two values don't enter into the mean and can stay.
        preferences.remove("typing_observed_avg_wpm");
        preferences.remove("typing_observed_count");
        auto observer = run();
        for (const Answer& a : row.answers)
            await(observer->recordAnswer(a.characters, a.elapsed));
        const auto observed = await(observer->observedWpm());
        ASSERT_EQ(observed.has_value(), row.observed.has_value()) << row.what;
        // Without a counted answer nothing has been stored, so there is no stored average to
        // compare.
        if (row.observed) {
            // The mean is updated step by step as (average * count + speed) / (count + 1), which
            // can round differently from the sum written in the table.
            EXPECT_NEAR(*observed, *row.observed, 1e-9) << row.what;
            EXPECT_NEAR(stored().average, *row.observed, 1e-9) << row.what;
        }
        EXPECT_EQ(observer->values().count, row.count) << row.what;
    }
}

TEST_F(TypingObserverTest, ShortAnswerNeitherLoadsNorStores)
{
    auto observer = run();
    QSignalSpy writes(&preferences, &Preferences::changed);
    // The length check comes before loading, so a short answer as the first operation leaves the
    // preferences untouched, without even default values written.
    await(observer->recordAnswer(4, 3s));
    EXPECT_FALSE(observer->isLoaded());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(preferences.keys().isEmpty());
}

TEST_F(TypingObserverTest, ValuesPersistAndAreReadOncePerRun)
{
    {
        auto first = run();
        await(first->recordAnswer(10, 1s));
        await(first->recordAnswer(10, 2s));
        await(first->recordTypingSession({72.5}));
        EXPECT_EQ(stored(), (Values{90, 2, 72.5, false}));
    }
    // The next run starts from the stored values.
    auto second = run();
    // This first question is what makes second load, and it must come before the other observer
    // writes; otherwise second would pick up those newer values.
    EXPECT_EQ(await(second->observedWpm()), 90.0);
    EXPECT_EQ(second->values(), (Values{90, 2, 72.5, false}));

    // Another window's later writes are not read again in this run; the last writer wins.
    auto other = run();
    // The other observer loads 90 over 2 answers and stores (180 + 24) / 3 = 68 over 3.
    await(other->recordAnswer(60, 30s)); // 24 wpm
    EXPECT_EQ(stored().count, 3);
    await(second->recordAnswer(10, 1s));
    EXPECT_EQ(second->values().count, 3);
    // The second observer still counts from its own 90 over 2, giving (180 + 120) / 3 = 100. The
    // count is 3 rather than 4: the other window's answer is overwritten, not merged.
    EXPECT_EQ(stored(), (Values{100, 3, 72.5, false}));
}

TEST_F(TypingObserverTest, TrainerBestOnlyGrowsAndNeverTouchesTheAverage)
{
    auto observer = run();
    await(observer->recordTypingSession({40}));
    EXPECT_EQ(stored().best, 40);

    QSignalSpy writes(&preferences, &Preferences::changed);
    await(observer->recordTypingSession({40})); // equal: nothing changes, nothing stored
    await(observer->recordTypingSession({39.9}));
    // NaN compares false with everything, and the observer goes on only if the new speed is
    // greater than the best. Turning that test into an early exit on less or equal would let NaN
    // through and store it.
    await(observer->recordTypingSession({std::nan("")}));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(observer->values().best, 40);

    await(observer->recordTypingSession({40.5}));
    EXPECT_EQ(stored().best, 40.5);
    // A trainer result doesn't raise the answer count, and without a counted answer there is no
    // observed speed.
    EXPECT_EQ(await(observer->observedWpm()), std::nullopt);
    EXPECT_EQ(observer->values().count, 0);
}

TEST_F(TypingObserverTest, NudgeIsDueOnceForGood)
{
    auto observer = run();
    await(observer->recordAnswer(5, 3s)); // 20 wpm
    await(observer->recordAnswer(5, 3s));
    // Slow enough at 20 wpm, but two answers are one short.
    EXPECT_FALSE(await(observer->shouldShowNudge()));
    await(observer->recordAnswer(5, 3s));
    EXPECT_TRUE(await(observer->shouldShowNudge()));
    EXPECT_TRUE(await(observer->shouldShowNudge())); // asking does not mark it

    await(observer->markNudgeShown());
    EXPECT_TRUE(observer->markedInThisRun());
    EXPECT_FALSE(await(observer->shouldShowNudge()));
    EXPECT_TRUE(stored().nudgeDone);

    // A later run keeps it done, however slow the typing.
    auto later = run();
    // Five characters in 30 seconds are 2 wpm, which pulls the average down to (60 + 2) / 4 =
    // 15.5. Speed and count both call for the nudge; only the stored flag holds it back.
    await(later->recordAnswer(5, 30s));
    EXPECT_FALSE(await(later->shouldShowNudge()));
}

TEST_F(TypingObserverTest, MarkedInThisRunHoldsEvenWhenDoneIsLostFromTheStore)
{
    auto observer = run();
    for (int i = 0; i < 3; ++i)
        await(observer->recordAnswer(5, 3s));
    await(observer->markNudgeShown());
    // Changes only the store. The first observer has already loaded and doesn't read it again,
    // while one started later finds 20 wpm over 3 answers and no flag, so for it the nudge would
    // be due.
    preferences.setBool("typing_nudge_done_v1", false);

    EXPECT_FALSE(await(observer->shouldShowNudge()));
    // A fresh observer that was marked before it ever loaded does not load to answer.
    auto fresh = run();
    // Not awaited on purpose: the mark is set before the task's first wait, so the question that
    // follows is answered no without depending on the flag having been stored.
    detach(fresh->markNudgeShown(), QStringLiteral("mark"));
    EXPECT_FALSE(await(fresh->shouldShowNudge()));
}

TEST_F(TypingObserverTest, ValuesOfAnotherTypeReadAsMissing)
{
    preferences.setString("typing_observed_avg_wpm", QStringLiteral("fast"));
    preferences.setInt("typing_observed_count", 4);
    preferences.setString("typing_nudge_done_v1", QStringLiteral("yes"));
    auto observer = run();
    // The result is 0 rather than none because the count of 4 is readable, and only a count below
    // 1 means no speed. Each value falls back to its default on its own, so one unreadable entry
    // doesn't discard the others.
    EXPECT_EQ(await(observer->observedWpm()), 0.0);
    EXPECT_EQ(observer->values(), (Values{0, 4, 0, false}));
}

} // namespace
} // namespace tavora::typing
