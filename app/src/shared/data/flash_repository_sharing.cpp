// The repository's side of sharing: marks of the user's shared sets, received copies and the
// collaborative copies' cards.

#include <QPointer>
#include <exception>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/own_data_merge.h"

namespace tavora {

namespace {

// Key by which two versions of a card count as the same text. Case and outer spaces are ignored,
// so " Cat " / "Dog" and "cat" / "dog" both give "cat|dog". Attachments are not part of it.
QString comparable(const FlashCard& card)
{
    return card.question.trimmed().toLower() + u'|' + card.answer.trimmed().toLower();
}

// False when either time is missing or both are equal, so a caller that skips on true lets those
// cases through.
bool strictlyNewer(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b)
{
    return a && b && a->isAfter(*b);
}

} // namespace

void FlashRepository::markAsActiveSharer(const QString& setId)
{
    // The id is kept even when no such set is held here; installCloudLibrary reads this list to
    // put the flag back on the sets it installs.
    m_activeSharerDeckIds.insert(setId);
    if (const auto set = m_sets.value(setId))
        set->isActiveSharer = true;
    _saveAndNotify();
}

std::shared_ptr<FlashSet> FlashRepository::getSetByOrigin(const QString& deckId) const
{
    // Linear scan that returns the first match in map order. The pointer is to the repository's
    // own set, so edits through it are live.
    for (const auto& entry : m_sets)
        if (entry.second->originSharedId == deckId)
            return entry.second;
    return nullptr;
}

// Brings a local copy up to the sender's cards: differing texts are overwritten and missing cards
// appended, while local cards the sender lacks stay. Returns the number of cards touched; 0 covers
// both "nothing to do" and the early exits.
QCoro::Task<int> FlashRepository::updateSharedCopy(QString localSetId, QString mode,
                                                   QString senderDeckId)
{
    // The repository may be destroyed while the coroutine is suspended, so this is checked after
    // an await before members are used again.
    const ObjectGuard alive(this);
    try {
        auto initializing = ensureInitialized();
        co_await std::move(initializing);
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("updateSharedCopy: ") + describeException(std::current_exception()));
        co_return 0;
    }
    if (!alive)
        co_return 0;
    if (mode.toLower() != QStringLiteral("share")) {
        logLine(LogKind::Info, QStringLiteral("updateSharedCopy: mode ") + mode +
                                   QStringLiteral(" does not support add-only updates"));
        co_return 0;
    }
    auto fetching = m_backend->fetchLiveDeckCards(senderDeckId);
    const QList<FlashCard> senderCards = co_await std::move(fetching);
    if (!alive)
        co_return 0;
    if (senderCards.isEmpty()) {
        logLine(LogKind::Warning,
                QStringLiteral("updateSharedCopy: No sender cards fetched (offline or empty)"));
        co_return 0;
    }
    // Looked up after the fetch, not before it, so a set removed or replaced during the wait is
    // not edited through an old pointer.
    const auto set = m_sets.value(localSetId);
    if (!set) {
        logLine(LogKind::Warning,
                QStringLiteral("updateSharedCopy: Local set not found: ") + localSetId);
        co_return 0;
    }
    int count = 0;
    // Ids held before the update. The append loop adds to it, so an id listed twice by the sender
    // is appended once.
    QSet<QString> localIds;
    for (const FlashCard& card : set->cards)
        localIds.insert(card.id);
    for (const FlashCard& sender : senderCards) {
        FlashCard* local = set->findCard(sender.id);
        if (!local || comparable(*local) == comparable(sender))
            continue;
        // Just the text and the attachments are taken over; the other fields of the local card
        // stay. A card whose text matches was skipped above, and so keeps its local attachments
        // too.
        local->question = sender.question;
        local->answer = sender.answer;
        local->attachments = sender.attachments;
        ++count;
    }
    for (const FlashCard& sender : senderCards) {
        if (localIds.contains(sender.id))
            continue;
        set->cards.append(sender);
        localIds.insert(sender.id);
        ++count;
    }
    if (count == 0) {
        logPlain(QStringLiteral("\u2139\uFE0F updateSharedCopy: Local copy already up to date"));
        co_return 0;
    }
    auto saving = _save();
    co_await std::move(saving);
    // The cards are already changed and the save has finished, so the count still holds; only the
    // signal needs a living repository.
    if (!alive)
        co_return count;
    emit changed();
    logLine(LogKind::Success, QStringLiteral("updateSharedCopy: %1 cards updated/added in local "
                                             "set %2")
                                  .arg(count)
                                  .arg(localSetId));
    co_return count;
}

void FlashRepository::startSharedRealtime()
{
    // Without a signed-in user nothing is subscribed, and nothing here tries again later.
    if (!m_backend->isAuthenticated())
        return;
    // The callback can fire after the repository is gone; the QPointer is null by then and the
    // call does nothing.
    QPointer<FlashRepository> self(this);
    m_backend->subscribeToDeckShares([self] {
        if (self)
            detach(self->loadSharedSetsFromCloud(), QStringLiteral("loadSharedSetsFromCloud"));
    });
}

// Both parameters are taken by value: they live in the coroutine's frame and stay valid across the
// uploads, whatever the caller does with its own objects.
QCoro::Task<> FlashRepository::uploadCollaborateAttachmentsForCards(QSet<QString> cardIds,
                                                                    FlashSet set)
{
    if (!m_backend->isAuthenticated())
        co_return;
    const ObjectGuard alive(this);
    // A copy's files go under the id of the set it came from; a set without an origin uses its own
    // id.
    const QString storageDeckId = set.originSharedId.value_or(set.id);
    bool anyChanged = false;
    for (const FlashCard& card : std::as_const(set.cards)) {
        if (!cardIds.contains(card.id) || card.attachments.isEmpty())
            continue;
        QList<CardAttachment> updated;
        bool changed = false;
        for (const CardAttachment& attachment : card.attachments) {
            auto uploading = m_backend->uploadAttachment(attachment, card.id, storageDeckId,
                                                         attachment.checksum);
            const std::optional<AttachmentUploadResult> result = co_await std::move(uploading);
            if (!alive)
                co_return;
            if (!result) {
                // An upload without a result keeps the attachment as it was, so the rebuilt list
                // has the same length and order.
                updated.append(attachment);
                continue;
            }
            CardAttachment rebuilt = attachment;
            rebuilt.path = result->storageKey;
            rebuilt.storageKey = result->storageKey;
            rebuilt.mimeType = result->mimeType ? result->mimeType : attachment.mimeType;
            rebuilt.byteSize = result->byteSize ? result->byteSize : attachment.byteSize;
            rebuilt.checksum = result->checksum ? result->checksum : attachment.checksum;
            rebuilt.isUploaded = true;
            // One attachment uploaded for the first time, or given another storage key, is enough
            // to write the whole list back. With A unchanged and B new, the list of both is
            // replaced.
            changed =
                changed || !attachment.isUploaded || rebuilt.storageKey != attachment.storageKey;
            updated.append(std::move(rebuilt));
        }
        if (!changed)
            continue;
        // Applied to the repository's set, not the caller's copy of it.
        const auto live = m_sets.value(set.id);
        if (FlashCard* target = live ? live->findCard(card.id) : nullptr) {
            target->attachments = updated;
            anyChanged = true;
        }
    }
    // One save covers all cards, and it is skipped when no card in the live library was changed.
    if (anyChanged) {
        auto saving = _save();
        co_await std::move(saving);
    }
}

// Returns copies of the sets, so a caller can hold them over an await while the repository's own
// sets change.
QList<FlashSet> FlashRepository::collaborativeCopies() const
{
    QList<FlashSet> copies;
    for (const auto& entry : m_sets)
        if (isCollaborativeCopy(*entry.second))
            copies.append(*entry.second);
    return copies;
}

// Applies the deletions first, then the pulled cards, and returns how many cards were removed,
// added or merged. A merge counts even if it altered nothing. It emits the change but leaves
// saving to the caller.
int FlashRepository::applyCollaborateCards(
    const QString& setId, const QList<FlashCard>& pulled,
    const QHash<QString, std::optional<Timestamp>>& deletedInOrigin)
{
    const auto set = m_sets.value(setId);
    if (!set)
        return 0;
    int count = 0;
    for (auto it = deletedInOrigin.cbegin(); it != deletedInOrigin.cend(); ++it) {
        // The map holds the edit time the local card must still have. With 10:00 in the map, a
        // card now at 10:05 is kept; two missing times count as equal, and the card goes.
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
            // A card removed here returns only with a later edit. Removed at 10:00, it comes back
            // with a version of 10:01, but not with one of 10:00 or one without a time.
            const auto removed = m_collaborateRemovedAt.constFind(card.id);
            if (removed != m_collaborateRemovedAt.cend() &&
                !strictlyNewer(card.updatedAt, *removed))
                continue;
            set->cards.append(card);
            ++count;
            continue;
        }
        // Only a strictly newer local edit holds off the pulled card; equal or missing times go on
        // to the merge.
        if (strictlyNewer(local->updatedAt, card.updatedAt))
            continue;
        // Files attached here and not uploaded yet have no row in the origin; taking the
        // pulled card as it is would drop them.
        *local = OwnDataMerge::mergePulledCard(*local, card);
        ++count;
    }
    if (count > 0)
        emit changed();
    return count;
}

int FlashRepository::dropCardsDeletedInCloud(
    const QStringList& setIds, const QHash<QString, std::optional<Timestamp>>& deletedAt)
{
    int dropped = 0;
    for (const QString& setId : setIds) {
        const auto set = m_sets.value(setId);
        if (!set)
            continue;
        // For a mark of 10:00, a card of 09:59 goes and one of 10:00 stays. If either time is
        // missing, the card goes as well.
        dropped += int(set->cards.removeIf([&](const FlashCard& card) {
            const auto mark = deletedAt.constFind(card.id);
            if (mark == deletedAt.cend())
                return false;
            // The push writes an edit's own time over the mark: at least as new is kept.
            return !card.updatedAt || !*mark || card.updatedAt->isBefore(**mark);
        }));
    }
    if (dropped > 0)
        emit changed();
    return dropped;
}

bool FlashRepository::holdsOwnCard(const QString& cardId) const
{
    // A card deleted here whose deletion is still queued counts as held, otherwise
    // addCollaboratorCards would bring it back.
    if (m_pendingCardDeletes.contains(cardId))
        return true;
    for (const auto& entry : m_sets)
        if (entry.second->findCard(cardId))
            return true;
    return false;
}

int FlashRepository::addCollaboratorCards(const QString& setId, const QList<FlashCard>& cards)
{
    const auto set = m_sets.value(setId);
    if (!set)
        return 0;
    int added = 0;
    for (const FlashCard& card : cards) {
        // Looks through all sets, not just the target, and again for each card, so an id listed
        // twice is added once. Cards already held are left untouched.
        if (holdsOwnCard(card.id))
            continue;
        set->cards.append(card);
        ++added;
    }
    if (added > 0)
        emit changed();
    return added;
}

} // namespace tavora
