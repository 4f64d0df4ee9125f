#pragma once

#include <QByteArray>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QScopedValueRollback>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "editor_assistant.h"
#include "editor_blocks.h"
#include "editor_document.h"
#include "editor_find.h"
#include "editor_formatting.h"
#include "editor_ink.h"
#include "editor_inserting.h"
#include "editor_media.h"
#include "editor_pages.h"
#include "editor_palette.h"
#include "editor_symbols.h"
#include "notes_editor_look.h"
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
class AppSettings;
class ImageStore;

// What the canvas of the current page reports; each entry calls the command of the same name.
// Built by EditorBlocks::canvasCallbacks().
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
// page shown, its active block and selection, and the block commands; the document as stored
// (list, tabs, saving, undo) and the other concerns are its parts. A change that is not one
// of the narrower signals ends with one changed() signal, after which the screen rebuilds
// from the getters. dispose() (also run by the destructor) writes a dirty document before it
// goes.
class NotesEditorState : public QObject {
    Q_OBJECT
public:
    // Sets the library's folder context and shows the seed pages; start() loads the
    // document. `kinds`: the block kinds of the window, which its notes are read with.
    NotesEditorState(DocumentLibrary& library, AppSettings& settings, Clock& clock,
                     std::optional<QString> folderId, std::optional<QString> documentId,
                     const BlockKinds& kinds = BlockKinds::builtIn(), QObject* parent = nullptr);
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
    const std::optional<QString>& folderId() const { return m_folder; }
    AppSettings& settings() const { return m_settings; }
    // Raised whenever the pages are replaced as a whole: the canvas is keyed by it.
    int generation() const { return m_generation; }
    Clock& clock() const { return m_clock; }
    DocumentLibrary& library() const { return m_library; }
    bool isReadOnly() const { return !m_documentPart.isLoaded() || m_disposed; }
    bool isDisposed() const { return m_disposed; }
    bool navigatorShown() const { return m_navigatorShown; }
    double canvasScale() const { return m_canvasScale; }
    // The selection last reported by a view, or placed by an edit.
    const std::optional<TextSelection>& savedSelection() const
    {
        return m_formattingPart.savedSelection();
    }
    // The block's index on the page shown; -1 when it is not there.
    int indexOnPage(const QString& blockId) const;

    // ---- The view.
    void setNavigatorShown(bool shown);

    // ---- The selection.
    // The active block's text when it is a text or reminder block.
    const TextContent* activeText() const;
    // The active block's own selection as its view last reported it, range or caret.
    std::optional<TextSelection> activeSelection() const;
    // The active block takes the keyboard back, with `selection` when it is that block's, else
    // with its own last one.
    void refocusActive(const TextSelection* selection);
    // The active block's text to edit in place, as activeText().
    TextContent* activeTextContent();

    // ---- After a part edited the page shown.
    // Its canvas and the bars follow; the page is encoded again at the next save.
    void emitPageChanged();
    // As emitPageChanged(), or for these blocks' views only; the carets the views move
    // meanwhile are not reported as the user's.
    void rebuildQuietly(const QStringList& blockIds = {});
    // While the guard lives, what the views report of their selection is the model's own
    // edit reaching them, and is ignored.
    [[nodiscard]] QScopedValueRollback<bool> ignoringSelectionReports()
    {
        return QScopedValueRollback<bool>(m_modelEditing, true);
    }

    // ---- What the canvas reports of the selection.
    void onSelectionChanged(const TextSelection& selection);
    void onBlockFocused(const QString& blockId);
    void setCanvasScale(double requested);

    // The editor's key bindings for its commands (Ctrl where the design names the Command
    // key).
    QList<EditorKeyBinding> keyBindings();

    // ---- The editor's parts, each with its own signals.
    EditorDocument& document() { return m_documentPart; }
    const EditorDocument& document() const { return m_documentPart; }
    EditorBlocks& blocks() { return m_blocksPart; }
    const EditorBlocks& blocks() const { return m_blocksPart; }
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
    // The page's own look or its list of blocks changed (not the other pages, not the
    // editor's panels): its canvas and the bars follow.
    void pageChanged(const QString& pageId);
    // Only these blocks of the page changed; their views follow.
    void blocksChanged(const QString& pageId, const QStringList& blockIds);

private:
    // These parts replace or restructure the pages, move the page shown and the active block,
    // and retire what views may still show: the state's own structure, kept in one place.
    friend class EditorAssistant;
    friend class EditorBlocks;
    friend class EditorDocument;
    friend class EditorPages;

    DocumentPageData* page();
    void replacePages(DocumentPages pages);
    void retire(BlockNode block);
    // The page shown may have been edited by its views: it is encoded again at the next save.
    void emitChanged();
    void emitBlocksChanged(const QStringList& blockIds);
    // The block was edited and is now the active one.
    void emitEditedActive(const QString& blockId);

    DocumentLibrary& m_library;
    AppSettings& m_settings;
    Clock& m_clock;
    std::optional<QString> m_folder;

    DocumentPages m_pages;
    // Pages replaced as a whole, released at the next replacement (their views are gone by
    // then).
    std::vector<DocumentPages> m_retired;
    // Blocks removed from a page, kept a while for the same reason.
    std::vector<BlockNode> m_retiredBlocks;
    int m_pageIndex = 0;
    std::optional<QString> m_activeBlockId;
    bool m_disposed = false;
    int m_generation = 0;
    bool m_navigatorShown = false;
    double m_canvasScale = 1.0;
    // Selection reports are ignored while the model's own edit reaches the views.
    bool m_modelEditing = false;

    // Last: the parts go before the shared state they reach.
    EditorDocument m_documentPart;
    EditorBlocks m_blocksPart{*this};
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
