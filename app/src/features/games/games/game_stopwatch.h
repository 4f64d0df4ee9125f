/*
 * Measures play time as the difference between two clock readings in microseconds, frozen by
 * stop() until restart() begins anew.
 */
#pragma once

#include <cstdint>

#include "src/core/clock.h"

namespace tavora::games {

// A game's playing time on the window's clock; it only measures.
class GameStopwatch {
public:
    explicit GameStopwatch(const Clock& clock) : m_clock(clock) {}

    void restart()
    {
        m_start = now();
        m_stopped = false;
    }
    void stop()
    {
        // A second stop() keeps the first result.
        if (!m_stopped)
            m_elapsed = now() - m_start;
        m_stopped = true;
    }
    std::int64_t elapsedMicros() const
    {
        const std::int64_t e = m_stopped ? m_elapsed : now() - m_start;
        // A clock set back during a game would make the difference negative.
        return e < 0 ? 0 : e;
    }
    std::int64_t elapsedSeconds() const { return elapsedMicros() / 1000000; }

private:
    std::int64_t now() const { return m_clock.now().microsecondsSinceEpoch(); }

    const Clock& m_clock;
    // Reads m_clock, so it must stay declared after it.
    std::int64_t m_start = now();
    std::int64_t m_elapsed = 0;
    bool m_stopped = false;
};

} // namespace tavora::games
