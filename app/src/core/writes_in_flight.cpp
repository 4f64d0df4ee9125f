/*
 * Counts running writes and lets a coroutine wait until the count is back at zero. The last end()
 * emits settled(), which wakes settle(); the timer and this object's own destruction wake it too.
 */
#include "src/core/writes_in_flight.h"

#include <QPointer>

#include "src/core/async.h"
#include "src/core/clock.h"

namespace tavora {

void WritesInFlight::end()
{
    if (m_count == 0)
        return;
    if (--m_count == 0)
        emit settled();
}

QCoro::Task<> WritesInFlight::settle(Clock& clock, std::chrono::milliseconds bound)
{
    if (isIdle())
        co_return;
    Completer<bool> done;
    QObject waiting;
    connect(this, &WritesInFlight::settled, &waiting, [done]() mutable { done.complete(true); });
    connect(this, &QObject::destroyed, &waiting, [done]() mutable { done.complete(true); });
    const Clock::TimerId timer =
        clock.schedule(bound, &waiting, [done]() mutable { done.complete(true); });
    // The clock may be destroyed during the wait, so the timer is cancelled only if it still
    // exists.
    const QPointer<Clock> clockAlive(&clock);
    co_await done.wait();
    if (clockAlive)
        clockAlive->cancel(timer);
}

} // namespace tavora
