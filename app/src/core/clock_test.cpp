/*
 * Drives the clocks through their public calls and checks what ran and when. The fake-clock tests
 * schedule work and then move time with advance(), so minutes of delay pass without waiting. The
 * last test runs on real timers and waits on a flag through the support helpers.
 */
#include "src/core/clock.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora {
namespace {

TEST(FakeClockTest, FiresCallbacksInDueOrderAndMovesTimeToEach)
{
    FakeClock clock;
    const auto start = clock.now();
    QList<std::pair<QString, std::int64_t>> fired;
    // Notes the offset at the moment a callback runs, which shows that time stands at that
    // callback's due time and not at the end of the span.
    const auto record = [&](QString name) {
        return [&, name]() {
            fired.append({name, clock.now().microsecondsSinceEpoch() -
                                    start.microsecondsSinceEpoch()});
        };
    };
    clock.schedule(30s, nullptr, record("b"));
    clock.schedule(10s, nullptr, record("a"));
    clock.schedule(30s, nullptr, record("c")); // same due time: scheduling order
    const auto cancelled = clock.schedule(20s, nullptr, record("x"));
    clock.cancel(cancelled);

    clock.advance(25s);
    ASSERT_EQ(fired.size(), 1);
    clock.advance(5s);
    const QList<std::pair<QString, std::int64_t>> expected = {
        {"a", 10'000'000}, {"b", 30'000'000}, {"c", 30'000'000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.now().microsecondsSinceEpoch() - start.microsecondsSinceEpoch(), 30'000'000);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(FakeClockTest, CallbackScheduledWhileAdvancingFiresWithinTheSpan)
{
    FakeClock clock;
    int ticks = 0;
    // Reschedules itself through a reference to the local, so it runs at 1, 2, 3, 4 and 5 s and
    // leaves a sixth run pending at 6 s.
    std::function<void()> tick = [&]() {
        ++ticks;
        clock.schedule(1s, nullptr, tick);
    };
    clock.schedule(1s, nullptr, tick);
    clock.advance(5s);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(clock.nextDueIn(), std::optional<std::chrono::microseconds>(1s));
}

TEST(FakeClockTest, SkipsCallbackWhoseContextDied)
{
    FakeClock clock;
    bool fired = false;
    auto* context = new QObject;
    clock.schedule(1s, context, [&]() { fired = true; });
    delete context;
    clock.advance(2s);
    EXPECT_FALSE(fired);
}

TEST(FakeClockTest, SleepResumesOnlyAfterTheDelay)
{
    FakeClock clock;
    bool resumed = false;
    // Clock and flag are parameters, not captures: the closure is a temporary, gone before the
    // coroutine resumes.
    auto task = [](Clock& c, bool& flag) -> QCoro::Task<> {
        co_await c.sleep(std::chrono::minutes(5));
        flag = true;
    }(clock, resumed);
    clock.advance(std::chrono::minutes(4));
    EXPECT_FALSE(resumed);
    clock.advance(std::chrono::minutes(1));
    EXPECT_TRUE(resumed);
}

TEST(SystemClockTest, ScheduledCallbackRunsAndCancelledOneDoesNot)
{
    SystemClock clock;
    bool fired = false;
    bool cancelledFired = false;
    const auto id = clock.schedule(0ms, nullptr, [&]() { cancelledFired = true; });
    clock.cancel(id);
    clock.schedule(1ms, nullptr, [&]() { fired = true; });
    EXPECT_TRUE(test::runUntil([&]() { return fired; }));
    // Gives a leftover event of the cancelled timer its chance to run before the check.
    test::drainEvents();
    EXPECT_FALSE(cancelledFired);
}

} // namespace
} // namespace tavora
