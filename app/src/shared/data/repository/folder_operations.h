#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/shared/data/repository/library_changes.h"
#include "src/shared/models/entities.h"

namespace tavora {

class LibraryBackend;
struct LibraryState;

// The repository's operations on folders and on the mind-map index, as FlashRepository
// documents them. Folder changes end in a save, a sync request and a notification; the
// mind-map index lives in memory only and its changes go straight to the backend.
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

    // ---- Mind-map index

    // The index as loaded, and its loads.
    QList<FlashMindmap> mindmapsForFolder(const QString& folderId) const;
    QCoro::Task<> loadAllMindmaps();
    QCoro::Task<> loadMindmapsForFolder(QString folderId);
    QCoro::Task<std::optional<Json>> loadMindmapContent(QString mindmapId);
    // Changed here, then in the backend.
    QCoro::Task<FlashMindmap> createMindmap(QString folderId, QString title);
    QCoro::Task<> saveMindmap(FlashMindmap record);
    QCoro::Task<> renameMindmap(QString mindmapId, QString title);
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon);
    QCoro::Task<> deleteMindmap(QString mindmapId);

private:
    // A list read before a local edit can arrive after it: rows edited (or deleted) here since
    // the read began keep what was done here.
    void markEdited(const QString& mindmapId) { m_mindmapEdits.insert(mindmapId, ++m_edits); }
    bool editedSince(const QString& mindmapId, quint64 since) const
    {
        return m_mindmapEdits.value(mindmapId, 0) > since;
    }

    LibraryState& m_state;
    LibraryBackend& m_backend;
    quint64 m_edits = 0;
    QHash<QString, quint64> m_mindmapEdits;
};

} // namespace tavora
