#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "src/shared/data/repository/library_changes.h"
#include "src/shared/models/entities.h"

namespace tavora {

class LibraryBackend;
struct LibraryState;

// The repository's operations on folders, as FlashRepository documents them. Changes end in
// a save, a sync request and a notification.
class FolderOperations : public QObject {
    Q_OBJECT
public:
    FolderOperations(LibraryState& state, LibraryBackend& backend);
    ~FolderOperations() override;

    // ---- Folders

    std::shared_ptr<FlashFolder> createFolder(const NewFolderFields& fields);
    bool moveFolder(const QString& folderId, const std::optional<QString>& parentId);
    void updateFolder(const QString& folderId, const FolderChanges& changes);
    void reorderFolders(const QStringList& folderIds);
    void deleteFolder(const QString& folderId);

signals:
    // Sent before the deletion's notification (see FlashRepository::folderDeleted).
    void folderDeleted(const QString& folderId);

private:
    LibraryState& m_state;
    LibraryBackend& m_backend;
};

} // namespace tavora
