#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"
#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/data/repository/library_change.h"
#include "src/shared/data/repository/library_changes.h"
#include "src/shared/data/repository/library_records.h"
#include "src/shared/data/repository/library_state.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/models/models.h"

namespace tavora {

class CloudMerge;
class ConnectivityMonitor;
class FolderOperations;
class LibraryBackend;
class LibraryPersistence;
struct LibraryPlace;
class SetOperations;
class SharingMerge;
enum class ConnectionKind;

// The window's single store of the user's flashcard library: folders, own sets with their
// cards, the sets others share with the user and the queues of changes the sync still has to
// send. One per engine. What other features keep (notes, mind maps) lives in their own stores.
//
// Every change goes through an operation here and ends in a save of the whole library and a
// changed() signal that says what changed. The signal is sent once per event-loop turn: the
// changes of one turn arrive together, as their union. Saves never block the window: the records
// are copied on the event loop and encoded and written on the file hub's worker thread, one write
// in flight, requests during a write coalesced into one more.
//
// Other windows of the process write the same file through the same hub. When one of them
// does, this repository reads the file again and merges: the file's records, overlaid with
// what changed here since this repository's last write. A save is never based on a view of
// the file older than the last write of another window.
//
// Operations are called after ensureInitialized() has finished. Operations that cannot find
// their set, card or folder do nothing and do not save, except addCardToSet, addCardsToSet
// and duplicateSet, which throw std::invalid_argument("Set not found: " + id).
//
// While a set is public, the edits the backend refuses for their content are refused here
// first, changing and saving nothing: updateSet, addCardToSet, addCardsToSet, updateCard,
// copyCards and moveCards (into a public set) throw PublicContentRefusal with the backend's
// message (PublicContentModerationService::issueInSetEdit, issueInCardEdit).
class FlashRepository : public QObject {
    Q_OBJECT
public:
    // Without a backend it runs signed out, without a monitor always online.
    FlashRepository(const LibraryPlace& place, LibraryBackend* backend,
                    ConnectivityMonitor* connectivity);
    ~FlashRepository() override;

    // ---- Lifecycle

    // Loads the library file once (seeding the default library when there is none, when it
    // belongs to another user, or when it cannot be read, after keeping a copy of it), writes
    // the result back, starts watching connectivity and, signed in, requests a sync. Overlapping
    // calls share one load. Fails only when the file exists but cannot be read; the repository then
    // stays uninitialised.
    QCoro::Task<> ensureInitialized();
    bool isInitialized() const { return m_initialized; }

    // Empties the library in memory and on disk (sign-out, account deletion); the next
    // ensureInitialized reads the file again.
    QCoro::Task<> clearLocalData();

    // For callers that changed a set or card object directly: save, sync request, notify.
    // Without a change named, listeners take everything as changed.
    void saveAndNotify(const LibraryChange& change = LibraryChange::all());
    // Save and notify without a sync request (changes that came from the backend).
    void saveLocalOnly(const LibraryChange& change = LibraryChange::all());
    // Sends the changes of this turn now rather than at its end; nothing when there are none.
    void flushChanges();
    // Saves asked for since the repository was made (a write may serve several).
    quint64 saveRequests() const { return m_saveRequests; }
    // Writes the whole library. Completes when the write it started has finished, or at once
    // when a write was already running (that loop writes once more).
    QCoro::Task<> save();

    // Completes when no write or merge is running or due, and the listeners have been told
    // of every change.
    QCoro::Task<> settled();
    bool hasPendingFileWork() const;

    // ---- Reading

    // New lists of the repository's own objects, in map order. Read them; change them only
    // through the operations (or end with saveAndNotify()).
    QList<std::shared_ptr<FlashFolder>> folders() const { return m_state.folders.values(); }
    QList<std::shared_ptr<FlashSet>> sets() const { return m_state.sets.values(); }
    QList<std::shared_ptr<FlashSet>> sharedSets() const { return m_state.sharedSets.values(); }

    // Own sets.
    std::shared_ptr<FlashSet> getSetById(const QString& setId) const
    {
        return m_state.sets.value(setId);
    }
    // Own, then received.
    std::shared_ptr<FlashSet> getAnySetById(const QString& setId) const
    {
        return m_state.anySet(setId);
    }
    std::shared_ptr<FlashFolder> getFolderById(const QString& folderId) const
    {
        return m_state.folders.value(folderId);
    }

    const OrderedSet<QString>& pendingCardDeletes() const { return m_state.pendingCardDeletes; }
    const OrderedSet<QString>& pendingDeckDeletes() const { return m_state.pendingDeckDeletes; }
    const OrderedSet<QString>& pendingFolderDeletes() const { return m_state.pendingFolderDeletes; }
    const OrderedMap<QString, bool>& pendingFlagChanges() const
    {
        return m_state.pendingFlagChanges;
    }
    const OrderedSet<QString>& syncedDeckIds() const { return m_state.syncedDeckIds; }
    const QSet<QString>& seededFolderIds() const { return m_state.seededFolderIds; }
    const QSet<QString>& activeSharerDeckIds() const { return m_state.activeSharerDeckIds; }

    bool isCloudAuthenticated() const;
    bool isOnline() const { return m_state.online; }
    SyncStatus syncStatus() const { return m_syncStatus; }
    // Why the set's last push was refused, while its edit waits for a change; none otherwise.
    std::optional<QString> syncRefusal(const QString& setId) const;
    // For the sync runner, which keeps both; setSyncStatus notifies, setOnline does not.
    void setOnline(bool online) { m_state.online = online; }
    void setSyncStatus(SyncStatus status);

    // ---- Sharing

    // Marks an own set as shared with others (the set screen, after sharing it).
    void markAsActiveSharer(const QString& setId);
    // The first own set, in map order, whose originSharedId is the deck id; none otherwise.
    std::shared_ptr<FlashSet> getSetByOrigin(const QString& deckId) const;
    // Brings the sender's changed and added cards into a received copy in "share" mode; the
    // number of cards changed or added. Never fails.
    QCoro::Task<int> updateSharedCopy(QString localSetId, QString mode, QString senderDeckId);
    // Watches the share rows made out to the user; each change reloads the shared sets.
    void startSharedRealtime();
    // Uploads the attachment files of the given cards of the set under the origin deck's
    // storage keys (the set's own id without one) and records the keys; saves without
    // notifying. An upload failure fails the task.
    QCoro::Task<> uploadCollaborateAttachmentsForCards(QSet<QString> cardIds, FlashSet set);

    // Replaces the sets that other users share with the user (the shared-set loader);
    // notifies. Received sets are never written to the library file.
    void replaceSharedSets(const QList<FlashSet>& sets);

    // ---- Backend loads

    LibraryBackend& backend() const { return *m_backend; }
    // Asks for a sync run; signed out nothing happens.
    void requestSync();
    // Replaces the library with the backend's copy, reloads the shared sets and notifies.
    // Fails with "Not authenticated" when nobody is signed in, else with the backend's failure.
    QCoro::Task<> loadFromCloud();
    // Subscribes to the user's own-data channel once in the repository's life, even when
    // the first call finds nobody signed in.
    void startOwnRealtime();
    // Replaces the received sets and the active-sharer marks with the backend's and notifies;
    // signed out it only logs. Never fails.
    QCoro::Task<> loadSharedSetsFromCloud();

    // ---- For the backend's sync runner and loads (called on the window's loop)

    // Own sets that are not collaborative copies, and folders that were not seeded, in map
    // order: what a push sends.
    QList<FlashSet> syncableSets() const;
    QList<FlashFolder> syncableFolders() const;
    // Queue upkeep after the backend took a change. A flag queued anew for the card while the
    // old value was on its way stays queued.
    void dropSentFlagChanges(const OrderedMap<QString, bool>& sent);
    void dropPendingCardDelete(const QString& cardId);
    void dropPendingDeckDelete(const QString& setId);
    void dropPendingFolderDelete(const QString& folderId);
    // Own sets that were pushed once; the others cannot have been deleted elsewhere.
    QStringList syncedOwnSetIds() const;
    // Removes sets whose rows are gone, with their folder links and synced marks. True when
    // any was removed.
    bool removeSetsDeletedElsewhere(const QSet<QString>& setIds);
    // Marks the sets as pushed; `pushedAt` is the clock time the pushed copies were taken.
    void markPushed(const QStringList& setIds, const Timestamp& pushedAt);
    // A push the backend refused for the set's content (a public set holding a blocked
    // phrase): its message, and the copy that was pushed. The set keeps its edit, and a load
    // neither drops its cards nor takes them back into other sets; it is pushed again once it
    // differs from that copy (edited, or made private). Notifies the sync state of the set.
    void markSyncRefused(const QString& setId, const QString& message, const FlashSet& pushed);
    void clearSyncRefusal(const QString& setId);
    // True when the set's last push was refused and it has not changed since.
    bool isRefusedUnchanged(const FlashSet& set) const;
    // Folds cards read back by a push into the sets and cards still here, except cards edited
    // here since (newer than the pulled copy); the number folded.
    int applyPulledCards(const OrderedMap<QString, QList<FlashCard>>& pulled);
    // Own sets that copy another user's deck in collaborate mode, in map order.
    QList<FlashSet> collaborativeCopies() const;
    // Folds a collaboration pass's answer into the copy: pulled cards replace older local ones
    // (keeping the local flag, and the local status over a neutral one) or are appended;
    // cards removed here are not brought back by a pull older than their removal; cards
    // removed in the origin go, unless edited here since the pass planned. The number of
    // cards changed; saves and notifies when any.
    int applyCollaborateCards(const QString& setId, const QList<FlashCard>& pulled,
                              const QHash<QString, std::optional<Timestamp>>& deletedInOrigin);
    // Whether any own set holds the card, or its deletion is queued.
    bool holdsOwnCard(const QString& cardId) const;
    // Appends to an own set the cards collaborators added to it, except cards held or queued
    // for deletion meanwhile. The number appended; notifies when any.
    int addCollaboratorCards(const QString& setId, const QList<FlashCard>& cards);
    // Removes from the given own sets the cards whose backend rows collaborators marked
    // deleted (card id -> time of the mark), unless edited here at or after the mark (an edit
    // pushed over a marked row carries its own time). The number removed; notifies when any.
    int dropCardsDeletedInCloud(const QStringList& setIds,
                                const QHash<QString, std::optional<Timestamp>>& deletedAt);
    // Replaces a card's attachments without stamping it; false when the card is gone.
    bool setCardAttachments(const QString& setId, const QString& cardId,
                            const QList<CardAttachment>& attachments);
    // Replaces the library with the backend's copy, keeping what was done here and not yet
    // pushed: sets and cards never pushed or edited since the backend's copy was written,
    // queued deletes and collaborative copies. True when such local work was kept, so a
    // push is due.
    bool installCloudLibrary(const QList<FlashFolder>& folders, const QList<FlashSet>& sets);
    // Sets every card's flag (own and received sets) from the backend's flagged ids, then
    // saves, notifies and asks for a sync. A flag changed here and still queued keeps its value.
    void applyFlaggedCardIds(const QSet<QString>& flagged);
    // Stamps every rated own card with `now`, so the next push sends its status; the number
    // stamped. Saves, notifies and asks for a sync when it stamped any.
    int stampRatedCards(const Timestamp& now);
    // Rows from the own-data channel. A row not newer than the local object is ignored.
    void applyOwnFolderRow(const Json& row);
    void applyOwnFolderDelete(const QString& folderId);
    void applyOwnDeckRow(const Json& row);
    void applyOwnDeckDelete(const QString& setId);
    void applyOwnCardRow(const Json& row);
    void applyOwnCardDelete(const QString& setId, const QString& cardId);

    // ---- Sets

    std::shared_ptr<FlashSet> createSet(const QString& name, NewSetFields fields = {});
    void updateSet(const QString& setId, const SetChanges& changes);
    // Removes the set at once; signed in, then deletes it in the backend, or queues the
    // deletion when offline or when the backend refuses.
    QCoro::Task<> deleteSet(QString setId);
    std::shared_ptr<FlashSet> duplicateSet(const QString& setId);
    void reorderSets(const QStringList& setIds);
    void updateAverageGood(const QString& setId, std::optional<double> milliseconds);
    // Saved locally first; signed in, the backend's refusal then fails the returned task. A
    // set whose last push was refused for its content goes private with its next push.
    QCoro::Task<> publishSet(QString setId, bool isPublic);
    QCoro::Task<> setShowInLanguageApp(QString setId, bool show);

    // ---- Cards

    FlashCard addCardToSet(const QString& setId, const QString& question, const QString& answer,
                           QList<CardAttachment> attachments = {}, QStringList options = {},
                           std::optional<FlashTable> table = std::nullopt);
    // The block ends up on top in reverse record order; the result keeps record order.
    QList<FlashCard> addCardsToSet(const QList<CardRecord>& records, const QString& setId);
    // Left-out attachments, options and table keep the card's own.
    void updateCard(const QString& setId, const QString& cardId, const QString& question,
                    const QString& answer,
                    std::optional<QList<CardAttachment>> attachments = std::nullopt,
                    std::optional<QStringList> options = std::nullopt,
                    std::optional<FlashTable> table = std::nullopt);
    void removeCards(const QString& setId, const QStringList& cardIds);
    void moveCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                   const QString& targetSetId);
    void copyCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                   const QString& targetSetId);
    void toggleFlag(const QString& setId, const QString& cardId);
    void updateCardStatus(const QString& setId, const QString& cardId, CardStatus status);
    void updateCardReview(const QString& setId, const QString& cardId,
                          const Timestamp& nextReviewDate, std::int64_t reviewInterval);
    // What a study run stores, in one change (one save, one sync request, one notification):
    // each rated card's status and schedule, all stamped now, and the set's average time of a
    // good answer when given. Own sets only; unknown cards are skipped, and nothing is saved
    // when nothing is left.
    void rateCards(const QString& setId, const QList<CardRating>& ratings,
                   std::optional<double> averageGoodMs = std::nullopt);
    QCoro::Task<> updateCardMnemonicImage(QString setId, QString cardId,
                                          std::optional<QString> url);
    QCoro::Task<> updateCardSavedHints(QString setId, QString cardId, QStringList hints);
    QCoro::Task<> updateCardAiVerdict(QString setId, QString cardId, QString verdict, QString note);
    // Copies a picked file into the attachments folder; the library is not changed. Fails
    // when the source cannot be read.
    QCoro::Task<CardAttachment> saveAttachment(QString fileName, AttachmentSide side,
                                               QString sourcePath, AttachmentType type);

    // ---- Folders

    std::shared_ptr<FlashFolder> createFolder(const NewFolderFields& fields = {});
    void updateFolder(const QString& folderId, const FolderChanges& changes);
    // Makes the folder a child of `parentId` (none or empty: top level). Refuses, changing
    // nothing and saving nothing, when the folder or the parent does not exist or when the
    // parent is the folder itself or lies below it. True when the folder was moved.
    bool moveFolder(const QString& folderId, const std::optional<QString>& parentId);
    // Its sets move to the root and its subfolders to its own parent, in the same save.
    void deleteFolder(const QString& folderId);
    void reorderFolders(const QStringList& folderIds);

signals:
    // What changed since the last signal; at most one per event-loop turn.
    void changed(const tavora::LibraryChange& change);
    // A folder deleted here, sent at once, before the turn's changed(): stores that file their
    // items under folders (notes, mind maps) move the folder's items to the root.
    void folderDeleted(const QString& folderId);

private:
    QCoro::Task<> initialize();
    // Adds to the turn's change; the signal follows when the turn's events are done.
    void notifyChanged(const LibraryChange& change);
    void requestSave();
    void onConnectivityChanged(const QList<ConnectionKind>& kinds);

    // The parts share the library through the state and never call one another.
    LibraryState m_state;
    std::unique_ptr<LibraryBackend> m_ownBackend;
    LibraryBackend* m_backend = nullptr;
    std::unique_ptr<ConnectivityMonitor> m_ownConnectivity;
    ConnectivityMonitor* m_connectivity = nullptr;
    std::unique_ptr<LibraryPersistence> m_file;
    std::unique_ptr<SetOperations> m_setOps;
    std::unique_ptr<FolderOperations> m_folderOps;
    std::unique_ptr<SharingMerge> m_sharing;
    std::unique_ptr<CloudMerge> m_cloud;

    bool m_initialized = false;
    std::optional<Completer<bool>> m_initInFlight;
    SyncStatus m_syncStatus = SyncStatus::idle;
    bool m_connectivitySubscribed = false;
    bool m_ownRealtimeStarted = false;
    LibraryChange m_pendingChange;
    bool m_changePosted = false;
    quint64 m_saveRequests = 0;
};

} // namespace tavora
