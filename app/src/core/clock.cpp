/*
 * Provides timers behind one interface: SystemClock runs them on QTimer and the event loop,
 * FakeClock keeps them in an ordered queue that advance() works off. In both, a timer leaves the
 * bookkeeping before its callback runs, so the callback may schedule or cancel freely.
 */
#include "src/core/clock.h"

#include <QTimer>
#include <algorithm>

#include "src/core/async.h"

namespace tavora {

Clock::~Clock() = default;

QCoro::Task<> Clock::sleep(std::chrono::microseconds delay)
{
    Completer<bool> done;
    // No context is given: a dropped callback would leave the sleeper suspended for good.
    schedule(delay, nullptr, [done]() mutable { done.complete(true); });
    co_await done.wait();
}

SystemClock::~SystemClock()
{
    // The timers have no parent, so the ones still pending are freed here, without calling back.
    for (QTimer* timer : std::as_const(m_timers))
        delete timer;
}

Timestamp SystemClock::now() const
{
    return Timestamp::systemNow(false);
}

Clock::TimerId SystemClock::schedule(std::chrono::microseconds delay, const QObject* context,
                                     std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Rounded up so that a timer is not set shorter than asked: 1500 microseconds become 2 ms.
    // Negative delays become 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay);
    timer->setInterval(std::max<std::chrono::milliseconds::rep>(0, ms.count()));
    QPointer<const QObject> guard(context);
    const bool hasContext = context != nullptr;
    connect(timer, &QTimer::timeout, this,
            [this, id, guard, hasContext, callback = std::move(callback)]() {
                if (QTimer* t = m_timers.take(id))
                    t->deleteLater();
                // hasContext tells a context that has died, where the callback is skipped, from
                // none given, where it runs.
                if (hasContext && guard.isNull())
                    return;
                callback();
            });
    m_timers.insert(id, timer);
    timer->start();
    return id;
}

void SystemClock::cancel(TimerId id)
{
    if (QTimer* timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

FakeClock::FakeClock(Timestamp start, QObject* parent) : Clock(parent), m_now(start) {}

Clock::TimerId FakeClock::schedule(std::chrono::microseconds delay, const QObject* context,
                                   std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    const std::int64_t due = m_now.microsecondsSinceEpoch() + std::max<std::int64_t>(0, delay.count());
    // Ordered by due time and then by id; ids grow, so timers due together fire in the order they
    // were scheduled.
    m_pending.emplace(std::make_pair(due, id),
                      Pending{id, QPointer<const QObject>(context), context != nullptr,
                              std::move(callback)});
    return id;
}

void FakeClock::cancel(TimerId id)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.id == id) {
            m_pending.erase(it);
            return;
        }
    }
}

void FakeClock::advance(std::chrono::microseconds span)
{
    const std::int64_t target = m_now.microsecondsSinceEpoch() + span.count();
    // The front is read again each round, so timers added by callbacks count too: in advance(10s),
    // a callback at 1 s that schedules 2 s more fires again at 3 s.
    while (!m_pending.empty() && m_pending.begin()->first.first <= target) {
        auto node = m_pending.extract(m_pending.begin());
        // A callback that fell due before a jump of setNow fires late, at the present time,
        // as a real timer does after a suspended machine wakes: time never runs back.
        m_now = Timestamp::fromMicrosecondsSinceEpoch(
            std::max(node.key().first, m_now.microsecondsSinceEpoch()), m_now.isUtc());
        Pending& p = node.mapped();
        if (p.hasContext && p.context.isNull())
            continue;
        p.callback();
    }
    m_now = Timestamp::fromMicrosecondsSinceEpoch(target, m_now.isUtc());
}

std::optional<std::chrono::microseconds> FakeClock::nextDueIn() const
{
    if (m_pending.empty())
        return std::nullopt;
    // Negative when setNow has jumped past the due time of a timer still waiting.
    return std::chrono::microseconds(m_pending.begin()->first.first -
                                     m_now.microsecondsSinceEpoch());
}

} // namespace tavora
