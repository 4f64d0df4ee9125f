/*
 * Builds the parts that carry out the library's operations, joins them through one shared state,
 * and keeps for itself start-up, the batching of change signals, connectivity and the count of
 * save requests. A change enters through a forwarding method; the part alters the state and calls
 * back through the functions stored in it, which lead to a file write, a sync request and a queued
 * signal. That is why most methods here only pass their arguments on. Coroutines can outlive the
 * repository, so after a wait they test an ObjectGuard before they touch a member again.
 */
#include "src/shared/data/flash_repository.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/shared/data/attachments/attachment_saver.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/repository/cloud_merge.h"
#include "src/shared/data/repository/folder_operations.h"
#include "src/shared/data/repository/library_persistence.h"
#include "src/shared/data/repository/set_operations.h"
#include "src/shared/data/repository/sharing_merge.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

// ---- Creation

FlashRepository::FlashRepository(const LibraryPlace& place, LibraryBackend* backend,
                                 ConnectivityMonitor* connectivity)
{
    // A backend passed in is not owned and has to outlive the repository; the signed-out fallback
    // is owned through m_ownBackend. Either way m_backend is never null from here on, and the rest
    // of the class uses it unchecked.
    if (backend) {
        m_backend = backend;
    } else {
        m_ownBackend = std::make_unique<SignedOutBackend>();
        m_backend = m_ownBackend.get();
    }
    // The same ownership rule holds for the monitor: a given one is borrowed, the fallback is
    // owned.
    if (connectivity) {
        m_connectivity = connectivity;
    } else {
        m_ownConnectivity = std::make_unique<AlwaysOnlineMonitor>();
        m_connectivity = m_ownConnectivity.get();
    }

    std::unique_ptr<FlashStorage> storage = createFlashStorage(place);
    LibraryFileHub* hub = nullptr; // none when the storage is not the shared file
    QString filePath;
    // Asked before the storage is moved into LibraryPersistence below, since the local pointer is
    // empty after that. For any other kind of storage the hub stays null and the path empty.
    if (auto* file = qobject_cast<FileFlashStorage*>(storage.get())) {
        hub = &place.hub;
        filePath = file->filePath();
    }
    // The clock is captured by reference, so it must still exist whenever a part asks for the
    // time.
    m_state.now = [&clock = place.clock] { return clock.now(); };
    // These functions are the parts' only way back into this class. This one dereferences m_file,
    // which is created a few lines further down, so nothing may save before that.
    m_state.save = [this] { return m_file->save(); };
    m_state.saveAndNotify = [this](const LibraryChange& change) { saveAndNotify(change); };
    m_state.saveLocalOnly = [this](const LibraryChange& change) { saveLocalOnly(change); };
    m_state.notify = [this](const LibraryChange& change) { notifyChanged(change); };

    // The parts receive references to m_state and the backend. Both m_state and m_ownBackend are
    // declared before the parts in the class, so they are destroyed after them; keep that order
    // when adding members.
    m_file = std::make_unique<LibraryPersistence>(m_state, *m_backend, std::move(storage), hub,
                                                  std::move(filePath));
    m_setOps = std::make_unique<SetOperations>(
        m_state, *m_backend, createAttachmentSaver(place.clock, place.appSupport));
    m_folderOps = std::make_unique<FolderOperations>(m_state, *m_backend);
    // Signal to signal within one thread, so listeners hear of the deletion while deleteFolder is
    // still running and not with the queued changed().
    connect(m_folderOps.get(), &FolderOperations::folderDeleted, this,
            &FlashRepository::folderDeleted);
    m_sharing = std::make_unique<SharingMerge>(m_state, *m_backend);
    m_cloud = std::make_unique<CloudMerge>(m_state);
}

// Defined here because the header only forward-declares the parts, and unique_ptr needs their full
// types to delete them.
FlashRepository::~FlashRepository() = default;

bool FlashRepository::isCloudAuthenticated() const
{
    return m_backend->isAuthenticated();
}

// ---- Lifecycle

QCoro::Task<> FlashRepository::ensureInitialized()
{
    // clearLocalData resets this flag, which is what makes a later call load again.
    if (m_initialized)
        co_return;
    // Copies of a Completer share one outcome, so the waiting caller also gets the failure if the
    // running load fails.
    if (m_initInFlight) {
        // A second caller waits for the load that is already running.
        const Completer<bool> running = *m_initInFlight;
        auto waiting = running.wait();
        co_await waiting;
        co_return;
    }
    // Must be in place before initialize() is called: a task starts running at once, and a call
    // made from inside it would otherwise begin a second load.
    Completer<bool> done;
    m_initInFlight = done;
    const ObjectGuard alive(this);
    std::exception_ptr failure;
    auto loading = initialize();
    try {
        co_await std::move(loading);
    } catch (...) {
        // Kept rather than rethrown at once, because the in-flight mark has to be cleared and the
        // waiting callers answered first.
        failure = std::current_exception();
    }
    // Cleared before the completer is completed, so a caller that resumes after a failure and
    // tries again starts a new load instead of joining the finished one.
    if (alive)
        m_initInFlight.reset();
    if (failure) {
        // The completer is a local copy, so waiting callers get their answer even when the
        // repository was destroyed during the load.
        done.completeError(failure);
        std::rethrow_exception(failure);
    }
    done.complete(true);
}

QCoro::Task<> FlashRepository::initialize()
{
    const ObjectGuard alive(this);
    auto loading = m_file->load();
    co_await std::move(loading);
    if (!alive)
        co_return;
    // Set as soon as the file is loaded, before connectivity is known: from here on other calls of
    // ensureInitialized return at once, and a failing monitor cannot undo the load.
    m_initialized = true;
    notifyChanged(LibraryChange::all());

    try {
        // This method runs again after clearLocalData. Without the flag the second run would
        // connect twice and every connectivity change would be handled twice.
        if (!m_connectivitySubscribed) {
            connect(m_connectivity, &ConnectivityMonitor::stateChanged, this,
                    &FlashRepository::onConnectivityChanged);
            m_connectivitySubscribed = true;
        }
        auto asking = m_connectivity->currentState();
        const QList<ConnectionKind> kinds = co_await std::move(asking);
        if (alive) {
            // When the answer is online, only the flag is set; the sync status and the listeners
            // are left alone.
            m_state.online = isOnlineState(kinds);
            if (!m_state.online) {
                m_syncStatus = SyncStatus::offline;
                notifyChanged(LibraryChange::of(LibraryChange::syncState));
            }
        }
    } catch (const std::exception& error) {
        // Start-up goes on with the online flag as it was.
        logLine(LogKind::Warning, QStringLiteral("Connectivity init failed (non-fatal): ") +
                                      QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    // Comes last, so that the sync run finds the loaded library.
    if (m_backend->isAuthenticated())
        m_backend->requestSync();
}

QCoro::Task<> FlashRepository::clearLocalData()
{
    const ObjectGuard alive(this);
    // Memory is emptied before the first wait, so readers see an empty library while the file is
    // still being replaced. The signal follows once the replacement is done.
    m_state.clear();
    m_initialized = false;
    auto replacing = m_file->replaceWithEmpty();
    co_await std::move(replacing);
    if (!alive)
        co_return;
    notifyChanged(LibraryChange::all());
}

// ---- Saving and notifying

void FlashRepository::requestSave()
{
    // Counts requests, not writes: three requests during one running write add three here although
    // they share one further write. Calls of save() do not pass through here and are not counted.
    ++m_saveRequests;
    // The caller does not wait for the write; the name goes along to identify the detached task.
    detach(m_file->save(), QStringLiteral("FlashRepository._save"));
}

void FlashRepository::saveAndNotify(const LibraryChange& change)
{
    requestSave();
    m_backend->requestSync();
    notifyChanged(change);
}

void FlashRepository::saveLocalOnly(const LibraryChange& change)
{
    // Leaves out the sync request of saveAndNotify; a change that just came from the backend would
    // otherwise ask for another sync run.
    requestSave();
    notifyChanged(change);
}

void FlashRepository::notifyChanged(const LibraryChange& change)
{
    // Merged even when a flush is already queued. With a card edit and a folder rename in one
    // turn, the first posts the flush, the second only merges, and listeners get one signal
    // covering both.
    m_pendingChange.merge(change);
    if (m_changePosted)
        return;
    m_changePosted = true;
    // Queued, so that every change made before control returns to the loop joins this one.
    QMetaObject::invokeMethod(this, &FlashRepository::flushChanges, Qt::QueuedConnection);
}

void FlashRepository::flushChanges()
{
    // Reset before the signal goes out, so a change made by a listener queues a new flush instead
    // of waiting for one that has already run.
    m_changePosted = false;
    // Happens when settled() or another direct call has sent the changes already and the queued
    // call arrives afterwards.
    if (m_pendingChange.isEmpty())
        return;
    // Emptied before emitting: what listeners change during the signal collects in a fresh object,
    // and the one they are reading stays as it is.
    const LibraryChange change = std::exchange(m_pendingChange, LibraryChange());
    emit changed(change);
}

QCoro::Task<> FlashRepository::save()
{
    return m_file->save();
}

QCoro::Task<> FlashRepository::settled()
{
    const ObjectGuard alive(this);
    // File work comes first because a merge with another window's write can itself change the
    // library; the flush afterwards delivers those changes before the caller goes on.
    auto settling = m_file->settled();
    co_await std::move(settling);
    if (alive)
        flushChanges();
}

bool FlashRepository::hasPendingFileWork() const
{
    return m_file->hasPendingWork();
}

// ---- Connectivity and sync state

void FlashRepository::onConnectivityChanged(const QList<ConnectionKind>& kinds)
{
    // Read before it is overwritten, to tell a return of the connection from a mere change of
    // kind. Offline to online asks for a sync; online to another online kind does nothing.
    const bool wasOnline = m_state.online;
    m_state.online = isOnlineState(kinds);
    if (!m_state.online) {
        // Coming back online does not reset this; the status stays offline until setSyncStatus is
        // called.
        m_syncStatus = SyncStatus::offline;
        notifyChanged(LibraryChange::of(LibraryChange::syncState));
    } else if (!wasOnline) {
        m_backend->requestSync();
    }
}

void FlashRepository::setSyncStatus(SyncStatus status)
{
    m_syncStatus = status;
    notifyChanged(LibraryChange::of(LibraryChange::syncState));
}

// ---- Backend loads

void FlashRepository::requestSync()
{
    m_backend->requestSync();
}

QCoro::Task<> FlashRepository::loadFromCloud()
{
    // Checked outside the try block, so this refusal reaches the caller without a failure being
    // logged.
    if (!isCloudAuthenticated())
        throw std::runtime_error("Not authenticated");
    const ObjectGuard alive(this);
    try {
        auto loading = m_backend->loadLibrary();
        co_await std::move(loading);
        if (!alive)
            co_return;
        // Runs only when the own library has loaded; a failure there skips the shared sets and the
        // notification.
        auto shared = m_sharing->loadSharedSetsFromCloud();
        co_await std::move(shared);
        if (!alive)
            co_return;
        notifyChanged(LibraryChange::all());
        logLine(LogKind::Success, QStringLiteral("Loaded data from cloud"));
    } catch (const std::exception& error) {
        logLine(LogKind::Failure,
                QStringLiteral("Failed to load from cloud: ") + QString::fromUtf8(error.what()));
        // Rethrows the same exception, so the caller sees the backend's own failure after it was
        // logged.
        throw;
    }
}

void FlashRepository::startOwnRealtime()
{
    if (m_ownRealtimeStarted)
        return;
    // Never reset, not by clearLocalData either, so one repository subscribes at most once.
    m_ownRealtimeStarted = true;
    m_backend->subscribeOwnData();
}

QCoro::Task<> FlashRepository::loadSharedSetsFromCloud()
{
    return m_sharing->loadSharedSetsFromCloud();
}

// ---- Sharing

void FlashRepository::markAsActiveSharer(const QString& setId)
{
    m_sharing->markAsActiveSharer(setId);
}

std::shared_ptr<FlashSet> FlashRepository::getSetByOrigin(const QString& deckId) const
{
    return m_sharing->getSetByOrigin(deckId);
}

QCoro::Task<int> FlashRepository::updateSharedCopy(QString localSetId, QString mode,
                                                   QString senderDeckId)
{
    const ObjectGuard alive(this);
    try {
        // The parts work on a loaded library, so the load is awaited here. The arguments are taken
        // by value because they are used only after this wait, when references to the caller's
        // strings could be dangling.
        auto initializing = ensureInitialized();
        co_await std::move(initializing);
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("updateSharedCopy: ") + describeException(std::current_exception()));
        // A library that could not be loaded counts as nothing updated; the reason is only logged.
        co_return 0;
    }
    if (!alive)
        co_return 0;
    auto updating = m_sharing->updateLoadedSharedCopy(localSetId, mode, senderDeckId);
    co_return co_await std::move(updating);
}

void FlashRepository::startSharedRealtime()
{
    m_sharing->startSharedRealtime();
}

QCoro::Task<> FlashRepository::uploadCollaborateAttachmentsForCards(QSet<QString> cardIds,
                                                                    FlashSet set)
{
    // Not a coroutine itself: the part's task is returned as it is, so its failure reaches whoever
    // awaits it unchanged.
    return m_sharing->uploadCollaborateAttachmentsForCards(std::move(cardIds), std::move(set));
}

void FlashRepository::replaceSharedSets(const QList<FlashSet>& sets)
{
    m_sharing->replaceSharedSets(sets);
}

QList<FlashSet> FlashRepository::collaborativeCopies() const
{
    return m_sharing->collaborativeCopies();
}

int FlashRepository::applyCollaborateCards(
    const QString& setId, const QList<FlashCard>& pulled,
    const QHash<QString, std::optional<Timestamp>>& deletedInOrigin)
{
    return m_sharing->applyCollaborateCards(setId, pulled, deletedInOrigin);
}

bool FlashRepository::holdsOwnCard(const QString& cardId) const
{
    return m_sharing->holdsOwnCard(cardId);
}

int FlashRepository::addCollaboratorCards(const QString& setId, const QList<FlashCard>& cards)
{
    return m_sharing->addCollaboratorCards(setId, cards);
}

int FlashRepository::dropCardsDeletedInCloud(
    const QStringList& setIds, const QHash<QString, std::optional<Timestamp>>& deletedAt)
{
    return m_sharing->dropCardsDeletedInCloud(setIds, deletedAt);
}

// ---- For the backend's sync runner

QList<FlashSet> FlashRepository::syncableSets() const
{
    return m_cloud->syncableSets();
}

QList<FlashFolder> FlashRepository::syncableFolders() const
{
    return m_cloud->syncableFolders();
}

void FlashRepository::dropSentFlagChanges(const OrderedMap<QString, bool>& sent)
{
    // Takes the values that were sent and not just the card ids. If true was sent and the user has
    // since cleared the flag, the queue holds false, and that entry has to stay for the next push.
    m_cloud->dropSentFlagChanges(sent);
}

void FlashRepository::dropPendingCardDelete(const QString& cardId)
{
    m_cloud->dropPendingCardDelete(cardId);
}

void FlashRepository::dropPendingDeckDelete(const QString& setId)
{
    m_cloud->dropPendingDeckDelete(setId);
}

void FlashRepository::dropPendingFolderDelete(const QString& folderId)
{
    m_cloud->dropPendingFolderDelete(folderId);
}

QStringList FlashRepository::syncedOwnSetIds() const
{
    return m_cloud->syncedOwnSetIds();
}

bool FlashRepository::removeSetsDeletedElsewhere(const QSet<QString>& setIds)
{
    return m_cloud->removeSetsDeletedElsewhere(setIds);
}

void FlashRepository::markPushed(const QStringList& setIds, const Timestamp& pushedAt)
{
    // Expects the time at which the copies were taken, which is earlier than any edit made while
    // the push was under way.
    m_cloud->markPushed(setIds, pushedAt);
}

void FlashRepository::markSyncRefused(const QString& setId, const QString& message,
                                      const FlashSet& pushed)
{
    // Needs the copy that was pushed, not the set as it is now: the user may have edited it before
    // the refusal arrived, and isRefusedUnchanged has to notice that.
    m_cloud->markSyncRefused(setId, message, pushed);
}

void FlashRepository::clearSyncRefusal(const QString& setId)
{
    m_cloud->clearSyncRefusal(setId);
}

bool FlashRepository::isRefusedUnchanged(const FlashSet& set) const
{
    return m_cloud->isRefusedUnchanged(set);
}

std::optional<QString> FlashRepository::syncRefusal(const QString& setId) const
{
    return m_cloud->syncRefusal(setId);
}

int FlashRepository::applyPulledCards(const OrderedMap<QString, QList<FlashCard>>& pulled)
{
    return m_cloud->applyPulledCards(pulled);
}

bool FlashRepository::setCardAttachments(const QString& setId, const QString& cardId,
                                         const QList<CardAttachment>& attachments)
{
    // Since the card is not stamped, recording attachments does not make it look newly edited.
    return m_cloud->setCardAttachments(setId, cardId, attachments);
}

bool FlashRepository::installCloudLibrary(const QList<FlashFolder>& folders,
                                          const QList<FlashSet>& sets)
{
    return m_cloud->installCloudLibrary(folders, sets);
}

void FlashRepository::applyFlaggedCardIds(const QSet<QString>& flagged)
{
    m_cloud->applyFlaggedCardIds(flagged);
}

int FlashRepository::stampRatedCards(const Timestamp& now)
{
    return m_cloud->stampRatedCards(now);
}

void FlashRepository::applyOwnFolderRow(const Json& row)
{
    // Rows are handed on as received; this class neither checks nor parses them.
    m_cloud->applyOwnFolderRow(row);
}

void FlashRepository::applyOwnFolderDelete(const QString& folderId)
{
    m_cloud->applyOwnFolderDelete(folderId);
}

void FlashRepository::applyOwnDeckRow(const Json& row)
{
    m_cloud->applyOwnDeckRow(row);
}

void FlashRepository::applyOwnDeckDelete(const QString& setId)
{
    // Sets and backend decks share one id, so a deck's id is used directly as the set's id.
    m_cloud->applyOwnDeckDelete(setId);
}

void FlashRepository::applyOwnCardRow(const Json& row)
{
    m_cloud->applyOwnCardRow(row);
}

void FlashRepository::applyOwnCardDelete(const QString& setId, const QString& cardId)
{
    m_cloud->applyOwnCardDelete(setId, cardId);
}

// ---- Sets

std::shared_ptr<FlashSet> FlashRepository::createSet(const QString& name, NewSetFields fields)
{
    return m_setOps->createSet(name, std::move(fields));
}

void FlashRepository::updateSet(const QString& setId, const SetChanges& changes)
{
    m_setOps->updateSet(setId, changes);
}

QCoro::Task<> FlashRepository::deleteSet(QString setId)
{
    // The id is taken by value and moved along because the deletion may go on after this call has
    // returned, when the caller's string may be gone.
    return m_setOps->deleteSet(std::move(setId));
}

std::shared_ptr<FlashSet> FlashRepository::duplicateSet(const QString& setId)
{
    return m_setOps->duplicateSet(setId);
}

void FlashRepository::reorderSets(const QStringList& setIds)
{
    m_setOps->reorderSets(setIds);
}

void FlashRepository::updateAverageGood(const QString& setId, std::optional<double> milliseconds)
{
    m_setOps->updateAverageGood(setId, milliseconds);
}

QCoro::Task<> FlashRepository::publishSet(QString setId, bool isPublic)
{
    return m_setOps->publishSet(std::move(setId), isPublic);
}

QCoro::Task<> FlashRepository::setShowInLanguageApp(QString setId, bool show)
{
    return m_setOps->setShowInLanguageApp(std::move(setId), show);
}

// ---- Cards

FlashCard FlashRepository::addCardToSet(const QString& setId, const QString& question,
                                        const QString& answer, QList<CardAttachment> attachments,
                                        QStringList options, std::optional<FlashTable> table)
{
    return m_setOps->addCardToSet(setId, question, answer, std::move(attachments),
                                  std::move(options), std::move(table));
}

QList<FlashCard> FlashRepository::addCardsToSet(const QList<CardRecord>& records,
                                                const QString& setId)
{
    // The records come first and the set id second, the other way round from addCardToSet.
    return m_setOps->addCardsToSet(records, setId);
}

void FlashRepository::updateCard(const QString& setId, const QString& cardId,
                                 const QString& question, const QString& answer,
                                 std::optional<QList<CardAttachment>> attachments,
                                 std::optional<QStringList> options,
                                 std::optional<FlashTable> table)
{
    // Left out and empty are different: no value keeps the card's attachments or options, while an
    // empty list is passed on as the new value.
    m_setOps->updateCard(setId, cardId, question, answer, std::move(attachments),
                         std::move(options), std::move(table));
}

void FlashRepository::removeCards(const QString& setId, const QStringList& cardIds)
{
    m_setOps->removeCards(setId, cardIds);
}

void FlashRepository::moveCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                                const QString& targetSetId)
{
    // Source and target are both strings, so swapping them compiles; the source comes first, here
    // and in copyCards.
    m_setOps->moveCards(cardIds, sourceSetId, targetSetId);
}

void FlashRepository::copyCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                                const QString& targetSetId)
{
    m_setOps->copyCards(cardIds, sourceSetId, targetSetId);
}

void FlashRepository::toggleFlag(const QString& setId, const QString& cardId)
{
    m_setOps->toggleFlag(setId, cardId);
}

void FlashRepository::updateCardStatus(const QString& setId, const QString& cardId,
                                       CardStatus status)
{
    m_setOps->updateCardStatus(setId, cardId, status);
}

void FlashRepository::updateCardReview(const QString& setId, const QString& cardId,
                                       const Timestamp& nextReviewDate, std::int64_t reviewInterval)
{
    m_setOps->updateCardReview(setId, cardId, nextReviewDate, reviewInterval);
}

void FlashRepository::rateCards(const QString& setId, const QList<CardRating>& ratings,
                                std::optional<double> averageGoodMs)
{
    // Preferred to single updates after a study run: 20 rated cards would take 40 calls of
    // updateCardStatus and updateCardReview, but are one change here.
    m_setOps->rateCards(setId, ratings, averageGoodMs);
}

QCoro::Task<> FlashRepository::updateCardMnemonicImage(QString setId, QString cardId,
                                                       std::optional<QString> url)
{
    return m_setOps->updateCardMnemonicImage(std::move(setId), std::move(cardId), std::move(url));
}

QCoro::Task<> FlashRepository::updateCardSavedHints(QString setId, QString cardId,
                                                    QStringList hints)
{
    return m_setOps->updateCardSavedHints(std::move(setId), std::move(cardId), std::move(hints));
}

QCoro::Task<> FlashRepository::updateCardAiVerdict(QString setId, QString cardId, QString verdict,
                                                   QString note)
{
    // The verdict comes before the note, while LibraryBackend::setCardAiVerdict takes the note
    // first. Both are strings, so a mix-up compiles without complaint.
    return m_setOps->updateCardAiVerdict(std::move(setId), std::move(cardId), std::move(verdict),
                                         std::move(note));
}

QCoro::Task<CardAttachment> FlashRepository::saveAttachment(QString fileName, AttachmentSide side,
                                                            QString sourcePath, AttachmentType type)
{
    // The returned attachment belongs to no card yet; it joins the library when it is passed to an
    // operation such as addCardToSet or updateCard.
    return m_setOps->saveAttachment(std::move(fileName), side, std::move(sourcePath), type);
}

// ---- Folders

std::shared_ptr<FlashFolder> FlashRepository::createFolder(const NewFolderFields& fields)
{
    return m_folderOps->createFolder(fields);
}

void FlashRepository::updateFolder(const QString& folderId, const FolderChanges& changes)
{
    m_folderOps->updateFolder(folderId, changes);
}

bool FlashRepository::moveFolder(const QString& folderId, const std::optional<QString>& parentId)
{
    // With folder A above B and B above C, moving A under C would close a loop and returns false;
    // moving C directly under A is allowed.
    return m_folderOps->moveFolder(folderId, parentId);
}

void FlashRepository::deleteFolder(const QString& folderId)
{
    // Listeners of folderDeleted run before this returns, through the relay made in the
    // constructor; changed() follows from the event loop.
    m_folderOps->deleteFolder(folderId);
}

void FlashRepository::reorderFolders(const QStringList& folderIds)
{
    m_folderOps->reorderFolders(folderIds);
}

} // namespace tavora
