#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

#include "src/core/clock.h"
#include "src/core/timestamp.h"

class QObject;

namespace tavora::games {

// A puzzle page's stopwatch with a one-second tick that only redraws its time; it stops on
// the win and when its owner goes away.
class PuzzleClock {
public:
    PuzzleClock(Clock& clock, QObject* owner, std::function<void()> onTick);
    ~PuzzleClock();
    PuzzleClock(const PuzzleClock&) = delete;
    PuzzleClock& operator=(const PuzzleClock&) = delete;

    void restart();
    void stop();
    bool running() const { return !m_final.has_value(); }
    qint64 elapsedSeconds() const;

private:
    void schedule();

    Clock& m_clock;
    QObject* m_owner;
    std::function<void()> m_onTick;
    Timestamp m_started;
    std::optional<qint64> m_final; // microseconds once stopped
    std::optional<Clock::TimerId> m_ticker;
};

} // namespace tavora::games
