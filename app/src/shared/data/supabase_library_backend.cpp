/*
 * Keeps the local card library and the cloud in step. syncToCloud lets one run go at a time and
 * repeats it when requests came in meanwhile; a run sends pending flags and deletes first, then
 * files, rows, collaborators' changes and attachment data. loadLibrary shares m_loading,
 * m_inFlight and m_rerun with it, so that a load and a run do not overlap. The repository is
 * looked up late and can vanish during a co_await, so it is checked again afterwards. The
 * remaining calls pass to the sync engine, the uploader or the immediate writes.
 */
#include "src/shared/data/supabase_library_backend.h"

#include <algorithm>
#include <qcoro/qcorosignal.h>

#include "src/core/async.h"
#include "src/core/json.h"
#include "src/core/log.h"
#include "src/core/preferences.h"
#include "src/shared/data/attachments/attachment_uploader.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/library_backend/immediate_writes.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The immediate writes get a function for the user id, not a value, so a write asks who is signed
// in at the time it needs to know.
SupabaseLibraryBackend::SupabaseLibraryBackend(Clock& clock, Preferences& preferences,
                                               BackendClient& client, SupabaseSync& sync,
                                               std::unique_ptr<AttachmentUploader> uploader,
                                               LazyPeer<FlashRepository> repository)
    : m_clock(clock), m_preferences(preferences), m_client(client), m_sync(sync),
      m_uploader(std::move(uploader)), m_findRepository(std::move(repository)),
      m_writes(std::make_unique<ImmediateWrites>(client, clock, [this] { return userId(); }))
{
    connect(&m_client, &BackendClient::authStateChanged, this, [this](AuthEvent event) {
        // Stored before the signal goes out, so a slot that asks for the last event gets this one.
        m_lastAuthEvent = event;
        emit authStateChanged(event);
    });
}

SupabaseLibraryBackend::~SupabaseLibraryBackend()
{
    // Both timer callbacks capture this, so neither may fire once the object is gone.
    m_clock.cancel(m_retryTimer);
    m_clock.cancel(m_statusTimer);
}

std::optional<QString> SupabaseLibraryBackend::userId() const
{
    return m_sync.userId();
}

// Asks the finder until it yields a repository and then keeps the answer. Code that resumes after
// a wait reads m_repository instead, so that it notices when the repository has gone and does not
// look for another.
FlashRepository* SupabaseLibraryBackend::repository()
{
    if (!m_repository && m_findRepository)
        m_repository = m_findRepository();
    return m_repository.data();
}

// ---- The sync runner

namespace {

// Whether at least one attachment of the set still has to be uploaded; runSync uses it to decide
// on a second run.
bool hasLocalAttachments(const FlashSet& set)
{
    for (const FlashCard& card : set.cards)
        for (const CardAttachment& attachment : card.attachments)
            if (!attachment.isUploaded)
                return true;
    return false;
}

} // namespace

void SupabaseLibraryBackend::requestSync()
{
    detach(syncToCloud(), QStringLiteral("_syncToCloud"));
}

// Starts a run, or leaves a note for later. Signed out or before the library is loaded it does
// nothing; offline it only shows that status. The outcome of the runs decides the online state,
// the status shown and the retry timer, and a failure is logged here, not passed on.
QCoro::Task<> SupabaseLibraryBackend::syncToCloud()
{
    if (!isAuthenticated())
        co_return;
    FlashRepository* repo = repository();
    // Before the library is loaded there is nothing to push; its load asks again.
    if (!repo || !repo->isInitialized())
        co_return;
    if (!repo->isOnline()) {
        if (repo->syncStatus() != SyncStatus::offline)
            repo->setSyncStatus(SyncStatus::offline);
        co_return;
    }
    // A flag and not a counter: three requests during one run lead to one more run, which covers
    // them all. During a load, loadLibrary reads the flag when it is done.
    if (m_loading || m_inFlight) {
        m_rerun = true;
        co_return;
    }
    m_inFlight = true;
    repo->setSyncStatus(SyncStatus::syncing);

    // The object can be destroyed while a run is suspended; alive is a local, so it can be tested
    // without touching members.
    const ObjectGuard alive(this);
    std::optional<QString> failure;
    try {
        auto run = runSync();
        co_await run;
        // Requests made during a run (the extra ones included) are each answered by a later run.
        while (alive && m_rerun) {
            // Cleared before the run starts, so a request that arrives during it sets the flag
            // again and gets another run.
            m_rerun = false;
            auto again = runSync();
            co_await again;
        }
    } catch (...) {
        failure = rest_requests::caughtErrorText();
    }
    if (!alive)
        co_return;
    // Must be false before runsEnded goes out: loadLibrary waits for that signal and tests
    // m_inFlight again. After a failure the noted requests are dropped too, and the retry takes
    // their place.
    m_inFlight = false;
    m_rerun = false;
    emit runsEnded();
    repo = m_repository.data();
    if (!repo)
        co_return;
    Clock& clock = m_clock;
    if (!failure) {
        repo->setOnline(true);
        // A success makes a waiting retry pointless, and the next failure starts again from the
        // shortest delay.
        clock.cancel(std::exchange(m_retryTimer, 0));
        m_retryDelay = kFirstRetryDelay;
        repo->setSyncStatus(SyncStatus::synced);
        clock.cancel(m_statusTimer);
        // The synced status is shown for a while and then turns idle, but only if it is still
        // synced: a run started meanwhile has set syncing, which must stay.
        m_statusTimer = clock.schedule(kSyncedShownFor, this, [this] {
            m_statusTimer = 0;
            if (m_repository && m_repository->syncStatus() == SyncStatus::synced)
                m_repository->setSyncStatus(SyncStatus::idle);
        });
    } else {
        logLine(LogKind::Failure, QStringLiteral("_syncToCloud failed: ") + *failure);
        // With the repository offline, syncToCloud turns requests away, so failing runs do not
        // pile up; the retry sets it online again.
        repo->setOnline(false);
        repo->setSyncStatus(SyncStatus::offline);
        scheduleOfflineRetry();
    }
}

// Arranges one more attempt after m_retryDelay. The delay doubles when the timer fires, so
// failures in a row wait one, two, then four times kFirstRetryDelay and so on, up to
// kLongestRetryDelay; a successful run resets it.
void SupabaseLibraryBackend::scheduleOfflineRetry()
{
    Clock& clock = m_clock;
    // Drops an earlier timer, so at most one retry is waiting.
    clock.cancel(m_retryTimer);
    m_retryTimer = clock.schedule(m_retryDelay, this, [this] {
        m_retryTimer = 0;
        m_retryDelay = std::clamp(m_retryDelay * 2, kFirstRetryDelay, kLongestRetryDelay);
        FlashRepository* repo = m_repository.data();
        // If something else has set the repository online in the meantime, there is nothing to do.
        if (repo && !repo->isOnline()) {
            // Has to come before the request, because syncToCloud returns at once while the
            // repository is offline.
            repo->setOnline(true);
            requestSync();
        }
    });
}

// One full exchange with the backend. A failed card or deck delete is logged and left for a later
// run; an error that escapes the steps is reported through runFinished(false) and rethrown, which
// makes syncToCloud go offline. When the repository goes away midway, the run ends quietly without
// that signal.
QCoro::Task<> SupabaseLibraryBackend::runSync()
{
    const ObjectGuard alive(this);
    bool succeeded = false;
    try {
        FlashRepository* repo = repository();
        if (!repo)
            co_return;
        // Every await may outlive the repository (engine shutdown).
        const auto gone = [this, &alive] { return !alive || !m_repository; };

        if (!repo->pendingFlagChanges().isEmpty()) {
            auto sending = m_sync.sendFlagChanges(repo->pendingFlagChanges());
            const OrderedMap<QString, bool> sent = co_await sending;
            if (gone())
                co_return;
            // Only what the backend reports as sent is dropped from the pending changes; the rest
            // waits for a later run.
            repo->dropSentFlagChanges(sent);
            auto saving = repo->save();
            co_await saving;
            if (gone())
                co_return;
        }

        if (!repo->pendingCardDeletes().isEmpty()) {
            // A copy, because dropping an id changes the pending list while the loop runs, and new
            // deletes may be added during a wait.
            const QList<QString> ids = repo->pendingCardDeletes().items();
            for (const QString& id : ids) {
                try {
                    auto deleting = m_sync.deleteCard(id);
                    co_await deleting;
                    if (gone())
                        co_return;
                    repo->dropPendingCardDelete(id);
                } catch (...) {
                    // The error may arrive after a shutdown, so this check comes before the loop
                    // goes on with repo.
                    if (gone())
                        co_return;
                    logLine(LogKind::Warning, QStringLiteral("Pending card delete failed for ") +
                                                  id + QStringLiteral(" (will retry): ") +
                                                  rest_requests::caughtErrorText());
                }
            }
            auto saving = repo->save();
            co_await saving;
            if (gone())
                co_return;
        }

        if (!repo->pendingDeckDeletes().isEmpty()) {
            const QList<QString> ids = repo->pendingDeckDeletes().items();
            for (const QString& id : ids) {
                try {
                    // As with cards, one deck that cannot be deleted does not keep the others from
                    // being tried, and its id stays pending.
                    auto deleting = m_sync.deleteDeck(id);
                    co_await deleting;
                    if (gone())
                        co_return;
                    repo->dropPendingDeckDelete(id);
                } catch (...) {
                    if (gone())
                        co_return;
                    logLine(LogKind::Warning, QStringLiteral("Pending deck delete failed for ") +
                                                  id + QStringLiteral(" (will retry): ") +
                                                  rest_requests::caughtErrorText());
                }
            }
            auto saving = repo->save();
            co_await saving;
            if (gone())
                co_return;
        }

        if (!repo->pendingFolderDeletes().isEmpty()) {
            const QList<QString> ids = repo->pendingFolderDeletes().items();
            for (const QString& id : ids) {
                // A folder delete reports a refusal as false, which keeps the id pending. An
                // exception is not caught here and ends the run, unlike with cards and decks.
                auto deleting = m_sync.deleteFolder(id);
                const bool deleted = co_await deleting;
                if (gone())
                    co_return;
                if (deleted)
                    repo->dropPendingFolderDelete(id);
            }
            auto saving = repo->save();
            co_await saving;
            if (gone())
                co_return;
        }

        // Finds decks that were deleted on another device: with a, b and c pushed earlier and only
        // a and c in the answer, b is removed here. Sets that were never pushed must not be asked
        // about, since their absence means nothing. This comes before the push, which could
        // otherwise write a deleted deck again.
        const QStringList pushedIds = repo->syncedOwnSetIds();
        if (!pushedIds.isEmpty()) {
            auto asking = m_sync.fetchExistingDeckIds(pushedIds);
            const QSet<QString> existing = co_await asking;
            if (gone())
                co_return;
            QSet<QString> goneIds;
            for (const QString& id : pushedIds) {
                if (existing.contains(id))
                    continue;
                logLine(LogKind::Deletion, QStringLiteral("_runSync: deck ") + id +
                                               QStringLiteral(" deleted on another device — "
                                                              "removing locally"));
                goneIds.insert(id);
            }
            if (repo->removeSetsDeletedElsewhere(goneIds))
                repo->saveLocalOnly(
                    LibraryChange::of(LibraryChange::setsAdded | LibraryChange::folders)
                        .addSets(QStringList(goneIds.begin(), goneIds.end())));
        }

        // The backend takes a deck's files only once the deck row exists: a set that was
        // never pushed uploads its files in a second run right after this one.
        QList<FlashSet> uploadable;
        bool waitingForDeckRows = false;
        for (const FlashSet& set : repo->syncableSets()) {
            // A set that is new to the backend calls for a second run only if it has files to
            // upload; without any, this run's push is enough.
            if (repo->syncedDeckIds().contains(set.id))
                uploadable.append(set);
            else
                waitingForDeckRows = waitingForDeckRows || hasLocalAttachments(set);
        }
        auto uploading = uploadAttachmentsForSets(uploadable);
        const bool uploaded = co_await uploading;
        if (gone())
            co_return;
        if (uploaded)
            repo->saveLocalOnly(LibraryChange::of(LibraryChange::attachments));

        logLine(LogKind::Upload, QStringLiteral("_syncToCloud: starting deck/card sync"));
        // A set the backend refused for its content waits for a change: unchanged, it would
        // only be refused again.
        QList<FlashSet> sets = repo->syncableSets();
        sets.removeIf([repo](const FlashSet& set) { return repo->isRefusedUnchanged(set); });
        // Taken before the push starts: an edit made while the push is under way is then later
        // than this mark.
        const Timestamp pushedAt = m_clock.now();
        auto pushing = m_sync.pushLibrary(repo->syncableFolders(), sets);
        const LibraryPush push = co_await pushing;
        if (gone())
            co_return;
        const PullResult& pulled = push.pulled;
        QStringList setIds;
        for (const FlashSet& set : sets)
            setIds.append(set.id);
        repo->markPushed(setIds, pushedAt);
        // The loop in syncToCloud picks this up and runs again; by then the deck rows have been
        // pushed and their files can follow.
        if (waitingForDeckRows)
            m_rerun = true;
        const int applied = repo->applyPulledCards(pulled);
        if (!pulled.isEmpty())
            logLine(LogKind::Pull, QStringLiteral(" _syncToCloud: applied %1 cloud-newer cards "
                                                  "locally")
                                       .arg(applied));
        // Comes after the push, so edits made here have reached the backend before the
        // collaborators' rows are read.
        auto taking = takeCollaboratorChanges(sets);
        co_await taking;
        if (gone())
            co_return;
        auto saving = repo->save();
        co_await saving;
        if (gone())
            co_return;

        logLine(LogKind::Upload, QStringLiteral("_syncToCloud: starting attachment metadata sync"));
        // Copies of the repository's current sets, including those left out of the push as
        // refused; being copies, they stay valid through the wait.
        QList<FlashSet> ownSets;
        for (const auto& set : repo->sets())
            ownSets.append(*set);
        auto rewriting = m_sync.syncCardAttachments(ownSets);
        const QHash<QString, QString> labelsRefused = co_await rewriting;
        if (gone())
            co_return;
        // Needs both answers, because a set may be refused for its rows, for its attachment data,
        // or for both.
        markRefusals(sets, push.refused, ownSets, labelsRefused);

        auto collaborating = syncCollaborativeCopies();
        co_await collaborating;
        if (gone())
            co_return;

        // Saved a second time because the steps since the last save may have changed refusal marks
        // and collaborative copies.
        auto finalSave = repo->save();
        co_await finalSave;
        succeeded = true;
    } catch (...) {
        logPlain(QStringLiteral("Cloud sync failed: ") + rest_requests::caughtErrorText());
        // Listeners hear of the failure before the exception goes on to syncToCloud, which handles
        // the status and the retry.
        if (alive)
            emit runFinished(false);
        throw;
    }
    if (alive)
        emit runFinished(succeeded);
}

// Turns the two refusal lists of a run into marks on the sets; a refusal of the rows takes
// precedence. With A, B and C pushed, A refused in both lists and B only in the second, A is
// marked with the reason for its rows, B with the second reason, and C loses any mark.
void SupabaseLibraryBackend::markRefusals(const QList<FlashSet>& pushed,
                                          const QHash<QString, QString>& rowsRefused,
                                          const QList<FlashSet>& rewritten,
                                          const QHash<QString, QString>& labelsRefused)
{
    FlashRepository* repo = m_repository.data();
    if (!repo)
        return;
    QSet<QString> pushedIds;
    for (const FlashSet& set : pushed) {
        pushedIds.insert(set.id);
        // The set goes along as it was pushed, since the live one may have been edited during the
        // run.
        if (const auto it = rowsRefused.constFind(set.id); it != rowsRefused.cend())
            repo->markSyncRefused(set.id, *it, set);
        else if (!labelsRefused.contains(set.id))
            repo->clearSyncRefusal(set.id);
    }
    // A set left out of the push keeps the mark it has.
    for (const FlashSet& set : rewritten) {
        const auto it = labelsRefused.constFind(set.id);
        // A set outside the push gets this reason only if it has no mark yet, so an older reason
        // is not overwritten.
        if (it != labelsRefused.cend() && !rowsRefused.contains(set.id) &&
            (pushedIds.contains(set.id) || !repo->syncRefusal(set.id)))
            repo->markSyncRefused(set.id, *it, set);
    }
}

// Exchanges changes between each collaborative copy and its origin deck: read the origin, plan
// what to push, upload files, then push and apply the answer. An error is logged and the next copy
// follows, so a broken origin neither blocks the others nor takes the app offline.
QCoro::Task<> SupabaseLibraryBackend::syncCollaborativeCopies()
{
    const ObjectGuard alive(this);
    FlashRepository* repo = m_repository.data();
    if (!repo)
        co_return;
    const QList<FlashSet> copies = repo->collaborativeCopies();
    for (const FlashSet& copy : copies) {
        const QString originId = copy.originSharedId.value_or(QString());
        try {
            // Only what changed here since the origin's rows is pushed: pushing every card
            // would bring back cards deleted elsewhere and undo newer edits of others.
            auto reading = m_sync.fetchCollaborateOrigin(originId);
            const auto origin = co_await reading;
            if (!alive || !m_repository)
                co_return;
            // No origin without an exception means the deck cannot be read; the copy stays as it
            // is.
            if (!origin) {
                logLine(LogKind::Warning, QStringLiteral("collaborate sync skipped for set=") +
                                              copy.id +
                                              QStringLiteral(": origin deck not readable"));
                continue;
            }
            // The list above is a snapshot; the plan must start from the cards as they are after
            // the wait, and a copy removed meanwhile is skipped.
            auto live = m_repository->getSetById(copy.id);
            if (!live)
                continue;
            SupabaseSync::CollaboratePlan plan =
                SupabaseSync::planCollaboratePush(live->cards, *origin);
            // Files attached here travel with their cards: uploaded under the origin's keys.
            QSet<QString> withFiles;
            // Only cards that are about to be pushed are checked, so files on unchanged cards
            // cause no upload here.
            for (const FlashCard& card : std::as_const(plan.push))
                for (const CardAttachment& attachment : card.attachments)
                    if (!attachment.isUploaded)
                        withFiles.insert(card.id);
            if (!withFiles.isEmpty()) {
                auto uploading =
                    m_repository->uploadCollaborateAttachmentsForCards(withFiles, *live);
                co_await uploading;
                if (!alive || !m_repository)
                    co_return;
                // The upload changes the cards in the repository, while the plan still holds them
                // as they were before. The planned cards are therefore replaced by their current
                // versions; one that is no longer there keeps its planned version.
                live = m_repository->getSetById(copy.id);
                if (!live)
                    continue;
                for (FlashCard& card : plan.push)
                    if (const FlashCard* now = live->findCard(card.id))
                        card = *now;
            }
            auto exchanging = m_sync.pushAndPullCollaborate(plan.push, originId);
            const PullResult answer = co_await exchanging;
            if (!alive || !m_repository)
                co_return;
            // The answer is keyed by deck id, and a missing key gives an empty list. The deletions
            // found while planning are applied even then.
            m_repository->applyCollaborateCards(copy.id, answer.value(originId),
                                                plan.deletedInOrigin);
        } catch (...) {
            if (!alive)
                co_return;
            logLine(LogKind::Warning, QStringLiteral("collaborate sync failed for set=") + copy.id +
                                          QStringLiteral(": ") + rest_requests::caughtErrorText());
        }
    }
}

// Brings what collaborators changed in the user's own shared decks into the library: deleted cards
// go, new ones are added, and cards edited here after a deletion are written back. Works deck by
// deck, and an error in one is logged without stopping the rest. The sets are taken by value, so
// they outlive the waits.
QCoro::Task<> SupabaseLibraryBackend::takeCollaboratorChanges(QList<FlashSet> sets)
{
    const ObjectGuard alive(this);
    for (const FlashSet& set : std::as_const(sets)) {
        // Either sign is enough: an active sharer, or a mode that equals collaborate whatever its
        // letter case.
        const bool shared = set.isActiveSharer || set.sharedMode.value_or(QString()).toLower() ==
                                                      QStringLiteral("collaborate");
        if (!shared)
            continue;
        try {
            auto reading = m_sync.fetchCollaborateOrigin(set.id);
            const auto deck = co_await reading;
            if (!alive || !m_repository)
                co_return;
            if (!deck)
                continue;
            // Sorts the origin's rows in two: with a deleted, b live and held here, and c live but
            // unknown, deleted holds a with its time and added holds c. Row b needs nothing.
            QHash<QString, std::optional<Timestamp>> deleted;
            QStringList added;
            for (auto it = deck->cards.cbegin(); it != deck->cards.cend(); ++it) {
                if (it->deleted)
                    deleted.insert(it.key(), it->updatedAt);
                else if (!m_repository->holdsOwnCard(it.key()))
                    added.append(it.key());
            }
            // The times go along so that the repository can tell an edit made after the deletion;
            // cards still in the set after this call are the ones to revive.
            const int dropped = m_repository->dropCardsDeletedInCloud({set.id}, deleted);
            if (dropped > 0)
                logLine(LogKind::Deletion,
                        QStringLiteral("_syncToCloud: removed %1 cards deleted by collaborators "
                                       "from deck %2")
                            .arg(dropped)
                            .arg(set.id));
            // An edit made here after a collaborator's deletion wins: the plain push kept the
            // row marked, so it is written again as a live card.
            QList<FlashCard> revived;
            if (const auto live = m_repository->getSetById(set.id))
                for (const FlashCard& card : live->cards)
                    if (deleted.contains(card.id))
                        revived.append(card);
            if (!revived.isEmpty()) {
                auto reviving = m_sync.pushCardChanges(revived, set.id);
                co_await reviving;
                if (!alive || !m_repository)
                    co_return;
            }
            // Tested only now, because cards may need reviving even when none were added.
            if (added.isEmpty())
                continue;
            // The origin read gave only the ids to add; the cards themselves are fetched just for
            // those.
            auto fetching = m_sync.fetchCards(set.id, added);
            const QList<FlashCard> cards = co_await fetching;
            if (!alive || !m_repository)
                co_return;
            const int appended = m_repository->addCollaboratorCards(set.id, cards);
            if (appended > 0)
                logLine(LogKind::Pull,
                        QStringLiteral(" _syncToCloud: took %1 cards added by collaborators to "
                                       "deck %2")
                            .arg(appended)
                            .arg(set.id));
        } catch (...) {
            if (!alive)
                co_return;
            logLine(LogKind::Warning, QStringLiteral("collaborator changes failed for deck=") +
                                          set.id + QStringLiteral(": ") +
                                          rest_requests::caughtErrorText());
        }
    }
}

// Uploads the attachments of the given sets one at a time and stores the new keys in the
// repository. Returns whether at least one card was changed there, so the caller knows if a local
// save is needed. An upload error is not caught here and ends the run.
QCoro::Task<bool> SupabaseLibraryBackend::uploadAttachmentsForSets(QList<FlashSet> sets)
{
    const ObjectGuard alive(this);
    bool anyChanged = false;
    for (const FlashSet& set : std::as_const(sets)) {
        for (const FlashCard& card : set.cards) {
            if (card.attachments.isEmpty())
                continue;
            QList<CardAttachment> updated;
            bool changed = false;
            for (const CardAttachment& attachment : card.attachments) {
                logPlain(QStringLiteral("📎 upload: deck=") + set.id + QStringLiteral(" card=") +
                         card.id + QStringLiteral(" type=") + attachmentTypeName(attachment.type) +
                         QStringLiteral(" pathLen=") + QString::number(attachment.path.size()) +
                         QStringLiteral(" isData=") +
                         yesNo(attachment.path.startsWith(QStringLiteral("data:"))) +
                         QStringLiteral(" storageKey=") +
                         attachment.storageKey.value_or(QStringLiteral("null")));
                auto uploading =
                    m_uploader->uploadOrSkip(attachment, card.id, set.id, attachment.checksum);
                const std::optional<AttachmentUploadResult> result = co_await uploading;
                if (!alive)
                    co_return false;
                // No result means there was nothing to upload. The attachment is still appended,
                // because updated replaces the card's whole list and a gap would lose it.
                if (!result) {
                    logPlain(QStringLiteral("⏭️  upload: skipped (no change) storageKey=") +
                             attachment.storageKey.value_or(QStringLiteral("null")));
                    updated.append(attachment);
                    continue;
                }
                logLine(LogKind::Success, QStringLiteral("upload: done storageKey=") +
                                              result->storageKey + QStringLiteral(" isUploaded=") +
                                              yesNo(result->isUploaded));
                CardAttachment rebuilt = attachment;
                // From here on the path is the storage key and no longer the local source of the
                // file.
                rebuilt.path = result->storageKey;
                rebuilt.storageKey = result->storageKey;
                // The uploader's answer wins where it has one; a missing value keeps what was
                // known before.
                rebuilt.mimeType = result->mimeType ? result->mimeType : attachment.mimeType;
                rebuilt.byteSize = result->byteSize ? result->byteSize : attachment.byteSize;
                rebuilt.checksum = result->checksum ? result->checksum : attachment.checksum;
                rebuilt.isUploaded = true;
                // An upload that ends with the same values as before is no change, which avoids a
                // needless write and save.
                changed = changed || !attachment.isUploaded ||
                          rebuilt.storageKey != attachment.storageKey ||
                          rebuilt.mimeType != attachment.mimeType ||
                          rebuilt.byteSize != attachment.byteSize ||
                          rebuilt.checksum != attachment.checksum;
                updated.append(std::move(rebuilt));
            }
            if (!changed)
                continue;
            // Only over the list the uploads started from: an edit made meanwhile wins, and
            // the next run uploads again.
            FlashRepository* repo = m_repository.data();
            const FlashSet* live = repo ? repo->getSetById(set.id).get() : nullptr;
            const FlashCard* liveCard = live ? live->findCard(card.id) : nullptr;
            // Example: if the user removes an image while it uploads, the live list differs from
            // the one uploaded, and the result is discarded here.
            if (liveCard && liveCard->attachments == card.attachments &&
                repo->setCardAttachments(set.id, card.id, updated))
                anyChanged = true;
        }
    }
    co_return anyChanged;
}

// ---- Loads and the own-data channel

QCoro::Task<> SupabaseLibraryBackend::loadLibrary()
{
    const ObjectGuard alive(this);
    // Set before waiting, so a sync requested from now on is noted in m_rerun and starts no new
    // run.
    m_loading = true;
    bool pushKept = false;
    std::exception_ptr failure;
    try {
        // The backend's copy is read once this device's pushes are in: a set a run is pushing
        // meanwhile would be missing from an earlier read, and taken for deleted elsewhere.
        // Requests made while loading run after the load.
        while (m_inFlight) {
            // The signal is sent after m_inFlight is cleared, so the loop ends once the run is
            // over.
            auto ended = qCoro(this, &SupabaseLibraryBackend::runsEnded);
            co_await ended;
            if (!alive)
                co_return;
        }
        auto loading = m_sync.loadFromCloud();
        const CloudLibrary library = co_await loading;
        if (alive) {
            if (FlashRepository* repo = repository()) {
                // Tells whether local work was kept that the cloud copy lacks; if so, a sync
                // follows below.
                pushKept = repo->installCloudLibrary(library.folders, library.sets);
                auto saving = repo->save();
                co_await saving;
                if (alive && m_repository) {
                    // Detached, so the load is finished without waiting for the flags, and an
                    // error there does not fail it.
                    detach(loadFlagsFromCloud(), QStringLiteral("loadFlagsFromCloud"));
                    backfillStatusToCloudOnce();
                }
            }
        }
    } catch (...) {
        // Kept and thrown at the end: m_loading must be reset and the noted requests started even
        // when the load fails, or later syncs would stay blocked.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    m_loading = false;
    // Work kept from before the load still has to reach the backend; a run still in flight
    // from before the load does it with its one more run.
    if (m_inFlight) {
        m_rerun = m_rerun || pushKept;
    } else if (m_rerun || pushKept) {
        // Cleared because the sync requested next covers both the noted requests and the kept
        // work.
        m_rerun = false;
        requestSync();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Fetches the flagged card ids and hands them to the repository. An empty set is a valid answer,
// meaning no card is flagged, and is applied; only a missing answer leaves the flags alone.
QCoro::Task<> SupabaseLibraryBackend::loadFlagsFromCloud()
{
    if (!isAuthenticated())
        co_return;
    const ObjectGuard alive(this);
    auto loading = m_sync.loadFlaggedCardIds();
    const std::optional<QSet<QString>> flagged = co_await loading;
    // A failed read says nothing about the flags: the local ones stay.
    if (!alive || !flagged || !m_repository)
        co_return;
    // A set has no fixed order; sorting makes the log lines of two loads comparable.
    QStringList ids(flagged->begin(), flagged->end());
    ids.sort();
    logPlain(QStringLiteral("🚩 loadFlagsFromCloud: %1 flagged card IDs: ").arg(ids.size()) +
             ids.join(QStringLiteral(", ")));
    m_repository->applyFlaggedCardIds(*flagged);
}

// Stamps the rated cards once per preferences store, so that their status is uploaded again.
// Errors are logged and go no further, so they cannot fail the load that calls this.
void SupabaseLibraryBackend::backfillStatusToCloudOnce()
{
    const QString key = QStringLiteral("tv_status_backfill_v1");
    try {
        Preferences& preferences = m_preferences;
        // Without a repository the key stays unset, so a later load can still do the work.
        if (preferences.getBool(key).value_or(false) || !m_repository)
            return;
        const Timestamp now = m_clock.now();
        // Set before the stamping: if that fails, it is not tried again at the next load.
        preferences.setBool(key, true);
        if (m_repository->stampRatedCards(now) > 0)
            logPlain(QStringLiteral("🎨 status backfill: re-uploading rated cards with status"));
    } catch (...) {
        logPlain(QStringLiteral("status backfill failed: ") + rest_requests::caughtErrorText());
    }
}

// Passes rows that change in the user's own data to the repository as they arrive. The handlers
// hold a guarded pointer to it and not this object, so a row that comes after the repository is
// gone is ignored.
void SupabaseLibraryBackend::subscribeOwnData()
{
    QPointer<FlashRepository> repo = repository();
    if (!repo)
        return;
    OwnDataHandlers handlers;
    handlers.onFolderUpsert = [repo](const Json& row) {
        if (repo)
            repo->applyOwnFolderRow(row);
    };
    handlers.onFolderDelete = [repo](const QString& folderId) {
        if (repo)
            repo->applyOwnFolderDelete(folderId);
    };
    handlers.onDeckUpsert = [repo](const Json& row) {
        if (repo)
            repo->applyOwnDeckRow(row);
    };
    handlers.onDeckDelete = [repo](const QString& deckId) {
        if (repo)
            repo->applyOwnDeckDelete(deckId);
    };
    handlers.onCardUpsert = [repo](const Json& row) {
        if (repo)
            repo->applyOwnCardRow(row);
    };
    handlers.onCardDelete = [repo](const QString& deckId, const QString& cardId) {
        if (repo)
            repo->applyOwnCardDelete(deckId, cardId);
    };
    auto subscribing = m_sync.subscribeToOwnData(std::move(handlers));
    // Not awaited: the caller goes on before the subscription is in place.
    detach(std::move(subscribing), QStringLiteral("subscribeToOwnData"));
}

// An error goes to the caller, as with the sharer ids below; fetchLiveDeckCards instead turns it
// into an empty list.
QCoro::Task<QList<FlashSet>> SupabaseLibraryBackend::loadSharedSets()
{
    auto loading = m_sync.loadSharedSets();
    co_return co_await loading;
}

QCoro::Task<QSet<QString>> SupabaseLibraryBackend::loadActiveSharerDeckIds()
{
    auto loading = m_sync.loadActiveSharerDeckIds();
    co_return co_await loading;
}

void SupabaseLibraryBackend::subscribeToDeckShares(std::function<void()> onChange)
{
    m_sync.subscribeToDeckShares(std::move(onChange));
}

// A failure gives an empty list, which the caller cannot tell from a deck without cards; only the
// log shows the difference.
QCoro::Task<QList<FlashCard>> SupabaseLibraryBackend::fetchLiveDeckCards(QString deckId)
{
    // Cards the sender's collaborators deleted must not reach a received copy.
    try {
        auto fetching = m_sync.pullCollaborateChanges(deckId);
        co_return co_await fetching;
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("fetchLiveDeckCards failed: ") + rest_requests::caughtErrorText());
    }
    co_return QList<FlashCard>();
}

// Uploads one attachment outside a run, by the same uploader call. No result means the upload was
// skipped; nothing is stored in the repository here, so the caller has to keep the new key.
QCoro::Task<std::optional<AttachmentUploadResult>>
SupabaseLibraryBackend::uploadAttachment(CardAttachment attachment, QString cardId, QString deckId,
                                         std::optional<QString> checksum)
{
    auto uploading = m_uploader->uploadOrSkip(attachment, cardId, deckId, checksum);
    co_return co_await uploading;
}

// ---- Deletes

QCoro::Task<> SupabaseLibraryBackend::deleteDeck(QString deckId)
{
    // Goes to the backend at once. The pending deletes are not touched and an error reaches the
    // caller, who has to see to a later attempt.
    auto deleting = m_sync.deleteDeck(deckId);
    co_await deleting;
}

QCoro::Task<bool> SupabaseLibraryBackend::deleteCardCollaborate(QString cardId,
                                                                QString originDeckId)
{
    // The answer is the engine's own, passed on unchanged; an exception reaches the caller too.
    auto deleting = m_sync.deleteCardCollaborate(cardId, originDeckId);
    co_return co_await deleting;
}

// ---- Single-field writes

QCoro::Task<> SupabaseLibraryBackend::setCardMnemonicImage(QString cardId,
                                                           std::optional<QString> url)
{
    // Not a coroutine: it returns the task of m_writes, as the writes below do. They bypass the
    // sync runner, so a run in progress or an offline status does not hold them back here.
    return m_writes->setCardMnemonicImage(std::move(cardId), std::move(url));
}

QCoro::Task<> SupabaseLibraryBackend::setCardSavedHints(QString cardId, QStringList hints)
{
    return m_writes->setCardSavedHints(std::move(cardId), std::move(hints));
}

QCoro::Task<> SupabaseLibraryBackend::setCardAiVerdict(QString cardId, QString note,
                                                       QString verdict)
{
    return m_writes->setCardAiVerdict(std::move(cardId), std::move(note), std::move(verdict));
}

QCoro::Task<> SupabaseLibraryBackend::setPublished(QString deckId, bool isPublic)
{
    return m_writes->setPublished(std::move(deckId), isPublic);
}

QCoro::Task<> SupabaseLibraryBackend::setShowInLanguageApp(QString deckId, bool show)
{
    return m_writes->setShowInLanguageApp(std::move(deckId), show);
}

QCoro::Task<> SupabaseLibraryBackend::recordCardReview(QString cardId, QString deckId,
                                                       int durationSeconds, bool isCorrect)
{
    return m_writes->recordCardReview(std::move(cardId), std::move(deckId), durationSeconds,
                                      isCorrect);
}

} // namespace tavora
