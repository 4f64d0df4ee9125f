#pragma once

#include <QObject>
#include <chrono>
#include <functional>

#include "src/core/clock.h"

namespace tavora {

// When to try again after a failed send: the first wait, then twice the last one up to the
// longest, through the engine's Clock. One retry is pending at most; a success starts over.
class RetryBackoff : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFirstDelay{5};
    static constexpr std::chrono::seconds kLongestDelay{300};

    RetryBackoff(Clock& clock, std::function<void()> retry, QObject* parent = nullptr);
    ~RetryBackoff() override;

    // Schedules the retry after the current wait unless one is pending, and doubles the wait.
    void failed();
    // Cancels a pending retry and starts the waits over.
    void succeeded();
    bool isPending() const { return m_timer != 0; }
    std::chrono::seconds nextDelay() const { return m_delay; }

private:
    Clock& m_clock;
    std::function<void()> m_retry;
    Clock::TimerId m_timer = 0;
    std::chrono::seconds m_delay = kFirstDelay;
};

} // namespace tavora
