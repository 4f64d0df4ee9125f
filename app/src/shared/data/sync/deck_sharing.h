#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/data/sync/realtime_subscription.h"
#include "src/shared/data/sync/sync_types.h"

namespace tavora {

class SyncContext;

// Sets shared with the user and the user's shares: share rows, invitation links, shares by
// e-mail address and the deck_shares channel of rows made out to the user.
class DeckSharing {
public:
    explicit DeckSharing(SyncContext& context);

    // The sharer's side. None on any failure.
    QCoro::Task<std::optional<QString>> createShareInvitation(QString deckId, QString mode,
                                                              bool receiverCanEdit,
                                                              bool receiverChangesSync,
                                                              bool testShowAnswers);
    QCoro::Task<EmailShareOutcome> shareDeckByEmail(QString deckId, QString email, QString mode);
    // Empty signed out or on a failure.
    QCoro::Task<QSet<QString>> loadActiveSharerDeckIds();

    // The receiver's side. Never throws.
    QCoro::Task<std::optional<FlashSet>> acceptShareInvitation(QString token);
    // Empty signed out or on a failure; fetchDeckCards with marked-deleted rows too.
    QCoro::Task<QList<FlashCard>> fetchDeckCards(QString deckId);
    QCoro::Task<QList<FlashSet>> loadSharedSets();
    // Opens the channel, replacing the one held. Never fails (logged only).
    QCoro::Task<> subscribeToDeckShares(std::function<void()> onChange);
    bool hasDeckSharesChannel() const { return m_subscription.isHeld(); }

private:
    SyncContext& m_context;
    RealtimeSubscription m_subscription;
};

} // namespace tavora
