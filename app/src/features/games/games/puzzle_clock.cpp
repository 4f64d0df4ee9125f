/*
 * Measures time as the difference between two clock readings, so late ticks cannot distort it.
 * Each tick is a one-shot timer that books the next until stop() freezes the time.
 */
#include "puzzle_clock.h"

#include <algorithm>
#include <chrono>

namespace tavora::games {

PuzzleClock::PuzzleClock(Clock& clock, QObject* owner, std::function<void()> onTick)
    : m_clock(clock), m_owner(owner), m_onTick(std::move(onTick)), m_started(clock.now())
{
}

PuzzleClock::~PuzzleClock()
{
    // The pending callback captures this, so it must not outlive the object.
    if (m_ticker)
        m_clock.cancel(*m_ticker);
}

void PuzzleClock::restart()
{
    m_started = m_clock.now();
    m_final.reset();
    if (m_ticker)
        m_clock.cancel(*m_ticker);
    schedule();
}

void PuzzleClock::stop()
{
    if (m_final)
        return;
    m_final = m_clock.now().microsecondsSinceEpoch() - m_started.microsecondsSinceEpoch();
    if (m_ticker)
        m_clock.cancel(*m_ticker);
    m_ticker.reset();
}

qint64 PuzzleClock::elapsedSeconds() const
{
    const qint64 micros =
        m_final ? *m_final
                : m_clock.now().microsecondsSinceEpoch() - m_started.microsecondsSinceEpoch();
    // Whole seconds, rounded down: 75,900,000 microseconds give 75. A clock set back gives 0.
    return std::max<qint64>(0, micros / 1'000'000);
}

void PuzzleClock::schedule()
{
    m_ticker = m_clock.schedule(std::chrono::seconds(1), m_owner, [this] {
        // This timer has fired, so its id is dropped before the callback, which may call stop().
        m_ticker.reset();
        if (m_onTick)
            m_onTick();
        if (!m_final)
            schedule();
    });
}

} // namespace tavora::games
