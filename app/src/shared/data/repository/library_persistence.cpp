#include "src/shared/data/repository/library_persistence.h"

#include <QSet>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <utility>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/repository/library_changes.h"
#include "src/shared/data/repository/library_document.h"
#include "src/shared/data/repository/library_file_merge.h"
#include "src/shared/data/repository/library_state.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/storage/home_cache.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

namespace {

using Loaded = LibraryDocument::Loaded;

// Long enough for the window to paint what the library brings.
constexpr int kDeferredCheckMs = 1500;

void logStaleFile(const Loaded& loaded, const std::optional<QString>& currentUser)
{
    logLine(LogKind::Discard, QStringLiteral("Stale local cache (stored=") +
                                  loaded.storedUserId.value_or(QStringLiteral("null")) +
                                  QStringLiteral(", current=") +
                                  currentUser.value_or(QStringLiteral("null")) +
                                  QStringLiteral(") — discarding"));
}

} // namespace

LibraryPersistence::LibraryPersistence(LibraryState& state, LibraryBackend& backend,
                                       std::unique_ptr<FlashStorage> storage, LibraryFileHub* hub,
                                       QString filePath)
    : m_state(state), m_backend(backend), m_storage(std::move(storage)), m_hub(hub),
      m_filePath(std::move(filePath))
{
    connect(m_storage.get(), &FlashStorage::changedByOtherWriter, this,
            &LibraryPersistence::onChangedByOtherWriter);
}

LibraryPersistence::~LibraryPersistence() = default;

void LibraryPersistence::seedDefaults()
{
    m_state.folders.clear();
    m_state.sets.clear();
    m_state.seededFolderIds.clear();
    FlashFolder folder;
    folder.name = defaultFolderName();
    folder.subtitle = defaultFolderSubtitle();
    folder.color = kDefaultLibraryColor;
    const QString id = folder.id;
    m_state.folders.insert(id, std::make_shared<FlashFolder>(std::move(folder)));
    m_state.seededFolderIds.insert(id);
}

QCoro::Task<> LibraryPersistence::load()
{
    const ObjectGuard alive(this);
    const std::optional<QString> currentUser = m_backend.userId();
    // Taken before the read: a write that lands meanwhile then only causes one more merge.
    const quint64 generation = currentGeneration();
    auto reading = m_storage->readAndParse<Loaded>(LibraryDocument::parser(currentUser));
    Loaded loaded = co_await std::move(reading);
    if (!alive)
        co_return;

    switch (loaded.kind) {
    case Loaded::Kind::failed:
        throw std::runtime_error(loaded.error.toStdString());
    case Loaded::Kind::missing:
        seedDefaults();
        m_base = {};
        break;
    case Loaded::Kind::stale:
        // Another user's cache: the backend holds that library, so nothing is lost.
        logStaleFile(loaded, currentUser);
        seedDefaults();
        m_base = {};
        break;
    case Loaded::Kind::corrupt: {
        // Signed out the file is the only copy of the library: keep it before replacing it.
        logLine(LogKind::Warning,
                QStringLiteral("FlashRepository: the library file cannot be read (") +
                    loaded.error + QStringLiteral("); starting with the default library"));
        auto keeping = m_storage->keepCorruptCopy();
        co_await std::move(keeping);
        if (!alive)
            co_return;
        seedDefaults();
        m_base = {};
        break;
    }
    case Loaded::Kind::loaded:
        m_state.install(loaded.records);
        m_base = std::move(loaded.records);
        // A file this version wrote reads back into the same text: no need to write it again.
        m_mayMatchFile = true;
        break;
    }
    m_knownGeneration = generation;
    m_tracksFile = true;
    ++m_epoch;

    if (m_mayMatchFile) {
        // Encoding the whole library only to find the file as it was holds back neither its
        // arrival nor the paints that show it; settled() and any change write at once.
        m_saveAgain = true;
        m_checkDeferred = true;
        QTimer::singleShot(kDeferredCheckMs, this, [this] {
            if (std::exchange(m_checkDeferred, false) && !m_fileBusy) {
                m_quietCheck = true;
                detach(runFileLoop(), QStringLiteral("FlashRepository._save"));
            }
        });
        co_return;
    }
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<> LibraryPersistence::replaceWithEmpty()
{
    m_tracksFile = false;
    ++m_epoch;
    auto saving = save();
    co_await std::move(saving);
}

QCoro::Task<> LibraryPersistence::save()
{
    m_saveAgain = true;
    if (m_fileBusy)
        co_return;
    auto loop = runFileLoop();
    co_await std::move(loop);
}

quint64 LibraryPersistence::currentGeneration() const
{
    return m_hub ? m_hub->generation(m_filePath) : 0;
}

bool LibraryPersistence::mergeDue() const
{
    return m_tracksFile && m_hub && currentGeneration() != m_knownGeneration;
}

bool LibraryPersistence::hasPendingWork() const
{
    return m_fileBusy || m_checkDeferred || mergeDue();
}

QCoro::Task<> LibraryPersistence::runFileLoop()
{
    m_fileBusy = true;
    m_checkDeferred = false;
    const ObjectGuard alive(this);
    for (;;) {
        // Never write over a file this window has not seen.
        if (mergeDue()) {
            auto merging = mergeFromFile();
            co_await std::move(merging);
            if (!alive)
                co_return;
            continue;
        }
        if (!m_saveAgain)
            break;
        m_saveAgain = false;
        auto writing = writeSnapshot();
        co_await std::move(writing);
        if (!alive)
            co_return;
    }
    m_fileBusy = false;
    for (Completer<bool>& waiter : std::exchange(m_idleWaiters, {}))
        waiter.complete(true);
}

QCoro::Task<> LibraryPersistence::writeSnapshot()
{
    const ObjectGuard alive(this);
    // Copied here, on the event loop, so the file holds the library as it is at this moment;
    // encoding happens on the writer thread.
    LibraryRecords snapshot = m_state.snapshot();
    const std::optional<QString> userId = m_backend.userId();
    std::optional<quint64> expected;
    if (m_tracksFile && m_hub)
        expected = m_knownGeneration;
    auto stale = std::make_shared<std::atomic<bool>>(false);
    LibraryFileHub* hub = m_hub;
    const QString path = m_filePath;

    const WriteMode mode =
        std::exchange(m_mayMatchFile, false) ? WriteMode::unlessUnchanged : WriteMode::always;
    // Checking a file just read is not urgent: it leaves the other cores to the window.
    const bool inParallel = !std::exchange(m_quietCheck, false);
    std::function<FileContent()> produce = [snapshot, userId, expected, stale, hub, path,
                                            inParallel] {
        // The writer thread runs the process's writes one by one, so nothing can land
        // between this check and the write.
        if (expected && hub->generation(path) != *expected) {
            stale->store(true);
            throw std::runtime_error("the file changed since it was last read");
        }
        return LibraryDocument::encode(userId, snapshot, inParallel);
    };
    auto writing = m_storage->write(std::move(produce), mode);
    const WriteResult result = co_await std::move(writing);
    if (!alive)
        co_return;
    if (result.ok) {
        if (hub)
            writeHomeCache(snapshot, userId, result.generation);
        m_base = std::move(snapshot);
        m_knownGeneration = result.generation;
    } else if (stale->load()) {
        m_saveAgain = true; // the loop merges first, then writes again
    } else {
        // The previous file stays; the next save writes the whole library again.
        logLine(LogKind::Failure,
                QStringLiteral("FlashRepository._save: failed to encode/write data: ") +
                    result.error);
    }
}

void LibraryPersistence::writeHomeCache(const LibraryRecords& written,
                                        const std::optional<QString>& userId, quint64 generation)
{
    LibraryFileHub* hub = m_hub;
    const QString path = m_filePath;
    // In the writer's queue right after the library's write; when another write landed in
    // between, that one's own cache follows it.
    detach(hub->runInOrder<void>([hub, path, written, userId, generation] {
        if (hub->generation(path) == generation)
            homecache::write(path, homecache::of(userId, written));
    }),
           QStringLiteral("FlashRepository home cache"));
}

QCoro::Task<> LibraryPersistence::mergeFromFile()
{
    const ObjectGuard alive(this);
    const std::uint64_t epoch = m_epoch;
    const std::optional<QString> currentUser = m_backend.userId();
    const quint64 generation = currentGeneration();
    auto reading = m_storage->readAndParse<Loaded>(LibraryDocument::parser(currentUser));
    Loaded loaded = co_await std::move(reading);
    if (!alive || epoch != m_epoch || !m_tracksFile)
        co_return; // the library was replaced meanwhile
    m_knownGeneration = generation;

    if (loaded.kind != Loaded::Kind::loaded) {
        // Nothing to merge: this window's library is written over whatever is there.
        switch (loaded.kind) {
        case Loaded::Kind::failed:
            logLine(LogKind::Warning,
                    QStringLiteral("FlashRepository: cannot read the library file written by "
                                   "another window: ") +
                        loaded.error);
            break;
        case Loaded::Kind::stale:
            logStaleFile(loaded, currentUser);
            break;
        case Loaded::Kind::corrupt: {
            logLine(LogKind::Warning,
                    QStringLiteral("FlashRepository: the library file written by another "
                                   "window cannot be read (") +
                        loaded.error + u')');
            auto keeping = m_storage->keepCorruptCopy();
            co_await std::move(keeping);
            if (!alive)
                co_return;
            break;
        }
        case Loaded::Kind::missing:
        case Loaded::Kind::loaded:
            break;
        }
        m_saveAgain = true;
        co_return;
    }

    LibraryRecords local = m_state.snapshot();
    const LibraryRecords& file = loaded.records;
    if (!file.folders.isEmpty()) {
        // Two windows that started on no file both seeded a default folder; keep one.
        QSet<QString> baseFolders;
        for (const FlashFolder& folder : std::as_const(m_base.folders))
            baseFolders.insert(folder.id);
        local.folders.removeIf([&](const FlashFolder& folder) {
            const bool untouchedSeed =
                m_state.seededFolderIds.contains(folder.id) && !baseFolders.contains(folder.id) &&
                folder.setIds.isEmpty() && folder.files.isEmpty() && !folder.updatedAt &&
                !folder.parentId && folder.name == defaultFolderName() &&
                folder.subtitle == defaultFolderSubtitle() &&
                std::none_of(local.folders.begin(), local.folders.end(),
                             [&](const FlashFolder& other) { return other.parentId == folder.id; });
            if (untouchedSeed)
                m_state.seededFolderIds.remove(folder.id);
            return untouchedSeed;
        });
    }

    LibraryRecords merged = LibraryFileMerge::merge(m_base, local, file);
    const bool memoryChanged = !(merged == local);
    if (!(merged == file))
        m_saveAgain = true;
    m_state.install(merged);
    m_base = std::move(loaded.records);
    if (memoryChanged)
        m_state.notify(LibraryChange::all());
}

void LibraryPersistence::onChangedByOtherWriter(quint64)
{
    if (m_fileBusy || !mergeDue())
        return; // a running loop merges before its next write
    detach(runFileLoop(), QStringLiteral("FlashRepository merge"));
}

QCoro::Task<> LibraryPersistence::settled()
{
    const ObjectGuard alive(this);
    while (alive && hasPendingWork()) {
        if (!m_fileBusy) {
            detach(runFileLoop(), QStringLiteral("FlashRepository merge"));
            continue;
        }
        Completer<bool> idle;
        m_idleWaiters.push_back(idle);
        auto waiting = idle.wait();
        co_await waiting;
    }
}

} // namespace tavora
