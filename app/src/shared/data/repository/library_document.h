#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "src/core/json.h"
#include "src/shared/data/repository/library_records.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

struct FlashReadResult;

// The library file's document: the records as JSON, and back. Pure, so encoding runs on the
// writer thread and parsing on a pool thread.
class LibraryDocument {
public:
    // What a read of the file gave.
    struct Loaded {
        enum class Kind { missing, failed, corrupt, stale, loaded };

        Kind kind = Kind::missing;
        QString error;                       // failed, corrupt
        std::optional<QString> storedUserId; // stale
        LibraryRecords records;              // loaded
    };

    // The document of `records`, the user id first when there is one.
    static Json toJson(const std::optional<QString>& userId, const LibraryRecords& records);
    // The same document as compact text, the long lists encoded on several threads unless
    // `inParallel` is false. Blocks: runs inside the writer's produce function.
    static FileContent encode(const std::optional<QString>& userId, const LibraryRecords& records,
                              bool inParallel = true);
    // The records of a document; throws JsonTypeError on anything it cannot read.
    static LibraryRecords fromJson(const Json& document);
    // A file that belongs to another user than `currentUser` is stale; one written signed out
    // is not, it holds the work of whoever signs in next.
    static Loaded parse(const FlashReadResult& read, const std::optional<QString>& currentUser);
    static std::function<Loaded(const FlashReadResult&)> parser(std::optional<QString> currentUser);

private:
    // The same through the parsed document, for files the quick reader leaves to it.
    static Loaded parseTree(const FlashReadResult& read, const std::optional<QString>& currentUser);
    static Loaded withUser(Loaded loaded, const std::optional<QString>& stored,
                           const std::optional<QString>& currentUser);
};

} // namespace tavora
