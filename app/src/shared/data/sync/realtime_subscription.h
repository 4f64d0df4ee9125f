#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace tavora {

class RealtimeChannel;
class SyncContext;

// One realtime channel the sync runner holds; each subscription replaces the one before.
class RealtimeSubscription {
public:
    explicit RealtimeSubscription(SyncContext& context);
    ~RealtimeSubscription();

    bool isHeld() const { return m_channel != nullptr; }

    // Leaves the held channel, opens `topic` with the listeners `listen` adds and joins it.
    // The channel is held from before the join completes, so that a newer subscription
    // replaces this one. Never throws: success logs `subscribedText`, a failure
    // "<failureText><error>" and holds none. Safe when the runner dies meanwhile.
    QCoro::Task<> replace(QString topic, std::function<void(RealtimeChannel&)> listen,
                          QString subscribedText, QString failureText);

private:
    SyncContext& m_context;
    std::shared_ptr<RealtimeChannel> m_channel;
};

} // namespace tavora
