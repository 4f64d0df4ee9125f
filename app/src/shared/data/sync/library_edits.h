#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/ordered_map.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

class SyncContext;

// Single changes of the user's library rows: deletes, card flags and the rewrite of the
// attachment rows of the cards of own sets.
class LibraryEdits {
public:
    explicit LibraryEdits(SyncContext& context);

    // Card flags. Setting one throws on a refusal; signed out it does nothing.
    QCoro::Task<> setCardFlag(QString cardId, bool flagged);
    // The changes that reached the backend, with the value sent. Never fails.
    QCoro::Task<OrderedMap<QString, bool>> sendFlagChanges(OrderedMap<QString, bool> changes);
    static void dropSentFlagChanges(OrderedMap<QString, bool>& queue,
                                    const OrderedMap<QString, bool>& sent);
    // None signed out or when the read fails.
    QCoro::Task<std::optional<QSet<QString>>> loadFlaggedCardIds();

    // Never fails. Answers the sets whose rows the backend refused for their labels (public
    // sets): the rows of a public set with a blocked label are left as they are.
    QCoro::Task<QHash<QString, QString>> syncCardAttachments(QList<FlashSet> sets);

    // Withdraws the folder's publication first. Never fails; true once the row is gone (or
    // was), false signed out or when the delete failed.
    QCoro::Task<bool> deleteFolder(QString folderId);
    // Throws signed out ("deleteCard: not authenticated") and on a refusal.
    QCoro::Task<> deleteCard(QString cardId);

private:
    SyncContext& m_context;
};

} // namespace tavora
