#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "library/document_meta.h"

namespace tavora::notes {

class DocumentLibrary;

// The window's notes as the library screens show them: each folder's documents as last read
// from its library, and the number of notes in every folder. The lists follow the document
// library (an editor's save, a rename elsewhere) once a folder has been read, so the screens
// read them without waiting. Every change goes through the document library.
//
// Folder ids are the library's: the empty text names the root library.
class FolderNotes : public QObject {
    Q_OBJECT
public:
    explicit FolderNotes(DocumentLibrary& library, QObject* parent = nullptr);
    ~FolderNotes() override;

    // Newest first; empty until the folder is read.
    QList<DocumentMeta> documents(const QString& folderId) const;
    // Notes per folder (the backend's global index united with the folders on disk).
    QHash<QString, int> counts() const { return m_counts; }
    // The folder whose list holds the document; none when no list read holds it.
    std::optional<QString> folderOf(const QString& documentId) const;

    // Takes the folder's notes that only the backend knows, then reads its list.
    QCoro::Task<> loadFolder(QString folderId);
    // Reads the folder's list from disk.
    QCoro::Task<> reread(QString folderId);
    // Refreshes the backend's index of the user's notes (when `fromBackend`), then counts.
    QCoro::Task<> loadCounts(bool fromBackend);

    // What the document tiles do; each looks the document's folder up in the lists read.
    // Failures are logged and the lists reread.
    QCoro::Task<> rename(QString documentId, QString name);
    QCoro::Task<> setIcon(QString documentId, std::optional<QString> icon);
    QCoro::Task<> remove(QString documentId);
    // False when the note could not be moved (logged).
    QCoro::Task<bool> move(QString documentId, QString toFolderId);

signals:
    void changed();

private:
    static std::optional<QString> libraryFolder(const QString& folderId);
    void followLibrary(const std::optional<QString>& folder);
    void queueFlush();
    void flushStale();

    DocumentLibrary& m_library;
    QHash<QString, QList<DocumentMeta>> m_documents;
    QHash<QString, int> m_counts;
    bool m_counted = false;
    // Folders (and the counts) to read again once the library's burst of changes is over.
    QSet<QString> m_stale;
    bool m_countsStale = false;
    bool m_flushQueued = false;
};

} // namespace tavora::notes
