// The repository's side of the backend traffic: what a push takes and gives back, the
// backend's copy of the library, and the rows of the own-data channel.

#include "src/shared/data/flash_repository.h"

#include <QSet>

#include "src/shared/data/own_data_merge.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora {

namespace {

// A tie or a missing time gives false, which in the merges below means the backend's version is
// taken as the base.
bool strictlyNewer(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b)
{
    return a && b && a->isAfter(*b);
}

// The text at `key` of a channel row; none when absent or of another type.
std::optional<QString> textAt(const Json& row, const char* key)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find(key);
    // A JSON null is not a string, so a null column reads the same as an absent one.
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// Collaborative copies are left out here and are handed out by collaborativeCopies() instead.
QList<FlashSet> FlashRepository::syncableSets() const
{
    QList<FlashSet> result;
    for (const auto& entry : m_sets)
        if (!isCollaborativeCopy(*entry.second))
            result.append(*entry.second);
    return result;
}

QList<FlashFolder> FlashRepository::syncableFolders() const
{
    QList<FlashFolder> result;
    // Seeded folders are held back until installCloudLibrary clears the list of their ids; those
    // it keeps are returned from then on.
    for (const auto& entry : m_folders)
        if (!m_seededFolderIds.contains(entry.first))
            result.append(*entry.second);
    return result;
}

void FlashRepository::dropSentFlagChanges(const OrderedMap<QString, bool>& sent)
{
    SupabaseSync::dropSentFlagChanges(m_pendingFlagChanges, sent);
}

// While the id is queued, installCloudLibrary leaves the card out and holdsOwnCard reports it as
// held. Dropping it too early would let the backend's copy return.
void FlashRepository::dropPendingCardDelete(const QString& cardId)
{
    m_pendingCardDeletes.remove(cardId);
}

// While the id is queued, installCloudLibrary skips the backend's copy of this set.
void FlashRepository::dropPendingDeckDelete(const QString& setId)
{
    m_pendingDeckDeletes.remove(setId);
}

// The list of pushed ids can still name sets that are no longer held, since applyOwnDeckDelete
// does not clear them, hence the filter.
QStringList FlashRepository::syncedOwnSetIds() const
{
    QStringList ids;
    for (const QString& id : m_syncedDeckIds)
        if (m_sets.contains(id))
            ids.append(id);
    return ids;
}

// Takes the sets out of the library, their folders' lists and the pushed ids. It neither saves nor
// signals; the result tells the caller whether anything changed.
bool FlashRepository::removeSetsDeletedElsewhere(const QSet<QString>& setIds)
{
    bool removed = false;
    for (const QString& id : setIds) {
        const auto set = m_sets.take(id);
        if (!set)
            continue;
        removed = true;
        if ((*set)->folderId)
            if (const auto folder = m_folders.value(*(*set)->folderId))
                folder->setIds.remove(id);
        m_syncedDeckIds.remove(id);
    }
    return removed;
}

// Records what the backend is known to hold and since when. installCloudLibrary relies on both to
// tell an object deleted elsewhere from one that was never sent.
void FlashRepository::markPushed(const QStringList& setIds, const Timestamp& pushedAt)
{
    for (const QString& id : setIds)
        m_syncedDeckIds.insert(id);
    m_lastPushAt = pushedAt;
}

// Updates cards already held and skips unknown ones, so a card removed in the meantime is not
// added again. Saving and signalling are left to the caller.
int FlashRepository::applyPulledCards(const OrderedMap<QString, QList<FlashCard>>& pulled)
{
    int applied = 0;
    for (const auto& [setId, cards] : pulled) {
        const auto set = m_sets.value(setId);
        if (!set)
            continue;
        for (const FlashCard& card : cards) {
            FlashCard* local = set->findCard(card.id);
            // Edited here while the push was under way: the edit is newer and goes out next.
            if (!local || strictlyNewer(local->updatedAt, card.updatedAt))
                continue;
            *local = OwnDataMerge::mergePulledCard(*local, card);
            ++applied;
        }
    }
    return applied;
}

// Replaces the whole list but leaves updatedAt alone, so the new attachments do not make the card
// count as a newer edit. False means the set or card is no longer here.
bool FlashRepository::setCardAttachments(const QString& setId, const QString& cardId,
                                         const QList<CardAttachment>& attachments)
{
    const auto set = m_sets.value(setId);
    FlashCard* card = set ? set->findCard(cardId) : nullptr;
    if (!card)
        return false;
    card->attachments = attachments;
    return true;
}

// Builds new maps from the backend's library and the local one, then swaps them in. Sets and cards
// are weighed separately, so an older set can still contribute a newer card. Returns true when
// something local was kept that the backend lacks or has in an older version; collaborative copies
// do not count. Saving is left to the caller.
bool FlashRepository::installCloudLibrary(const QList<FlashFolder>& folders,
                                          const QList<FlashSet>& sets)
{
    // A local object missing from the backend was deleted elsewhere only if this repository
    // pushed it: it was there at the last push and not changed since.
    const auto pushedSince = [this](const std::optional<Timestamp>& changed) {
        // True means the change may not have reached the backend. With a last push at 10:00, a
        // change of 09:50 gives false, so a missing object was deleted elsewhere; 10:00 or 10:05
        // gives true, as does a missing time.
        return !m_lastPushAt || !changed || !m_lastPushAt->isAfter(*changed);
    };
    bool keptLocal = false;

    OrderedMap<QString, std::shared_ptr<FlashSet>> installed;
    QSet<QString> cloudSetIds;
    for (const FlashSet& loaded : sets) {
        // Recorded even for a set skipped below, so the later loop over m_sets does not take a set
        // with a queued deletion for one never pushed.
        cloudSetIds.insert(loaded.id);
        if (m_pendingDeckDeletes.contains(loaded.id))
            continue;
        const std::shared_ptr<FlashSet> local = m_sets.value(loaded.id);
        if (local && isCollaborativeCopy(*local))
            continue; // put back below
        if (!local) {
            auto fresh = std::make_shared<FlashSet>(loaded);
            fresh->cards.removeIf(
                [this](const FlashCard& c) { return m_pendingCardDeletes.contains(c.id); });
            installed.insert(loaded.id, fresh);
            continue;
        }
        const bool localWins = strictlyNewer(local->updatedAt, loaded.updatedAt);
        keptLocal = keptLocal || localWins;
        FlashSet merged = localWins ? *local : loaded;
        // Even when the backend's version wins, the local sharing state stays, or the set would
        // lose its link to the origin.
        if (!localWins && (local->sharedMode || local->originSharedId)) {
            merged.isShared = local->isShared;
            merged.originSharedId = local->originSharedId;
            merged.sharedMode = local->sharedMode;
        }
        merged.averageGoodMs = local->averageGoodMs;

        QHash<QString, FlashCard> cloudCards;
        for (const FlashCard& card : loaded.cards)
            cloudCards.insert(card.id, card);
        QHash<QString, FlashCard> localCards;
        for (const FlashCard& card : local->cards)
            localCards.insert(card.id, card);
        // Decides which version of one card survives, or none. A queued deletion beats both sides,
        // a card known to one side depends on where it is missing, and a card on both sides goes
        // to a newer local edit or else to the merge.
        const auto pick = [&](const QString& id) -> std::optional<FlashCard> {
            if (m_pendingCardDeletes.contains(id))
                return std::nullopt;
            const auto cloud = cloudCards.constFind(id);
            const auto mine = localCards.constFind(id);
            // Each id passed in comes from one of the two lists, so a card missing from the
            // backend is certain to be in localCards and `mine` can be read.
            if (cloud == cloudCards.cend()) {
                if (!pushedSince(mine->updatedAt))
                    return std::nullopt; // deleted elsewhere
                keptLocal = true;
                return *mine;
            }
            if (mine == localCards.cend())
                return *cloud;
            if (strictlyNewer(mine->updatedAt, cloud->updatedAt)) {
                keptLocal = true;
                return *mine;
            }
            return OwnDataMerge::mergePulledCard(*mine, *cloud);
        };
        // The winner's order; the other side's extra cards are the newer ones, on top.
        const QList<FlashCard>& primary = localWins ? local->cards : loaded.cards;
        const QList<FlashCard>& secondary = localWins ? loaded.cards : local->cards;
        const auto primaryIds = [&primary] {
            QSet<QString> ids;
            for (const FlashCard& c : primary)
                ids.insert(c.id);
            return ids;
        }();
        // If local wins with A, B and the backend has C, A, the result is C, A, B: first the extra
        // card of the other side, then the winner's list in its own order.
        QList<FlashCard> cards;
        for (const FlashCard& card : secondary)
            if (!primaryIds.contains(card.id))
                if (auto chosen = pick(card.id))
                    cards.append(*chosen);
        for (const FlashCard& card : primary)
            if (auto chosen = pick(card.id))
                cards.append(*chosen);
        merged.cards = std::move(cards);
        installed.insert(loaded.id, std::make_shared<FlashSet>(std::move(merged)));
    }
    // Goes over what the backend did not supply. Collaborative copies stay in any case, sets never
    // pushed stay as local work, and a set once pushed but now missing is left out.
    for (const auto& [id, local] : m_sets) {
        if (cloudSetIds.contains(id) && !isCollaborativeCopy(*local))
            continue;
        if (isCollaborativeCopy(*local)) {
            installed.insert(id, local);
        } else if (!m_syncedDeckIds.contains(id)) {
            installed.insert(id, local); // never pushed
            keptLocal = true;
        } else {
            m_syncedDeckIds.remove(id); // deleted elsewhere
        }
    }

    OrderedMap<QString, std::shared_ptr<FlashFolder>> installedFolders;
    for (const FlashFolder& loaded : folders) {
        const auto local = m_folders.value(loaded.id);
        const bool localWins = local && strictlyNewer(local->updatedAt, loaded.updatedAt);
        keptLocal = keptLocal || localWins;
        auto folder = std::make_shared<FlashFolder>(localWins ? *local : loaded);
        // The file list and the inbox mark are taken from the local folder whichever version wins;
        // the backend's version would overwrite them.
        if (local) {
            folder->files = local->files;
            folder->isCaptureInbox = local->isCaptureInbox;
        }
        installedFolders.insert(loaded.id, folder);
    }
    // Folders that installed sets point to. They must survive the next step, or those sets would
    // name a folder that does not exist.
    QSet<QString> referenced;
    for (const auto& entry : installed)
        if (entry.second->folderId)
            referenced.insert(*entry.second->folderId);
    QSet<QString> seededKept;
    for (const auto& [id, local] : m_folders) {
        if (installedFolders.contains(id))
            continue;
        const bool seeded = m_seededFolderIds.contains(id);
        // A seeded folder stays only if a set uses it. Another folder also stays if its last
        // change may be unsent: after a push at 10:00, an unused one changed at 09:50 goes, one
        // changed at 10:05 stays.
        if (referenced.contains(id) || (!seeded && pushedSince(local->updatedAt))) {
            installedFolders.insert(id, local);
            keptLocal = true;
        }
    }
    // The lists are rebuilt from each set's folderId, because the old ones may name sets that were
    // dropped or moved. All are cleared before the first insert.
    for (const auto& entry : installedFolders)
        entry.second->setIds.clear();
    for (const auto& [id, set] : installed)
        if (set->folderId)
            if (const auto folder = installedFolders.value(*set->folderId))
                folder->setIds.insert(id);

    // Swapped in only now, since the steps above still read the old maps.
    m_folders = std::move(installedFolders);
    m_sets = std::move(installed);
    // Seeded folders that were kept count as ordinary ones from here on, and syncableFolders
    // returns them.
    m_seededFolderIds.clear();
    // The sharer mark is kept by id in this repository, so it is set again on the installed
    // objects.
    for (const auto& entry : m_sets)
        entry.second->isActiveSharer = m_activeSharerDeckIds.contains(entry.first);
    return keptLocal;
}

void FlashRepository::applyFlaggedCardIds(const QSet<QString>& flagged)
{
    const auto apply = [&](const std::shared_ptr<FlashSet>& set) {
        for (FlashCard& card : set->cards) {
            // `flagged` is taken as the full list: a card not in it loses its flag. A queued local
            // change wins, so a card just unflagged here stays so even if the list still has it.
            const bool* queued = m_pendingFlagChanges.find(card.id);
            card.isFlagged = queued ? *queued : flagged.contains(card.id);
        }
    };
    for (const auto& entry : m_sets)
        apply(entry.second);
    for (const auto& entry : m_sharedSets)
        apply(entry.second);
    _saveAndNotify();
}

// Gives every card with a status other than neutral the time `now`, so it counts as newer than any
// version with an earlier time. Nothing is saved when no card qualifies.
int FlashRepository::stampRatedCards(const Timestamp& now)
{
    int stamped = 0;
    for (const auto& entry : m_sets)
        for (FlashCard& card : entry.second->cards)
            if (card.status != CardStatus::neutral) {
                card.updatedAt = now;
                ++stamped;
            }
    if (stamped > 0)
        _saveAndNotify();
    return stamped;
}

void FlashRepository::applyOwnFolderRow(const Json& row)
{
    const auto id = textAt(row, "id");
    if (!id)
        return;
    // The local folder, or null for a new one, is handed over as the base for the row. If no
    // folder can be made from the row, the library stays as it is.
    const auto local = m_folders.value(*id);
    auto folder = OwnDataMerge::folderFromRow(row, local.get());
    if (!folder)
        return;
    // A folder new here may already hold sets whose rows came first.
    if (!local)
        for (const auto& entry : m_sets)
            if (entry.second->folderId == *id)
                folder->setIds.insert(entry.first);
    m_folders.insert(*id, std::make_shared<FlashFolder>(std::move(*folder)));
    _saveLocalOnly();
}

// The folder's sets are kept and merely lose their folder. An unknown id ends here without a save.
void FlashRepository::applyOwnFolderDelete(const QString& folderId)
{
    if (!m_folders.remove(folderId))
        return;
    for (const auto& entry : m_sets)
        if (entry.second->folderId == folderId)
            entry.second->folderId.reset();
    _saveLocalOnly();
}

void FlashRepository::applyOwnDeckRow(const Json& row)
{
    const auto id = textAt(row, "id");
    if (!id)
        return;
    // The sharer mark is passed in separately, as it is looked up by id in this repository.
    const auto local = m_sets.value(*id);
    auto set = OwnDataMerge::deckFromRow(row, local.get(), m_activeSharerDeckIds.contains(*id));
    if (!set)
        return;
    // The folders' set lists follow the row, or the folder tiles count the set where it was.
    const std::optional<QString> before = local ? local->folderId : std::nullopt;
    // For a set moved from folder A to B, the id leaves A's list and joins B's. If B is not held
    // yet, applyOwnFolderRow fills in its list when the folder's row arrives.
    if (!local || before != set->folderId) {
        if (before)
            if (const auto folder = m_folders.value(*before))
                folder->setIds.remove(*id);
        if (set->folderId)
            if (const auto folder = m_folders.value(*set->folderId))
                folder->setIds.insert(*id);
    }
    m_sets.insert(*id, std::make_shared<FlashSet>(std::move(*set)));
    _saveLocalOnly();
}

void FlashRepository::applyOwnDeckDelete(const QString& setId)
{
    // take() hands back the removed set, so its folderId can still be read to clean up the
    // folder's list.
    const std::optional<std::shared_ptr<FlashSet>> removed = m_sets.take(setId);
    if (!removed)
        return;
    if ((*removed)->folderId)
        if (const auto folder = m_folders.value(*(*removed)->folderId))
            folder->setIds.remove(setId);
    _saveLocalOnly();
}

// Handles three cases in order: a row marked as deleted, a card that sits in another set here, and
// a plain update or new card. A row whose set is not held is dropped.
void FlashRepository::applyOwnCardRow(const Json& row)
{
    const auto id = textAt(row, "id");
    const auto deckId = textAt(row, "deck_id");
    if (!id || !deckId)
        return;
    const auto set = m_sets.value(*deckId);
    if (!set)
        return;
    FlashCard* local = set->findCard(*id);
    // A collaborator's deletion marks the row; it must not come in as a live card.
    const auto deleted = row.find("deleted");
    if (deleted != row.end() && deleted->is_boolean() && deleted->get<bool>()) {
        const auto text = textAt(row, "updated_at");
        const auto markedAt = text ? Timestamp::parse(*text) : std::nullopt;
        // The mark removes the card only when it is newer than the local edit; otherwise the local
        // card stands. Either way the row ends in this branch.
        if (!local || !OwnDataMerge::isNewer(markedAt, local->updatedAt))
            return;
        set->cards.removeIf([&id](const FlashCard& card) { return card.id == *id; });
        _saveLocalOnly();
        return;
    }
    if (!local) {
        // A card moved to this set elsewhere: its row names the new set. It leaves the set
        // it is in here, keeping what the row does not carry (flag, files, status).
        for (const auto& entry : m_sets) {
            FlashCard* moved = entry.second == set ? nullptr : entry.second->findCard(*id);
            if (!moved)
                continue;
            // Built before the removal below, because `moved` points into the list that is about
            // to shrink. If the row cannot be read, the card stays where it was.
            auto card = OwnDataMerge::cardFromRow(row, moved);
            if (!card)
                return;
            entry.second->cards.removeIf([&](const FlashCard& c) { return c.id == *id; });
            set->cards.append(std::move(*card));
            _saveLocalOnly();
            return;
        }
    }
    // `local` is null for a card held nowhere here, and the card is then made from the row alone.
    auto card = OwnDataMerge::cardFromRow(row, local);
    if (!card)
        return;
    if (local)
        *local = std::move(*card);
    else
        set->cards.append(std::move(*card));
    _saveLocalOnly();
}

// Removes the card without comparing times, unlike the deletion mark in applyOwnCardRow. Only the
// named set is searched, so a card that has since moved to another set stays there.
void FlashRepository::applyOwnCardDelete(const QString& setId, const QString& cardId)
{
    const auto set = m_sets.value(setId);
    if (!set)
        return;
    set->cards.removeIf([&cardId](const FlashCard& card) { return card.id == cardId; });
    _saveLocalOnly();
}

} // namespace tavora
