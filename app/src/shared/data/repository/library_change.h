#pragma once

#include <QFlags>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tavora {

// What one library change touched, in the manner of a model's dataChanged roles: the kinds
// of data and the ids of the sets, cards and folders. Listeners refresh only what it names; a
// change that names no ids for a kind may have touched every object of that kind.
struct LibraryChange {
    enum Kind : unsigned {
        setFields = 1u << 0,   // a set's own fields (name, colour, folder, publishing ...)
        setsAdded = 1u << 1,   // sets created or removed: the lists change length
        setOrder = 1u << 2,    // the order of the sets
        cards = 1u << 3,       // cards added, removed, moved or their texts edited
        review = 1u << 4,      // cards' status and schedule
        flags = 1u << 5,       // cards' flags
        attachments = 1u << 6, // cards' files, hints, pictures, verdicts
        folders = 1u << 7,     // folders' fields, their set lists, folders added or removed
        folderOrder = 1u << 8,
        sharing = 1u << 9,    // the received sets and which own sets are shared
        mindmaps = 1u << 10,  // the mind-map index
        syncState = 1u << 11, // sync status or connectivity; no library data
        everything = 0xFFFFu, // anything may have changed (a load, a merge, a clear)
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    Kinds kinds;
    QSet<QString> setIds;
    QSet<QString> cardIds;
    QSet<QString> folderIds;

    static LibraryChange all() { return {everything, {}, {}, {}}; }
    static LibraryChange of(Kinds kinds, std::initializer_list<QString> setIds = {},
                            std::initializer_list<QString> cardIds = {},
                            std::initializer_list<QString> folderIds = {})
    {
        return {kinds, QSet<QString>(setIds), QSet<QString>(cardIds), QSet<QString>(folderIds)};
    }

    bool isEmpty() const { return !kinds; }
    bool isEverything() const { return kinds.testFlags(everything); }
    bool has(Kind kind) const { return kinds.testFlag(kind); }
    // Whether the set's fields or cards may have changed (its id named, or a kind that names
    // no sets).
    bool touchesSet(const QString& setId) const;
    bool touchesFolder(const QString& folderId) const;
    // Only the sync state changed.
    bool isSyncStateOnly() const { return kinds == Kinds(syncState); }

    LibraryChange& addSets(const QStringList& ids);
    LibraryChange& addCards(const QStringList& ids);
    // The union: several changes of one turn become one.
    void merge(const LibraryChange& other);

    bool operator==(const LibraryChange&) const = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LibraryChange::Kinds)

} // namespace tavora
