#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <qcoro/qcorotask.h>

#include "src/core/timestamp.h"

class QTimer;

namespace tavora {

// The engine's source of time and of delayed callbacks. Code that waits or stamps asks
// its Clock, so tests can run hours of retries and countdowns on a FakeClock.
class Clock : public QObject {
    Q_OBJECT
public:
    using TimerId = quint64;

    using QObject::QObject;
    ~Clock() override;

    virtual Timestamp now() const = 0; // local time
    Timestamp nowUtc() const { return now().toUtc(); }

    // Runs `callback` once after `delay`, unless cancelled first or `context` (when given)
    // has been destroyed by then.
    virtual TimerId schedule(std::chrono::microseconds delay, const QObject* context,
                             std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    // Suspends the calling coroutine for `delay`.
    QCoro::Task<> sleep(std::chrono::microseconds delay);
};

class SystemClock final : public Clock {
    Q_OBJECT
public:
    using Clock::Clock;
    ~SystemClock() override;

    Timestamp now() const override;
    TimerId schedule(std::chrono::microseconds delay, const QObject* context,
                     std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId m_nextId = 1;
    QHash<TimerId, QTimer*> m_timers;
};

// A clock that moves only when told to.
class FakeClock final : public Clock {
    Q_OBJECT
public:
    explicit FakeClock(Timestamp start = Timestamp::fromParts(2024, 5, 1, 9, 0),
                       QObject* parent = nullptr);

    Timestamp now() const override { return m_now; }
    TimerId schedule(std::chrono::microseconds delay, const QObject* context,
                     std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Moves time forward, firing every callback that falls due on the way, in due order
    // (callbacks scheduled while advancing fire too when they fall within the span).
    void advance(std::chrono::microseconds span);
    void setNow(Timestamp now) { m_now = now; }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    // Time from now to the next pending callback, if any.
    std::optional<std::chrono::microseconds> nextDueIn() const;

private:
    struct Pending {
        TimerId id;
        QPointer<const QObject> context;
        bool hasContext;
        std::function<void()> callback;
    };

    Timestamp m_now;
    TimerId m_nextId = 1;
    // Keyed by (due time, id) so that equal due times fire in scheduling order.
    std::map<std::pair<std::int64_t, TimerId>, Pending> m_pending;
};

} // namespace tavora
