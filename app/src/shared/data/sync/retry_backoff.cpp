/*
 * Spaces out retries through the Clock: the waits run 5, 10, 20, 40, 80, 160 and then 300 seconds,
 * since 320 is capped.
 */
#include "src/shared/data/sync/retry_backoff.h"

#include <algorithm>

namespace tavora {

RetryBackoff::RetryBackoff(Clock& clock, std::function<void()> retry, QObject* parent)
    : QObject(parent), m_clock(clock), m_retry(std::move(retry))
{
}

RetryBackoff::~RetryBackoff()
{
    m_clock.cancel(m_timer);
}

void RetryBackoff::failed()
{
    if (m_timer != 0)
        return;
    m_timer = m_clock.schedule(m_delay, this, [this] {
        // Cleared first, so that a retry which fails at once can schedule the next.
        m_timer = 0;
        m_retry();
    });
    m_delay = std::min(m_delay * 2, std::chrono::seconds(kLongestDelay));
}

void RetryBackoff::succeeded()
{
    m_clock.cancel(std::exchange(m_timer, 0));
    m_delay = kFirstDelay;
}

} // namespace tavora
