/*
 * Checks the pure geometry of the tour with numbers worked out by hand: where placeBubble puts the
 * bubble, arrow and tail, the boxes of arrow, hole and ring, and the key caps' press loop. No
 * widgets are needed, as the functions take plain sizes and rectangles. The expected values follow
 * from the constants in the header, so changing a gap, a size or the assumed height of 240 means
 * working them out again.
 */
#include "tutorial_geometry.h"

#include <gtest/gtest.h>

namespace tavora::onboarding {
namespace {

TEST(PlaceBubble, WithoutATargetTheBubbleSitsMidScreenWithItsTailDown)
{
    const BubblePlacement place = placeBubble({1000, 800}, std::nullopt, false, false);
    EXPECT_FALSE(place.hasRect);
    // Half of 800 less 120.
    EXPECT_DOUBLE_EQ(place.top, 280);
    EXPECT_FALSE(place.pointsUp);
    EXPECT_FALSE(place.arrowAnchor);
}

TEST(PlaceBubble, WidthAndLeftFollowTheWindow)
{
    // The width is the window's less 40, at most 340, and the bubble is centred: 300 gives 260 at
    // 20, 1200 gives 340 at 430. At 380 both limits meet.
    const struct {
        double windowWidth, width, left;
    } cases[] = {{300, 260, 20}, {1200, 340, 430}, {380, 340, 20}};
    for (const auto& c : cases) {
        const BubblePlacement place = placeBubble({c.windowWidth, 800}, std::nullopt, false, false);
        EXPECT_DOUBLE_EQ(place.width, c.width) << c.windowWidth;
        EXPECT_DOUBLE_EQ(place.left, c.left) << c.windowWidth;
    }
}

TEST(PlaceBubble, ALowRoundedTargetGetsTheBubbleAboveAndTheArrowBelowPointingUpAtIt)
{
    const QRectF target(100, 600, 200, 80); // centre at 640 of 1000: lower 60 %
    const BubblePlacement place = placeBubble({1200, 1000}, target, true, false);
    EXPECT_TRUE(place.hasRect);
    EXPECT_FALSE(place.below);
    EXPECT_FALSE(place.pointsUp);
    // The centre at 640 is past 0.4 * 1000 = 400, so the bubble goes above: 240 for its height and
    // 36 for the gap, giving 324.
    EXPECT_DOUBLE_EQ(place.top, 600 - 276);
    ASSERT_TRUE(place.arrowAnchor);
    // The arrow takes the side away from the bubble, so its anchor is the middle of the target's
    // bottom edge.
    EXPECT_EQ(*place.arrowAnchor, QPointF(200, 680));
    EXPECT_FALSE(place.arrowAbove);
    // Below the target's bottom edge, moving down with the bounce.
    EXPECT_EQ(arrowBox(*place.arrowAnchor, false, 0, 0), QRectF(180, 692, 40, 40));
    // At rest the top is 680 + 12 = 692; a full bounce adds 8.
    EXPECT_EQ(arrowBox(*place.arrowAnchor, false, 0, 1).top(), 700);

    // High up, the same target would push the bubble off the top: clamped to 60.
    const BubblePlacement high = placeBubble({1200, 600}, QRectF(100, 300, 200, 80), true, false);
    // Unclamped it would be 300 - 276 = 24.
    EXPECT_DOUBLE_EQ(high.top, 60);
}

TEST(PlaceBubble, ACircleTargetAlwaysGetsTheBubbleBelowPointingUp)
{
    const QRectF menu(20, 700, 40, 40); // even in the lower part of the window
    const BubblePlacement low = placeBubble({1200, 2000}, menu, true, true);
    EXPECT_TRUE(low.below);
    EXPECT_TRUE(low.pointsUp);
    // A circle leaves 0.6 of its height below the target, here 24, where a rounded target leaves
    // 28; then 28 more for either, giving 792.
    EXPECT_DOUBLE_EQ(low.top, 740 + 0.6 * 40 + 28);
    ASSERT_TRUE(low.arrowAnchor);
    EXPECT_EQ(*low.arrowAnchor, QPointF(40, 720));
    // Above the hole (radius 36), pointing down at the button's centre.
    EXPECT_TRUE(low.arrowAbove);
    // Half of the shorter side, 20, plus 16.
    EXPECT_DOUBLE_EQ(low.arrowReach, 36);
    // The bottom edge is 36 + 12 = 48 above the centre at 720, so the 40 high box starts at 632.
    EXPECT_EQ(arrowBox(*low.arrowAnchor, true, low.arrowReach, 0), QRectF(20, 632, 40, 40));
    EXPECT_EQ(arrowBox(*low.arrowAnchor, true, low.arrowReach, 1).top(), 624);
}

TEST(PlaceBubble, TheArrowAndTheTailPointAtTheTargetFromWhereverThereIsRoom)
{
    const QSizeF window(1280, 800); // the bubble stands at 470, 340 wide
    // The cases cover the arrow's far side, its move to the bubble's side, and no arrow at all.
    // The bounce counts too: for the section flush with the top, an arrow below would rest at 342
    // to 382, clear of the bubble at 386, but would bounce down to 390 and touch it, so there is
    // none.
    const struct {
        const char* what;
        QRectF target;
        bool circle;
        std::optional<QPointF> anchor; // none: no room for the arrow
        bool above;
        QRectF box;  // at rest
        double tail; // in the window
    } cases[] = {
        {"menu button in the top bar",
         {16, 12, 40, 40},
         true,
         QPointF(36, 32),
         false,
         {16, 80, 40, 40},
         470 + 32},
        {"palette button at the right",
         {1224, 12, 40, 40},
         true,
         QPointF(1244, 32),
         false,
         {1224, 80, 40, 40},
         470 + 340 - 32},
        {"button at the top over the bubble",
         {620, 12, 40, 40},
         true,
         std::nullopt,
         false,
         {},
         640},
        {"circle mid-window",
         {600, 400, 40, 40},
         true,
         QPointF(620, 420),
         true,
         {600, 332, 40, 40},
         620},
        {"high section",
         {24, 70, 1232, 400},
         false,
         QPointF(640, 70),
         true,
         {620, 18, 40, 40},
         640},
        {"section flush with the top", {24, 30, 1232, 300}, false, std::nullopt, false, {}, 640},
        {"low tile", {570, 600, 140, 72}, false, QPointF(640, 672), false, {620, 684, 40, 40}, 640},
        {"tile at the bottom edge", {570, 720, 140, 72}, false, std::nullopt, false, {}, 640},
        {"tile at the bottom edge, off to the left",
         {40, 720, 140, 72},
         false,
         QPointF(110, 720),
         true,
         {90, 668, 40, 40},
         470 + 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BubblePlacement place = placeBubble(window, c.target, true, c.circle);
        ASSERT_TRUE(place.tailX);
        // tailX is measured from the bubble's left edge, so adding left gives window coordinates.
        // It stays 32 away from the corners: the menu button's centre at 36 gives 470 + 32 = 502.
        EXPECT_DOUBLE_EQ(place.left + *place.tailX, c.tail);
        EXPECT_EQ(place.arrowAnchor, c.anchor);
        // Without an arrow there is no box to check. Testing both values also keeps a failed
        // comparison above from dereferencing an empty anchor.
        if (!c.anchor || !place.arrowAnchor)
            continue;
        EXPECT_EQ(place.arrowAbove, c.above);
        const QRectF rest = arrowBox(*place.arrowAnchor, place.arrowAbove, place.arrowReach, 0);
        const QRectF bounced = arrowBox(*place.arrowAnchor, place.arrowAbove, place.arrowReach, 1);
        EXPECT_EQ(rest, c.box);
        // In line with what it points at, clear of the target and its hole, in the window and
        // off the bubble.
        EXPECT_DOUBLE_EQ(rest.center().x(), c.anchor->x());
        if (place.arrowAbove) {
            EXPECT_LE(rest.bottom(), c.anchor->y() - place.arrowReach);
        } else {
            EXPECT_GE(rest.top(), c.anchor->y() + place.arrowReach);
        }
        if (!c.circle) {
            EXPECT_FALSE(rest.intersects(c.target));
        }
        // The box at rest joined with the box at full bounce covers the whole path of the arrow.
        const QRectF span = rest.united(bounced);
        EXPECT_GE(span.top(), 0);
        EXPECT_LE(span.bottom(), window.height());
        EXPECT_FALSE(span.intersects(QRectF(place.left, place.top, place.width, 240)));
    }
}

TEST(PlaceBubble, TheTailFollowsTheTargetWhenTheBubbleIsDragged)
{
    const QRectF button(180, 12, 40, 40);
    const BubblePlacement dragged =
        placeBubble({1280, 800}, button, true, true, QPointF(-400, 0)); // left at 70
    ASSERT_TRUE(dragged.tailX);
    // The button's centre at 200 is 130 into the bubble, within the allowed 32 to 308, so the tail
    // meets it exactly.
    EXPECT_DOUBLE_EQ(dragged.left + *dragged.tailX, 200);
    const BubblePlacement without = placeBubble({1280, 800}, std::nullopt, false, false);
    EXPECT_FALSE(without.tailX);
}

TEST(PlaceBubble, ATargetIsIgnoredOnAStepThatDoesNotDim)
{
    // A hole needs both dimBg and a target, so this step is placed like one without a target, at
    // 280.
    const BubblePlacement place = placeBubble({800, 800}, QRectF(10, 10, 50, 50), false, true);
    EXPECT_FALSE(place.hasRect);
    EXPECT_FALSE(place.arrowAnchor);
    EXPECT_DOUBLE_EQ(place.top, 280);
}

TEST(PlaceBubble, DragMovesTheBubbleAndTinyWindowsStillPlaceIt)
{
    const BubblePlacement dragged =
        placeBubble({1200, 800}, std::nullopt, false, false, QPointF(-30, 45));
    // The undragged place is 430, 280. The drag is added after clamping, so it is not limited by
    // the window.
    EXPECT_DOUBLE_EQ(dragged.left, 400);
    EXPECT_DOUBLE_EQ(dragged.top, 325);
    // Lower than 316: the clamp's range is empty; the bubble keeps a finite place.
    const BubblePlacement tiny = placeBubble({200, 250}, std::nullopt, false, false);
    // The lowest allowed top is 250 - 240 - 16 = -6, which wins over both the wanted 5 and the
    // minimum of 60.
    EXPECT_DOUBLE_EQ(tiny.top, 250 - 256);
    EXPECT_DOUBLE_EQ(tiny.left, 20);
}

TEST(SpotlightHole, CircleAroundTheCentreOrTheRectangleGrown)
{
    // The shorter side sets the radius: 40 / 2 + 16 = 36 around the centre 20, 30.
    EXPECT_EQ(spotlightHole(QRectF(0, 0, 40, 60), true), QRectF(-16, -6, 72, 72));
    EXPECT_EQ(spotlightHole(QRectF(10, 10, 100, 50), false), QRectF(-4, -4, 128, 78));
    // The rectangle's ring starts at the hole's 14 and grows by 18, so a full pulse is 32 out on
    // each side.
    EXPECT_EQ(pulseRing(QRectF(10, 10, 100, 50), false, 1), QRectF(-22, -22, 164, 114));
    // Half a pulse adds 10 to the radius of 36, giving 46 around 20, 20.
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
        // The phases come from decimal fractions and a subtraction, so a small tolerance is
        // needed. The pose is continuous where two stages meet, so a phase landing just beside 0.6
        // or 0.75 still passes.
        EXPECT_NEAR(pose.drop, c.drop, 1e-9) << c.animation << " " << c.delay;
        EXPECT_NEAR(pose.scale, c.scale, 1e-9) << c.animation << " " << c.delay;
    }
}

} // namespace
} // namespace tavora::onboarding
