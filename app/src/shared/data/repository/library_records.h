#pragma once

#include <QList>
#include <QString>

#include "src/core/ordered_map.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

// The stored part of the library as plain values: what the library file holds. Copying it is
// cheap (implicitly shared containers), so saves hand a copy to the writer thread.
struct LibraryRecords {
    QList<FlashFolder> folders; // map order
    QList<FlashSet> sets;       // map order
    OrderedSet<QString> pendingCardDeletes;
    OrderedSet<QString> pendingDeckDeletes;
    OrderedSet<QString> pendingFolderDeletes;
    OrderedMap<QString, bool> pendingFlagChanges;
    OrderedSet<QString> syncedDeckIds;

    bool operator==(const LibraryRecords&) const = default;
};

} // namespace tavora
