#include "src/shared/data/repository/folder_operations.h"

#include <QSet>
#include <algorithm>

#include "src/core/async.h"
#include "src/core/ids.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/repository/library_state.h"

namespace tavora {

FolderOperations::FolderOperations(LibraryState& state, LibraryBackend& backend)
    : m_state(state), m_backend(backend)
{
}

FolderOperations::~FolderOperations() = default;

// ---- Folders

std::shared_ptr<FlashFolder> FolderOperations::createFolder(const NewFolderFields& fields)
{
    auto folder = std::make_shared<FlashFolder>();
    folder->name = fields.name.value_or(QStringLiteral("Folder ") +
                                        QString::number(m_state.folders.size() + 1));
    folder->color = fields.color.value_or(kDefaultLibraryColor);
    folder->icon = fields.icon;
    folder->updatedAt = m_state.now();
    m_state.folders.insert(folder->id, folder);
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::folders, {}, {}, {folder->id}));
    return folder;
}

bool FolderOperations::moveFolder(const QString& folderId, const std::optional<QString>& parentId)
{
    const auto folder = m_state.folders.value(folderId);
    if (!folder)
        return false;
    const std::optional<QString> parent =
        parentId && !parentId->isEmpty() ? parentId : std::nullopt;
    if (parent) {
        if (!m_state.folders.contains(*parent))
            return false;
        // Walk up from the new parent: meeting the folder itself would close a cycle, and
        // the folder and everything below it would hang under no top-level folder.
        QSet<QString> seen;
        for (QString at = *parent; !seen.contains(at);) {
            if (at == folderId)
                return false;
            seen.insert(at);
            const auto above = m_state.folders.value(at);
            if (!above || !above->parentId || above->parentId->isEmpty())
                break;
            at = *above->parentId;
        }
    }
    folder->parentId = parent;
    // Stamped, so that the push sends the move (see SetOperations::moveCards).
    folder->updatedAt = m_state.now();
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::folders, {}, {}, {folderId}));
    return true;
}

void FolderOperations::updateFolder(const QString& folderId, const FolderChanges& changes)
{
    if (const auto folder = m_state.folders.value(folderId)) {
        changes.applyTo(*folder);
        folder->updatedAt = m_state.now();
        m_state.saveAndNotify(LibraryChange::of(LibraryChange::folders, {}, {}, {folderId}));
    }
}

void FolderOperations::deleteFolder(const QString& folderId)
{
    const std::optional<std::shared_ptr<FlashFolder>> removed = m_state.folders.take(folderId);
    if (!removed)
        return;
    const FlashFolder& gone = **removed;
    // What moves is stamped, so that the push sends it (see SetOperations::moveCards).
    const Timestamp stamp = m_state.now();
    for (const QString& setId : gone.setIds) {
        if (auto set = m_state.sets.value(setId)) {
            set->folderId.reset();
            set->updatedAt = stamp;
        }
    }
    // Subfolders would otherwise hang under a folder that no longer exists, out of sight.
    const std::optional<QString> newParent =
        gone.parentId && *gone.parentId != folderId ? gone.parentId : std::nullopt;
    QStringList movedFolders;
    m_state.folders.forEach([&](const QString& id, const std::shared_ptr<FlashFolder>& folder) {
        if (folder->parentId == folderId) {
            folder->parentId = newParent;
            folder->updatedAt = stamp;
            movedFolders << id;
        }
    });
    // Its mind maps go to the root with its sets (the backend moves their rows).
    QStringList maps;
    m_state.mindmaps.forEach([&](const QString& id, const FlashMindmap& map) {
        if (map.folderId == folderId)
            maps << id;
    });
    for (const QString& id : maps) {
        const FlashMindmap* map = m_state.mindmaps.find(id);
        m_state.mindmaps.insert(id, map->copyWith({.folderId = QString(), .updatedAt = stamp}));
        markEdited(id);
    }
    // The backend's row goes in the next sync run, after any run still sending the folder; a
    // failed delete stays queued and is tried again.
    if (m_backend.isAuthenticated())
        m_state.pendingFolderDeletes.insert(folderId);
    LibraryChange change = LibraryChange::of(LibraryChange::folders, {}, {}, {folderId});
    for (const QString& setId : gone.setIds)
        if (m_state.sets.contains(setId))
            change.setIds.insert(setId);
    if (!change.setIds.isEmpty())
        change.kinds |= LibraryChange::setFields;
    for (const QString& id : std::as_const(movedFolders))
        change.folderIds.insert(id);
    if (!maps.isEmpty())
        change.kinds |= LibraryChange::mindmaps;
    m_state.saveAndNotify(change);
}

void FolderOperations::reorderFolders(const QStringList& folderIds)
{
    const Timestamp stamp = m_state.now();
    for (qsizetype position = 0; position < folderIds.size(); ++position) {
        if (auto folder = m_state.folders.value(folderIds[position])) {
            folder->sortOrder = position;
            folder->updatedAt = stamp;
        }
    }
    m_state.folders.reorder(folderIds);
    LibraryChange change = LibraryChange::of(LibraryChange::folderOrder | LibraryChange::folders);
    for (const QString& id : folderIds)
        if (m_state.folders.contains(id))
            change.folderIds.insert(id);
    m_state.saveAndNotify(change);
}

// ---- Mind-map index

QList<FlashMindmap> FolderOperations::mindmapsForFolder(const QString& folderId) const
{
    QList<FlashMindmap> maps;
    m_state.mindmaps.forEach([&](const QString&, const FlashMindmap& map) {
        if (map.folderId == folderId)
            maps.append(map);
    });
    std::stable_sort(maps.begin(), maps.end(), [](const FlashMindmap& a, const FlashMindmap& b) {
        return a.updatedAt.isAfter(b.updatedAt);
    });
    return maps;
}

QCoro::Task<FlashMindmap> FolderOperations::createMindmap(QString folderId, QString title)
{
    FlashMindmap map;
    map.id = newUuidV4();
    map.folderId = folderId;
    map.title = title;
    map.content = std::make_shared<const Json>(Json::object());
    map.updatedAt = m_state.now();
    m_state.mindmaps.insert(map.id, map);
    markEdited(map.id);
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
    auto saving = m_backend.saveMindmap(map);
    co_await std::move(saving);
    co_return map;
}

QCoro::Task<> FolderOperations::saveMindmap(FlashMindmap record)
{
    record.updatedAt = m_state.now();
    m_state.mindmaps.insert(record.id, record);
    markEdited(record.id);
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
    auto saving = m_backend.saveMindmap(record);
    co_await std::move(saving);
}

QCoro::Task<> FolderOperations::renameMindmap(QString mindmapId, QString title)
{
    const FlashMindmap* map = m_state.mindmaps.find(mindmapId);
    if (!map)
        co_return;
    m_state.mindmaps.insert(mindmapId, map->copyWith({.title = title, .updatedAt = m_state.now()}));
    markEdited(mindmapId);
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
    auto renaming = m_backend.renameMindmap(mindmapId, title);
    co_await std::move(renaming);
}

QCoro::Task<> FolderOperations::setMindmapIcon(QString mindmapId, std::optional<QString> icon)
{
    FlashMindmap* map = m_state.mindmaps.find(mindmapId);
    if (!map)
        co_return;
    FlashMindmap withIcon = *map;
    withIcon.icon = icon;
    *map = std::move(withIcon);
    markEdited(mindmapId);
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
    auto updating = m_backend.setMindmapIcon(mindmapId, icon);
    co_await std::move(updating);
}

QCoro::Task<> FolderOperations::deleteMindmap(QString mindmapId)
{
    m_state.mindmaps.remove(mindmapId);
    markEdited(mindmapId);
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
    auto deleting = m_backend.deleteMindmap(mindmapId);
    co_await std::move(deleting);
}

QCoro::Task<std::optional<Json>> FolderOperations::loadMindmapContent(QString mindmapId)
{
    auto fetching = m_backend.fetchMindmapContent(std::move(mindmapId));
    const std::optional<FlashMindmap> map = co_await std::move(fetching);
    if (!map || !map->content)
        co_return std::nullopt;
    co_return *map->content;
}

QCoro::Task<> FolderOperations::loadMindmapsForFolder(QString folderId)
{
    const ObjectGuard alive(this);
    const quint64 since = m_edits;
    auto loading = m_backend.loadMindmapsForFolder(folderId);
    const QList<FlashMindmap> rows = co_await std::move(loading);
    if (!alive)
        co_return;
    for (const FlashMindmap& row : rows)
        if (!editedSince(row.id, since))
            m_state.mindmaps.insert(row.id, row);
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
}

QCoro::Task<> FolderOperations::loadAllMindmaps()
{
    const ObjectGuard alive(this);
    const quint64 since = m_edits;
    auto loading = m_backend.loadAllMindmaps();
    const QList<FlashMindmap> rows = co_await std::move(loading);
    if (!alive)
        co_return;
    for (const FlashMindmap& row : rows) {
        if (editedSince(row.id, since))
            continue;
        FlashMindmap* known = m_state.mindmaps.find(row.id);
        if (known && known->content) {
            // An opened map keeps its content; the list only refreshes what it shows.
            FlashMindmap refreshed =
                known->copyWith({.title = row.title, .updatedAt = row.updatedAt});
            refreshed.icon = row.icon;
            *known = std::move(refreshed);
        } else {
            m_state.mindmaps.insert(row.id, row);
        }
    }
    m_state.notify(LibraryChange::of(LibraryChange::mindmaps));
}

} // namespace tavora
