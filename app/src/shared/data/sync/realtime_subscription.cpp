/*
 * Swaps the held realtime channel for a new one within a single coroutine: leave the old, add the
 * listeners, hold the new, join it. As the runner may die or another replace() may start during
 * either wait, the code afterwards checks the guard and whether its own channel is still the held
 * one.
 */
#include "src/shared/data/sync/realtime_subscription.h"

#include <stdexcept>
#include <utility>

#include "src/core/log.h"
#include "src/shared/data/realtime_channel.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/sync_context.h"

namespace tavora {

RealtimeSubscription::RealtimeSubscription(SyncContext& context) : m_context(context)
{
}

RealtimeSubscription::~RealtimeSubscription() = default;

QCoro::Task<> RealtimeSubscription::replace(QString topic,
                                            std::function<void(RealtimeChannel&)> listen,
                                            QString subscribedText, QString failureText)
{
    // Members are touched only while the runner, which owns this, is alive.
    const ObjectGuard alive = m_context.guard();
    // The member is emptied before the wait, so an overlapping call does not leave the same
    // channel twice.
    if (auto held = std::exchange(m_channel, nullptr)) {
        auto leave = held->unsubscribe();
        co_await leave;
        if (!alive)
            co_return;
    }
    std::shared_ptr<RealtimeChannel> channel;
    try {
        RealtimeClient* realtime = m_context.realtime();
        if (!realtime)
            throw std::runtime_error("no realtime connection");
        channel = realtime->channel(topic);
        if (!channel)
            throw std::runtime_error("no channel");
        if (listen)
            listen(*channel);
        m_channel = channel;
        auto join = channel->subscribe();
        co_await join;
        // A different channel here means that a newer replace() took over, so success is not
        // logged.
        if (!alive || m_channel != channel)
            co_return;
        logLine(LogKind::Success, subscribedText);
    } catch (...) {
        logLine(LogKind::Failure, failureText + rest_requests::caughtErrorText());
        // Lets go only of its own channel, never of a newer one.
        if (alive && channel && m_channel == channel)
            m_channel.reset();
    }
}

} // namespace tavora
