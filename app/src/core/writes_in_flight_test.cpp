#include "src/core/writes_in_flight.h"

#include <gtest/gtest.h>

#include "src/core/clock.h"

using namespace std::chrono_literals;

namespace tavora {
namespace {

QCoro::Task<> settleInto(WritesInFlight& writes, FakeClock& clock, bool& done)
{
    co_await writes.settle(clock, 3000ms);
    done = true;
}

// Quitting waits for the writes under way, but never longer than its bound.
TEST(WritesInFlightTest, SettlingEndsWithTheLastWriteOrAtTheBound)
{
    FakeClock clock;
    WritesInFlight writes;
    bool idle = false;
    auto nothing = settleInto(writes, clock, idle);
    EXPECT_TRUE(idle); // nothing under way

    writes.begin();
    writes.begin();
    bool ended = false;
    auto waiting = settleInto(writes, clock, ended);
    writes.end();
    EXPECT_FALSE(ended);
    writes.end();
    EXPECT_TRUE(ended);
    EXPECT_EQ(clock.pendingCount(), 0);
    writes.end(); // one end too many changes nothing
    EXPECT_TRUE(writes.isIdle());

    writes.begin();
    bool timedOut = false;
    auto bounded = settleInto(writes, clock, timedOut);
    clock.advance(2999ms);
    EXPECT_FALSE(timedOut);
    clock.advance(1ms);
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(writes.isIdle());
}

} // namespace
} // namespace tavora
