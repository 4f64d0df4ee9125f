/*
 * Reconciles the library in LibraryState with the backend's copy, in whole or row by row. A push
 * reads the syncable sets and folders, then records its outcome through the marks, queues and
 * refusals kept in the shared state. installCloudLibrary() relies on those records to tell work
 * that was never sent from objects deleted elsewhere, so they must be current before it runs. Rows
 * from the own-data channel are merged singly and saved with saveLocalOnly(). Conflicts are
 * settled mainly by comparing updatedAt stamps.
 */
#include "src/shared/data/repository/cloud_merge.h"

#include <QHash>

#include "src/shared/data/own_data_merge.h"
#include "src/shared/data/repository/library_state.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora {

namespace {

// The text at `key` of a channel row; none when absent or of another type.
std::optional<QString> textAt(const Json& row, std::string_view key)
{
    // A field of the wrong type counts as absent, so a row whose id is a number is skipped by the
    // apply methods instead of throwing out of them.
    try {
        return optString(row, key);
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}

} // namespace

// Keeps a reference, so the state must outlive this object.
CloudMerge::CloudMerge(LibraryState& state) : m_state(state)
{
}

QList<FlashSet> CloudMerge::syncableSets() const
{
    // The result holds copies, so a set edited while the push is under way does not change in the
    // list being sent.
    QList<FlashSet> result;
    for (const auto& entry : m_state.sets)
        if (!LibraryState::isCollaborativeCopy(*entry.second))
            result.append(*entry.second);
    return result;
}

QList<FlashFolder> CloudMerge::syncableFolders() const
{
    QList<FlashFolder> result;
    // Seeded folders are held back from the push until installCloudLibrary() clears their marks.
    for (const auto& entry : m_state.folders)
        if (!m_state.seededFolderIds.contains(entry.first))
            result.append(*entry.second);
    return result;
}

void CloudMerge::dropSentFlagChanges(const OrderedMap<QString, bool>& sent)
{
    SupabaseSync::dropSentFlagChanges(m_state.pendingFlagChanges, sent);
}

void CloudMerge::dropPendingCardDelete(const QString& cardId)
{
    // While the id is queued, installCloudLibrary() leaves the card out even if the backend still
    // lists it. Once dropped here, a backend copy is accepted again.
    m_state.pendingCardDeletes.remove(cardId);
}

void CloudMerge::dropPendingDeckDelete(const QString& setId)
{
    m_state.pendingDeckDeletes.remove(setId);
}

void CloudMerge::dropPendingFolderDelete(const QString& folderId)
{
    // The queued id also makes applyOwnFolderRow() ignore rows of this folder, so dropping it too
    // early would let a late row bring the folder back.
    m_state.pendingFolderDeletes.remove(folderId);
}

QStringList CloudMerge::syncedOwnSetIds() const
{
    QStringList ids;
    // A sync mark can outlive its set, as applyOwnDeckDelete() leaves it in place, so ids without
    // a local set are filtered out.
    for (const QString& id : m_state.syncedDeckIds)
        if (m_state.sets.contains(id))
            ids.append(id);
    return ids;
}

bool CloudMerge::removeSetsDeletedElsewhere(const QSet<QString>& setIds)
{
    // Ids with no local set are passed over. Nothing is saved or announced here; the result tells
    // the caller whether the library changed.
    bool removed = false;
    for (const QString& id : setIds) {
        const auto set = m_state.sets.take(id);
        if (!set)
            continue;
        removed = true;
        m_state.unlinkFromFolder(id, (*set)->folderId);
        m_state.syncedDeckIds.remove(id);
        m_state.syncRefusals.remove(id);
    }
    return removed;
}

std::optional<QString> CloudMerge::syncRefusal(const QString& setId) const
{
    const auto it = m_state.syncRefusals.constFind(setId);
    if (it == m_state.syncRefusals.cend())
        return std::nullopt;
    return it->message;
}

bool CloudMerge::isRefusedUnchanged(const FlashSet& set) const
{
    // Compares against the copy that was refused, so an edit that makes the set differ from it
    // ends the match. A set without a refusal gives false.
    const auto it = m_state.syncRefusals.constFind(set.id);
    return it != m_state.syncRefusals.cend() && it->pushed == set;
}

void CloudMerge::markSyncRefused(const QString& setId, const QString& message,
                                 const FlashSet& pushed)
{
    // The set may have been deleted while its push was under way; a refusal for it would have
    // nothing to belong to.
    if (!m_state.sets.contains(setId))
        return;
    const auto old = m_state.syncRefusals.constFind(setId);
    // Has to be worked out before the insert, which overwrites the old entry. The pushed copy is
    // renewed even when the message stays the same, but listeners hear only of a new message.
    const bool shown = old != m_state.syncRefusals.cend() && old->message == message;
    m_state.syncRefusals.insert(setId, {message, pushed});
    if (!shown)
        m_state.notify(LibraryChange::of(LibraryChange::syncState, {setId}));
}

void CloudMerge::clearSyncRefusal(const QString& setId)
{
    if (m_state.syncRefusals.remove(setId) > 0)
        m_state.notify(LibraryChange::of(LibraryChange::syncState, {setId}));
}

void CloudMerge::markPushed(const QStringList& setIds, const Timestamp& pushedAt)
{
    // changedSinceLastPush() takes edits stamped at or after pushedAt as unsent. A time later than
    // the moment the sent sets were read would make edits from during the push look sent.
    for (const QString& id : setIds)
        m_state.syncedDeckIds.insert(id);
    m_state.lastPushAt = pushedAt;
}

int CloudMerge::applyPulledCards(const OrderedMap<QString, QList<FlashCard>>& pulled)
{
    int applied = 0;
    LibraryChange change = LibraryChange::of(LibraryChange::cards | LibraryChange::review |
                                             LibraryChange::attachments);
    for (const auto& [setId, cards] : pulled) {
        const auto set = m_state.sets.value(setId);
        if (!set)
            continue;
        // This updates cards that are already here; a pulled card without a local counterpart is
        // not added, and neither is a set.
        for (const FlashCard& card : cards) {
            FlashCard* local = set->findCard(card.id);
            // Edited here while the push was under way: the edit is newer and goes out next.
            if (!local || LibraryState::strictlyNewer(local->updatedAt, card.updatedAt))
                continue;
            *local = OwnDataMerge::mergePulledCard(*local, card);
            change.setIds.insert(setId);
            change.cardIds.insert(card.id);
            ++applied;
        }
    }
    // The sync run saves when it ends; the listeners learn of the cards now.
    if (applied > 0)
        m_state.notify(change);
    return applied;
}

bool CloudMerge::setCardAttachments(const QString& setId, const QString& cardId,
                                    const QList<CardAttachment>& attachments)
{
    FlashCard* card = m_state.ownCard(setId, cardId);
    if (!card)
        return false;
    // The card's updatedAt stays as it is, so new attachments alone do not make it look edited
    // here. Saving and notifying are left to the caller.
    card->attachments = attachments;
    return true;
}

bool CloudMerge::changedSinceLastPush(const std::optional<Timestamp>& changed) const
{
    // Doubt counts as unsent work: no push yet or no change time gives true. With a last push at
    // 12:00, a change at 11:59 gives false, one at 12:00 or 12:05 gives true.
    return !m_state.lastPushAt || !changed || !m_state.lastPushAt->isAfter(*changed);
}

FlashSet CloudMerge::mergeCloudSet(const FlashSet& loaded, const FlashSet& local,
                                   const QSet<QString>& heldByRefused, bool& keptLocal) const
{
    // The backend never took this set's last push: its cards missing there are not deleted.
    const bool refused = m_state.syncRefusals.contains(local.id);
    // Decides the set's own fields only. The cards are picked below by their own stamps, so a set
    // that keeps its local fields can still take newer cards from the backend.
    const bool localWins = LibraryState::strictlyNewer(local.updatedAt, loaded.updatedAt);
    keptLocal = keptLocal || localWins;
    FlashSet merged = localWins ? local : loaded;
    // A set that is shared here keeps its local sharing fields even when the backend's copy wins
    // the rest.
    if (!localWins && (local.sharedMode || local.originSharedId)) {
        merged.isShared = local.isShared;
        merged.originSharedId = local.originSharedId;
        merged.sharedMode = local.sharedMode;
    }
    merged.averageGoodMs = local.averageGoodMs;

    QHash<QString, FlashCard> cloudCards;
    for (const FlashCard& card : loaded.cards)
        cloudCards.insert(card.id, card);
    QHash<QString, FlashCard> localCards;
    for (const FlashCard& card : local.cards)
        localCards.insert(card.id, card);
    // Settles one card id: a queued delete beats everything, then a side that lacks the card is
    // handled, and with both present the stamps decide. An empty result leaves the card out.
    const auto pick = [&](const QString& id) -> std::optional<FlashCard> {
        if (m_state.pendingCardDeletes.contains(id))
            return std::nullopt;
        const auto cloud = cloudCards.constFind(id);
        const auto mine = localCards.constFind(id);
        if (cloud == cloudCards.cend()) {
            // Dereferencing mine is valid because pick() is called with ids from one of the two
            // lists. With a last push at 12:00, a card missing from the backend is dropped if it
            // changed at 11:50 and kept if it changed at 12:05; after a refusal it is kept either
            // way.
            if (!refused && !changedSinceLastPush(mine->updatedAt))
                return std::nullopt; // deleted elsewhere
            keptLocal = true;
            return *mine;
        }
        if (mine == localCards.cend())
            return heldByRefused.contains(id) ? std::nullopt : std::optional(*cloud);
        if (LibraryState::strictlyNewer(mine->updatedAt, cloud->updatedAt)) {
            keptLocal = true;
            return *mine;
        }
        return OwnDataMerge::mergePulledCard(*mine, *cloud);
    };
    // The backend keeps no card order (its rows come in storage order), so the order made
    // here leads whichever side won; cards only the other side has are newer, on top.
    const QList<FlashCard>& primary = local.cards;
    const QList<FlashCard>& secondary = loaded.cards;
    const auto primaryIds = [&primary] {
        QSet<QString> ids;
        for (const FlashCard& c : primary)
            ids.insert(c.id);
        return ids;
    }();
    QList<FlashCard> cards;
    // With local cards A, B and backend cards B, C, A, this pass adds C and the next adds A and B,
    // giving C, A, B. Skipping shared ids here keeps them from being added twice.
    for (const FlashCard& card : secondary)
        if (!primaryIds.contains(card.id))
            if (auto chosen = pick(card.id))
                cards.append(*chosen);
    for (const FlashCard& card : primary)
        if (auto chosen = pick(card.id))
            cards.append(*chosen);
    merged.cards = std::move(cards);
    return merged;
}

bool CloudMerge::installCloudLibrary(const QList<FlashFolder>& folders, const QList<FlashSet>& sets)
{
    bool keptLocal = false;
    // A card moved here into a set whose push was refused still has its row in the old set.
    QSet<QString> heldByRefused;
    // A refusal may belong to a set that is gone, hence the check on the looked-up set.
    for (auto it = m_state.syncRefusals.cbegin(); it != m_state.syncRefusals.cend(); ++it)
        if (const auto set = m_state.sets.value(it.key()))
            for (const FlashCard& card : set->cards)
                heldByRefused.insert(card.id);

    // The new maps are built beside the old ones and swapped in at the end, because the merging
    // and the search for leftovers still read the current library.
    OrderedMap<QString, std::shared_ptr<FlashSet>> installed;
    QSet<QString> cloudSetIds;
    for (const FlashSet& loaded : sets) {
        // Recorded before the checks that skip a set, so that the second loop does not take a set
        // queued for deletion as missing from the backend and keep it.
        cloudSetIds.insert(loaded.id);
        if (m_state.pendingDeckDeletes.contains(loaded.id))
            continue;
        const std::shared_ptr<FlashSet> local = m_state.sets.value(loaded.id);
        if (local && LibraryState::isCollaborativeCopy(*local))
            continue; // put back below
        if (!local) {
            auto fresh = std::make_shared<FlashSet>(loaded);
            // There is no local set to merge with, so the two exclusions that pick() applies are
            // repeated here.
            fresh->cards.removeIf([&](const FlashCard& c) {
                return m_state.pendingCardDeletes.contains(c.id) || heldByRefused.contains(c.id);
            });
            installed.insert(loaded.id, fresh);
            continue;
        }
        installed.insert(loaded.id, std::make_shared<FlashSet>(
                                        mergeCloudSet(loaded, *local, heldByRefused, keptLocal)));
    }
    // Handles what the backend's list did not settle. Collaborative copies stay untouched and do
    // not count as unsent work. For own sets the sync mark decides, not the stamps: absent from
    // the backend, a marked set goes and an unmarked one stays.
    for (const auto& [id, local] : m_state.sets) {
        if (cloudSetIds.contains(id) && !LibraryState::isCollaborativeCopy(*local))
            continue;
        if (LibraryState::isCollaborativeCopy(*local)) {
            installed.insert(id, local);
        } else if (!m_state.syncedDeckIds.contains(id)) {
            installed.insert(id, local); // never pushed
            keptLocal = true;
        } else {
            m_state.syncedDeckIds.remove(id); // deleted elsewhere
        }
    }

    OrderedMap<QString, std::shared_ptr<FlashFolder>> installedFolders;
    for (const FlashFolder& loaded : folders) {
        if (m_state.pendingFolderDeletes.contains(loaded.id))
            continue;
        const auto local = m_state.folders.value(loaded.id);
        const bool localWins =
            local && LibraryState::strictlyNewer(local->updatedAt, loaded.updatedAt);
        keptLocal = keptLocal || localWins;
        auto folder = std::make_shared<FlashFolder>(localWins ? *local : loaded);
        // Files and the inbox mark are kept from the local folder whichever side wins.
        if (local) {
            folder->files = local->files;
            folder->isCaptureInbox = local->isCaptureInbox;
        }
        installedFolders.insert(loaded.id, folder);
    }
    // Folders that installed sets point to must survive, or those sets would name a folder that
    // does not exist.
    QSet<QString> referenced;
    for (const auto& entry : installed)
        if (entry.second->folderId)
            referenced.insert(*entry.second->folderId);
    for (const auto& [id, local] : m_state.folders) {
        if (installedFolders.contains(id))
            continue;
        const bool seeded = m_state.seededFolderIds.contains(id);
        // An unreferenced seeded folder the backend lacks is dropped, while one made here after
        // the last push is kept and reported as unsent.
        if (referenced.contains(id) || (!seeded && changedSinceLastPush(local->updatedAt))) {
            installedFolders.insert(id, local);
            keptLocal = true;
        }
    }
    // The set lists are rebuilt from each set's folderId, since the lists carried over may name
    // sets that were dropped or have moved.
    for (const auto& entry : installedFolders)
        entry.second->setIds.clear();
    for (const auto& [id, set] : installed)
        if (set->folderId)
            if (const auto folder = installedFolders.value(*set->folderId))
                folder->setIds.insert(id);

    // Merged sets are new objects, so a pointer taken from the old maps may refer to a set that is
    // no longer in the library.
    m_state.folders = std::move(installedFolders);
    m_state.sets = std::move(installed);
    m_state.seededFolderIds.clear();
    // Runs on the installed sets, as the copies that came from the backend need not carry the
    // sharer mark held in the state.
    for (const auto& entry : m_state.sets)
        entry.second->isActiveSharer = m_state.activeSharerDeckIds.contains(entry.first);
    m_state.notify(LibraryChange::all());
    return keptLocal;
}

void CloudMerge::applyFlaggedCardIds(const QSet<QString>& flagged)
{
    const auto apply = [&](const std::shared_ptr<FlashSet>& set) {
        for (FlashCard& card : set->cards) {
            // A queued change beats the backend's answer: a card unflagged here stays unflagged
            // although its id is in flagged. With nothing queued, a card missing from flagged
            // loses its flag, so the caller must pass the complete set.
            const bool* queued = m_state.pendingFlagChanges.find(card.id);
            card.isFlagged = queued ? *queued : flagged.contains(card.id);
        }
    };
    for (const auto& entry : m_state.sets)
        apply(entry.second);
    for (const auto& entry : m_state.sharedSets)
        apply(entry.second);
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::flags));
}

int CloudMerge::stampRatedCards(const Timestamp& now)
{
    int stamped = 0;
    for (const auto& entry : m_state.sets)
        for (FlashCard& card : entry.second->cards)
            if (card.status != CardStatus::neutral) {
                // The new stamp makes the card count as changed here: after a push at 12:00, a
                // stamp of 12:05 has changedSinceLastPush() return true for it.
                card.updatedAt = now;
                ++stamped;
            }
    // Only the stamps change, which no listener shows.
    if (stamped > 0)
        m_state.saveAndNotify(LibraryChange::of(LibraryChange::review));
    return stamped;
}

void CloudMerge::applyOwnFolderRow(const Json& row)
{
    const auto id = textAt(row, "id");
    // A row that arrives while the delete is still queued would otherwise restore the folder.
    if (!id || m_state.pendingFolderDeletes.contains(*id))
        return;
    const auto local = m_state.folders.value(*id);
    auto folder = OwnDataMerge::folderFromRow(row, local.get());
    if (!folder)
        return;
    // A folder new here may already hold sets whose rows came first.
    if (!local)
        for (const auto& entry : m_state.sets)
            if (entry.second->folderId == *id)
                folder->setIds.insert(entry.first);
    m_state.folders.insert(*id, std::make_shared<FlashFolder>(std::move(*folder)));
    m_state.saveLocalOnly(LibraryChange::of(LibraryChange::folders, {}, {}, {*id}));
}

void CloudMerge::applyOwnFolderDelete(const QString& folderId)
{
    if (!m_state.folders.remove(folderId))
        return;
    LibraryChange change = LibraryChange::of(LibraryChange::folders, {}, {}, {folderId});
    // Searches the sets themselves instead of the folder's list. They lose their folder but stay
    // in the library, and their updatedAt is not renewed, so this backend change does not pass for
    // a local edit.
    for (const auto& entry : m_state.sets)
        if (entry.second->folderId == folderId) {
            entry.second->folderId.reset();
            change.kinds |= LibraryChange::setFields;
            change.setIds.insert(entry.first);
        }
    m_state.saveLocalOnly(change);
}

void CloudMerge::applyOwnDeckRow(const Json& row)
{
    const auto id = textAt(row, "id");
    if (!id)
        return;
    const auto local = m_state.sets.value(*id);
    auto set =
        OwnDataMerge::deckFromRow(row, local.get(), m_state.activeSharerDeckIds.contains(*id));
    if (!set)
        return;
    // The folders' set lists follow the row, or the folder tiles count the set where it was.
    const std::optional<QString> before = local ? local->folderId : std::nullopt;
    LibraryChange change =
        LibraryChange::of(local ? LibraryChange::setFields : LibraryChange::setsAdded, {*id});
    // A move from folder A to B names both in the change, as both set lists differ; a move out of
    // all folders names just A. This has to precede the insert below, which moves the contents out
    // of set.
    if (!local || before != set->folderId) {
        change.kinds |= LibraryChange::folders;
        for (const std::optional<QString>& folder : {before, set->folderId})
            if (folder)
                change.folderIds.insert(*folder);
        m_state.unlinkFromFolder(*id, before);
        m_state.linkToFolder(*id, set->folderId);
    }
    // A new object: listeners holding the old one must drop it.
    m_state.sets.insert(*id, std::make_shared<FlashSet>(std::move(*set)));
    m_state.saveLocalOnly(change);
}

void CloudMerge::applyOwnDeckDelete(const QString& setId)
{
    // A repeated delete finds nothing and ends here without a save. The taken pointer keeps the
    // set alive while its folderId is read below.
    const std::optional<std::shared_ptr<FlashSet>> removed = m_state.sets.take(setId);
    if (!removed)
        return;
    m_state.unlinkFromFolder(setId, (*removed)->folderId);
    // The kind that announces a new set also announces its removal.
    LibraryChange change = LibraryChange::of(LibraryChange::setsAdded, {setId});
    if (const auto& folderId = (*removed)->folderId) {
        change.kinds |= LibraryChange::folders;
        change.folderIds.insert(*folderId);
    }
    m_state.saveLocalOnly(change);
}

void CloudMerge::applyOwnCardRow(const Json& row)
{
    const auto id = textAt(row, "id");
    const auto deckId = textAt(row, "deck_id");
    if (!id || !deckId)
        return;
    // A card whose set is not here is ignored; nothing holds the row until the set arrives.
    const auto set = m_state.sets.value(*deckId);
    if (!set)
        return;
    FlashCard* local = set->findCard(*id);
    // A collaborator's deletion marks the row; it must not come in as a live card.
    const auto deleted = row.find("deleted");
    // The type is checked before the value is read, because get<bool>() throws on a null or a
    // text.
    if (deleted != row.end() && deleted->is_boolean() && deleted->get<bool>()) {
        const auto text = textAt(row, "updated_at");
        const auto markedAt = text ? Timestamp::parse(*text) : std::nullopt;
        // A card edited here after the mark was made survives: marked at 12:00 and edited at
        // 12:05, it stays.
        if (!local || !OwnDataMerge::isNewer(markedAt, local->updatedAt))
            return;
        // The pointer local refers into this list and must not be used after the removal.
        set->cards.removeIf([&id](const FlashCard& card) { return card.id == *id; });
        m_state.saveLocalOnly(LibraryChange::of(LibraryChange::cards, {*deckId}, {*id}));
        return;
    }
    if (!local) {
        // A card moved to this set elsewhere: its row names the new set. It leaves the set
        // it is in here, keeping what the row does not carry (flag, files, status).
        for (const auto& entry : m_state.sets) {
            // The target set is skipped, as the lookup above already found no such card in it.
            FlashCard* moved = entry.second == set ? nullptr : entry.second->findCard(*id);
            if (!moved)
                continue;
            // Built before the removal below, since moved points into the list that shrinks. If
            // the row yields no card, the old one stays where it is.
            auto card = OwnDataMerge::cardFromRow(row, moved);
            if (!card)
                return;
            entry.second->cards.removeIf([&](const FlashCard& c) { return c.id == *id; });
            set->cards.append(std::move(*card));
            m_state.saveLocalOnly(
                LibraryChange::of(LibraryChange::cards, {entry.first, *deckId}, {*id}));
            return;
        }
    }
    auto card = OwnDataMerge::cardFromRow(row, local);
    if (!card)
        return;
    // Replacing in place keeps the card's position in the set; a card new to the library goes to
    // the end.
    if (local)
        *local = std::move(*card);
    else
        set->cards.append(std::move(*card));
    // A row carries texts, status and schedule alike.
    m_state.saveLocalOnly(
        LibraryChange::of(LibraryChange::cards | LibraryChange::review, {*deckId}, {*id}));
}

void CloudMerge::applyOwnCardDelete(const QString& setId, const QString& cardId)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return;
    // Looks in the named set alone, so a late delete for set A does not touch a card that has
    // already moved to set B. The save and notice follow even when no card matched.
    set->cards.removeIf([&cardId](const FlashCard& card) { return card.id == cardId; });
    m_state.saveLocalOnly(LibraryChange::of(LibraryChange::cards, {setId}, {cardId}));
}

} // namespace tavora
