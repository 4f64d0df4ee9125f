/*
 * Brings other users' sets and cards into the library and keeps own copies of shared decks in step
 * with their origin. Received sets are replaced as a whole, while own copies are merged card by
 * card, with the updatedAt times settling conflicts in the collaborate merge. The card merges
 * return how many cards they touched and stay silent at zero; some save themselves, others only
 * notify. Loading the received sets also subscribes to deck shares, and each event from there
 * starts another load. Library state is looked up after a wait rather than before it, since it may
 * change meanwhile.
 */
#include "src/shared/data/repository/sharing_merge.h"

#include <QPointer>
#include <exception>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/own_data_merge.h"
#include "src/shared/data/repository/library_state.h"

namespace tavora {

namespace {

// Tells whether a sender's card differs in text, ignoring case and outer spaces: " Paris " and
// "paris" count as equal. Attachments are left out, so a change of files alone does not show.
QString comparable(const FlashCard& card)
{
    return card.question.trimmed().toLower() + u'|' + card.answer.trimmed().toLower();
}

} // namespace

SharingMerge::SharingMerge(LibraryState& state, LibraryBackend& backend)
    : m_state(state), m_backend(backend)
{
}

SharingMerge::~SharingMerge() = default;

void SharingMerge::markAsActiveSharer(const QString& setId)
{
    // Recorded even when no own set has this id. The next loadSharedSetsFromCloud replaces the
    // whole collection with the backend's.
    m_state.activeSharerDeckIds.insert(setId);
    if (const auto set = m_state.sets.value(setId))
        set->isActiveSharer = true;
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::sharing, {setId}));
}

std::shared_ptr<FlashSet> SharingMerge::getSetByOrigin(const QString& deckId) const
{
    // Searches the own sets one by one and gives the first match in the map's order, or nullptr.
    for (const auto& entry : m_state.sets)
        if (entry.second->originSharedId == deckId)
            return entry.second;
    return nullptr;
}

// Takes over changed texts and new cards from the sender's deck, but never removes a card the
// sender no longer has. A result of 0 may mean a wrong mode, nothing fetched, no such set or
// nothing to change; the log tells them apart.
QCoro::Task<int> SharingMerge::updateLoadedSharedCopy(QString localSetId, QString mode,
                                                      QString senderDeckId)
{
    const ObjectGuard alive(this);
    if (mode.toLower() != QStringLiteral("share")) {
        logLine(LogKind::Info, QStringLiteral("updateSharedCopy: mode ") + mode +
                                   QStringLiteral(" does not support add-only updates"));
        co_return 0;
    }
    auto fetching = m_backend.fetchLiveDeckCards(senderDeckId);
    const QList<FlashCard> senderCards = co_await std::move(fetching);
    if (!alive)
        co_return 0;
    // No cards may just mean being offline, so the copy is left as it is.
    if (senderCards.isEmpty()) {
        logLine(LogKind::Warning,
                QStringLiteral("updateSharedCopy: No sender cards fetched (offline or empty)"));
        co_return 0;
    }
    // Looked up only after the wait, so a set deleted in the meantime is found missing here.
    const auto set = m_state.sets.value(localSetId);
    if (!set) {
        logLine(LogKind::Warning,
                QStringLiteral("updateSharedCopy: Local set not found: ") + localSetId);
        co_return 0;
    }
    int count = 0;
    QSet<QString> localIds;
    for (const FlashCard& card : set->cards)
        localIds.insert(card.id);
    // Overwrites just the text and the files, so the user's own review state on the card survives.
    // This pass comes before the appending one, which may move the cards in memory and with them
    // what findCard points to.
    for (const FlashCard& sender : senderCards) {
        FlashCard* local = set->findCard(sender.id);
        if (!local || comparable(*local) == comparable(sender))
            continue;
        local->question = sender.question;
        local->answer = sender.answer;
        local->attachments = sender.attachments;
        ++count;
    }
    for (const FlashCard& sender : senderCards) {
        if (localIds.contains(sender.id))
            continue;
        set->cards.append(sender);
        // Noted at once, so a card the sender lists twice is added only once.
        localIds.insert(sender.id);
        ++count;
    }
    if (count == 0) {
        logPlain(QStringLiteral("\u2139\uFE0F updateSharedCopy: Local copy already up to date"));
        co_return 0;
    }
    // Saved and notified separately instead of through saveAndNotify, which would also ask for a
    // sync.
    auto saving = m_state.save();
    co_await std::move(saving);
    // The cards were already changed, so the count is returned even though nobody is left to
    // notify.
    if (!alive)
        co_return count;
    m_state.notify(
        LibraryChange::of(LibraryChange::cards | LibraryChange::attachments, {localSetId}));
    logLine(LogKind::Success, QStringLiteral("updateSharedCopy: %1 cards updated/added in local "
                                             "set %2")
                                  .arg(count)
                                  .arg(localSetId));
    co_return count;
}

void SharingMerge::startSharedRealtime()
{
    if (!m_backend.isAuthenticated())
        return;
    // The backend keeps the callback and may call it after this object is gone; the QPointer is
    // null by then.
    QPointer<SharingMerge> self(this);
    m_backend.subscribeToDeckShares([self] {
        if (self)
            detach(self->loadSharedSetsFromCloud(), QStringLiteral("loadSharedSetsFromCloud"));
    });
}

QCoro::Task<> SharingMerge::uploadCollaborateAttachmentsForCards(QSet<QString> cardIds,
                                                                 FlashSet set)
{
    if (!m_backend.isAuthenticated())
        co_return;
    const ObjectGuard alive(this);
    // Files of a copy are stored under the origin deck's id, not the copy's: a set L with origin O
    // uploads to O. A set without an origin uses its own id.
    const QString storageDeckId = set.originSharedId.value_or(set.id);
    bool anyChanged = false;
    for (const FlashCard& card : std::as_const(set.cards)) {
        if (!cardIds.contains(card.id) || card.attachments.isEmpty())
            continue;
        QList<CardAttachment> updated;
        bool changed = false;
        for (const CardAttachment& attachment : card.attachments) {
            auto uploading =
                m_backend.uploadAttachment(attachment, card.id, storageDeckId, attachment.checksum);
            const std::optional<AttachmentUploadResult> result = co_await std::move(uploading);
            if (!alive)
                co_return;
            // An upload without a result keeps the attachment in its place in the list, so the
            // card does not lose it, and the others go on.
            if (!result) {
                updated.append(attachment);
                continue;
            }
            // What the upload does not report stays as it was.
            CardAttachment rebuilt = attachment.copyWith({
                .path = result->storageKey,
                .storageKey = result->storageKey,
                .mimeType = result->mimeType,
                .byteSize = result->byteSize,
                .checksum = result->checksum,
                .isUploaded = true,
            });
            // A file already marked as uploaded that comes back under the same key is no change,
            // so repeating the upload causes no write.
            changed =
                changed || !attachment.isUploaded || rebuilt.storageKey != attachment.storageKey;
            updated.append(std::move(rebuilt));
        }
        if (!changed)
            continue;
        // Applied to the repository's set, not the caller's copy of it.
        if (FlashCard* target = m_state.ownCard(set.id, card.id)) {
            // The card was looked up again after the uploads, as it may have been moved or deleted
            // during the waits. Its whole attachment list is replaced.
            target->attachments = updated;
            anyChanged = true;
        }
    }
    // One save after all cards, and no notice to listeners.
    if (anyChanged) {
        auto saving = m_state.save();
        co_await std::move(saving);
    }
}

QStringList SharingMerge::installSharedSets(const QList<FlashSet>& sets)
{
    // Starts with the ids held before, so sets that drop out are reported too. With a, b replaced
    // by b, c the list is a, b, b, c.
    QStringList touched = m_state.sharedSets.keys();
    m_state.sharedSets.clear();
    for (const FlashSet& set : sets) {
        // Each set gets a new object, so pointers handed out earlier keep showing the old values.
        m_state.sharedSets.insert(set.id, std::make_shared<FlashSet>(set));
        touched.append(set.id);
    }
    return touched;
}

void SharingMerge::notifySharing(const QStringList& touched)
{
    // A change without ids would stand for every set; with none touched there is none.
    if (!touched.isEmpty())
        m_state.notify(
            LibraryChange::of(LibraryChange::sharing | LibraryChange::setsAdded).addSets(touched));
}

void SharingMerge::replaceSharedSets(const QList<FlashSet>& sets)
{
    notifySharing(installSharedSets(sets));
}

QCoro::Task<> SharingMerge::loadSharedSetsFromCloud()
{
    const ObjectGuard alive(this);
    // Errors end in the log and not with the caller. The sets are installed only after both
    // requests have succeeded, so a failed load leaves the received ones in place.
    try {
        const bool signedIn = m_backend.isAuthenticated();
        logLine(LogKind::Info,
                QStringLiteral("FlashRepository.loadSharedSetsFromCloud: Checking config..."));
        logPlain(QStringLiteral("   isConfigured=true, isAuthenticated=") +
                 (signedIn ? QStringLiteral("true") : QStringLiteral("false")));
        if (!signedIn) {
            logLine(LogKind::Failure,
                    QStringLiteral("Supabase not configured or not authenticated"));
            co_return;
        }
        logLine(LogKind::Info,
                QStringLiteral("FlashRepository.loadSharedSetsFromCloud: Fetching..."));
        // Both requests are under way before either is awaited.
        auto setsLoad = m_backend.loadSharedSets();
        auto idsLoad = m_backend.loadActiveSharerDeckIds();
        const QList<FlashSet> sets = co_await std::move(setsLoad);
        const QSet<QString> ids = co_await std::move(idsLoad);
        if (!alive)
            co_return;
        m_state.activeSharerDeckIds = ids;
        // The notice names the received sets and the own sets whose sharing flag turned.
        QStringList touched;
        // The flag is compared before it is overwritten; the other way round no own set would ever
        // be reported.
        for (const auto& entry : m_state.sets) {
            const bool sharing = ids.contains(entry.first);
            if (entry.second->isActiveSharer != sharing)
                touched.append(entry.first);
            entry.second->isActiveSharer = sharing;
        }
        touched.append(installSharedSets(sets));
        logLine(LogKind::Success,
                QStringLiteral("Loaded %1 shared sets, %2 active-sharer decks from cloud")
                    .arg(m_state.sharedSets.size())
                    .arg(ids.size()));
        for (const auto& entry : m_state.sharedSets)
            logPlain(QStringLiteral("  \U0001F535 Shared: id=") + entry.first +
                     QStringLiteral(", name=") + entry.second->name + QStringLiteral(", mode=") +
                     entry.second->sharedMode.value_or(QStringLiteral("null")));
        // Reached only after a load that worked. The subscription's callback runs this method
        // again.
        startSharedRealtime();
        notifySharing(touched);
    } catch (const std::exception& error) {
        logLine(LogKind::Failure, QStringLiteral("Failed to load shared sets from cloud: ") +
                                      QString::fromUtf8(error.what()));
    }
}

QList<FlashSet> SharingMerge::collaborativeCopies() const
{
    // Copied by value, so a caller can keep the list across waits while the library goes on
    // changing.
    QList<FlashSet> copies;
    for (const auto& entry : m_state.sets)
        if (LibraryState::isCollaborativeCopy(*entry.second))
            copies.append(*entry.second);
    return copies;
}

int SharingMerge::applyCollaborateCards(
    const QString& setId, const QList<FlashCard>& pulled,
    const QHash<QString, std::optional<Timestamp>>& deletedInOrigin)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return 0;
    int count = 0;
    // Each id comes with the updatedAt the card must still have to be removed. If 10:00 was noted
    // and the card now says 10:05, it stays.
    for (auto it = deletedInOrigin.cbegin(); it != deletedInOrigin.cend(); ++it) {
        const FlashCard* local = set->findCard(it.key());
        // Edited here while the pass ran: the edit goes out with the next pass.
        if (!local || local->updatedAt != it.value())
            continue;
        const QString id = it.key();
        set->cards.removeIf([&id](const FlashCard& card) { return card.id == id; });
        ++count;
    }
    for (const FlashCard& card : pulled) {
        FlashCard* local = set->findCard(card.id);
        if (!local) {
            // A card removed here comes back only if it is newer than the removal. Removed at
            // 12:00, a card from 11:58 stays away and one from 12:01 returns. One without a time
            // stays away too, since strictlyNewer needs both.
            const auto removed = m_state.collaborateRemovedAt.constFind(card.id);
            if (removed != m_state.collaborateRemovedAt.cend() &&
                !LibraryState::strictlyNewer(card.updatedAt, *removed))
                continue;
            set->cards.append(card);
            ++count;
            continue;
        }
        // The local card wins only when it is strictly newer; equal or missing times go on to the
        // merge.
        if (LibraryState::strictlyNewer(local->updatedAt, card.updatedAt))
            continue;
        // Files attached here and not uploaded yet have no row in the origin; taking the
        // pulled card as it is would drop them.
        *local = OwnDataMerge::mergePulledCard(*local, card);
        ++count;
    }
    // Saved at once: the run's own save may never come when the App quits first.
    if (count > 0)
        m_state.saveLocalOnly(LibraryChange::of(LibraryChange::cards, {setId}));
    return count;
}

int SharingMerge::dropCardsDeletedInCloud(const QStringList& setIds,
                                          const QHash<QString, std::optional<Timestamp>>& deletedAt)
{
    int dropped = 0;
    for (const QString& setId : setIds) {
        const auto set = m_state.sets.value(setId);
        if (!set)
            continue;
        dropped += int(set->cards.removeIf([&](const FlashCard& card) {
            const auto mark = deletedAt.constFind(card.id);
            // Without a mark the backend has not deleted the card, so it stays.
            if (mark == deletedAt.cend())
                return false;
            // The push writes an edit's own time over the mark: at least as new is kept.
            return !card.updatedAt || !*mark || card.updatedAt->isBefore(**mark);
        }));
    }
    // Names all the sets passed in, also those that lost nothing. Nothing is saved here, so a
    // caller that wants the removal stored has to do it.
    if (dropped > 0)
        m_state.notify(LibraryChange::of(LibraryChange::cards).addSets(setIds));
    return dropped;
}

bool SharingMerge::holdsOwnCard(const QString& cardId) const
{
    // A card deleted here whose deletion is still queued counts as held; otherwise it would come
    // straight back.
    if (m_state.pendingCardDeletes.contains(cardId))
        return true;
    // Looks through all own sets, not just the one being filled, because the user may have moved
    // the card to another.
    for (const auto& entry : m_state.sets)
        if (entry.second->findCard(cardId))
            return true;
    return false;
}

int SharingMerge::addCollaboratorCards(const QString& setId, const QList<FlashCard>& cards)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return 0;
    int added = 0;
    for (const FlashCard& card : cards) {
        // Cards already held are left unchanged, not updated. As the check runs for each card
        // after the previous append, a repeated id is added only once.
        if (holdsOwnCard(card.id))
            continue;
        set->cards.append(card);
        ++added;
    }
    // Only notified, not saved; storing the added cards is up to the caller.
    if (added > 0)
        m_state.notify(LibraryChange::of(LibraryChange::cards, {setId}));
    return added;
}

} // namespace tavora
