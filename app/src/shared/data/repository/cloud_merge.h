#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

struct LibraryState;

// The repository's side of the backend traffic, as FlashRepository documents it: what a push
// takes and gives back, the backend's copy of the library, and the rows of the own-data
// channel.
class CloudMerge {
public:
    explicit CloudMerge(LibraryState& state);

    // ---- Rows of the own-data channel

    void applyOwnCardRow(const Json& row);
    void applyOwnCardDelete(const QString& setId, const QString& cardId);
    void applyOwnDeckRow(const Json& row);
    void applyOwnDeckDelete(const QString& setId);
    void applyOwnFolderRow(const Json& row);
    void applyOwnFolderDelete(const QString& folderId);

    // ---- A push: what it sends, and the queues and marks after it

    QList<FlashSet> syncableSets() const;
    QList<FlashFolder> syncableFolders() const;
    void markPushed(const QStringList& setIds, const Timestamp& pushedAt);
    void dropSentFlagChanges(const OrderedMap<QString, bool>& sent);
    void dropPendingCardDelete(const QString& cardId);
    void dropPendingDeckDelete(const QString& setId);
    void dropPendingFolderDelete(const QString& folderId);
    int applyPulledCards(const OrderedMap<QString, QList<FlashCard>>& pulled);
    bool setCardAttachments(const QString& setId, const QString& cardId,
                            const QList<CardAttachment>& attachments);
    int stampRatedCards(const Timestamp& now);
    std::optional<QString> syncRefusal(const QString& setId) const;
    bool isRefusedUnchanged(const FlashSet& set) const;
    void markSyncRefused(const QString& setId, const QString& message, const FlashSet& pushed);
    void clearSyncRefusal(const QString& setId);

    // ---- The backend's copy of the library

    bool installCloudLibrary(const QList<FlashFolder>& folders, const QList<FlashSet>& sets);
    QStringList syncedOwnSetIds() const;
    bool removeSetsDeletedElsewhere(const QSet<QString>& setIds);
    void applyFlaggedCardIds(const QSet<QString>& flagged);

private:
    // The backend's set over the local one, its cards merged one by one; sets `keptLocal`
    // when local work survives that a push still has to send. Cards in `heldByRefused` (held
    // here by a set whose push was refused) are not taken from the backend's copy.
    FlashSet mergeCloudSet(const FlashSet& loaded, const FlashSet& local,
                           const QSet<QString>& heldByRefused, bool& keptLocal) const;
    // Whether an object last changed at `changed` may hold work the backend has not seen:
    // nothing was pushed yet, or it changed at or after the last push. Missing from the
    // backend, an object without such work was deleted elsewhere.
    bool changedSinceLastPush(const std::optional<Timestamp>& changed) const;

    LibraryState& m_state;
};

} // namespace tavora
