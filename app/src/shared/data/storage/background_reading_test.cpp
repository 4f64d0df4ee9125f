/*
 * Checks what the caller of runReading() gets: the job's value or error when the job ends first,
 * and ReadCancelled with the stop's text when a cancel or the deadline does. The jobs that must
 * lose are held by a flag which the test sets only after the caller has its answer.
 */
#include "src/shared/data/storage/background_reading.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

using namespace std::chrono_literals;

TEST(RunReading, TheCallerGetsTheValueOrTheErrorFromTheWorker)
{
    const auto control = std::make_shared<ReadControl>(kImportReadTime);
    const Qt::HANDLE caller = QThread::currentThreadId();
    // True only when the job ran on another thread than the one awaiting it.
    auto reading =
        runReading<bool>(control, [caller] { return QThread::currentThreadId() != caller; });
    EXPECT_TRUE(test::await(std::move(reading)));
    auto failing = runReading<int>(control, []() -> int { throw std::runtime_error("damaged"); });
    EXPECT_EQ(test::await(test::errorOf(std::move(failing))), QStringLiteral("damaged"));
}

// A job stuck where it never checks (a library call that does not return) holds only its
// worker: the caller hears of the cancel, or of the deadline, at once.
TEST(RunReading, ACancelOrTheDeadlineEndsTheWaitWithoutWaitingForTheJob)
{
    struct Case {
        const char* what;
        std::chrono::milliseconds timeLimit;
        bool cancel;
        QString message;
    };
    const Case cases[] = {
        {"cancelled", kImportReadTime, true, kReadCancelledText},
        {"past the deadline", 200ms, false, kReadTimedOutText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shared and captured by value, because the job goes on after its caller was answered.
        const auto release = std::make_shared<std::atomic_bool>(false);
        const auto done = std::make_shared<std::atomic_bool>(false);
        const auto control = std::make_shared<ReadControl>(c.timeLimit);
        auto reading = runReading<int>(control, [release, done] {
            while (!release->load())
                QThread::msleep(5);
            done->store(true);
            return 7;
        });
        // Queued on the event loop, so the cancel arrives while the caller is already waiting.
        if (c.cancel)
            QTimer::singleShot(0, control.get(), [control] { control->cancel(); });
        EXPECT_EQ(test::await(test::errorOf(std::move(reading))), c.message);
        // Still held in its loop, so the answer cannot have come from the job ending.
        EXPECT_FALSE(done->load());
        release->store(true);
        // Lets the worker finish before the next case; its 7 goes to nobody.
        EXPECT_TRUE(test::runUntil([&] { return done->load(); }));
    }

    // Already stopped: the job is not waited for at all.
    const auto stopped = std::make_shared<ReadControl>(kImportReadTime);
    stopped->cancel();
    auto late = runReading<int>(stopped, [] { return 1; });
    // Even if the job has returned 1 by now, the stop wins.
    EXPECT_EQ(test::await(test::errorOf(std::move(late))), kReadCancelledText);
}

} // namespace
} // namespace tavora
