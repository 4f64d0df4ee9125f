#pragma once

#include <qcoro/qcorotask.h>

#include "src/shared/data/sync/realtime_subscription.h"
#include "src/shared/data/sync/sync_types.h"

namespace tavora {

class SyncContext;

// The realtime channel of the user's own folders, decks and cards: every change another
// device or window makes reaches the handlers.
class OwnDataChannel {
public:
    explicit OwnDataChannel(SyncContext& context);

    bool isHeld() const { return m_subscription.isHeld(); }
    // Opens the channel, replacing the one held. Never fails (logged only); signed out it
    // does nothing.
    QCoro::Task<> subscribe(OwnDataHandlers handlers);

private:
    SyncContext& m_context;
    RealtimeSubscription m_subscription;
};

} // namespace tavora
