#include "src/shared/data/flash_repository.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

#include "src/core/engine_context.h"
#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/shared/data/attachments/attachment_saver.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "src/shared/data/storage/library_file_hub.h"

namespace tavora {

struct FlashRepository::LoadedFile {
    enum class Kind { missing, failed, corrupt, stale, loaded };

    Kind kind = Kind::missing;
    QString error;                       // failed, corrupt
    std::optional<QString> storedUserId; // stale
    LibraryRecords records;              // loaded
};

namespace {

const QString kDefaultFolderName = QStringLiteral("My Library");
const QString kDefaultFolderSubtitle = QStringLiteral("Personal collections");

QString describe(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// GCC 12 can destroy the temporaries of a co_await expression twice (a capturing lambda
// there is freed twice), so coroutines here only await tasks held in named variables. This
// turns a failure into a value for callers that go on after it.
QCoro::Task<std::optional<QString>> guarded(QCoro::Task<> task)
{
    std::optional<QString> failure;
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    co_return failure;
}

std::invalid_argument setNotFound(const QString& setId)
{
    return std::invalid_argument((QStringLiteral("Set not found: ") + setId).toStdString());
}

// ---- Merging another window's file with this window's changes
//
// `base` is what the file held after this window's last write or merge, `local` what this
// window holds now and `file` what the file holds now. A record changed on one side takes
// that side's value; one deleted on one side and untouched on the other goes; an edit beats
// a deletion, so nothing typed is lost; a record changed on both sides is merged by `both`.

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
    T merged = local;
    ((merged.*fields = local.*fields == base.*fields ? file.*fields : local.*fields), ...);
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

LibraryRecords mergeLibraries(const LibraryRecords& base, const LibraryRecords& local,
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
    merged.pendingFlagChanges = mergeFlagChanges(base.pendingFlagChanges, local.pendingFlagChanges,
                                                 file.pendingFlagChanges);
    merged.syncedDeckIds = mergeIdSets(base.syncedDeckIds, local.syncedDeckIds, file.syncedDeckIds);

    // A set added to a folder by the other window is listed by it, as a fresh load would.
    const auto folderIndex = indexById(merged.folders);
    for (const FlashSet& set : std::as_const(merged.sets))
        if (set.folderId && folderIndex.contains(*set.folderId))
            merged.folders[folderIndex.value(*set.folderId)].setIds.insert(set.id);
    return merged;
}

} // namespace

// ---- Creation

FlashRepository::FlashRepository(EngineContext& context, LibraryBackend* backend,
                                 ConnectivityMonitor* connectivity)
    : m_context(context)
{
    m_storage = createFlashStorage(context);
    if (auto* file = qobject_cast<FileFlashStorage*>(m_storage.get())) {
        m_hub = &context.process().get<LibraryFileHub>();
        m_filePath = file->filePath();
    }
    connect(m_storage.get(), &FlashStorage::changedByOtherWriter, this,
            &FlashRepository::onChangedByOtherWriter);
    m_attachmentSaver = createAttachmentSaver(context);

    if (backend) {
        m_backend = backend;
    } else {
        m_ownBackend = std::make_unique<SignedOutBackend>();
        m_backend = m_ownBackend.get();
    }
    if (connectivity) {
        m_connectivity = connectivity;
    } else {
        m_ownConnectivity = std::make_unique<AlwaysOnlineMonitor>();
        m_connectivity = m_ownConnectivity.get();
    }
}

FlashRepository::~FlashRepository() = default;

Timestamp FlashRepository::now() const
{
    return m_context.clock().now();
}

bool FlashRepository::isCloudAuthenticated() const
{
    return m_backend->isAuthenticated();
}

// ---- The library file's document

Json FlashRepository::_snapshotJson(const std::optional<QString>& userId,
                                    const LibraryRecords& records)
{
    auto idArray = [](const OrderedSet<QString>& ids) {
        Json array = Json::array();
        for (const QString& id : ids)
            array.push_back(toJson(id));
        return array;
    };

    Json document = Json::object();
    if (userId)
        document["userId"] = toJson(*userId);
    Json folders = Json::array();
    for (const FlashFolder& folder : records.folders)
        folders.push_back(folder.toJson());
    document["folders"] = std::move(folders);
    Json sets = Json::array();
    for (const FlashSet& set : records.sets)
        sets.push_back(set.toJson());
    document["sets"] = std::move(sets);
    if (!records.pendingCardDeletes.isEmpty())
        document["pendingCardDeletes"] = idArray(records.pendingCardDeletes);
    if (!records.pendingDeckDeletes.isEmpty())
        document["pendingDeckDeletes"] = idArray(records.pendingDeckDeletes);
    if (!records.pendingFlagChanges.isEmpty()) {
        Json flags = Json::object();
        for (const auto& [cardId, flag] : records.pendingFlagChanges)
            flags[cardId.toStdString()] = flag;
        document["pendingFlagChanges"] = std::move(flags);
    }
    if (!records.syncedDeckIds.isEmpty())
        document["syncedDeckIds"] = idArray(records.syncedDeckIds);
    return document;
}

FileContent FlashRepository::encodeDocument(const std::optional<QString>& userId,
                                            const LibraryRecords& records)
{
    // The small members come from the one document builder, so key order and presence
    // rules live in one place; only the folder and set lists are encoded apart.
    LibraryRecords queues;
    queues.pendingCardDeletes = records.pendingCardDeletes;
    queues.pendingDeckDeletes = records.pendingDeckDeletes;
    queues.pendingFlagChanges = records.pendingFlagChanges;
    queues.syncedDeckIds = records.syncedDeckIds;
    const Json outline = _snapshotJson(userId, queues);

    std::vector<std::pair<std::string, JsonPieces>> members;
    for (const auto& [key, value] : outline.items()) {
        if (key == "folders")
            members.emplace_back(
                key, dumpJsonArrayInParallel(records.folders, [](const FlashFolder& folder) {
                    return folder.toJson();
                }));
        else if (key == "sets")
            members.emplace_back(
                key, dumpJsonArrayInParallel(records.sets,
                                             [](const FlashSet& set) { return set.toJson(); }));
        else
            members.emplace_back(key, JsonPieces{dumpJson(value)});
    }
    return jsonObjectContent(std::move(members));
}

LibraryRecords FlashRepository::_loadFromJson(const Json& document)
{
    OrderedMap<QString, FlashFolder> folders;
    if (const Json* list = optArray(document, "folders")) {
        for (const Json& item : *list) {
            if (!item.is_object())
                throw JsonTypeError("\"folders\" must hold objects");
            FlashFolder folder = FlashFolder::fromJson(item);
            const QString id = folder.id;
            folders.insert(id, std::move(folder));
        }
    }
    OrderedMap<QString, FlashSet> sets;
    if (const Json* list = optArray(document, "sets")) {
        for (const Json& item : *list) {
            FlashSet set = FlashSet::fromJson(item);
            const QString id = set.id;
            const std::optional<QString> folderId = set.folderId;
            sets.insert(id, std::move(set));
            if (folderId)
                if (FlashFolder* folder = folders.find(*folderId))
                    folder->setIds.insert(id);
        }
    }

    LibraryRecords records;
    records.folders = folders.values();
    records.sets = sets.values();
    auto idSet = [&document](std::string_view key) {
        OrderedSet<QString> ids;
        for (const QString& id : readStringList(document, key))
            ids.insert(id);
        return ids;
    };
    records.pendingCardDeletes = idSet("pendingCardDeletes");
    records.pendingDeckDeletes = idSet("pendingDeckDeletes");
    records.syncedDeckIds = idSet("syncedDeckIds");
    if (const Json* flags = optObject(document, "pendingFlagChanges")) {
        for (const auto& [cardId, flag] : flags->items()) {
            if (!flag.is_boolean())
                throw JsonTypeError("\"pendingFlagChanges\" values must be true or false");
            records.pendingFlagChanges.insert(QString::fromStdString(cardId), flag.get<bool>());
        }
    }
    return records;
}

FlashRepository::LoadedFile FlashRepository::parseFile(const FlashReadResult& read,
                                                       const std::optional<QString>& currentUser)
{
    LoadedFile loaded;
    if (read.isMissing())
        return loaded;
    if (read.isFailed()) {
        loaded.kind = LoadedFile::Kind::failed;
        loaded.error = read.error;
        return loaded;
    }
    loaded.kind = LoadedFile::Kind::corrupt;
    if (!read.isUtf8) {
        loaded.error = QStringLiteral("the file is not UTF-8 text");
        return loaded;
    }
    try {
        const Json document = parseJson(read.bytes);
        if (!document.is_object())
            throw JsonTypeError("the document is not a JSON object");
        const std::optional<QString> stored = optString(document, "userId");
        // A file written signed out holds work of whoever signs in next; it is kept for them.
        if (currentUser && stored && *stored != *currentUser) {
            loaded.kind = LoadedFile::Kind::stale;
            loaded.storedUserId = stored;
            return loaded;
        }
        loaded.records = _loadFromJson(document);
        loaded.kind = LoadedFile::Kind::loaded;
    } catch (const std::exception& error) {
        loaded.error = describe(error);
    }
    return loaded;
}

std::function<FlashRepository::LoadedFile(const FlashReadResult&)>
FlashRepository::parserFor(std::optional<QString> currentUser)
{
    return [currentUser](const FlashReadResult& read) { return parseFile(read, currentUser); };
}

void FlashRepository::_seedDefaults()
{
    m_folders.clear();
    m_sets.clear();
    m_seededFolderIds.clear();
    FlashFolder folder;
    folder.name = kDefaultFolderName;
    folder.subtitle = kDefaultFolderSubtitle;
    folder.color = kDefaultLibraryColor;
    const QString id = folder.id;
    m_folders.insert(id, std::make_shared<FlashFolder>(std::move(folder)));
    m_seededFolderIds.insert(id);
}

LibraryRecords FlashRepository::takeSnapshot() const
{
    LibraryRecords records;
    records.folders.reserve(m_folders.size());
    m_folders.forEach([&records](const QString&, const std::shared_ptr<FlashFolder>& folder) {
        records.folders.append(*folder);
    });
    records.sets.reserve(m_sets.size());
    m_sets.forEach([&records](const QString&, const std::shared_ptr<FlashSet>& set) {
        records.sets.append(*set);
        records.sets.last().isActiveSharer = false; // never stored
    });
    records.pendingCardDeletes = m_pendingCardDeletes;
    records.pendingDeckDeletes = m_pendingDeckDeletes;
    records.pendingFlagChanges = m_pendingFlagChanges;
    records.syncedDeckIds = m_syncedDeckIds;
    return records;
}

void FlashRepository::installRecords(const LibraryRecords& records)
{
    // Records from the file may hold cards another window has not pushed yet.
    m_lastPushAt.reset();
    OrderedMap<QString, std::shared_ptr<FlashFolder>> folders;
    for (const FlashFolder& folder : records.folders) {
        std::shared_ptr<FlashFolder> object = m_folders.value(folder.id);
        if (object)
            *object = folder;
        else
            object = std::make_shared<FlashFolder>(folder);
        folders.insert(folder.id, std::move(object));
    }
    OrderedMap<QString, std::shared_ptr<FlashSet>> sets;
    for (const FlashSet& set : records.sets) {
        std::shared_ptr<FlashSet> object = m_sets.value(set.id);
        const bool sharer =
            object ? object->isActiveSharer : m_activeSharerDeckIds.contains(set.id);
        if (object)
            *object = set;
        else
            object = std::make_shared<FlashSet>(set);
        object->isActiveSharer = sharer;
        sets.insert(set.id, std::move(object));
    }
    m_folders = std::move(folders);
    m_sets = std::move(sets);
    m_pendingCardDeletes = records.pendingCardDeletes;
    m_pendingDeckDeletes = records.pendingDeckDeletes;
    m_pendingFlagChanges = records.pendingFlagChanges;
    m_syncedDeckIds = records.syncedDeckIds;
}

// ---- Lifecycle

QCoro::Task<> FlashRepository::ensureInitialized()
{
    if (m_initialized)
        co_return;
    if (m_initInFlight) {
        // A second caller waits for the load that is already running.
        const Completer<bool> running = *m_initInFlight;
        auto waiting = running.wait();
        co_await waiting;
        co_return;
    }
    Completer<bool> done;
    m_initInFlight = done;
    const ObjectGuard alive(this);
    std::exception_ptr failure;
    auto loading = initialize();
    try {
        co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        m_initInFlight.reset();
    if (failure) {
        done.completeError(failure);
        std::rethrow_exception(failure);
    }
    done.complete(true);
}

QCoro::Task<> FlashRepository::initialize()
{
    const ObjectGuard alive(this);
    const std::optional<QString> currentUser = m_backend->userId();
    // Taken before the read: a write that lands meanwhile then only causes one more merge.
    const quint64 generation = currentGeneration();
    auto reading = m_storage->readAndParse<LoadedFile>(parserFor(currentUser));
    LoadedFile loaded = co_await std::move(reading);
    if (!alive)
        co_return;

    switch (loaded.kind) {
    case LoadedFile::Kind::failed:
        throw std::runtime_error(loaded.error.toStdString());
    case LoadedFile::Kind::missing:
        _seedDefaults();
        m_base = {};
        break;
    case LoadedFile::Kind::stale:
        // Another user's cache: the backend holds that library, so nothing is lost.
        logLine(LogKind::Discard, QStringLiteral("Stale local cache (stored=") +
                                      loaded.storedUserId.value_or(QStringLiteral("null")) +
                                      QStringLiteral(", current=") +
                                      currentUser.value_or(QStringLiteral("null")) +
                                      QStringLiteral(") — discarding"));
        _seedDefaults();
        m_base = {};
        break;
    case LoadedFile::Kind::corrupt: {
        // Signed out the file is the only copy of the library: keep it before replacing it.
        logLine(LogKind::Warning,
                QStringLiteral("FlashRepository: the library file cannot be read (") +
                    loaded.error + QStringLiteral("); starting with the default library"));
        auto keeping = m_storage->keepCorruptCopy();
        co_await std::move(keeping);
        if (!alive)
            co_return;
        _seedDefaults();
        m_base = {};
        break;
    }
    case LoadedFile::Kind::loaded:
        installRecords(loaded.records);
        m_base = std::move(loaded.records);
        break;
    }
    m_knownGeneration = generation;
    m_tracksFile = true;
    ++m_epoch;

    auto saving = _save();
    co_await std::move(saving);
    if (!alive)
        co_return;
    m_initialized = true;
    emit changed();

    try {
        if (!m_connectivitySubscribed) {
            connect(m_connectivity, &ConnectivityMonitor::stateChanged, this,
                    &FlashRepository::onConnectivityChanged);
            m_connectivitySubscribed = true;
        }
        auto asking = m_connectivity->currentState();
        const QList<ConnectionKind> kinds = co_await std::move(asking);
        if (alive) {
            m_online = isOnlineState(kinds);
            if (!m_online) {
                m_syncStatus = SyncStatus::offline;
                emit changed();
            }
        }
    } catch (const std::exception& error) {
        logLine(LogKind::Warning,
                QStringLiteral("Connectivity init failed (non-fatal): ") + describe(error));
    }
    if (!alive)
        co_return;
    if (m_backend->isAuthenticated())
        m_backend->requestSync();
}

QCoro::Task<> FlashRepository::clearLocalData()
{
    const ObjectGuard alive(this);
    m_folders.clear();
    m_sets.clear();
    m_sharedSets.clear();
    m_mindmaps.clear();
    m_activeSharerDeckIds = {};
    m_collaborateRemovedAt.clear();
    m_pendingCardDeletes.clear();
    m_pendingDeckDeletes.clear();
    m_pendingFlagChanges.clear();
    m_syncedDeckIds.clear();
    m_initialized = false;
    // The empty library replaces the file whatever it holds; merging would bring back what
    // other windows had written.
    m_tracksFile = false;
    ++m_epoch;
    auto saving = _save();
    co_await std::move(saving);
    if (!alive)
        co_return;
    emit changed();
}

// ---- Saving

void FlashRepository::saveAndNotify()
{
    _saveAndNotify();
}

void FlashRepository::saveLocalOnly()
{
    _saveLocalOnly();
}

QCoro::Task<> FlashRepository::save()
{
    return _save();
}

void FlashRepository::_saveAndNotify()
{
    detach(_save(), QStringLiteral("FlashRepository._save"));
    m_backend->requestSync();
    emit changed();
}

void FlashRepository::_saveLocalOnly()
{
    detach(_save(), QStringLiteral("FlashRepository._save"));
    emit changed();
}

QCoro::Task<> FlashRepository::_save()
{
    m_saveAgain = true;
    if (m_fileBusy)
        co_return;
    auto loop = runFileLoop();
    co_await std::move(loop);
}

quint64 FlashRepository::currentGeneration() const
{
    return m_hub ? m_hub->generation(m_filePath) : 0;
}

bool FlashRepository::mergeDue() const
{
    return m_tracksFile && m_hub && currentGeneration() != m_knownGeneration;
}

bool FlashRepository::hasPendingFileWork() const
{
    return m_fileBusy || mergeDue();
}

QCoro::Task<> FlashRepository::runFileLoop()
{
    m_fileBusy = true;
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

QCoro::Task<> FlashRepository::writeSnapshot()
{
    const ObjectGuard alive(this);
    // Copied here, on the event loop, so the file holds the library as it is at this moment;
    // encoding happens on the writer thread.
    LibraryRecords snapshot = takeSnapshot();
    const std::optional<QString> userId = m_backend->userId();
    std::optional<quint64> expected;
    if (m_tracksFile && m_hub)
        expected = m_knownGeneration;
    auto stale = std::make_shared<std::atomic<bool>>(false);
    LibraryFileHub* hub = m_hub;
    const QString path = m_filePath;

    std::function<FileContent()> produce = [snapshot, userId, expected, stale, hub, path] {
        // The writer thread runs the process's writes one by one, so nothing can land
        // between this check and the write.
        if (expected && hub->generation(path) != *expected) {
            stale->store(true);
            throw std::runtime_error("the file changed since it was last read");
        }
        return encodeDocument(userId, snapshot);
    };
    auto writing = m_storage->write(std::move(produce));
    const WriteResult result = co_await std::move(writing);
    if (!alive)
        co_return;
    if (result.ok) {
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

QCoro::Task<> FlashRepository::mergeFromFile()
{
    const ObjectGuard alive(this);
    const std::uint64_t epoch = m_epoch;
    const std::optional<QString> currentUser = m_backend->userId();
    const quint64 generation = currentGeneration();
    auto reading = m_storage->readAndParse<LoadedFile>(parserFor(currentUser));
    LoadedFile loaded = co_await std::move(reading);
    if (!alive || epoch != m_epoch || !m_tracksFile)
        co_return; // the library was replaced meanwhile
    m_knownGeneration = generation;

    if (loaded.kind != LoadedFile::Kind::loaded) {
        // Nothing to merge: this window's library is written over whatever is there.
        switch (loaded.kind) {
        case LoadedFile::Kind::failed:
            logLine(LogKind::Warning,
                    QStringLiteral("FlashRepository: cannot read the library file written by "
                                   "another window: ") +
                        loaded.error);
            break;
        case LoadedFile::Kind::stale:
            logLine(LogKind::Discard, QStringLiteral("Stale local cache (stored=") +
                                          loaded.storedUserId.value_or(QStringLiteral("null")) +
                                          QStringLiteral(", current=") +
                                          currentUser.value_or(QStringLiteral("null")) +
                                          QStringLiteral(") — discarding"));
            break;
        case LoadedFile::Kind::corrupt: {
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
        case LoadedFile::Kind::missing:
        case LoadedFile::Kind::loaded:
            break;
        }
        m_saveAgain = true;
        co_return;
    }

    LibraryRecords local = takeSnapshot();
    const LibraryRecords& file = loaded.records;
    if (!file.folders.isEmpty()) {
        // Two windows that started on no file both seeded a default folder; keep one.
        const auto baseFolders = indexById(m_base.folders);
        local.folders.removeIf([&](const FlashFolder& folder) {
            const bool untouchedSeed =
                m_seededFolderIds.contains(folder.id) && !baseFolders.contains(folder.id) &&
                folder.setIds.isEmpty() && folder.files.isEmpty() && !folder.updatedAt &&
                !folder.parentId && folder.name == kDefaultFolderName &&
                folder.subtitle == kDefaultFolderSubtitle &&
                std::none_of(local.folders.begin(), local.folders.end(),
                             [&](const FlashFolder& other) { return other.parentId == folder.id; });
            if (untouchedSeed)
                m_seededFolderIds.remove(folder.id);
            return untouchedSeed;
        });
    }

    LibraryRecords merged = mergeLibraries(m_base, local, file);
    const bool memoryChanged = !(merged == local);
    if (!(merged == file))
        m_saveAgain = true;
    installRecords(merged);
    m_base = std::move(loaded.records);
    if (memoryChanged)
        emit changed();
}

void FlashRepository::onChangedByOtherWriter(quint64)
{
    if (m_fileBusy || !mergeDue())
        return; // a running loop merges before its next write
    detach(runFileLoop(), QStringLiteral("FlashRepository merge"));
}

QCoro::Task<> FlashRepository::settled()
{
    const ObjectGuard alive(this);
    while (alive && hasPendingFileWork()) {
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

// ---- Connectivity and sync state

void FlashRepository::onConnectivityChanged(const QList<ConnectionKind>& kinds)
{
    const bool wasOnline = m_online;
    m_online = isOnlineState(kinds);
    if (!m_online) {
        m_syncStatus = SyncStatus::offline;
        emit changed();
    } else if (!wasOnline) {
        m_backend->requestSync();
    }
}

void FlashRepository::setSyncStatus(SyncStatus status)
{
    m_syncStatus = status;
    emit changed();
}

void FlashRepository::replaceSharedSets(const QList<FlashSet>& sets)
{
    m_sharedSets.clear();
    for (const FlashSet& set : sets)
        m_sharedSets.insert(set.id, std::make_shared<FlashSet>(set));
    emit changed();
}

// ---- Backend loads

void FlashRepository::requestSync()
{
    m_backend->requestSync();
}

QCoro::Task<> FlashRepository::loadFromCloud()
{
    if (!isCloudAuthenticated())
        throw std::runtime_error("Not authenticated");
    const ObjectGuard alive(this);
    try {
        auto loading = m_backend->loadLibrary();
        co_await std::move(loading);
        if (!alive)
            co_return;
        auto shared = loadSharedSetsFromCloud();
        co_await std::move(shared);
        if (!alive)
            co_return;
        emit changed();
        logLine(LogKind::Success, QStringLiteral("Loaded data from cloud"));
    } catch (const std::exception& error) {
        logLine(LogKind::Failure, QStringLiteral("Failed to load from cloud: ") + describe(error));
        throw;
    }
}

void FlashRepository::startOwnRealtime()
{
    if (m_ownRealtimeStarted)
        return;
    m_ownRealtimeStarted = true;
    m_backend->subscribeOwnData();
}

QCoro::Task<> FlashRepository::loadSharedSetsFromCloud()
{
    const ObjectGuard alive(this);
    try {
        const bool signedIn = isCloudAuthenticated();
        logLine(LogKind::Info,
                QStringLiteral("FlashRepository.loadSharedSetsFromCloud: Checking config..."));
        logPlain(QStringLiteral("   isConfigured=true, isAuthenticated=") +
                 (signedIn ? QStringLiteral("true") : QStringLiteral("false")));
        if (!signedIn) {
            logLine(LogKind::Failure,
                    QStringLiteral("Supabase not configured or not authenticated"));
            co_return;
        }
        logLine(LogKind::Info,
                QStringLiteral("FlashRepository.loadSharedSetsFromCloud: Fetching..."));
        // Both requests are under way before either is awaited.
        auto setsLoad = m_backend->loadSharedSets();
        auto idsLoad = m_backend->loadActiveSharerDeckIds();
        const QList<FlashSet> sets = co_await std::move(setsLoad);
        const QSet<QString> ids = co_await std::move(idsLoad);
        if (!alive)
            co_return;
        m_activeSharerDeckIds = ids;
        for (const auto& entry : m_sets)
            entry.second->isActiveSharer = ids.contains(entry.first);
        m_sharedSets.clear();
        for (const FlashSet& set : sets)
            m_sharedSets.insert(set.id, std::make_shared<FlashSet>(set));
        logLine(LogKind::Success,
                QStringLiteral("Loaded %1 shared sets, %2 active-sharer decks from cloud")
                    .arg(m_sharedSets.size())
                    .arg(ids.size()));
        for (const auto& entry : m_sharedSets)
            logPlain(QStringLiteral("  \U0001F535 Shared: id=") + entry.first +
                     QStringLiteral(", name=") + entry.second->name + QStringLiteral(", mode=") +
                     entry.second->sharedMode.value_or(QStringLiteral("null")));
        startSharedRealtime();
        emit changed();
    } catch (const std::exception& error) {
        logLine(LogKind::Failure,
                QStringLiteral("Failed to load shared sets from cloud: ") + describe(error));
    }
}

// ---- Reading

QList<std::shared_ptr<FlashFolder>> FlashRepository::folders() const
{
    return m_folders.values();
}

QList<std::shared_ptr<FlashSet>> FlashRepository::sets() const
{
    return m_sets.values();
}

QList<std::shared_ptr<FlashSet>> FlashRepository::sharedSets() const
{
    return m_sharedSets.values();
}

std::shared_ptr<FlashSet> FlashRepository::getSetById(const QString& setId) const
{
    return m_sets.value(setId);
}

std::shared_ptr<FlashSet> FlashRepository::getAnySetById(const QString& setId) const
{
    if (auto own = m_sets.value(setId))
        return own;
    return m_sharedSets.value(setId);
}

std::shared_ptr<FlashFolder> FlashRepository::getFolderById(const QString& folderId) const
{
    return m_folders.value(folderId);
}

// ---- Sets

std::shared_ptr<FlashSet> FlashRepository::createSet(const QString& name, NewSetFields fields)
{
    auto set = std::make_shared<FlashSet>();
    set->name = name;
    set->context = std::move(fields.context);
    set->color = fields.color.value_or(kDefaultLibraryColor);
    set->emoji = std::move(fields.emoji);
    set->iconAsset = std::move(fields.iconAsset);
    set->folderId = std::move(fields.folderId);
    set->subject = std::move(fields.subject);
    set->tags = std::move(fields.tags);
    set->updatedAt = now();
    m_sets.insert(set->id, set);
    if (set->folderId)
        if (auto folder = m_folders.value(*set->folderId))
            folder->setIds.insert(set->id);
    _saveAndNotify();
    return set;
}

void FlashRepository::updateSet(const QString& setId, const SetChanges& changes)
{
    const auto set = getSetById(setId);
    if (!set)
        return;
    if (changes.name)
        set->name = *changes.name;
    if (changes.context)
        set->context = *changes.context;
    if (changes.color)
        set->color = *changes.color;
    if (changes.emoji)
        set->emoji = *changes.emoji;
    if (changes.iconAsset)
        set->iconAsset = *changes.iconAsset;
    if (changes.tags)
        set->tags = *changes.tags;
    if (changes.subject)
        set->subject = *changes.subject;
    if (changes.isShared)
        set->isShared = *changes.isShared;
    if (changes.sharedMode)
        set->sharedMode = *changes.sharedMode;
    if (changes.originSharedId)
        set->originSharedId = *changes.originSharedId;
    if (changes.folderId) {
        const std::optional<QString> target =
            changes.folderId->isEmpty() ? std::nullopt : changes.folderId;
        if (target != set->folderId) {
            if (set->folderId)
                if (auto old = m_folders.value(*set->folderId))
                    old->setIds.remove(setId);
            set->folderId = target;
            if (target)
                if (auto folder = m_folders.value(*target))
                    folder->setIds.insert(setId);
        }
    }
    // Only stamped edits reach the backend; callers pass the name with cosmetic edits.
    if (changes.name || changes.folderId)
        set->updatedAt = now();
    _saveAndNotify();
}

QCoro::Task<> FlashRepository::deleteSet(QString setId)
{
    const std::optional<std::shared_ptr<FlashSet>> removed = m_sets.take(setId);
    if (!removed)
        co_return;
    const FlashSet& set = **removed;
    if (set.folderId)
        if (auto folder = m_folders.value(*set.folderId))
            folder->setIds.remove(setId);
    m_syncedDeckIds.remove(setId);
    _saveAndNotify();

    if (!m_backend->isAuthenticated())
        co_return;
    const ObjectGuard alive(this);
    if (m_online) {
        auto deleting = guarded(m_backend->deleteDeck(setId));
        const std::optional<QString> failure = co_await std::move(deleting);
        if (!alive || !failure)
            co_return;
        logLine(LogKind::Warning,
                QStringLiteral("deleteSet: cloud deletion failed, queuing for retry: ") + *failure);
    }
    m_pendingDeckDeletes.insert(setId);
    auto saving = _save();
    co_await std::move(saving);
}

std::shared_ptr<FlashSet> FlashRepository::duplicateSet(const QString& setId)
{
    const auto source = getAnySetById(setId);
    if (!source)
        throw setNotFound(setId);
    auto copy =
        createSet(source->name + QStringLiteral(" (copy)"), NewSetFields{
                                                                .color = source->color,
                                                                .context = source->context,
                                                                .emoji = source->emoji,
                                                                .folderId = source->folderId,
                                                                .iconAsset = source->iconAsset,
                                                                .subject = source->subject,
                                                                .tags = source->tags,
                                                            });
    if (!source->cards.isEmpty()) {
        QList<CardRecord> records;
        records.reserve(source->cards.size());
        for (const FlashCard& card : std::as_const(source->cards))
            records.append(
                {card.question, card.answer, card.attachments, card.options, card.table});
        addCardsToSet(records, copy->id);
    }
    return copy;
}

void FlashRepository::reorderSets(const QStringList& setIds)
{
    const Timestamp stamp = now();
    for (qsizetype position = 0; position < setIds.size(); ++position) {
        if (auto set = m_sets.value(setIds[position])) {
            set->sortOrder = position; // a repeated id keeps its later position
            set->updatedAt = stamp;
        }
    }
    m_sets.reorder(setIds);
    _saveAndNotify();
}

void FlashRepository::updateAverageGood(const QString& setId, std::optional<double> milliseconds)
{
    const auto set = getSetById(setId);
    if (!set)
        return;
    set->averageGoodMs = milliseconds;
    _saveAndNotify();
}

QCoro::Task<> FlashRepository::publishSet(QString setId, bool isPublic)
{
    const auto set = getSetById(setId);
    if (!set)
        co_return;
    set->isPublic = isPublic;
    set->updatedAt = now();
    _saveAndNotify();
    if (m_backend->isAuthenticated()) {
        auto publishing = m_backend->setPublished(setId, isPublic);
        co_await std::move(publishing);
    }
}

QCoro::Task<> FlashRepository::setShowInLanguageApp(QString setId, bool show)
{
    const auto set = getSetById(setId);
    if (!set)
        co_return;
    set->showInLanguageApp = show;
    set->updatedAt = now();
    _saveAndNotify();
    if (m_backend->isAuthenticated()) {
        auto updating = m_backend->setShowInLanguageApp(setId, show);
        co_await std::move(updating);
    }
}

// ---- Cards

FlashCard FlashRepository::newCard(const QString& question, const QString& answer,
                                   QList<CardAttachment> attachments, QStringList options,
                                   std::optional<FlashTable> table) const
{
    FlashCard card;
    card.id = newUuidV4();
    card.question = question;
    card.answer = answer;
    card.attachments = std::move(attachments);
    card.options = std::move(options);
    card.table = std::move(table);
    card.updatedAt = now();
    return card;
}

bool FlashRepository::isCollaborativeCopy(const FlashSet& set) const
{
    return set.sharedMode && set.sharedMode->toLower() == QStringLiteral("collaborate") &&
           set.originSharedId && *set.originSharedId != set.id;
}

FlashCard FlashRepository::addCardToSet(const QString& setId, const QString& question,
                                        const QString& answer, QList<CardAttachment> attachments,
                                        QStringList options, std::optional<FlashTable> table)
{
    const auto set = getSetById(setId);
    if (!set)
        throw setNotFound(setId);
    FlashCard card =
        newCard(question, answer, std::move(attachments), std::move(options), std::move(table));
    set->cards.prepend(card);
    _saveAndNotify();
    return card;
}

QList<FlashCard> FlashRepository::addCardsToSet(const QList<CardRecord>& records,
                                                const QString& setId)
{
    const auto set = getSetById(setId);
    if (!set)
        throw setNotFound(setId);
    QList<FlashCard> added;
    added.reserve(records.size());
    for (const CardRecord& record : records) {
        FlashCard card = newCard(record.question, record.answer, record.attachments, record.options,
                                 record.table);
        set->cards.prepend(card);
        added.append(std::move(card));
    }
    if (!added.isEmpty())
        _saveAndNotify();
    return added;
}

void FlashRepository::updateCard(const QString& setId, const QString& cardId,
                                 const QString& question, const QString& answer,
                                 std::optional<QList<CardAttachment>> attachments,
                                 std::optional<QStringList> options,
                                 std::optional<FlashTable> table)
{
    const auto set = getAnySetById(setId);
    if (!set)
        return;
    FlashCard* card = set->findCard(cardId);
    if (!card)
        return;
    FlashCard::Changes changes;
    changes.question = question;
    changes.answer = answer;
    changes.attachments = std::move(attachments);
    changes.options = std::move(options);
    changes.table = std::move(table);
    changes.updatedAt = now();
    *card = card->copyWith(std::move(changes));
    _saveAndNotify();
}

void FlashRepository::removeCards(const QString& setId, const QStringList& cardIds)
{
    const auto set = getSetById(setId);
    if (!set)
        return;
    const QSet<QString> ids(cardIds.begin(), cardIds.end());
    set->cards.removeIf([&ids](const FlashCard& card) { return ids.contains(card.id); });

    if (isCollaborativeCopy(*set) && m_backend->isAuthenticated()) {
        // Until the origin's rows say so, a pull may still hold these cards.
        const Timestamp removedAt = now();
        for (const QString& cardId : cardIds)
            m_collaborateRemovedAt.insert(cardId, removedAt);
        _saveAndNotify();
        for (const QString& cardId : cardIds)
            detach(m_backend->deleteCardCollaborate(cardId, *set->originSharedId),
                   QStringLiteral("deleteCardCollaborate"));
        return;
    }
    // Queued before the save, so the one write carries both the removal and the queue.
    if (!set->isShared)
        for (const QString& cardId : cardIds)
            m_pendingCardDeletes.insert(cardId);
    _saveAndNotify();
}

void FlashRepository::moveCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                                const QString& targetSetId)
{
    if (sourceSetId == targetSetId)
        return;
    const auto source = getSetById(sourceSetId);
    const auto target = getSetById(targetSetId);
    if (!source || !target)
        return;
    QList<FlashCard> moved;
    QList<FlashCard> kept;
    for (const FlashCard& card : std::as_const(source->cards))
        (cardIds.contains(card.id) ? moved : kept).append(card);
    if (moved.isEmpty())
        return;
    // Stamped: the push sends a card only when it is newer than its row, and the row has to
    // learn the new set, or the next load puts the card back where it was.
    const Timestamp stamp = now();
    for (FlashCard& card : moved)
        card.updatedAt = stamp;
    source->cards = std::move(kept);
    target->cards = moved + target->cards;
    _saveAndNotify();
}

void FlashRepository::copyCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                                const QString& targetSetId)
{
    if (sourceSetId == targetSetId)
        return;
    const auto source = getAnySetById(sourceSetId);
    const auto target = getSetById(targetSetId);
    if (!source || !target)
        return;
    QList<FlashCard> copies;
    for (const FlashCard& card : std::as_const(source->cards))
        if (cardIds.contains(card.id))
            copies.append(
                newCard(card.question, card.answer, card.attachments, card.options, card.table));
    if (copies.isEmpty())
        return;
    target->cards = copies + target->cards;
    _saveAndNotify();
}

void FlashRepository::toggleFlag(const QString& setId, const QString& cardId)
{
    logPlain(QStringLiteral("🚩 toggleFlag called: setId=") + setId + QStringLiteral(" cardId=") +
             cardId);
    const auto set = getAnySetById(setId);
    if (!set) {
        logPlain(QStringLiteral("🚩 toggleFlag: set not found for setId=") + setId);
        return;
    }
    FlashCard* card = set->findCard(cardId);
    if (!card) {
        logPlain(QStringLiteral("🚩 toggleFlag: card not found for cardId=") + cardId);
        return;
    }
    const bool before = card->isFlagged;
    card->isFlagged = !before;
    const auto text = [](bool flag) {
        return flag ? QStringLiteral("true") : QStringLiteral("false");
    };
    logPlain(QStringLiteral("🚩 toggleFlag: ") + text(before) + QStringLiteral(" → ") +
             text(!before) + QStringLiteral(" (queued for sync)"));
    m_pendingFlagChanges.insert(cardId, !before);
    _saveAndNotify();
}

void FlashRepository::updateCardStatus(const QString& setId, const QString& cardId,
                                       CardStatus status)
{
    const auto set = getSetById(setId);
    FlashCard* card = set ? set->findCard(cardId) : nullptr;
    if (!card)
        return;
    *card = card->copyWith({.status = status, .updatedAt = now()});
    _saveAndNotify();
}

void FlashRepository::updateCardReview(const QString& setId, const QString& cardId,
                                       const Timestamp& nextReviewDate, std::int64_t reviewInterval)
{
    const auto set = getSetById(setId);
    FlashCard* card = set ? set->findCard(cardId) : nullptr;
    if (!card)
        return;
    *card = card->copyWith(
        {.nextReviewDate = nextReviewDate, .reviewInterval = reviewInterval, .updatedAt = now()});
    _saveAndNotify();
}

QCoro::Task<> FlashRepository::updateCardMnemonicImage(QString setId, QString cardId,
                                                       std::optional<QString> url)
{
    const auto set = getAnySetById(setId);
    FlashCard* card = set ? set->findCard(cardId) : nullptr;
    if (!card)
        co_return;
    FlashCard::Changes changes;
    changes.mnemonicImageUrl = Clearable<QString>(url);
    *card = card->copyWith(std::move(changes));
    _saveAndNotify();
    auto updating = m_backend->setCardMnemonicImage(cardId, url);
    co_await std::move(updating);
}

QCoro::Task<> FlashRepository::updateCardSavedHints(QString setId, QString cardId,
                                                    QStringList hints)
{
    const auto set = getAnySetById(setId);
    FlashCard* card = set ? set->findCard(cardId) : nullptr;
    if (!card)
        co_return;
    *card = card->copyWith({.savedHints = hints});
    _saveAndNotify();
    auto updating = m_backend->setCardSavedHints(cardId, hints);
    co_await std::move(updating);
}

QCoro::Task<> FlashRepository::updateCardAiVerdict(QString setId, QString cardId, QString verdict,
                                                   QString note)
{
    const auto set = getAnySetById(setId);
    FlashCard* card = set ? set->findCard(cardId) : nullptr;
    if (!card)
        co_return;
    FlashCard::Changes changes;
    changes.aiVerdict = verdict;
    changes.aiVerdictNote = note;
    *card = card->copyWith(std::move(changes));
    _saveAndNotify();
    auto updating = m_backend->setCardAiVerdict(cardId, note, verdict);
    co_await std::move(updating);
}

QCoro::Task<CardAttachment> FlashRepository::saveAttachment(QString fileName, AttachmentSide side,
                                                            QString sourcePath, AttachmentType type)
{
    auto saving = m_attachmentSaver->save(fileName, sourcePath, type);
    CardAttachment attachment = co_await std::move(saving);
    attachment.side = side;
    co_return attachment;
}

// ---- Folders

std::shared_ptr<FlashFolder> FlashRepository::createFolder(const NewFolderFields& fields)
{
    auto folder = std::make_shared<FlashFolder>();
    folder->name =
        fields.name.value_or(QStringLiteral("Folder ") + QString::number(m_folders.size() + 1));
    folder->color = fields.color.value_or(kDefaultLibraryColor);
    folder->icon = fields.icon;
    folder->updatedAt = now();
    m_folders.insert(folder->id, folder);
    _saveAndNotify();
    return folder;
}

void FlashRepository::updateFolder(const QString& folderId, const FolderChanges& changes)
{
    const auto folder = getFolderById(folderId);
    if (!folder)
        return;
    if (changes.name)
        folder->name = *changes.name;
    if (changes.subtitle)
        folder->subtitle = *changes.subtitle;
    if (changes.color)
        folder->color = *changes.color;
    if (changes.icon)
        folder->icon = *changes.icon;
    folder->updatedAt = now();
    _saveAndNotify();
}

bool FlashRepository::moveFolder(const QString& folderId, const std::optional<QString>& parentId)
{
    const auto folder = getFolderById(folderId);
    if (!folder)
        return false;
    const std::optional<QString> parent =
        parentId && !parentId->isEmpty() ? parentId : std::nullopt;
    if (parent) {
        if (!m_folders.contains(*parent))
            return false;
        // Walk up from the new parent: meeting the folder itself would close a cycle, and
        // the folder and everything below it would hang under no top-level folder.
        QSet<QString> seen;
        for (QString at = *parent; !seen.contains(at);) {
            if (at == folderId)
                return false;
            seen.insert(at);
            const auto above = m_folders.value(at);
            if (!above || !above->parentId || above->parentId->isEmpty())
                break;
            at = *above->parentId;
        }
    }
    folder->parentId = parent;
    // Stamped, so that the push sends the move (see moveCards).
    folder->updatedAt = now();
    _saveAndNotify();
    return true;
}

void FlashRepository::deleteFolder(const QString& folderId)
{
    const std::optional<std::shared_ptr<FlashFolder>> removed = m_folders.take(folderId);
    if (!removed)
        return;
    const FlashFolder& gone = **removed;
    // What moves is stamped, so that the push sends it (see moveCards).
    const Timestamp stamp = now();
    for (const QString& setId : gone.setIds) {
        if (auto set = m_sets.value(setId)) {
            set->folderId.reset();
            set->updatedAt = stamp;
        }
    }
    // Subfolders would otherwise hang under a folder that no longer exists, out of sight.
    const std::optional<QString> newParent =
        gone.parentId && *gone.parentId != folderId ? gone.parentId : std::nullopt;
    m_folders.forEach([&](const QString&, const std::shared_ptr<FlashFolder>& folder) {
        if (folder->parentId == folderId) {
            folder->parentId = newParent;
            folder->updatedAt = stamp;
        }
    });
    _saveAndNotify();
    detach(m_backend->deleteFolder(folderId), QStringLiteral("deleteFolder"));
}

void FlashRepository::reorderFolders(const QStringList& folderIds)
{
    const Timestamp stamp = now();
    for (qsizetype position = 0; position < folderIds.size(); ++position) {
        if (auto folder = m_folders.value(folderIds[position])) {
            folder->sortOrder = position;
            folder->updatedAt = stamp;
        }
    }
    m_folders.reorder(folderIds);
    _saveAndNotify();
}

// ---- Mind-map index

QList<FlashMindmap> FlashRepository::allMindmaps() const
{
    return m_mindmaps.values();
}

QList<FlashMindmap> FlashRepository::mindmapsForFolder(const QString& folderId) const
{
    QList<FlashMindmap> maps;
    m_mindmaps.forEach([&](const QString&, const FlashMindmap& map) {
        if (map.folderId == folderId)
            maps.append(map);
    });
    std::stable_sort(maps.begin(), maps.end(), [](const FlashMindmap& a, const FlashMindmap& b) {
        return a.updatedAt.isAfter(b.updatedAt);
    });
    return maps;
}

QCoro::Task<FlashMindmap> FlashRepository::createMindmap(QString folderId, QString title)
{
    FlashMindmap map;
    map.id = newUuidV4();
    map.folderId = folderId;
    map.title = title;
    map.content = std::make_shared<const Json>(Json::object());
    map.updatedAt = now();
    m_mindmaps.insert(map.id, map);
    emit changed();
    auto saving = m_backend->saveMindmap(map);
    co_await std::move(saving);
    co_return map;
}

QCoro::Task<> FlashRepository::saveMindmap(FlashMindmap record)
{
    record.updatedAt = now();
    m_mindmaps.insert(record.id, record);
    emit changed();
    auto saving = m_backend->saveMindmap(record);
    co_await std::move(saving);
}

QCoro::Task<> FlashRepository::renameMindmap(QString mindmapId, QString title)
{
    const FlashMindmap* map = m_mindmaps.find(mindmapId);
    if (!map)
        co_return;
    m_mindmaps.insert(mindmapId, map->copyWith({.title = title, .updatedAt = now()}));
    emit changed();
    auto renaming = m_backend->renameMindmap(mindmapId, title);
    co_await std::move(renaming);
}

QCoro::Task<> FlashRepository::setMindmapIcon(QString mindmapId, std::optional<QString> icon)
{
    FlashMindmap* map = m_mindmaps.find(mindmapId);
    if (!map)
        co_return;
    FlashMindmap withIcon = *map;
    withIcon.icon = icon;
    *map = std::move(withIcon);
    emit changed();
    auto updating = m_backend->setMindmapIcon(mindmapId, icon);
    co_await std::move(updating);
}

QCoro::Task<> FlashRepository::deleteMindmap(QString mindmapId)
{
    m_mindmaps.remove(mindmapId);
    emit changed();
    auto deleting = m_backend->deleteMindmap(mindmapId);
    co_await std::move(deleting);
}

QCoro::Task<std::optional<Json>> FlashRepository::loadMindmapContent(QString mindmapId)
{
    auto fetching = m_backend->fetchMindmapContent(std::move(mindmapId));
    const std::optional<FlashMindmap> map = co_await std::move(fetching);
    if (!map || !map->content)
        co_return std::nullopt;
    co_return *map->content;
}

QCoro::Task<> FlashRepository::loadMindmapsForFolder(QString folderId)
{
    const ObjectGuard alive(this);
    auto loading = m_backend->loadMindmapsForFolder(folderId);
    const QList<FlashMindmap> rows = co_await std::move(loading);
    if (!alive)
        co_return;
    for (const FlashMindmap& row : rows)
        m_mindmaps.insert(row.id, row);
    emit changed();
}

QCoro::Task<> FlashRepository::loadAllMindmaps()
{
    const ObjectGuard alive(this);
    auto loading = m_backend->loadAllMindmaps();
    const QList<FlashMindmap> rows = co_await std::move(loading);
    if (!alive)
        co_return;
    for (const FlashMindmap& row : rows) {
        FlashMindmap* known = m_mindmaps.find(row.id);
        if (known && known->content) {
            // An opened map keeps its content; the list only refreshes what it shows.
            FlashMindmap refreshed =
                known->copyWith({.title = row.title, .updatedAt = row.updatedAt});
            refreshed.icon = row.icon;
            *known = std::move(refreshed);
        } else {
            m_mindmaps.insert(row.id, row);
        }
    }
    emit changed();
}

} // namespace tavora
