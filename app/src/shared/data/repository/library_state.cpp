/*
 * Converts between the live library, where folders and sets are shared objects in ordered maps
 * keyed by id, and the plain records that get stored, and finds sets and cards in it. snapshot()
 * copies values out; install() puts records back while reusing the objects already held, so
 * pointers handed out earlier see the new content. Sets shared by others and the sharer flags live
 * outside the records. Nothing here locks, so calls must not overlap across threads.
 */
#include "src/shared/data/repository/library_state.h"

namespace tavora {

// Copies the pointed-to values, not the pointers, so later edits to the live objects do not reach
// records already handed to the writer thread.
LibraryRecords LibraryState::snapshot() const
{
    LibraryRecords records;
    records.folders.reserve(folders.size());
    folders.forEach([&records](const QString&, const std::shared_ptr<FlashFolder>& folder) {
        records.folders.append(*folder);
    });
    records.sets.reserve(sets.size());
    sets.forEach([&records](const QString&, const std::shared_ptr<FlashSet>& set) {
        records.sets.append(*set);
        records.sets.last().isActiveSharer = false; // never stored
    });
    records.pendingCardDeletes = pendingCardDeletes;
    records.pendingDeckDeletes = pendingDeckDeletes;
    records.pendingFolderDeletes = pendingFolderDeletes;
    records.pendingFlagChanges = pendingFlagChanges;
    records.syncedDeckIds = syncedDeckIds;
    return records;
}

// The records' order becomes the map order, and ids they lack drop out of the maps. Card pointers
// taken earlier must be looked up again, since assigning a set replaces its cards.
void LibraryState::install(const LibraryRecords& records)
{
    // Records from the file may hold cards another window has not pushed yet.
    lastPushAt.reset();
    OrderedMap<QString, std::shared_ptr<FlashFolder>> installedFolders;
    for (const FlashFolder& folder : records.folders) {
        std::shared_ptr<FlashFolder> object = folders.value(folder.id);
        if (object)
            *object = folder;
        else
            object = std::make_shared<FlashFolder>(folder);
        installedFolders.insert(folder.id, std::move(object));
    }
    OrderedMap<QString, std::shared_ptr<FlashSet>> installedSets;
    for (const FlashSet& set : records.sets) {
        std::shared_ptr<FlashSet> object = sets.value(set.id);
        // Read before the assignment below, which would overwrite it with the record's value, and
        // snapshot() sets that to false. A set not held yet takes its flag from
        // activeSharerDeckIds.
        const bool sharer = object ? object->isActiveSharer : activeSharerDeckIds.contains(set.id);
        if (object)
            *object = set;
        else
            object = std::make_shared<FlashSet>(set);
        object->isActiveSharer = sharer;
        installedSets.insert(set.id, std::move(object));
    }
    // Replaced only now because the loops above look up existing objects in the old maps.
    folders = std::move(installedFolders);
    sets = std::move(installedSets);
    pendingCardDeletes = records.pendingCardDeletes;
    pendingDeckDeletes = records.pendingDeckDeletes;
    pendingFolderDeletes = records.pendingFolderDeletes;
    pendingFlagChanges = records.pendingFlagChanges;
    syncedDeckIds = records.syncedDeckIds;
}

// Neither notifies nor saves; that is left to the caller. Objects still referenced elsewhere
// outlive the maps.
void LibraryState::clear()
{
    folders.clear();
    sets.clear();
    sharedSets.clear();
    activeSharerDeckIds = {};
    collaborateRemovedAt.clear();
    pendingCardDeletes.clear();
    pendingDeckDeletes.clear();
    pendingFolderDeletes.clear();
    pendingFlagChanges.clear();
    syncedDeckIds.clear();
    syncRefusals.clear();
}

// The user's own set wins when both maps hold the id; null when neither does.
std::shared_ptr<FlashSet> LibraryState::anySet(const QString& setId) const
{
    if (auto own = sets.value(setId))
        return own;
    return sharedSets.value(setId);
}

// The result is a bare pointer that does not keep the set alive: use it before the maps or the
// set's cards change.
FlashCard* LibraryState::ownCard(const QString& setId, const QString& cardId) const
{
    const auto set = sets.value(setId);
    return set ? set->findCard(cardId) : nullptr;
}

FlashCard* LibraryState::anyCard(const QString& setId, const QString& cardId) const
{
    const auto set = anySet(setId);
    return set ? set->findCard(cardId) : nullptr;
}

// Changes only the folder's side; the set's own folderId is left to the caller. No id, or an
// unknown folder, does nothing.
void LibraryState::linkToFolder(const QString& setId, const std::optional<QString>& folderId)
{
    if (folderId)
        if (const auto folder = folders.value(*folderId))
            folder->setIds.insert(setId);
}

void LibraryState::unlinkFromFolder(const QString& setId, const std::optional<QString>& folderId)
{
    if (folderId)
        if (const auto folder = folders.value(*folderId))
            folder->setIds.remove(setId);
}

// With mode "Collaborate" and origin "a", a set with id "b" is a copy, but the set "a" itself is
// not.
bool LibraryState::isCollaborativeCopy(const FlashSet& set)
{
    return set.sharedMode && set.sharedMode->toLower() == QStringLiteral("collaborate") &&
           set.originSharedId && *set.originSharedId != set.id;
}

// A missing time on either side gives false, so false both ways does not prove the times equal.
bool LibraryState::strictlyNewer(const std::optional<Timestamp>& a,
                                 const std::optional<Timestamp>& b)
{
    return a && b && a->isAfter(*b);
}

} // namespace tavora
