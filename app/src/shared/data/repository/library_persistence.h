#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/core/async.h"
#include "src/shared/data/repository/library_records.h"

namespace tavora {

class FlashStorage;
class LibraryBackend;
class LibraryFileHub;
struct LibraryState;

// The library file under the repository: the load with its seeding, and one loop that writes
// and merges. Saves never block the window: the records are copied on the event loop and
// encoded and written on the file hub's worker thread, one write in flight, requests during a
// write coalesced into one more.
//
// Other windows of the process write the same file through the same hub. When one of them
// does, the loop reads the file again and merges: the file's records, overlaid with what
// changed here since this window's last write. A save is never based on a view of the file
// older than the last write of another window.
class LibraryPersistence : public QObject {
    Q_OBJECT
public:
    // `hub` is none when the storage is not the shared file; `filePath` is the file's there.
    LibraryPersistence(LibraryState& state, LibraryBackend& backend,
                       std::unique_ptr<FlashStorage> storage, LibraryFileHub* hub,
                       QString filePath);
    ~LibraryPersistence() override;

    // Reads the file into the state, seeding the default library when there is none, when it
    // belongs to another user, or when it cannot be read (after keeping a copy of it), and
    // writes the result back. Throws when the file exists but cannot be read.
    QCoro::Task<> load();
    // Writes the state, emptied by the caller, over the file whatever it holds; merging would
    // bring back what other windows had written. The next load reads the file again.
    QCoro::Task<> replaceWithEmpty();

    // Completes when the write it started has finished, or at once when a write was already
    // running (that loop writes once more).
    QCoro::Task<> save();
    // Completes when no write or merge is running or due.
    QCoro::Task<> settled();
    bool hasPendingWork() const;

private:
    void seedDefaults();
    QCoro::Task<> runFileLoop();
    QCoro::Task<> writeSnapshot();
    // The home's figures of what was just written, beside the library file.
    void writeHomeCache(const LibraryRecords& written, const std::optional<QString>& userId,
                        quint64 generation);
    QCoro::Task<> mergeFromFile();
    bool mergeDue() const;
    quint64 currentGeneration() const;
    void onChangedByOtherWriter(quint64 generation);

    LibraryState& m_state;
    LibraryBackend& m_backend;
    std::unique_ptr<FlashStorage> m_storage;
    LibraryFileHub* m_hub = nullptr;
    QString m_filePath;

    // One loop at a time writes and merges.
    bool m_fileBusy = false;
    bool m_saveAgain = false;
    bool m_tracksFile = false;    // merges are on (from the first load to replaceWithEmpty)
    bool m_mayMatchFile = false;  // the next write may find the file holding its text already
    bool m_checkDeferred = false; // that write waits for the window's first paints
    bool m_quietCheck = false;    // and then encodes on the writer's thread alone
    quint64 m_knownGeneration = 0;
    std::uint64_t m_epoch = 0; // bumped whenever the library is replaced wholesale
    LibraryRecords m_base;     // what the file held after our last write or merge
    std::vector<Completer<bool>> m_idleWaiters;
};

} // namespace tavora
