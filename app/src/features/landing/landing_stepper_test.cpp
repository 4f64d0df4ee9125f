/*
 * Tests the stepper without a widget: the tests call finishSlide() where the page would end its
 * slide, and a FakeClock moves the quiet period of the wheel. They cover refused steps, the order
 * in which scenes become active and inactive, and the limits that separate a step from a stray
 * scroll or drag.
 */
#include "landing_stepper.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tavora::landing {
namespace {

using Key = LandingStepper::Key;

class LandingStepperTest : public ::testing::Test {
protected:
    // Steps to `index` and lets the slide end.
    void settleAt(int index)
    {
        stepper.jumpTo(index);
        stepper.finishSlide();
        // Lets the quiet period run out, so that a wheel disarmed earlier is armed again for the
        // test that follows.
        clock.advance(LandingStepper::kWheelQuiet);
        ASSERT_EQ(stepper.currentIndex(), index);
    }

    // The stepper keeps a reference to the clock, so the clock has to come first and be destroyed
    // last.
    FakeClock clock;
    LandingStepper stepper{clock};
};

TEST_F(LandingStepperTest, KeysStepOneSceneAndAreRefusedAtTheEnds)
{
    stepper.key(Key::Previous);
    EXPECT_EQ(stepper.currentIndex(), 0);
    EXPECT_FALSE(stepper.transitioning());

    stepper.key(Key::Next);
    EXPECT_EQ(stepper.currentIndex(), 1);
    EXPECT_EQ(stepper.previousIndex(), 0);
    EXPECT_TRUE(stepper.transitioning());
    EXPECT_TRUE(stepper.forward());

    // A step while one slides is dropped, not queued.
    stepper.key(Key::Next);
    stepper.finishSlide();
    EXPECT_EQ(stepper.currentIndex(), 1);
    EXPECT_FALSE(stepper.transitioning());

    settleAt(6);
    stepper.key(Key::Next);
    EXPECT_EQ(stepper.currentIndex(), 6);
    EXPECT_FALSE(stepper.transitioning());
}

TEST_F(LandingStepperTest, EndAndHomeJumpInOneSlide)
{
    stepper.key(Key::Last);
    EXPECT_EQ(stepper.currentIndex(), 6);
    EXPECT_EQ(stepper.previousIndex(), 0);
    EXPECT_TRUE(stepper.forward());
    // A jump is a single slide between its two ends, so the scenes passed over are not drawn.
    for (int i = 1; i < 6; ++i)
        EXPECT_FALSE(stepper.isVisible(i)) << i;
    stepper.finishSlide();

    stepper.key(Key::First);
    EXPECT_EQ(stepper.currentIndex(), 0);
    EXPECT_EQ(stepper.previousIndex(), 6);
    EXPECT_FALSE(stepper.forward());
    EXPECT_TRUE(stepper.isVisible(6));
}

TEST_F(LandingStepperTest, OutOfRangeAndSameSceneAreRefused)
{
    EXPECT_FALSE(stepper.go(-1, false));
    EXPECT_FALSE(stepper.go(7, true));
    EXPECT_FALSE(stepper.go(0, true));
    // Shows that the refusals before it left no transition behind that would block a valid step.
    EXPECT_TRUE(stepper.go(3, true));
}

TEST_F(LandingStepperTest, TheIncomingSceneIsActiveAtOnceAndTheOutgoingOneOnlyAfterTheSlide)
{
    QList<std::pair<int, bool>> changes;
    QObject::connect(&stepper, &LandingStepper::activeChanged, [&](int index, bool active) {
        changes.append({index, active});
    });
    stepper.go(2, true);
    EXPECT_TRUE(stepper.isActive(2));
    EXPECT_TRUE(stepper.isActive(0));
    stepper.finishSlide();
    EXPECT_FALSE(stepper.isActive(0));
    // The order matters as well: both scenes are active during the slide. Scene 0 is active from
    // construction, so no signal announces it.
    EXPECT_EQ(changes, (QList<std::pair<int, bool>>{{2, true}, {0, false}}));
}

TEST_F(LandingStepperTest, OneTrackpadBurstAdvancesExactlyOneScene)
{
    // 400 is more than four times the threshold, but a step clears the whole sum instead of
    // carrying the rest over.
    stepper.handleScrollDelta(400);
    EXPECT_EQ(stepper.currentIndex(), 1);
    stepper.finishSlide();
    // The inertial tail keeps restarting the quiet period.
    for (int i = 0; i < 10; ++i) {
        // 100 ms is less than the quiet period of 320 ms, so each event postpones the arming. The
        // slide has already ended, which leaves the disarmed wheel as the only thing holding back
        // these 1200 units.
        clock.advance(100ms);
        stepper.handleScrollDelta(120);
    }
    EXPECT_EQ(stepper.currentIndex(), 1);
    clock.advance(LandingStepper::kWheelQuiet);
    EXPECT_TRUE(stepper.wheelArmed());
    stepper.handleScrollDelta(120);
    EXPECT_EQ(stepper.currentIndex(), 2);
}

TEST_F(LandingStepperTest, WheelAccumulatesOnlyWithinOneDirectionAndOneGesture)
{
    // Each case stays at or below a sum of 80, under the threshold of 90, so the sum can be read
    // before a step clears it. In the second case the two deltas would reach 120 and step if the
    // pause did not discard the first.
    struct Event {
        double dy;
        std::chrono::milliseconds pauseBefore;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        double accumulator;
    };
    const std::vector<Case> cases{
        {"reversals restart the sum", {{60, 0ms}, {-40, 0ms}, {60, 0ms}}, 60},
        {"a pause discards a partial sum", {{60, 0ms}, {60, 320ms}}, 60},
        {"a sideways scroll clears it", {{60, 0ms}, {0, 0ms}}, 0},
        {"same direction adds up", {{30, 0ms}, {30, 100ms}, {20, 100ms}}, 80},
    };
    for (const Case& c : cases) {
        // A clock and stepper of its own keeps one case's sum and timer out of the next.
        FakeClock caseClock;
        LandingStepper s(caseClock);
        for (const Event& e : c.events) {
            caseClock.advance(e.pauseBefore);
            s.handleScrollDelta(e.dy);
        }
        EXPECT_EQ(s.currentIndex(), 0) << c.name;
        EXPECT_DOUBLE_EQ(s.wheelAccumulator(), c.accumulator) << c.name;
    }
}

TEST_F(LandingStepperTest, WheelBackwardOnTheFirstSceneDoesNothing)
{
    stepper.handleScrollDelta(-120);
    EXPECT_EQ(stepper.currentIndex(), 0);
    EXPECT_FALSE(stepper.transitioning());
}

TEST_F(LandingStepperTest, ARefusedWheelStepOnTheLastSceneStillDisarmsTheWheel)
{
    settleAt(6);
    stepper.handleScrollDelta(120);
    EXPECT_EQ(stepper.currentIndex(), 6);
    EXPECT_FALSE(stepper.wheelArmed());
    // Ignored because the refused step used up this gesture. The same delta steps back once 320 ms
    // have passed without an event.
    stepper.handleScrollDelta(-200);
    EXPECT_EQ(stepper.currentIndex(), 6);
    clock.advance(LandingStepper::kWheelQuiet);
    stepper.handleScrollDelta(-200);
    EXPECT_EQ(stepper.currentIndex(), 5);
}

TEST_F(LandingStepperTest, WheelEventsDuringASlideAreDropped)
{
    stepper.go(1, true);
    // Not added to the sum, so it cannot trigger a step once the slide has ended.
    stepper.handleScrollDelta(200);
    stepper.finishSlide();
    EXPECT_EQ(stepper.currentIndex(), 1);
    EXPECT_DOUBLE_EQ(stepper.wheelAccumulator(), 0);
}

TEST_F(LandingStepperTest, DragDistanceAndSpeedDecideTheStep)
{
    struct Case {
        double distance; // positive: downward
        std::optional<double> velocity;
        int from;
        int expected;
    };
    // The values sit on both sides of each limit: 64 against 63 for distance alone, 700 against
    // 699 for speed, and 23 just below the shortest flick of 24, which no speed makes up for.
    const std::vector<Case> cases{
        {-30, -100, 0, 0},                             // short and slow: nothing
        {-30, -800, 0, 1},                             // short but flicked upward: advance
        {-64, std::nullopt, 0, 1},                     // far enough upward
        {-63, std::nullopt, 0, 0}, {-23, -5000, 0, 0}, // too short even for a flick
        {64, std::nullopt, 2, 1},                      // downward goes back
        {30, 800, 2, 1},           {30, 699, 2, 2},
        {80, std::nullopt, 0, 0}, // nothing before the first scene
    };
    for (const Case& c : cases) {
        FakeClock caseClock;
        LandingStepper s(caseClock);
        if (c.from > 0) {
            s.jumpTo(c.from);
            s.finishSlide();
        }
        s.dragStart();
        // Given in two halves to show that the updates add up instead of the last one counting
        // alone.
        s.dragUpdate(c.distance / 2);
        s.dragUpdate(c.distance / 2);
        s.dragEnd(c.velocity);
        EXPECT_EQ(s.currentIndex(), c.expected) << c.distance << " from " << c.from;
        // The sum is cleared whether or not the drag led to a step, so nothing leaks into the next
        // one.
        EXPECT_DOUBLE_EQ(s.dragAccumulator(), 0);
    }
}

TEST_F(LandingStepperTest, ADragEndingDuringASlideIsDropped)
{
    stepper.go(1, true);
    stepper.dragStart();
    stepper.dragUpdate(-200);
    // Far and fast enough for a step by either rule, but the running slide discards it, and
    // finishSlide() does not make up for it.
    stepper.dragEnd(-2000);
    stepper.finishSlide();
    EXPECT_EQ(stepper.currentIndex(), 1);
    EXPECT_DOUBLE_EQ(stepper.dragAccumulator(), 0);
}

} // namespace
} // namespace tavora::landing
