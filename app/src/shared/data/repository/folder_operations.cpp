#include "src/shared/data/repository/folder_operations.h"

#include <QSet>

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
    // Its notes and mind maps go to the root with its sets (the backend moves their rows).
    emit folderDeleted(folderId);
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

} // namespace tavora
