#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/core/async.h"
#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/models/models.h"

namespace tavora {

class AttachmentSaver;
class ConnectivityMonitor;
class EngineContext;
class FlashStorage;
class LibraryBackend;
class LibraryFileHub;
struct FlashReadResult;
enum class ConnectionKind;

// The stored part of the library as plain values: what the library file holds. Copying it is
// cheap (implicitly shared containers), so saves hand a copy to the writer thread.
struct LibraryRecords {
    QList<FlashFolder> folders; // map order
    QList<FlashSet> sets;       // map order
    OrderedSet<QString> pendingCardDeletes;
    OrderedSet<QString> pendingDeckDeletes;
    OrderedMap<QString, bool> pendingFlagChanges;
    OrderedSet<QString> syncedDeckIds;

    bool operator==(const LibraryRecords&) const = default;
};

// createSet's fields besides the name.
struct NewSetFields {
    std::optional<std::uint32_t> color; // default colour when none
    QString context;
    QString emoji = QStringLiteral("📚");
    std::optional<QString> folderId;
    std::optional<QString> iconAsset;
    std::optional<QString> subject;
    QStringList tags;
};

// updateSet's fields: a given value is set, none is cleared. An empty folderId moves the set
// to the library's root.
struct SetChanges {
    std::optional<std::uint32_t> color;
    std::optional<QString> context;
    std::optional<QString> emoji;
    std::optional<QString> folderId;
    std::optional<QString> iconAsset;
    std::optional<bool> isShared;
    std::optional<QString> name;
    std::optional<QString> originSharedId;
    std::optional<QString> sharedMode;
    std::optional<QString> subject;
    std::optional<QStringList> tags;
};

// A card as the composer and the importers hand it over.
struct CardRecord {
    QString question;
    QString answer;
    QList<CardAttachment> attachments;
    QStringList options;
    std::optional<FlashTable> table;
};

struct NewFolderFields {
    std::optional<QString> name; // "Folder <count + 1>" when none
    std::optional<std::uint32_t> color;
    std::optional<QString> icon;
};

struct FolderChanges {
    std::optional<QString> name;
    std::optional<QString> subtitle;
    std::optional<std::uint32_t> color;
    std::optional<QString> icon;
};

// The window's single store of the user's flashcard library: folders, own sets with their
// cards, the sets others share with the user, the mind-map index and the queues of changes
// the sync still has to send. One per engine.
//
// Every change goes through an operation here and ends in a save of the whole library and a
// synchronous changed() signal. Saves never block the window: the records are copied on the
// event loop and encoded and written on the file hub's worker thread, one write in flight,
// requests during a write coalesced into one more.
//
// Other windows of the process write the same file through the same hub. When one of them
// does, this repository reads the file again and merges: the file's records, overlaid with
// what changed here since this repository's last write. A save is never based on a view of
// the file older than the last write of another window.
//
// Operations are called after ensureInitialized() has finished. Operations that cannot find
// their set, card or folder do nothing and do not save, except addCardToSet, addCardsToSet
// and duplicateSet, which throw std::invalid_argument("Set not found: " + id).
class FlashRepository : public QObject {
    Q_OBJECT
public:
    // Without a backend it runs signed out, without a monitor always online.
    FlashRepository(EngineContext& context, LibraryBackend* backend,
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
    void saveAndNotify();
    // Save and notify without a sync request (changes that came from the backend).
    void saveLocalOnly();
    // Writes the whole library. Completes when the write it started has finished, or at once
    // when a write was already running (that loop writes once more).
    QCoro::Task<> save();

    // Completes when no write or merge is running or due.
    QCoro::Task<> settled();
    bool hasPendingFileWork() const;

    // ---- Reading

    // New lists of the repository's own objects, in map order. Read them; change them only
    // through the operations (or end with saveAndNotify()).
    QList<std::shared_ptr<FlashFolder>> folders() const;
    QList<std::shared_ptr<FlashSet>> sets() const;
    QList<std::shared_ptr<FlashSet>> sharedSets() const;

    std::shared_ptr<FlashSet> getSetById(const QString& setId) const;    // own sets
    std::shared_ptr<FlashSet> getAnySetById(const QString& setId) const; // own, then received
    std::shared_ptr<FlashFolder> getFolderById(const QString& folderId) const;

    const OrderedSet<QString>& pendingCardDeletes() const { return m_pendingCardDeletes; }
    const OrderedSet<QString>& pendingDeckDeletes() const { return m_pendingDeckDeletes; }
    const OrderedMap<QString, bool>& pendingFlagChanges() const { return m_pendingFlagChanges; }
    const OrderedSet<QString>& syncedDeckIds() const { return m_syncedDeckIds; }
    const QSet<QString>& seededFolderIds() const { return m_seededFolderIds; }
    const QSet<QString>& activeSharerDeckIds() const { return m_activeSharerDeckIds; }

    bool isCloudAuthenticated() const;
    bool isOnline() const { return m_online; }
    SyncStatus syncStatus() const { return m_syncStatus; }
    // For the sync runner, which keeps both; setSyncStatus notifies, setOnline does not.
    void setOnline(bool online) { m_online = online; }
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
    // Own sets that were pushed once; the others cannot have been deleted elsewhere.
    QStringList syncedOwnSetIds() const;
    // Removes sets whose rows are gone, with their folder links and synced marks. True when
    // any was removed.
    bool removeSetsDeletedElsewhere(const QSet<QString>& setIds);
    // Marks the sets as pushed; `pushedAt` is the clock time the pushed copies were taken.
    void markPushed(const QStringList& setIds, const Timestamp& pushedAt);
    // Folds cards read back by a push into the sets and cards still here, except cards edited
    // here since (newer than the pulled copy); the number folded.
    int applyPulledCards(const OrderedMap<QString, QList<FlashCard>>& pulled);
    // Own sets that copy another user's deck in collaborate mode, in map order.
    QList<FlashSet> collaborativeCopies() const;
    // Folds a collaboration pass's answer into the copy: pulled cards replace older local ones
    // (keeping the local flag, and the local status over a neutral one) or are appended;
    // cards removed here are not brought back by a pull older than their removal; cards
    // removed in the origin go, unless edited here since the pass planned. The number of
    // cards changed; notifies when any.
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
    // Saved locally first; signed in, the backend's refusal then fails the returned task.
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

    // ---- Mind-map index (memory only; changes go straight to the backend)

    QList<FlashMindmap> allMindmaps() const;
    int mindmapCount() const { return int(m_mindmaps.size()); }
    // Newest first; the empty text gives the maps at the library's root.
    QList<FlashMindmap> mindmapsForFolder(const QString& folderId) const;
    QCoro::Task<FlashMindmap> createMindmap(QString folderId, QString title);
    QCoro::Task<> saveMindmap(FlashMindmap record);
    QCoro::Task<> renameMindmap(QString mindmapId, QString title);
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon);
    QCoro::Task<> deleteMindmap(QString mindmapId);
    QCoro::Task<> loadMindmapsForFolder(QString folderId);
    // The map's stored content; none when it has none (or nobody is signed in). Throws when
    // the request fails.
    QCoro::Task<std::optional<Json>> loadMindmapContent(QString mindmapId);
    QCoro::Task<> loadAllMindmaps();

signals:
    void changed();

private:
    struct LoadedFile;

    // Persistence steps.
    QCoro::Task<> _save();
    void _saveAndNotify();
    void _saveLocalOnly();

    // The document for `records`; pure, so it runs on the writer thread.
    static Json _snapshotJson(const std::optional<QString>& userId, const LibraryRecords& records);
    // The same document as compact text, the long lists encoded on several threads. Blocks:
    // runs inside the writer's produce function.
    static FileContent encodeDocument(const std::optional<QString>& userId,
                                      const LibraryRecords& records);
    // The records of a document; throws JsonTypeError on anything it cannot read.
    static LibraryRecords _loadFromJson(const Json& document);
    static LoadedFile parseFile(const FlashReadResult& read,
                                const std::optional<QString>& currentUser);
    static std::function<LoadedFile(const FlashReadResult&)>
    parserFor(std::optional<QString> currentUser);
    void _seedDefaults();

    QCoro::Task<> initialize();
    QCoro::Task<> runFileLoop();
    QCoro::Task<> writeSnapshot();
    QCoro::Task<> mergeFromFile();
    bool mergeDue() const;
    quint64 currentGeneration() const;
    void onChangedByOtherWriter(quint64 generation);
    void onConnectivityChanged(const QList<ConnectionKind>& kinds);

    LibraryRecords takeSnapshot() const;
    // Replaces the stored part of the library, reusing the objects of records that remain.
    void installRecords(const LibraryRecords& records);

    Timestamp now() const;
    FlashCard newCard(const QString& question, const QString& answer,
                      QList<CardAttachment> attachments, QStringList options,
                      std::optional<FlashTable> table) const;
    bool isCollaborativeCopy(const FlashSet& set) const;

    EngineContext& m_context;
    std::unique_ptr<FlashStorage> m_storage;
    std::unique_ptr<AttachmentSaver> m_attachmentSaver;
    std::unique_ptr<LibraryBackend> m_ownBackend;
    LibraryBackend* m_backend = nullptr;
    std::unique_ptr<ConnectivityMonitor> m_ownConnectivity;
    ConnectivityMonitor* m_connectivity = nullptr;
    LibraryFileHub* m_hub = nullptr; // none when the storage is not the shared file
    QString m_filePath;

    OrderedMap<QString, std::shared_ptr<FlashFolder>> m_folders;
    OrderedMap<QString, std::shared_ptr<FlashSet>> m_sets;
    OrderedMap<QString, std::shared_ptr<FlashSet>> m_sharedSets;
    OrderedMap<QString, FlashMindmap> m_mindmaps;
    QSet<QString> m_activeSharerDeckIds;
    QSet<QString> m_seededFolderIds;
    OrderedSet<QString> m_pendingCardDeletes;
    OrderedSet<QString> m_pendingDeckDeletes;
    OrderedMap<QString, bool> m_pendingFlagChanges;
    OrderedSet<QString> m_syncedDeckIds;

    bool m_initialized = false;
    std::optional<Completer<bool>> m_initInFlight;
    bool m_online = true;
    SyncStatus m_syncStatus = SyncStatus::idle;
    bool m_connectivitySubscribed = false;
    bool m_ownRealtimeStarted = false;

    // The file: one loop at a time writes and merges.
    bool m_fileBusy = false;
    bool m_saveAgain = false;
    bool m_tracksFile = false; // merges are on (from the first load to clearLocalData)
    quint64 m_knownGeneration = 0;
    std::uint64_t m_epoch = 0; // bumped whenever the library is replaced wholesale
    LibraryRecords m_base;     // what the file held after our last write or merge
    std::vector<Completer<bool>> m_idleWaiters;
    // Cards removed here from collaborative copies, with the time of removal (memory only).
    QHash<QString, Timestamp> m_collaborateRemovedAt;
    // When this repository last pushed its library; none until then (memory only).
    std::optional<Timestamp> m_lastPushAt;
};

} // namespace tavora
