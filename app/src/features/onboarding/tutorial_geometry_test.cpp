#include "src/features/onboarding/tutorial_geometry.h"

#include <gtest/gtest.h>

namespace tavora::onboarding {
namespace {

TEST(PlaceBubble, WithoutATargetTheBubbleSitsMidScreenWithItsTailDown)
{
    const BubblePlacement place = placeBubble({1000, 800}, std::nullopt, false, false);
    EXPECT_FALSE(place.hasRect);
    EXPECT_DOUBLE_EQ(place.top, 280);
    EXPECT_FALSE(place.pointsUp);
    EXPECT_FALSE(place.arrowAnchor);
}

TEST(PlaceBubble, WidthAndLeftFollowTheWindow)
{
    const struct {
        double windowWidth, width, left;
    } cases[] = {{300, 260, 20}, {1200, 340, 430}, {380, 340, 20}};
    for (const auto& c : cases) {
        const BubblePlacement place = placeBubble({c.windowWidth, 800}, std::nullopt, false, false);
        EXPECT_DOUBLE_EQ(place.width, c.width) << c.windowWidth;
        EXPECT_DOUBLE_EQ(place.left, c.left) << c.windowWidth;
    }
}

TEST(PlaceBubble, ALowRoundedTargetGetsTheBubbleAboveAndTheArrowBelowPointingDown)
{
    const QRectF target(100, 600, 200, 80); // centre at 640 of 1000: lower 60 %
    const BubblePlacement place = placeBubble({1200, 1000}, target, true, false);
    EXPECT_TRUE(place.hasRect);
    EXPECT_FALSE(place.below);
    EXPECT_FALSE(place.pointsUp);
    EXPECT_DOUBLE_EQ(place.top, 600 - 276);
    ASSERT_TRUE(place.arrowAnchor);
    EXPECT_EQ(*place.arrowAnchor, QPointF(200, 680));
    // Below the target's bottom edge, moving down with the bounce.
    EXPECT_EQ(arrowBox(*place.arrowAnchor, place.below, 0), QRectF(180, 692, 40, 40));
    EXPECT_EQ(arrowBox(*place.arrowAnchor, place.below, 1).top(), 700);

    // High up, the same target would push the bubble off the top: clamped to 60.
    const BubblePlacement high = placeBubble({1200, 600}, QRectF(100, 300, 200, 80), true, false);
    EXPECT_DOUBLE_EQ(high.top, 60);
}

TEST(PlaceBubble, ACircleTargetAlwaysGetsTheBubbleBelowPointingUp)
{
    const QRectF menu(20, 700, 40, 40); // even in the lower part of the window
    const BubblePlacement low = placeBubble({1200, 2000}, menu, true, true);
    EXPECT_TRUE(low.below);
    EXPECT_TRUE(low.pointsUp);
    EXPECT_DOUBLE_EQ(low.top, 740 + 0.6 * 40 + 28);
    ASSERT_TRUE(low.arrowAnchor);
    EXPECT_EQ(*low.arrowAnchor, QPointF(40, 720));
    EXPECT_EQ(arrowBox(*low.arrowAnchor, true, 0), QRectF(20, 668, 40, 40));
}

TEST(PlaceBubble, ATargetIsIgnoredOnAStepThatDoesNotDim)
{
    const BubblePlacement place = placeBubble({800, 800}, QRectF(10, 10, 50, 50), false, true);
    EXPECT_FALSE(place.hasRect);
    EXPECT_FALSE(place.arrowAnchor);
    EXPECT_DOUBLE_EQ(place.top, 280);
}

TEST(PlaceBubble, DragMovesTheBubbleAndTinyWindowsStillPlaceIt)
{
    const BubblePlacement dragged =
        placeBubble({1200, 800}, std::nullopt, false, false, QPointF(-30, 45));
    EXPECT_DOUBLE_EQ(dragged.left, 400);
    EXPECT_DOUBLE_EQ(dragged.top, 325);
    // Lower than 316: the clamp's range is empty; the bubble keeps a finite place.
    const BubblePlacement tiny = placeBubble({200, 250}, std::nullopt, false, false);
    EXPECT_DOUBLE_EQ(tiny.top, 250 - 256);
    EXPECT_DOUBLE_EQ(tiny.left, 20);
}

TEST(SpotlightHole, CircleAroundTheCentreOrTheRectangleGrown)
{
    EXPECT_EQ(spotlightHole(QRectF(0, 0, 40, 60), true), QRectF(-16, -6, 72, 72));
    EXPECT_EQ(spotlightHole(QRectF(10, 10, 100, 50), false), QRectF(-4, -4, 128, 78));
    EXPECT_EQ(pulseRing(QRectF(10, 10, 100, 50), false, 1), QRectF(-22, -22, 164, 114));
    EXPECT_EQ(pulseRing(QRectF(0, 0, 40, 40), true, 0.5), QRectF(-26, -26, 92, 92));
}

TEST(KeyCapPose, PressReleaseSettleAndRest)
{
    const struct {
        double animation, delay, drop, scale;
    } cases[] = {
        {0.2, 0, 0, 1},           // at rest
        {0.45, 0, 0, 1},          // press begins
        {0.525, 0, 1.25, 0.94},   // half pressed
        {0.6, 0, 2.5, 0.88},      // fully down, release begins
        {0.675, 0, 1.25, 0.95},   // half released
        {0.75, 0, 0, 1.02},       // settle
        {0.9, 0, 0, 1},           // rest again
        {0.1, 0.15, 0, 1},        // a later key wraps round: t = 0.95
        {0.675, 0.15, 1.25, 0.94} // the second key is one step behind the first
    };
    for (const auto& c : cases) {
        const KeyCapPose pose = keyCapPose(c.animation, c.delay);
        EXPECT_NEAR(pose.drop, c.drop, 1e-9) << c.animation << " " << c.delay;
        EXPECT_NEAR(pose.scale, c.scale, 1e-9) << c.animation << " " << c.delay;
    }
}

} // namespace
} // namespace tavora::onboarding
