/*
 * Merges two changed copies of a library against the state they share, and returns a new
 * LibraryRecords built from copies. Folders, sets and cards go through mergeRecords, which settles
 * each id from its base, local and file versions and calls the type's own merge function only when
 * both sides changed it. A set merged that way sends its cards through mergeRecords again. Where
 * both sides changed one listed field, the local value stands, except that the later updatedAt
 * wins. Folder listings are completed last, since that step needs the merged folders and sets.
 */
#include "src/shared/data/repository/library_file_merge.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace tavora {

namespace {

// Maps each id to its position in the list. If an id occurs twice, the later position counts. The
// positions hold only while the list keeps its length and order.
template <typename T>
QHash<QString, qsizetype> indexById(const QList<T>& records)
{
    QHash<QString, qsizetype> index;
    index.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        index.insert(records[i].id, i);
    return index;
}

// Where records that only this side has go when the order is the file's: sets and folders
// are added at the end, cards on top.
enum class NewHere { last, first };

// Settles content and order apart: resolve picks the value for an id, then a list of ids is built
// that may repeat some or name deleted records, and the last loop drops both. `both` runs only for
// a record that all three lists hold and both sides changed.
template <typename T, typename Both>
QList<T> mergeRecords(const QList<T>& base, const QList<T>& local, const QList<T>& file,
                      NewHere newHere, Both both)
{
    const auto b = indexById(base);
    const auto l = indexById(local);
    const auto f = indexById(file);

    auto resolve = [&](const QString& id) -> std::optional<T> {
        const T* bv = b.contains(id) ? &base[b.value(id)] : nullptr;
        const T* lv = l.contains(id) ? &local[l.value(id)] : nullptr;
        const T* fv = f.contains(id) ? &file[f.value(id)] : nullptr;
        if (lv && fv) {
            // Without a base version the record was added on both sides. This side's is then taken
            // whole, as nothing tells which fields changed.
            if (!bv || *fv == *bv)
                return *lv;
            if (*lv == *bv)
                return *fv;
            return both(*bv, *lv, *fv);
        }
        if (lv)
            return (bv && *lv == *bv) ? std::nullopt : std::optional<T>(*lv);
        if (fv)
            return (bv && *fv == *bv) ? std::nullopt : std::optional<T>(*fv);
        return std::nullopt;
    };

    // This side's order wins only when it rearranged the records it shares with the base.
    QStringList sharedLocal;
    // Both lists hold the same ids, so additions and deletions don't count as rearranging. With
    // base A, B, C and local C, N, A they are C, A and A, C; these differ, so the local order
    // leads.
    QStringList sharedBase;
    for (const T& record : local)
        if (b.contains(record.id))
            sharedLocal << record.id;
    for (const T& record : base)
        if (l.contains(record.id))
            sharedBase << record.id;

    QStringList order;
    if (sharedLocal != sharedBase) {
        for (const T& record : local)
            order << record.id;
        for (const T& record : file)
            if (!l.contains(record.id))
                order << record.id;
    } else {
        // With base A, B, local N, A, B and file A, B, M, `first` gives N, A, B, M and `last`
        // gives A, B, M, N. Records the file deleted are gathered here too; resolve drops those
        // unchanged since the base.
        QStringList onlyHere;
        for (const T& record : local)
            if (!f.contains(record.id))
                onlyHere << record.id;
        if (newHere == NewHere::first)
            order << onlyHere;
        for (const T& record : file)
            order << record.id;
        if (newHere == NewHere::last)
            order << onlyHere;
    }

    QList<T> merged;
    merged.reserve(order.size());
    QSet<QString> placed;
    for (const QString& id : std::as_const(order)) {
        if (placed.contains(id))
            continue;
        placed.insert(id);
        if (auto value = resolve(id))
            merged.append(std::move(*value));
    }
    return merged;
}

// An id in the file stays if it is new there or still held here; a local id is added if the base
// lacks it. With base A, B, local A, C and file A, B, D the result holds A, D and C, as B was
// removed here.
OrderedSet<QString> mergeIdSets(const OrderedSet<QString>& base, const OrderedSet<QString>& local,
                                const OrderedSet<QString>& file)
{
    OrderedSet<QString> merged;
    for (const QString& id : file)
        if (!base.contains(id) || local.contains(id))
            merged.insert(id);
    for (const QString& id : local)
        if (!base.contains(id))
            merged.insert(id);
    return merged;
}

OrderedMap<QString, bool> mergeFlagChanges(const OrderedMap<QString, bool>& base,
                                           const OrderedMap<QString, bool>& local,
                                           const OrderedMap<QString, bool>& file)
{
    OrderedMap<QString, bool> merged = file;
    for (const auto& [cardId, flag] : base) {
        const bool* inFile = file.find(cardId);
        // Sent from here; a newer toggle from the other window stays queued.
        if (!local.contains(cardId) && inFile && *inFile == flag)
            merged.remove(cardId);
    }
    // Only flags queued or toggled here since the base go over the file's, so an entry the other
    // side has removed doesn't return through an unchanged local copy.
    for (const auto& [cardId, flag] : local) {
        const bool* before = base.find(cardId);
        if (!before || *before != flag)
            merged.insert(cardId, flag);
    }
    return merged;
}

// Field by field: a field this side left alone takes the file's value.
template <typename T, typename... Fields>
T mergeFields(const T& base, const T& local, const T& file, Fields... fields)
{
    // Starting from the local copy keeps the id and every field not listed. A new field must join
    // the caller's list, or the file's change to it is dropped here.
    T merged = local;
    ((merged.*fields = local.*fields == base.*fields ? file.*fields : local.*fields), ...);
    // When both stamps moved, the line above kept the local one. With base 10:00, local 10:05 and
    // file 10:07, the result takes 10:07.
    if (local.updatedAt != base.updatedAt && file.updatedAt != base.updatedAt && local.updatedAt &&
        file.updatedAt && file.updatedAt->isAfter(*local.updatedAt))
        merged.updatedAt = file.updatedAt; // the later stamp covers both changes
    return merged;
}

FlashCard mergeCard(const FlashCard& base, const FlashCard& local, const FlashCard& file)
{
    return mergeFields(base, local, file, &FlashCard::question, &FlashCard::answer,
                       &FlashCard::status, &FlashCard::attachments, &FlashCard::options,
                       &FlashCard::table, &FlashCard::nextReviewDate, &FlashCard::reviewInterval,
                       &FlashCard::updatedAt, &FlashCard::isFlagged, &FlashCard::aiVerdict,
                       &FlashCard::aiVerdictNote, &FlashCard::savedHints,
                       &FlashCard::mnemonicImageUrl);
}

FlashSet mergeSet(const FlashSet& base, const FlashSet& local, const FlashSet& file)
{
    FlashSet merged = mergeFields(
        base, local, file, &FlashSet::name, &FlashSet::context, &FlashSet::color, &FlashSet::emoji,
        &FlashSet::iconAsset, &FlashSet::folderId, &FlashSet::averageGoodMs, &FlashSet::isShared,
        &FlashSet::sharedMode, &FlashSet::sharedBy, &FlashSet::sharedAt, &FlashSet::originSharedId,
        &FlashSet::isPublic, &FlashSet::sortOrder, &FlashSet::updatedAt, &FlashSet::tags,
        &FlashSet::subject, &FlashSet::origin, &FlashSet::lang, &FlashSet::showInLanguageApp);
    merged.cards = mergeRecords(base.cards, local.cards, file.cards, NewHere::first, mergeCard);
    return merged;
}

FlashFolder mergeFolder(const FlashFolder& base, const FlashFolder& local, const FlashFolder& file)
{
    FlashFolder merged = mergeFields(base, local, file, &FlashFolder::name, &FlashFolder::subtitle,
                                     &FlashFolder::color, &FlashFolder::icon, &FlashFolder::files,
                                     &FlashFolder::sortOrder, &FlashFolder::parentId,
                                     &FlashFolder::updatedAt, &FlashFolder::isCaptureInbox);
    merged.setIds = mergeIdSets(base.setIds, local.setIds, file.setIds);
    return merged;
}

} // namespace

LibraryRecords LibraryFileMerge::merge(const LibraryRecords& base, const LibraryRecords& local,
                                       const LibraryRecords& file)
{
    LibraryRecords merged;
    merged.folders =
        mergeRecords(base.folders, local.folders, file.folders, NewHere::last, mergeFolder);
    merged.sets = mergeRecords(base.sets, local.sets, file.sets, NewHere::last, mergeSet);
    merged.pendingCardDeletes =
        mergeIdSets(base.pendingCardDeletes, local.pendingCardDeletes, file.pendingCardDeletes);
    merged.pendingDeckDeletes =
        mergeIdSets(base.pendingDeckDeletes, local.pendingDeckDeletes, file.pendingDeckDeletes);
    merged.pendingFolderDeletes = mergeIdSets(base.pendingFolderDeletes, local.pendingFolderDeletes,
                                              file.pendingFolderDeletes);
    merged.pendingFlagChanges = mergeFlagChanges(base.pendingFlagChanges, local.pendingFlagChanges,
                                                 file.pendingFlagChanges);
    merged.syncedDeckIds = mergeIdSets(base.syncedDeckIds, local.syncedDeckIds, file.syncedDeckIds);

    // A set added to a folder by the other window is listed by it, as a fresh load would.
    const auto folderIndex = indexById(merged.folders);
    // Adding to setIds leaves the folders where they are, so the index stays valid throughout. A
    // set whose folder didn't survive the merge is passed over.
    for (const FlashSet& set : std::as_const(merged.sets))
        if (set.folderId && folderIndex.contains(*set.folderId))
            merged.folders[folderIndex.value(*set.folderId)].setIds.insert(set.id);
    return merged;
}

} // namespace tavora
