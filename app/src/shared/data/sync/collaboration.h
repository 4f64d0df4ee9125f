#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shared/data/sync/sync_types.h"

namespace tavora {

class SyncContext;

// The traffic of copies of another user's deck that write back into it: card rows pushed in
// the owner's name, the deck pulled, cards marked deleted, and what a pass pushes.
class Collaboration {
public:
    explicit Collaboration(SyncContext& context);

    // A pass in its order: the origin read, the plan, then the push and the pull.
    // None when the deck cannot be read; throws on other failures.
    QCoro::Task<std::optional<CollaborateOrigin>> fetchCollaborateOrigin(QString originDeckId);
    static CollaboratePlan planCollaboratePush(const QList<FlashCard>& localCards,
                                               const CollaborateOrigin& origin);
    static bool isNewerThan(const FlashCard& card,
                            const QHash<QString, std::optional<Timestamp>>& counterparts);
    // Throws when the push or the pull fails.
    QCoro::Task<PullResult> pushAndPullCollaborate(QList<FlashCard> localCards,
                                                   QString originDeckId);
    // Throws when the origin deck cannot be read or the upsert is refused.
    QCoro::Task<> pushCardChanges(QList<FlashCard> cards, QString deckId);
    // Throws on a failure; empty signed out.
    QCoro::Task<QList<FlashCard>> pullCollaborateChanges(QString deckId);

    // False signed out or on a failure.
    QCoro::Task<bool> deleteCardCollaborate(QString cardId, QString originDeckId);

private:
    // The deck's owner (read once per deck); none when the deck row cannot be read.
    QCoro::Task<std::optional<QString>> _deckOwnerId(QString deckId);
    static Json _collaborateCardRow(const QString& deckId, const QString& ownerId,
                                    const FlashCard& card, const Timestamp& pushedAt);

    SyncContext& m_context;
    QHash<QString, QString> m_deckOwners;
};

} // namespace tavora
