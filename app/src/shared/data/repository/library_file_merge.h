#pragma once

#include "src/shared/data/repository/library_records.h"

namespace tavora {

// Merging another window's file with this window's changes. `base` is what the file held
// after this window's last write or merge, `local` what this window holds now and `file`
// what the file holds now. A record changed on one side takes that side's value; one deleted
// on one side and untouched on the other goes; an edit beats a deletion, so nothing typed is
// lost; a record changed on both sides is merged field by field, the cards of a set record
// by record.
class LibraryFileMerge {
public:
    static LibraryRecords merge(const LibraryRecords& base, const LibraryRecords& local,
                                const LibraryRecords& file);
};

} // namespace tavora
