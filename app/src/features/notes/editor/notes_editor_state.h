#pragma once

#include <QByteArray>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "editor_assistant.h"
#include "editor_find.h"
#include "editor_formatting.h"
#include "editor_ink.h"
#include "editor_inserting.h"
#include "editor_media.h"
#include "editor_pages.h"
#include "editor_palette.h"
#include "editor_symbols.h"
#include "history_manager.h"
#include "notes_editor_look.h"
#include "page_texts.h"
#include "src/core/clock.h"
#include "src/features/notes/library/document_meta.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/smartart/smartart_models.h"
#include "text_selection.h"

namespace tavora {
class AiService;
} // namespace tavora

namespace tavora::notes {

class DocumentLibrary;
struct OpenedDocument;
class AppSettings;
class ImageStore;

// What the canvas of the current page reports; each entry calls the state's method of the
// same name. Built by NotesEditorState::canvasCallbacks().
struct CanvasCallbacks {
    std::function<void(const QString& blockId, const QString& plainText)> onBlockTextChanged;
    std::function<void(const QString& blockId)> onToggleReminderDone;
    std::function<void(const QString& blockId, double widthDelta, double heightDelta)>
        onTableResize;
    std::function<void(int oldIndex, int newIndex)> onReorderBlocks;
    std::function<void(const QString& blockId, Point topLeft)> onBlockMoved;
    std::function<void(const QString& blockId, double width)> onBlockResized;
    std::function<void(const QString& blockId)> onDeleteBlock;
    std::function<void()> onTapEmptyArea;
    std::function<void()> onToggleBlockHandles;
    // A text view reports its selection (also a bare caret) before it calls onSlash, so
    // that the slash can be found again when a command is chosen.
    std::function<void(const TextSelection& selection)> onSelectionChanged;
    std::function<void(const QString& blockId)> onBlockFocused;
    // A link block was followed, or the way back to the parent page was taken.
    std::function<void(const QString& pageId, std::optional<QString> blockId)> onNavigateToPage;
    // Text blocks' keys: Enter in a reminder or list item, Backspace in an empty block, "/".
    std::function<void(const QString& blockId)> onEnter;
    std::function<void(const QString& blockId)> onBackspaceAtEmpty;
    std::function<void(const QString& blockId, const QString& query)> onSlash;
};

// One key binding of the editor screen.
struct EditorKeyBinding {
    QKeySequence keys;
    QString name;
    std::function<void()> run;
};

// The state of one open notes editor screen, without widgets: the open document's pages, the
// folder's document list, the tabs, undo histories, autosave and the block commands. Every
// change ends with one changed() signal, after which the screen rebuilds from the getters.
//
// Edits are refused until the document has been loaded (the seed pages on screen before that
// belong to no document). Every edit marks the document dirty and restarts the 800 ms
// autosave; dispose() (also run by the destructor) writes a dirty document before it goes.
class NotesEditorState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAutosaveDelay{800};
    static constexpr std::chrono::milliseconds kAutoNameDelay{600};

    // Sets the library's folder context and shows the seed pages; start() loads the
    // document.
    NotesEditorState(DocumentLibrary& library, AppSettings& settings, Clock& clock,
                     std::optional<QString> folderId, std::optional<QString> documentId,
                     QObject* parent = nullptr);
    ~NotesEditorState() override;

    // Reads the settings, makes sure the folder has a document, and opens the asked-for
    // (else the current, else the newest) document. A failure leaves the seed pages on screen,
    // read-only, and is rethrown. `creatingNew`: the caller makes a new document next, so an
    // empty folder gets no sample document.
    QCoro::Task<> start(bool creatingNew = false);
    // Cancels the timers and writes the document when it has unsaved edits (without
    // waiting); nothing is edited afterwards. Safe to call twice.
    void dispose();

    // ---- State the screen shows.
    const DocumentPages& pages() const { return m_pages; }
    int currentPageIndex() const { return m_pageIndex; }
    const DocumentPageData* currentPage() const;
    // The shown page for the canvas, whose views edit its blocks in place; marked for the
    // next save.
    DocumentPageData* pageForEditing();
    const std::optional<QString>& activeBlockId() const { return m_activeBlockId; }
    const BlockNode* activeBlock() const;
    BlockNode* findBlockById(const QString& blockId);
    const QList<DocumentMeta>& documents() const { return m_documents; }
    const std::optional<QString>& openDocumentId() const { return m_openId; }
    const QStringList& openTabs() const { return m_tabs; }
    const std::optional<QString>& folderId() const { return m_folder; }
    AppSettings& settings() const { return m_settings; }
    // Raised whenever the pages are replaced as a whole: the canvas is keyed by it.
    int generation() const { return m_generation; }
    bool isLoaded() const { return m_loaded; }
    Clock& clock() const { return m_clock; }
    DocumentLibrary& library() const { return m_library; }
    bool isReadOnly() const { return !m_loaded || m_disposed; }
    bool isDisposed() const { return m_disposed; }
    bool isSaving() const { return m_saving; }
    bool isRestoring() const { return m_restoring; }
    bool isDirty() const { return m_dirty; }
    bool hasPendingAutosave() const { return m_autosaveTimer.has_value(); }
    // How many pages the last save or undo step had to encode (the others kept their text).
    int pagesEncodedLastTime() const { return m_pageTexts.lastEncoded(); }
    bool showBlockHandles() const { return m_showBlockHandles; }
    bool galleryShown() const { return m_galleryShown; }
    bool navigatorShown() const { return m_navigatorShown; }
    double canvasScale() const { return m_canvasScale; }
    const std::optional<TextSelection>& savedSelection() const { return m_savedSelection; }
    // The open document's library name, else the current page's title.
    QString docTitle() const;
    // The open document's library name, else "Document".
    QString currentDocName() const;

    // ---- Documents.
    QCoro::Task<> createDocument(QString name = QStringLiteral("Untitled"));
    QCoro::Task<> switchDocument(QString id, bool saveCurrent = true);
    // The screen asks first ("Delete document?") and passes the open id for the current one.
    QCoro::Task<> deleteDocument(QString id);
    // Blank names become "Untitled"; the name counts as given by hand.
    QCoro::Task<> renameDocument(QString id, QString name);
    QCoro::Task<> closeTab(QString id);
    void ensureTab(const QString& id);
    void setGalleryShown(bool shown);
    void setNavigatorShown(bool shown);
    // The current page's title was edited.
    void onTitleChanged(const QString& text);

    // ---- Undo and saving.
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

    // ---- Inserting blocks: the Enter key's next list item or reminder.
    void insertListItemAfter(const QString& blockId);
    void insertReminder(const QString& afterBlockId);

    // The active block's text when it is a text or reminder block.
    const TextContent* activeText() const;
    // The active block's own selection as its view last reported it, range or caret.
    std::optional<TextSelection> activeSelection() const;
    // A slash was typed in a text block: the palette part opens in slash mode.
    void openSlashPalette(const QString& blockId, const QString& query);

    // ---- Block operations and canvas callbacks.
    CanvasCallbacks canvasCallbacks();
    void onSelectionChanged(const TextSelection& selection);
    void onBlockFocused(const QString& blockId);
    // "h1", "h2" or "body".
    void changeBlockType(const QString& type);
    void applyBlockLevel(const QString& blockId, int level, double fontSize,
                         std::optional<TextBlockType> blockType = std::nullopt);
    void deleteBlock(const QString& blockId);
    void onBackspaceAtEmptyBlock(const QString& blockId);
    // Enter in a reminder adds the next reminder, in a list item the next item.
    void onEnterInBlock(const QString& blockId);
    void duplicateBlock(const QString& blockId);
    void duplicateActiveBlock();
    void onBlockMoved(const QString& blockId, Point topLeft);
    void onBlockResized(const QString& blockId, double width);
    void onReorderBlocks(int oldIndex, int newIndex);
    void onTableResize(const QString& blockId, double widthDelta, double heightDelta);
    void onTapEmptyArea();
    void ensureActiveTextBlock();
    void onBlockTextChanged(const QString& blockId, const QString& plainText);
    void toggleReminderDone(const QString& blockId);
    void toggleFreeLayout();
    void toggleBlockHandles();
    void setCanvasScale(double requested);

    // The editor's key bindings for the commands above (Ctrl where the design names the
    // Command key).
    QList<EditorKeyBinding> keyBindings();

    // The seed pages shown while loading and given to an empty library.
    static DocumentPages seedPages();

    // ---- The editor's parts, each with its own signals.
    EditorFind& find() { return m_findPart; }
    const EditorFind& find() const { return m_findPart; }
    EditorSymbols& symbols() { return m_symbolsPart; }
    EditorInk& ink() { return m_inkPart; }
    const EditorInk& ink() const { return m_inkPart; }
    EditorAssistant& assistant() { return m_assistantPart; }
    const EditorAssistant& assistant() const { return m_assistantPart; }
    EditorFormatting& formatting() { return m_formattingPart; }
    const EditorFormatting& formatting() const { return m_formattingPart; }
    EditorInserting& inserting() { return m_insertingPart; }
    const EditorInserting& inserting() const { return m_insertingPart; }
    EditorPages& navigation() { return m_pagesPart; }
    const EditorPages& navigation() const { return m_pagesPart; }
    EditorPalette& palette() { return m_palettePart; }
    const EditorPalette& palette() const { return m_palettePart; }
    EditorMedia& media() { return m_mediaPart; }
    const EditorMedia& media() const { return m_mediaPart; }
    const EditorSymbols& symbols() const { return m_symbolsPart; }

signals:
    void changed();
    // After the rebuild, the block's text view takes the keyboard focus.
    void focusRequested(const QString& blockId);
    void scrollToBlockRequested(const QString& blockId);
    // Applies a selection to a text view after the rebuild.
    void selectionRestoreRequested(const tavora::notes::TextSelection& selection);
    void snackRequested(const QString& text);
    // A text view reported another selection or caret.
    void selectionChanged();
    // What the user did, for the guided tour: "typed", "slashOpened", "slashInserted",
    // "handlesToggled", "commandsOpened", "drawingToggled", "symbolPaletteOpened",
    // "symbolInserted".
    void tutorialEvent(const QString& name);
    // The navigator's cached picture of the block is out of date.
    void blockThumbnailStale(const QString& blockId);
    // Saving started or ended; also after a save recorded an undo step: canUndo() may have
    // changed.
    void saveStateChanged(bool saving);
    // The page's own look or its list of blocks changed (not the other pages, not the
    // editor's panels): its canvas and the bars follow.
    void pageChanged(const QString& pageId);
    // Only these blocks of the page changed; their views follow.
    void blocksChanged(const QString& pageId, const QStringList& blockIds);

private:
    friend class EditorFind;
    friend class EditorSymbols;
    friend class EditorInk;
    friend class EditorMedia;
    friend class EditorAssistant;
    friend class EditorPalette;
    friend class EditorFormatting;
    friend class EditorInserting;
    friend class EditorPages;

    using ContentMaker = std::function<BlockNode(const QString& id, const QString& contentId)>;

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
    // Starts the open document's history when it has none yet.
    void seedHistory(HistoryManager::Snapshot snapshot);
    // The pages' texts, as recorded in the history; what a save writes.
    HistoryManager::Snapshot recordedSnapshot();
    HistoryManager::Snapshot currentTexts() { return m_pageTexts.texts(m_pages); }
    // What a save writes, the page shown encoded again (its views edit it in place).
    HistoryManager::Snapshot textsToSave();
    // Shows an undo step's pages, decoding only those whose text differs from the pages'.
    void restorePages(const HistoryManager::Snapshot& texts);
    // Marks pages whose text must be encoded again at the next save.
    void markPageChanged(const DocumentPageData& page) { m_pageTexts.markChanged(page.id); }
    void allPagesChanged() { m_pageTexts.markAllChanged(); }
    DocumentPageData* page();
    int indexOnPage(const QString& blockId) const;
    bool idTaken(const QString& id) const;
    // The first stamp from `t` on for which none of the shapes ("...%1...") names an id of
    // the document.
    qint64 freeStamp(qint64 t, const QStringList& shapes) const;
    qint64 nowMs() const;
    qint64 nowUs() const;
    bool editable() const;
    int ruleAIndex() const; // after the active block, else at the end
    void insertMade(int at, const QString& kind, const ContentMaker& make, bool focus);
    void insertBlocks(int at, std::vector<BlockNode> blocks, const QString& activeId,
                      std::optional<QString> focusId);
    void replacePages(DocumentPages pages);
    void retire(BlockNode block);
    void cancelAutosave();
    // Writes unsaved edits without waiting.
    void flushInBackground();
    // `textChanged`: called for an edit of the first page's text rather than of its title.
    void autoDeriveDocumentName(bool textChanged = false);
    void syncLinksForPage(const DocumentPageData& page);
    void setSaving(bool saving, bool quietly = false);
    // The page shown may have been edited by its views: it is encoded again at the next save.
    void emitChanged();
    // The shown page changed, or only some of its blocks.
    void emitPageChanged();
    void emitBlocksChanged(const QStringList& blockIds);
    // The block was edited and is now the active one.
    void emitEditedActive(const QString& blockId);
    QString historyKey() const;

    DocumentLibrary& m_library;
    AppSettings& m_settings;
    Clock& m_clock;
    std::optional<QString> m_folder;
    std::optional<QString> m_requestedId;

    DocumentPages m_pages;
    // Pages replaced as a whole, released at the next replacement (their views are gone by
    // then).
    std::vector<DocumentPages> m_retired;
    // Blocks removed from a page, kept a while for the same reason.
    std::vector<BlockNode> m_retiredBlocks;
    int m_pageIndex = 0;
    std::optional<QString> m_activeBlockId;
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
    bool m_disposed = false;
    bool m_dirty = false;
    int m_generation = 0;
    bool m_showBlockHandles = true;
    bool m_galleryShown = false;
    bool m_navigatorShown = false;
    double m_canvasScale = 1.0;
    std::optional<TextSelection> m_savedSelection;
    // Selection reports are ignored while the model's own edit reaches the views.
    bool m_modelEditing = false;
    // Without blocks: the page shown.
    void rebuildQuietly(const QStringList& blockIds = {});
    TextContent* activeTextContent();
    void refocusActive(const TextSelection* selection);

    // Last: the parts go before the shared state they reach.
    EditorFind m_findPart{*this};
    EditorSymbols m_symbolsPart{*this};
    EditorInk m_inkPart{*this};
    EditorMedia m_mediaPart{*this};
    EditorAssistant m_assistantPart{*this};
    EditorPalette m_palettePart{*this};
    EditorFormatting m_formattingPart{*this};
    EditorInserting m_insertingPart{*this};
    EditorPages m_pagesPart{*this};
};

} // namespace tavora::notes
