/*
 * Tells whether a change may concern a given set or folder, and folds several changes into one. An
 * empty id set beside a named kind means that any object of that kind may have changed, so merge
 * keeps such openness instead of just joining ids.
 */
#include "src/shared/data/repository/library_change.h"

namespace tavora {

namespace {

constexpr unsigned kChangeSetKinds = LibraryChange::setFields | LibraryChange::setsAdded |
                                     LibraryChange::cards | LibraryChange::review |
                                     LibraryChange::flags | LibraryChange::attachments |
                                     LibraryChange::sharing;

constexpr unsigned kChangeCardKinds = LibraryChange::cards | LibraryChange::review |
                                      LibraryChange::flags | LibraryChange::attachments;

// The change names the kind among `mask` but no ids for it: it may touch every such object.
bool namesNoIdsFor(const LibraryChange& change, unsigned mask, const QSet<QString>& ids)
{
    return (unsigned(change.kinds) & mask) && ids.isEmpty();
}

} // namespace

bool LibraryChange::touchesSet(const QString& setId) const
{
    if (isEverything())
        return true;
    if (!(unsigned(kinds) & kChangeSetKinds))
        return false;
    return setIds.isEmpty() || setIds.contains(setId);
}

bool LibraryChange::touchesFolder(const QString& folderId) const
{
    if (isEverything())
        return true;
    if (!has(folders))
        return false;
    return folderIds.isEmpty() || folderIds.contains(folderId);
}

LibraryChange& LibraryChange::addSets(const QStringList& ids)
{
    for (const QString& id : ids)
        setIds.insert(id);
    return *this;
}

LibraryChange& LibraryChange::addCards(const QStringList& ids)
{
    for (const QString& id : ids)
        cardIds.insert(id);
    return *this;
}

void LibraryChange::merge(const LibraryChange& other)
{
    // These three are worked out before the kinds are joined, since afterwards it no longer shows
    // which side named a kind without ids. Cards with no set ids, merged with cards of set a, must
    // stay open and not shrink to a.
    const bool setsUnbounded = namesNoIdsFor(*this, kChangeSetKinds, setIds) ||
                               namesNoIdsFor(other, kChangeSetKinds, other.setIds);
    const bool cardsUnbounded = namesNoIdsFor(*this, kChangeCardKinds, cardIds) ||
                                namesNoIdsFor(other, kChangeCardKinds, other.cardIds);
    const bool foldersUnbounded =
        namesNoIdsFor(*this, folders, folderIds) || namesNoIdsFor(other, folders, other.folderIds);
    kinds |= other.kinds;
    // Runs after the kinds are joined, so isEverything sees the result of both sides. Clearing the
    // ids is how openness is written down.
    const auto unite = [this](QSet<QString>& ids, const QSet<QString>& more, bool open) {
        if (open || isEverything())
            ids.clear();
        else
            ids.unite(more);
    };
    unite(setIds, other.setIds, setsUnbounded);
    unite(cardIds, other.cardIds, cardsUnbounded);
    unite(folderIds, other.folderIds, foldersUnbounded);
}

} // namespace tavora
