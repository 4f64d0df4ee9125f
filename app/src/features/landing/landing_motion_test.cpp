/*
 * Checks the slide poses, layout limits, mock fitting, pulses and easing curves as plain
 * calculations, without creating a widget. The slide tests call slidePose with hand-built
 * SlideState values at the start, middle or end of a slide and read the transform back through two
 * small helpers. The layout tests sit on either side of each width threshold, where a changed
 * comparison would show.
 */
#include "landing_motion.h"

#include <gtest/gtest.h>

namespace tavora::landing {
namespace {

constexpr QSizeF kWindow{1000, 800};

// Where the scene's origin lands in the window. On a travelling scene this is the pure vertical
// offset, as that matrix doesn't scale.
QPointF topLeftOf(const ScenePose& pose)
{
    return pose.transform.map(QPointF(0, 0));
}
// m11 is the horizontal factor; it stands for the whole scale because the poses scale both axes
// alike and don't rotate.
double scaleOf(const ScenePose& pose)
{
    return pose.transform.m11();
}

// Scene 1 is current and scene 0 previous, so index 1 travels and index 0 rests.
TEST(LandingSlideTest, AForwardStepRaisesTheNewSceneOverTheOldOne)
{
    SlideState slide{1, 0, true, true, 0};
    // At the start the new scene waits below the bottom edge and the old one is untouched.
    EXPECT_DOUBLE_EQ(topLeftOf(slidePose(1, slide, kWindow)).y(), 800);
    EXPECT_DOUBLE_EQ(slidePose(0, slide, kWindow).opacity, 1);
    EXPECT_DOUBLE_EQ(scaleOf(slidePose(0, slide, kWindow)), 1);

    slide.progress = 1;
    const ScenePose incoming = slidePose(1, slide, kWindow);
    const ScenePose outgoing = slidePose(0, slide, kWindow);
    EXPECT_DOUBLE_EQ(topLeftOf(incoming).y(), 0);
    EXPECT_DOUBLE_EQ(incoming.opacity, 1);
    // The old scene drifted up 14 % of the height, shrank to 95 % about its centre and dimmed.
    EXPECT_NEAR(outgoing.opacity, 0.55, 1e-9);
    EXPECT_NEAR(scaleOf(outgoing), 0.95, 1e-9);
    // The centre is the fixed point of the scaling, so only the drift moves it: 400 - 112 = 288,
    // with x unchanged at 500.
    EXPECT_NEAR(outgoing.transform.map(QPointF(500, 400)).y(), 400 - 0.14 * 800, 1e-9);
    EXPECT_NEAR(outgoing.transform.map(QPointF(500, 400)).x(), 500, 1e-9);
}

// The step goes from scene 6 straight to scene 0, which shows that the pose depends on the
// direction and not on the distance between the scenes.
TEST(LandingSlideTest, ABackwardStepSlidesTheSceneDownAndUncoversTheEarlierOne)
{
    SlideState slide{0, 6, true, false, 0};
    // The earlier scene starts from the raised, shrunken, dimmed pose.
    const ScenePose earlierAtStart = slidePose(0, slide, kWindow);
    EXPECT_NEAR(earlierAtStart.opacity, 0.55, 1e-9);
    EXPECT_DOUBLE_EQ(topLeftOf(slidePose(6, slide, kWindow)).y(), 0);

    slide.progress = 1;
    // The scene being left ends one full window height down, below the bottom edge.
    EXPECT_DOUBLE_EQ(topLeftOf(slidePose(6, slide, kWindow)).y(), 800);
    EXPECT_DOUBLE_EQ(slidePose(0, slide, kWindow).opacity, 1);
    EXPECT_DOUBLE_EQ(scaleOf(slidePose(0, slide, kWindow)), 1);
}

// Jumping from 0 to 6 must not show scenes 1 to 5 on the way.
TEST(LandingSlideTest, OnlyTheCurrentAndTheLeftSceneAreDrawn)
{
    const SlideState sliding{6, 0, true, true, 0.5};
    for (int i = 1; i < 6; ++i)
        EXPECT_FALSE(slidePose(i, sliding, kWindow).visible) << i;
    // At rest the previous index is still 0, but it no longer makes that scene visible.
    const SlideState resting{6, 0, false, true, 1};
    EXPECT_FALSE(slidePose(0, resting, kWindow).visible);
    const ScenePose current = slidePose(6, resting, kWindow);
    EXPECT_TRUE(current.visible);
    EXPECT_TRUE(current.transform.isIdentity());
}

// The thresholds belong to the wide side: 600 already shows the rail, and 700 already gets the
// wide inset.
TEST(LandingLayoutTest, NarrowAndWideWindows)
{
    EXPECT_FALSE(showsDotRail(599));
    EXPECT_TRUE(showsDotRail(600));
    EXPECT_EQ(topBarSideInset(599), 20);
    EXPECT_EQ(topBarSideInset(600), 32);

    EXPECT_EQ(storyInsetRect({699, 800}, 365), QRectF(16, 82, 699 - 32, 365));
    // At 700 the inset takes 0.4 * 700 = 280 and leaves 0.1 * 700 = 70 on the right.
    const QRectF wide = storyInsetRect({700, 800}, 365);
    EXPECT_DOUBLE_EQ(wide.top(), 118);
    EXPECT_DOUBLE_EQ(wide.width(), 280);
    EXPECT_DOUBLE_EQ(700 - wide.right(), 70);
    // 0.4 * 2400 would be 960, so the 520 limit applies, while the right margin keeps growing to
    // 240.
    const QRectF huge = storyInsetRect({2400, 1200}, 365);
    EXPECT_DOUBLE_EQ(huge.width(), 520);
    EXPECT_DOUBLE_EQ(2400 - huge.right(), 240);
    const QRectF small = storyInsetRect({720, 800}, 365);
    EXPECT_DOUBLE_EQ(720 - small.right(), 72);
    EXPECT_GE(720 - storyInsetRect({700, 800}, 365).right(), 64);

    EXPECT_EQ(finalHeadline(599).fontSize, 92);
    EXPECT_EQ(finalHeadline(599).top, 80);
    EXPECT_EQ(finalHeadline(600).fontSize, 152);
    EXPECT_EQ(finalHeadline(600).top, 64);
}

// Each case lets a different limit decide the scale: the maximum width, the area's height, then
// the area's width.
TEST(LandingLayoutTest, AMockIsScaledUniformlyUntilItTouchesTheAreaOrTheMaximumWidth)
{
    // Much larger than the mock: limited by the scene's maximum width.
    const QRectF big = fitMock(QRectF(52, 78, 3000, 2000), {760, 430}, 980);
    EXPECT_DOUBLE_EQ(big.width(), 980);
    EXPECT_NEAR(big.height(), 980 * 430.0 / 760, 1e-9);
    EXPECT_DOUBLE_EQ(big.center().x(), 52 + 1500);
    // Short area: limited by the height, centred.
    const QRectF low = fitMock(QRectF(0, 0, 900, 215), {760, 430}, 980);
    // 215 / 430 gives a scale of 0.5, hence 380 wide, and (900 - 380) / 2 leaves 260 on the left.
    EXPECT_DOUBLE_EQ(low.height(), 215);
    EXPECT_DOUBLE_EQ(low.width(), 380);
    EXPECT_DOUBLE_EQ(low.left(), 260);
    // Smaller than the mock: scaled down to the width.
    const QRectF narrow = fitMock(QRectF(0, 0, 280, 1000), {560, 500}, 740);
    EXPECT_DOUBLE_EQ(narrow.width(), 280);
}

// The hint's opacity follows a cosine, so its extremes lie at 0 and 0.5; the offset, dot and glow
// follow a sine, with extremes at 0.25 and 0.75.
TEST(LandingChromeTest, ScrollHintAndPulsingDotStayInTheirRanges)
{
    EXPECT_NEAR(scrollHintOpacity(0), 0.56, 1e-9);
    EXPECT_NEAR(scrollHintOpacity(0.5), 0.34, 1e-9);
    EXPECT_NEAR(scrollHintOffset(0.25), 3, 1e-9);
    EXPECT_NEAR(scrollHintOffset(0.75), -3, 1e-9);

    EXPECT_EQ(pulseDotColor(0.25).name(), QStringLiteral("#ffd060"));
    EXPECT_EQ(pulseDotColor(0.75).name(), QStringLiteral("#f59e0b"));
    EXPECT_NEAR(pulseGlowOpacity(0.25), 0.75, 1e-9);
    EXPECT_NEAR(pulseGlowOpacity(0.75), 0, 1e-9);
}

// 0.05 and 0.9 lie outside the window and have to clamp to 0 and 1.
TEST(LandingCurveTest, SegmentsClampAndCurvesKeepTheirEnds)
{
    EXPECT_DOUBLE_EQ(seg(0.05, 0.1, 0.2), 0);
    EXPECT_DOUBLE_EQ(seg(0.15, 0.1, 0.2), 0.5);
    EXPECT_DOUBLE_EQ(seg(0.9, 0.1, 0.2), 1);
    for (auto curve : {easeOut, easeIn, easeInOut, easeOutCubic, easeInOutCubic}) {
        EXPECT_NEAR(curve(0), 0, 1e-6);
        EXPECT_NEAR(curve(1), 1, 1e-6);
        // A spot check that each curve rises, not a proof along its whole length.
        EXPECT_LT(curve(0.3), curve(0.6));
    }
    // The control points aren't exact mirror images: the curve's middle is at about 0.517, hence
    // the wide tolerance.
    EXPECT_NEAR(easeInOutCubic(0.5), 0.5, 0.02);
}

} // namespace
} // namespace tavora::landing
