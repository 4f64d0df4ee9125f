/*
 * Pins the timelines at chosen loop values, mostly just before and after a threshold, so that a
 * shifted segment or a changed comparison fails here. The capture tests follow dictation into the
 * set page, the review tests follow card A out and card B in, and the last one covers the
 * staggered plan rows.
 */
#include "mock_timelines.h"

#include <QtMath>
#include <gtest/gtest.h>

namespace tavora::landing {
namespace {

TEST(CaptureTimelineTest, DictationTypesInThenRecordingEnds)
{
    const QString sentence = QString::fromUtf16(kDictatedSentence);
    // The typed counts below are worked out from this length, so a changed sentence stops the test
    // here.
    ASSERT_EQ(sentence.size(), 77);

    const CaptureFrame start = captureFrame(0.04);
    EXPECT_TRUE(start.recording);
    EXPECT_EQ(start.typed, 0);

    const CaptureFrame part = captureFrame(0.30);
    EXPECT_EQ(part.typed, 40); // 0.22 / 0.42 of 77, rounded
    EXPECT_EQ(part.dictation(), sentence.left(40));

    // Typing is complete at 0.50 while recording runs on to 0.54, leaving the full sentence on
    // view for a moment.
    const CaptureFrame whole = captureFrame(0.50);
    EXPECT_TRUE(whole.recording);
    EXPECT_EQ(whole.dictation(), sentence);

    const CaptureFrame done = captureFrame(0.54);
    EXPECT_FALSE(done.recording);
    EXPECT_EQ(done.typed, 77);
}

TEST(CaptureTimelineTest, TheSetPageTakesOverBetween56And69Percent)
{
    EXPECT_DOUBLE_EQ(captureFrame(0.56).handover, 0);
    EXPECT_GT(captureFrame(0.62).handover, 0);
    EXPECT_LT(captureFrame(0.62).handover, 1);
    const double p = captureFrame(0.69).handover;
    EXPECT_DOUBLE_EQ(p, 1);
    // The last tile ends at 0.45 + 0.08 * 5 = 0.85, so a finished handover leaves none half faded.
    for (int tile = 0; tile < 6; ++tile)
        EXPECT_DOUBLE_EQ(deckTileReveal(p, tile), 1) << tile;
    EXPECT_DOUBLE_EQ(deckToastOpacity(p), 1);
    // The tiles appear one after another.
    EXPECT_GT(deckTileReveal(0.3, 0), deckTileReveal(0.3, 1));
    // Tile 5 starts only at 0.40.
    EXPECT_DOUBLE_EQ(deckTileReveal(0.3, 5), 0);
    EXPECT_DOUBLE_EQ(deckToastOpacity(0.5), 0);
    // When the loop restarts the notes editor is back at once.
    EXPECT_DOUBLE_EQ(captureFrame(0.0).handover, 0);
}

TEST(ReviewTimelineTest, CardALeavesAndTheCounterTurnsHalfwayThroughItsExit)
{
    // The exit is 0.08 / 0.12 done, two thirds, which leaves an opacity of one third.
    const ReviewFrame f = reviewFrame(0.60);
    EXPECT_EQ(f.cardsDone, 8);
    EXPECT_TRUE(f.cardAShown);
    EXPECT_NEAR(f.cardAOpacity, 1.0 / 3, 1e-9);
    EXPECT_GT(f.cardAShift, 0);
    EXPECT_DOUBLE_EQ(f.cardAFlip, 1);

    // The exit passes one half at t = 0.58, between these two values.
    EXPECT_EQ(reviewFrame(0.57).cardsDone, 7);
    EXPECT_EQ(reviewFrame(0.59).cardsDone, 8);
}

TEST(ReviewTimelineTest, AfterTheSwapCardBShowsItsQuestionWithTheGradesDimmed)
{
    const ReviewFrame f = reviewFrame(0.77);
    EXPECT_FALSE(f.cardAShown);
    EXPECT_TRUE(f.cardBShown);
    EXPECT_DOUBLE_EQ(f.cardBOpacity, 1);
    EXPECT_NEAR(f.cardBShift, 0, 1e-6);
    EXPECT_FALSE(f.gradesEnabled);
    EXPECT_FALSE(reviewFrame(0.5).cardBShown);
}

TEST(ReviewTimelineTest, GradesLightUpAfterTheTurnAndDimWhenCardBArrives)
{
    struct Case {
        double t;
        bool enabled;
    };
    // The pairs bracket both limits: the flip is 0.5 at 0.18 and 0.5625 at 0.19, and card B's
    // entry is about 0.29 at 0.66 and 0.36 at 0.67.
    for (const Case c : {Case{0.0, false}, Case{0.18, false}, Case{0.19, true}, Case{0.45, true},
                         Case{0.66, true}, Case{0.67, false}, Case{0.9, false}})
        EXPECT_EQ(reviewFrame(c.t).gradesEnabled, c.enabled) << c.t;
}

TEST(ReviewTimelineTest, TheGradeIsPressedOnlyBetween40And50Percent)
{
    // Both ends, 0.40 and 0.50, count as not pressed because the comparison is strict.
    for (double t : {0.0, 0.2, 0.39, 0.40, 0.50, 0.51, 0.8, 0.99})
        EXPECT_FALSE(reviewFrame(t).gradePressed) << t;
    const ReviewFrame f = reviewFrame(0.45);
    EXPECT_TRUE(f.gradePressed);
    EXPECT_NEAR(f.chipRise, 20, 1e-9);
    EXPECT_NEAR(f.chipOpacity, 0.5, 1e-9);
}

TEST(ReviewTimelineTest, TheCardTurnsOverAtItsMidpoint)
{
    EXPECT_FALSE(flipPose(0.49).back);
    EXPECT_TRUE(flipPose(0.51).back);
    EXPECT_DOUBLE_EQ(flipPose(0).angle, 0);
    // Progress past 1 is held at the full half turn.
    EXPECT_NEAR(flipPose(1.4).angle, M_PI, 1e-6);
    // Card A's answer side shows from 18 % of the loop.
    EXPECT_FALSE(flipPose(reviewFrame(0.17).cardAFlip).back);
    EXPECT_TRUE(flipPose(reviewFrame(0.19).cardAFlip).back);
}

TEST(PriorityTimelineTest, PlanRowsAppearInTurn)
{
    // Rows start at 0.10, 0.20 and 0.30 and take 0.18 each, so at 0.30 the first is full, the
    // second about 0.56 and the third still at zero.
    EXPECT_DOUBLE_EQ(priorityRowReveal(0.30, 0), 1);
    EXPECT_GT(priorityRowReveal(0.30, 1), 0.5);
    EXPECT_LT(priorityRowReveal(0.30, 1), 0.6);
    EXPECT_DOUBLE_EQ(priorityRowReveal(0.30, 2), 0);
    EXPECT_DOUBLE_EQ(priorityRowReveal(0.5, 2), 1);
    EXPECT_DOUBLE_EQ(priorityRowReveal(0.05, 0), 0);
}

} // namespace
} // namespace tavora::landing
