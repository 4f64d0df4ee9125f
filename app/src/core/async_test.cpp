/*
 * Checks the awaiting helpers on a FakeClock, whose time moves only through advance(). Waiting
 * coroutines are resumed inside that call or inside complete(), so each expectation can follow
 * directly without an event loop.
 */
#include "src/core/async.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora {
namespace {

QCoro::Task<int> valueAfter(Clock& clock, std::chrono::microseconds delay, int value)
{
    co_await clock.sleep(delay);
    co_return value;
}

QCoro::Task<int> failAfter(Clock& clock, std::chrono::microseconds delay)
{
    co_await clock.sleep(delay);
    throw std::runtime_error("boom");
}

TEST(CompleterTest, ResumesEveryWaiterOnceAndIgnoresLaterCompletions)
{
    Completer<int> completer;
    int sum = 0;
    // The lambda captures nothing; the completer is copied into the coroutine's frame and shares
    // its state with the original.
    auto waiter = [](Completer<int> c, int& out) -> QCoro::Task<> { out += co_await c.wait(); };
    auto a = waiter(completer, sum);
    auto b = waiter(completer, sum);
    EXPECT_EQ(sum, 0);
    completer.complete(2);
    completer.complete(100);
    // Two waiters add 2 each; the 100 finds the completer done and changes nothing.
    EXPECT_EQ(sum, 4);
    auto late = waiter(completer, sum); // already completed: no suspension
    EXPECT_EQ(sum, 6);
}

TEST(WithTimeoutTest, GivesTheValueWhenInTimeAndNothingAfterTheLimit)
{
    FakeClock clock;
    std::optional<int> inTime;
    // Starts with a value, so that finding it empty later proves the time-out was really
    // delivered.
    std::optional<int> late = 1;
    bool lateDone = false;
    auto a = [](Clock& c, std::optional<int>& out) -> QCoro::Task<> {
        out = co_await withTimeout(c, 15s, valueAfter(c, 5s, 7));
    }(clock, inTime);
    auto b = [](Clock& c, std::optional<int>& out, bool& done) -> QCoro::Task<> {
        out = co_await withTimeout(c, 15s, valueAfter(c, 20s, 9));
        done = true;
    }(clock, late, lateDone);

    clock.advance(5s);
    EXPECT_EQ(inTime, 7);
    EXPECT_FALSE(lateDone);
    // Now at 15 s: the limit of the second call is reached, 5 s before its value would come.
    clock.advance(10s);
    EXPECT_TRUE(lateDone);
    EXPECT_EQ(late, std::nullopt);
    // The slow task was not cancelled: it still runs to its end without effect.
    clock.advance(10s);
    EXPECT_EQ(late, std::nullopt);
    // At 25 s the 20 s sleep has fired too. Zero pending also shows that the first call cancelled
    // its 15 s timer when the value came at 5 s.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(WithTimeoutTest, TaskFinishingAfterItsClockIsGoneDoesNotTouchTheClock)
{
    Completer<int> slow;
    std::optional<int> got;
    auto clock = std::make_unique<FakeClock>();
    auto waiter = [](Clock& c, Completer<int> source, std::optional<int>& out) -> QCoro::Task<> {
        auto inner = [](Completer<int> s) -> QCoro::Task<int> {
            co_return co_await s.wait();
        }(source);
        out = co_await withTimeout(c, 15s, std::move(inner));
    }(*clock, slow, got);
    // The pending time-out goes with the clock, so only the completer can still finish the wait.
    clock.reset(); // the window closed while the load still ran
    slow.complete(3);
    // The value passes through although withTimeout must skip cancelling its timer.
    EXPECT_EQ(got, 3);
}

TEST(WithTimeoutTest, FailureWithinTheLimitReachesTheCallerAndLateFailureDoesNot)
{
    FakeClock clock;
    bool caught = false;
    bool lateResult = true;
    auto a = [](Clock& c, bool& out) -> QCoro::Task<> {
        try {
            co_await withTimeout(c, 10s, failAfter(c, 1s));
        } catch (const std::runtime_error&) {
            out = true;
        }
    }(clock, caught);
    auto b = [](Clock& c, bool& out) -> QCoro::Task<> {
        auto slow = [](Clock& c2) -> QCoro::Task<> { co_await failAfter(c2, 5s); }(c);
        auto bounded = withTimeout(c, 1s, std::move(slow));
        out = co_await bounded;
    }(clock, lateResult);
    // One step covers it all: at 1 s the first task fails within its 10 s limit and the second
    // call times out with false; at 5 s the late failure is only logged.
    clock.advance(10s);
    EXPECT_TRUE(caught);
    EXPECT_FALSE(lateResult);
}

TEST(DetachTest, EscapedExceptionIsLoggedNotThrown)
{
    FakeClock clock;
    test::LogCapture log;
    // The task has an int result, so this also goes through the template overload, which drops the
    // value.
    detach(failAfter(clock, 1s), QStringLiteral("Loading"));
    clock.advance(1s);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Loading failed: boom")));
}

TEST(ObjectGuardTest, CoroutineStopsTouchingAnObjectDestroyedWhileSuspended)
{
    FakeClock clock;
    auto* object = new QObject;
    object->setObjectName(QStringLiteral("before"));
    bool reachedEnd = false;
    auto task = [](QObject* self, Clock& c, bool& end) -> QCoro::Task<> {
        const ObjectGuard alive(self);
        co_await c.sleep(1s);
        if (!alive)
            co_return;
        self->setObjectName(QStringLiteral("after"));
        end = true;
    }(object, clock, reachedEnd);
    // The sleep is not tied to the object, so the coroutine is still resumed at 1 s and has to
    // find out through its guard.
    delete object;
    clock.advance(1s);
    EXPECT_FALSE(reachedEnd);
}

} // namespace
} // namespace tavora
