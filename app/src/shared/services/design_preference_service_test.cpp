/*
 * Checks how the design service stores a backdrop id and works out which prompt stage is due, with
 * a fake clock and a settings file in a temporary directory. The tests drive the service through
 * its own calls, but read, overwrite or remove the stored keys directly through Preferences to
 * check results and to set up partial or damaged states. In the schedule tests an answer at stage
 * 0 fixes the start time, the clock is then moved relative to a remembered moment, and the due
 * stage is compared with the expected one.
 */
#include "src/shared/services/design_preference_service.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using namespace std::chrono_literals;
using test::await;

// Time is counted in whole microseconds, so a limit can be tested one step early: 14 * kDay - 1 is
// the last microsecond before day 14.
constexpr std::int64_t kSecond = 1'000'000;
// One day is 86,400,000,000 microseconds, more than 32 bits hold, so products with kDay must stay
// 64-bit.
constexpr std::int64_t kDay = 86'400 * kSecond;

class DesignScheduleTest : public ::testing::Test {
protected:
    DesignScheduleTest() : preferences(dir.filePath("prefs.ini")), service(preferences, clock) {}

    std::optional<int> due() { return await(service.promptStageDue()); }
    void answer(int stage, const QString& id = QStringLiteral("mirel_pure"))
    {
        await(service.recordPromptChoice(id, stage));
    }
    // Moves the clock to `micros` after `from`.
    void at(const Timestamp& from, std::int64_t micros)
    {
        // The offset counts from `from`, not from the clock's present time, so repeated calls do
        // not add up and a negative offset sets the clock back.
        clock.setNow(from.toLocal().addMicroseconds(micros));
    }

    // Members are initialised in the order they are declared: `dir` and `clock` must stay above
    // `preferences` and `service`, which are built from them. Destruction runs the other way, so
    // the directory goes last.
    QTemporaryDir dir;
    FakeClock clock{Timestamp::fromParts(2026, 3, 1, 9, 30)};
    Preferences preferences;
    DesignPreferenceService service;
};

TEST(DesignPreferenceServiceTest, BackdropIdIsStoredUnderItsKeyForEveryWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    FakeClock clock;
    // Two Preferences objects stand for two windows. They share nothing here but the file, so an
    // id saved through one has to reach the other by way of that file.
    Preferences first(file);
    Preferences second(file);
    DesignPreferenceService window1(first, clock);
    DesignPreferenceService window2(second, clock);

    EXPECT_EQ(test::await(window1.loadBackdropId()), std::nullopt);

    test::await(window1.saveBackdropId("mirel_pure"));
    EXPECT_EQ(first.getString("home_design_backdrop"), "mirel_pure");
    EXPECT_EQ(test::await(window2.loadBackdropId()), "mirel_pure");

    test::await(window2.saveBackdropId("mirel_minimal"));
    EXPECT_EQ(test::await(window1.loadBackdropId()), "mirel_minimal");
}

TEST_F(DesignScheduleTest, FirstAnswerStartsTheScheduleInUtc)
{
    EXPECT_EQ(due(), 0);
    const Timestamp answeredAt = clock.now();
    answer(0, QStringLiteral("mirel_minimal"));

    EXPECT_EQ(preferences.getString("home_design_backdrop"), "mirel_minimal");
    EXPECT_EQ(preferences.getInt("home_design_prompt_stage"), 0);
    const auto started = preferences.getString("home_design_started_at");
    ASSERT_TRUE(started);
    // The trailing Z marks the text as UTC. The comparison below is by instant, so it holds
    // whatever time zone the clock reports in.
    EXPECT_TRUE(started->endsWith(u'Z')) << started->toStdString();
    const auto parsed = Timestamp::parse(*started);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isAtSameMomentAs(answeredAt));
    EXPECT_EQ(due(), std::nullopt);
}

// Stage 0 is due until both a backdrop and a readable start time are stored.
TEST_F(DesignScheduleTest, StageZeroWhileTheChoiceOrItsStartIsMissing)
{
    struct Row {
        const char* what;
        std::optional<QString> backdrop;
        std::optional<QString> startedAt;
        std::optional<int> due;
    };
    const QString recent = clock.nowUtc().toIsoText();
    // No row stores a prompt stage, so the last row also shows that a missing stage does not by
    // itself make stage 0 due.
    const Row rows[] = {
        {"nothing stored", std::nullopt, std::nullopt, 0},
        {"backdrop chosen in the profile", QStringLiteral("mirel_pure"), std::nullopt, 0},
        {"start without backdrop", std::nullopt, recent, 0},
        {"unreadable start", QStringLiteral("mirel_pure"), QStringLiteral("last tuesday"), 0},
        {"empty start", QStringLiteral("mirel_pure"), QString(), 0},
        {"both stored", QStringLiteral("mirel_pure"), recent, std::nullopt},
    };
    for (const Row& row : rows) {
        // The rows share one settings file; without clearing both keys a row would inherit the
        // values of the row before it.
        preferences.remove("home_design_backdrop");
        preferences.remove("home_design_started_at");
        if (row.backdrop)
            preferences.setString("home_design_backdrop", *row.backdrop);
        // The "empty start" row holds a QString inside the optional, so the key is written with
        // empty text, whereas std::nullopt leaves the key absent.
        if (row.startedAt)
            preferences.setString("home_design_started_at", *row.startedAt);
        EXPECT_EQ(due(), row.due) << row.what;
    }
}

TEST_F(DesignScheduleTest, StagesFallDueAtExactlyTheirDay)
{
    const Timestamp start = clock.now();
    answer(0);
    struct Row {
        int answered;
        std::int64_t elapsed;
        std::optional<int> due;
    };
    // The limits are days 14, 42 and 90 after the start, each reached at the exact microsecond.
    // The highest stage reached wins if it is above the answered one: with stage 0 answered, day
    // 42 gives 2 and not 1, and with stage 1 answered, day 95 gives 3.
    const Row rows[] = {
        {0, -1 * kDay, std::nullopt}, // clock set back
        {0, 0, std::nullopt},
        {0, 14 * kDay - 1, std::nullopt},
        {0, 14 * kDay - 3600 * kSecond, std::nullopt}, // 13 days 23 hours
        {0, 14 * kDay, 1},
        {0, 42 * kDay - 1, 1},
        {0, 42 * kDay, 2}, // stage 1 overtaken
        {0, 90 * kDay - 1, 2},
        {0, 90 * kDay, 3},
        {0, 100 * kDay, 3},
        {1, 14 * kDay, std::nullopt},
        {1, 42 * kDay - 1, std::nullopt},
        {1, 42 * kDay, 2},
        {1, 95 * kDay, 3}, // stage 2 is never offered
        {2, 89 * kDay, std::nullopt},
        {2, 90 * kDay, 3},
        {3, 90 * kDay, std::nullopt},
        {3, 10'000 * kDay, std::nullopt},
    };
    for (const Row& row : rows) {
        // Writing the stage directly leaves the start time from answer(0) in place, so each row
        // depends on its own two inputs and the rows can stand in any order.
        preferences.setInt("home_design_prompt_stage", row.answered);
        at(start, row.elapsed);
        EXPECT_EQ(due(), row.due) << "answered " << row.answered << ", "
                                  << double(row.elapsed) / kDay << " days";
    }
}

TEST_F(DesignScheduleTest, AnswersWalkTheScheduleAndNothingComesAfterTheLast)
{
    const Timestamp start = clock.now();
    answer(0);
    // Kept as raw text, so the check after the last answer notices even a rewrite of the same
    // moment in another form.
    const auto startedAt = preferences.getString("home_design_started_at");

    at(start, 14 * kDay);
    ASSERT_EQ(due(), 1);
    answer(1, QStringLiteral("aurora_mirel"));
    EXPECT_EQ(due(), std::nullopt);

    at(start, 42 * kDay);
    ASSERT_EQ(due(), 2);
    answer(2);
    at(start, 90 * kDay);
    ASSERT_EQ(due(), 3);
    answer(3, QStringLiteral("mirel_minimal"));

    // Later answers keep the start time.
    EXPECT_EQ(preferences.getString("home_design_started_at"), startedAt);
    EXPECT_EQ(preferences.getInt("home_design_prompt_stage"), 3);
    EXPECT_EQ(preferences.getString("home_design_backdrop"), "mirel_minimal");
    for (std::int64_t day : {90, 91, 180, 365, 3650}) {
        at(start, day * kDay);
        EXPECT_EQ(due(), std::nullopt) << day;
    }
}

TEST_F(DesignScheduleTest, ChoosingABackdropElsewhereLeavesTheScheduleAlone)
{
    const Timestamp start = clock.now();
    answer(0);
    at(start, 14 * kDay);
    // Saving a backdrop is not an answer to the prompt: stage 1 still falls due on day 14 and the
    // stored stage stays 0.
    await(service.saveBackdropId(QStringLiteral("mirel_minimal")));
    EXPECT_EQ(due(), 1);
    EXPECT_EQ(preferences.getInt("home_design_prompt_stage"), 0);
}

TEST_F(DesignScheduleTest, LostStartTimeIsStampedAnewWithTheAnsweredStage)
{
    const Timestamp start = clock.now();
    answer(0);
    at(start, 42 * kDay);
    ASSERT_EQ(due(), 2);
    // The start is removed after stage 2 was found due, so the answer arrives with its stage known
    // but nothing left to count from.
    preferences.remove("home_design_started_at");
    answer(2);

    const auto started = Timestamp::parse(*preferences.getString("home_design_started_at"));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->isAtSameMomentAs(clock.now()));
    EXPECT_EQ(preferences.getInt("home_design_prompt_stage"), 2);
    // Counted from the new start: stage 3 is 90 days away again.
    at(clock.now(), 89 * kDay);
    EXPECT_EQ(due(), std::nullopt);
    // The new start lies on day 42 of the old schedule, so this is day 132 of the old count. The
    // check before it, on old day 131, would already have given stage 3 had the old start still
    // counted.
    at(*started, 90 * kDay);
    EXPECT_EQ(due(), 3);
}

TEST_F(DesignScheduleTest, AnswerAtStageZeroRestartsTheSchedule)
{
    const Timestamp start = clock.now();
    answer(0);
    // An unreadable start makes stage 0 due again although it was answered, and that answer has to
    // replace the bad text.
    preferences.setString("home_design_started_at", QStringLiteral("garbage"));
    at(start, 30 * kDay);
    ASSERT_EQ(due(), 0);
    answer(0);
    EXPECT_EQ(due(), std::nullopt);
    // Day 44 is 14 days after the restart on day 30, so stage 1 falls due by the new count.
    at(start, 44 * kDay);
    EXPECT_EQ(due(), 1);
}

} // namespace
} // namespace tavora
