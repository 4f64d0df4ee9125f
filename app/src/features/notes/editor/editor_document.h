#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

#include "history_manager.h"
#include "page_texts.h"
#include "src/core/clock.h"
#include "src/features/notes/blocks/block_kinds.h"
#include "src/features/notes/library/document_meta.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

class NotesEditorState;
struct OpenedDocument;

// The open document as stored: the folder's document list, the tabs, loading and saving, the
// undo histories and the automatic name. Edits are refused until a document has been loaded
// (the seed pages on screen before that belong to no document). Every edit marks the document
// dirty and restarts the 800 ms autosave.
class EditorDocument : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAutosaveDelay{800};
    static constexpr std::chrono::milliseconds kAutoNameDelay{600};

    // `kinds`: what the document's texts are read with; a kind outside it is left out.
    EditorDocument(NotesEditorState& state, std::optional<QString> requestedId, BlockKinds kinds);

    // The seed pages shown while loading and given to an empty library.
    static DocumentPages seedPages();

    const BlockKinds& kinds() const { return m_kinds; }
    const QList<DocumentMeta>& documents() const { return m_documents; }
    const std::optional<QString>& openDocumentId() const { return m_openId; }
    const QStringList& openTabs() const { return m_tabs; }
    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    bool isRestoring() const { return m_restoring; }
    bool isDirty() const { return m_dirty; }
    bool hasPendingAutosave() const { return m_autosaveTimer.has_value(); }
    // How many pages the last save or undo step had to encode (the others kept their text).
    int pagesEncodedLastTime() const { return m_pageTexts.lastEncoded(); }
    // The open document's library name, else the current page's title.
    QString docTitle() const;
    // The open document's library name, else "Document".
    QString currentDocName() const;

    // Makes sure the folder has a document and opens the asked-for (else the current, else
    // the newest) one. A failure leaves the seed pages on screen, read-only, and is rethrown.
    QCoro::Task<> open(bool creatingNew);
    // Cancels the timers and writes unsaved edits without waiting.
    void close();

    QCoro::Task<> createDocument(QString name = QStringLiteral("Untitled"));
    QCoro::Task<> switchDocument(QString id, bool saveCurrent = true);
    // The screen asks first ("Delete document?") and passes the open id for the current one.
    QCoro::Task<> deleteDocument(QString id);
    // Blank names become "Untitled"; the name counts as given by hand.
    QCoro::Task<> renameDocument(QString id, QString name);
    QCoro::Task<> closeTab(QString id);
    void ensureTab(const QString& id);
    // The folder's documents in place of the page.
    bool galleryShown() const { return m_galleryShown; }
    void setGalleryShown(bool shown);

    HistoryManager& history(); // of the open document ("_" before one is open)
    const HistoryManager* historyOf(const QString& documentId) const;
    bool canUndo() const;
    bool canRedo() const;
    void recordHistory();
    // Marks the document changed and restarts the autosave timer.
    void autoSave();
    // `whileTyping`: the backend gets it in its turn (DocumentLibrary::Upload::soon).
    QCoro::Task<> saveNow(bool whileTyping = false);
    void triggerUndo();
    void triggerRedo();
    // Shows the pages of a whole document text, as an undo step would.
    void restoreSnapshot(const QByteArray& snapshot);
    // What a save now writes: the pages' kept texts, the changed ones encoded afresh.
    QByteArray encodedDocument();

    // For the other parts' edits that replace more than the page shown.
    void cancelAutosave();
    // Changed without a timer: the next save, or the close, writes it.
    void markDirty() { m_dirty = true; }
    // Marks pages whose text must be encoded again at the next save.
    void markPageChanged(const DocumentPageData& page) { m_pageTexts.markChanged(page.id); }
    void allPagesChanged() { m_pageTexts.markAllChanged(); }
    void forgetPageTexts() { m_pageTexts.clear(); }
    // `textChanged`: called for an edit of the first page's text rather than of its title.
    void autoDeriveDocumentName(bool textChanged = false);

signals:
    // Saving started or ended; also after a save recorded an undo step: canUndo() may have
    // changed.
    void saveStateChanged(bool saving);

private:
    struct LoadedDocument {
        DocumentPages pages;
        QList<QByteArray> pageTexts; // each page as read; empty: encode the pages
    };

    QCoro::Task<> syncThenRelist();
    QCoro::Task<> relistDocuments();
    // The library (of this window or another) deleted or renamed a document.
    void onDocumentRemoved(const std::optional<QString>& folder, const QString& id);
    void onDocumentRenamed(const std::optional<QString>& folder, const QString& id,
                           const QString& name);
    // The open document now holds another device's newer text (this device's went into a
    // conflicted copy): it is read again, and what was typed since its last save becomes a
    // copy of its own instead of being written over that text.
    void onDocumentReplaced(const std::optional<QString>& folder, const QString& id);
    QCoro::Task<> reopenReplaced(QString id);
    // `read`: what the library's open read of it already (taken from it).
    QCoro::Task<std::optional<LoadedDocument>> loadDocument(QString id,
                                                            OpenedDocument* read = nullptr);
    // Shows a loaded document's pages from its first block, with their texts as read.
    void adopt(LoadedDocument loaded);
    // Starts the open document's history when it has none yet.
    void seedHistory(HistoryManager::Snapshot snapshot);
    // The pages' texts, as recorded in the history; what a save writes.
    HistoryManager::Snapshot recordedSnapshot();
    HistoryManager::Snapshot currentTexts();
    // What a save writes, the page shown encoded again (its views edit it in place).
    HistoryManager::Snapshot textsToSave();
    QCoro::Task<> saveBeforeLeaving();
    // Shows an undo step's pages, decoding only those whose text differs from the pages'.
    void restorePages(const HistoryManager::Snapshot& texts);
    // Writes unsaved edits without waiting.
    void flushInBackground();
    void setSaving(bool saving, bool quietly = false);
    QString historyKey() const;

    NotesEditorState& m_state;
    std::optional<QString> m_requestedId;
    BlockKinds m_kinds;
    QList<DocumentMeta> m_documents;
    std::optional<QString> m_openId;
    QStringList m_tabs;
    QSet<QString> m_selfDeleting; // ids this editor is deleting
    QHash<QString, HistoryManager> m_histories;
    PageTexts m_pageTexts;
    std::optional<Clock::TimerId> m_autosaveTimer;
    std::optional<Clock::TimerId> m_autoNameTimer;
    std::optional<std::pair<QString, QString>> m_pendingName; // id, derived name
    // By document: the name last taken from its text, which further typing may replace.
    QHash<QString, QString> m_nameFromText;
    int m_savesRunning = 0;
    bool m_saving = false;
    bool m_restoring = false;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_galleryShown = false;
};

} // namespace tavora::notes
