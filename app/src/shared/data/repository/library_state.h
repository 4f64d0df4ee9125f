#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/data/repository/library_change.h"
#include "src/shared/data/repository/library_records.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

// The library in memory as the repository's parts share it: the records with their queues and
// marks, and what a change ends in. The parts never call one another; what one of them
// changes, the others find here.
struct LibraryState {
    OrderedMap<QString, std::shared_ptr<FlashFolder>> folders;
    OrderedMap<QString, std::shared_ptr<FlashSet>> sets;
    OrderedMap<QString, std::shared_ptr<FlashSet>> sharedSets; // received; never stored
    QSet<QString> activeSharerDeckIds;
    QSet<QString> seededFolderIds;
    OrderedSet<QString> pendingCardDeletes;
    OrderedSet<QString> pendingDeckDeletes;
    // Folders deleted here that the backend still has to delete. Until it has, neither a load
    // nor a row from the channel brings them back.
    OrderedSet<QString> pendingFolderDeletes;
    OrderedMap<QString, bool> pendingFlagChanges;
    OrderedSet<QString> syncedDeckIds;
    // Cards removed here from collaborative copies, with the time of removal (memory only).
    QHash<QString, Timestamp> collaborateRemovedAt;
    // When this repository last pushed its library; none until then (memory only).
    std::optional<Timestamp> lastPushAt;
    // Sets whose last push the backend refused for their content: its message and the set as
    // it was pushed (memory only; a restart pushes them once more).
    struct SyncRefusal {
        QString message;
        FlashSet pushed;
    };
    QHash<QString, SyncRefusal> syncRefusals;
    bool online = true;

    // What a change ends in, wired by the repository: a save of the whole library, and the
    // changed() signal carrying what changed. saveAndNotify also asks for a sync,
    // saveLocalOnly does not.
    std::function<Timestamp()> now;
    std::function<QCoro::Task<>()> save;
    std::function<void(const LibraryChange&)> saveAndNotify;
    std::function<void(const LibraryChange&)> saveLocalOnly;
    std::function<void(const LibraryChange&)> notify;

    // The stored part as values, and back. Installing reuses the objects of records that
    // remain, so pointers handed out earlier see the new values.
    LibraryRecords snapshot() const;
    void install(const LibraryRecords& records);
    // Empties the library (sign-out). The seeded marks and the time of the last push stay.
    void clear();

    std::shared_ptr<FlashSet> anySet(const QString& setId) const; // own, then received
    // nullptr when the set or the card is missing; valid until the set's cards change.
    FlashCard* ownCard(const QString& setId, const QString& cardId) const;
    FlashCard* anyCard(const QString& setId, const QString& cardId) const;

    // The set's entry in the list of its folder, when there is one and it exists.
    void linkToFolder(const QString& setId, const std::optional<QString>& folderId);
    void unlinkFromFolder(const QString& setId, const std::optional<QString>& folderId);

    // An own set that copies another user's deck in collaborate mode.
    static bool isCollaborativeCopy(const FlashSet& set);
    // Both times known and `a` the later one.
    static bool strictlyNewer(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b);
};

} // namespace tavora
