/*
 * Keeps the state behind one notes screen and turns every model change into the narrowest signal
 * that covers it. The parts edit the pages and then call emitBlocksChanged(), emitPageChanged() or
 * emitChanged(), which first mark the shown page for the next save. Views answer through
 * onSelectionChanged() and onBlockFocused(), and m_modelEditing mutes the selection reports while
 * the model's own edit reaches them. Replaced pages and removed blocks are parked for a while
 * because views may still refer to them. start() has to load a document before the state stops
 * being read-only; dispose() ends it.
 */
#include "notes_editor_state.h"
#include "undo_caret.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "editor_commands.h"
#include "editor_edits.h"
#include "notes_editor_look.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {
namespace {

constexpr Argb kRed = kNewPlotRed;
// Removed blocks stay alive this long (in removals) so that no view outlives its content.
constexpr std::size_t kRetiredBlocksKept = 64;

void disposeAll(DocumentPages& pages)
{
    for (DocumentPageData& page : pages)
        page.dispose();
}

} // namespace

// ============================================================================================
// Lifecycle

NotesEditorState::NotesEditorState(DocumentLibrary& library, AppSettings& settings, Clock& clock,
                                   std::optional<QString> folderId,
                                   std::optional<QString> documentId, const BlockKinds& kinds,
                                   QObject* parent)
    : QObject(parent), m_library(library), m_settings(settings), m_clock(clock),
      m_folder(std::move(folderId)), m_documentPart(*this, std::move(documentId), kinds)
{
    // Reads m_folder, not folderId: the parameter was moved from in the initializer list.
    m_library.setFolderContext(m_folder);
    m_pages = EditorDocument::seedPages();
    if (!m_pages.empty() && !m_pages.front().nodes.empty())
        m_activeBlockId = m_pages.front().nodes.front().id;
}

NotesEditorState::~NotesEditorState()
{
    dispose();
}

QCoro::Task<> NotesEditorState::start(bool creatingNew)
{
    const ObjectGuard alive(this);
    if (m_blocksPart.restoreHandlesSetting())
        emitChanged();
    auto opening = m_documentPart.open(creatingNew);
    co_await opening;
}

void NotesEditorState::dispose()
{
    // The destructor calls this again after an explicit dispose(), so a second run must do
    // nothing.
    if (m_disposed)
        return;
    // A recording running at close is kept as a block, not lost.
    if (m_mediaPart.isRecording())
        m_mediaPart.toggleAudioRecording();
    // The order matters: a recording stopped above is already a block when close() writes the
    // document, m_disposed must still be false because it turns isReadOnly() on, and the pages are
    // disposed last because the write needs their content.
    m_findPart.cancelRefresh();
    m_documentPart.close();
    m_disposed = true;
    disposeAll(m_pages);
    for (DocumentPages& pages : m_retired)
        disposeAll(pages);
    m_retired.clear();
    m_retiredBlocks.clear();
}

void NotesEditorState::replacePages(DocumentPages pages)
{
    // The previous replacement's pages have no views left by now.
    for (DocumentPages& old : m_retired)
        disposeAll(old);
    m_retired.clear();
    m_retiredBlocks.clear();
    // Pages survive exactly one further replacement. With A shown, replacing it by B parks A;
    // replacing B by C disposes A and parks B. The page index and the active block are left as
    // they were, so the caller has to set them to fit the new pages.
    m_retired.push_back(std::move(m_pages));
    m_pages = std::move(pages);
    m_documentPart.forgetPageTexts();
    ++m_generation;
    m_findPart.documentChanged();
}

void NotesEditorState::retire(BlockNode block)
{
    // Drops the older half in one go: with 64 blocks kept, the first 32 are erased and the new one
    // makes 33.
    if (m_retiredBlocks.size() >= kRetiredBlocksKept)
        m_retiredBlocks.erase(m_retiredBlocks.begin(),
                              m_retiredBlocks.begin() + kRetiredBlocksKept / 2);
    m_retiredBlocks.push_back(std::move(block));
}

// ============================================================================================
// Lookups

const DocumentPageData* NotesEditorState::currentPage() const
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_pages.size()))
        return nullptr;
    return &m_pages[std::size_t(m_pageIndex)];
}

// Marks the page before handing it out, since the views then edit its blocks in place and the
// state would not learn of each edit.
DocumentPageData* NotesEditorState::pageForEditing()
{
    DocumentPageData* shown = page();
    if (shown)
        m_documentPart.markPageChanged(*shown);
    return shown;
}

DocumentPageData* NotesEditorState::page()
{
    if (m_pageIndex < 0 || m_pageIndex >= int(m_pages.size()))
        return nullptr;
    return &m_pages[std::size_t(m_pageIndex)];
}

// Searches the page shown and no other, so a block that lives on another page gives -1, and
// activeBlock() and findBlockById() give null for it.
int NotesEditorState::indexOnPage(const QString& blockId) const
{
    const DocumentPageData* current = currentPage();
    if (!current)
        return -1;
    for (std::size_t i = 0; i < current->nodes.size(); ++i)
        if (current->nodes[i].id == blockId)
            return int(i);
    return -1;
}

const BlockNode* NotesEditorState::activeBlock() const
{
    if (!m_activeBlockId)
        return nullptr;
    const int index = indexOnPage(*m_activeBlockId);
    return index < 0 ? nullptr : &currentPage()->nodes[std::size_t(index)];
}

// The pointer goes into the page's list of nodes: look the block up again after blocks were
// inserted, removed or replaced.
BlockNode* NotesEditorState::findBlockById(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    return index < 0 ? nullptr : &page()->nodes[std::size_t(index)];
}

// ============================================================================================
// Documents

void NotesEditorState::setNavigatorShown(bool shown)
{
    m_navigatorShown = shown;
    emitChanged();
}

void NotesEditorState::emitChanged()
{
    if (const DocumentPageData* shown = currentPage())
        m_documentPart.markPageChanged(*shown);
    emit changed();
}

void NotesEditorState::emitPageChanged()
{
    const DocumentPageData* shown = currentPage();
    if (!shown)
        return;
    m_documentPart.markPageChanged(*shown);
    emit pageChanged(shown->id);
}

// std::exchange stores the new id and returns the old one, so one expression both moves and
// compares. With b0 active, an edit of b2 repaints the page; a second edit of b2 repaints just
// that block.
void NotesEditorState::emitEditedActive(const QString& blockId)
{
    // Another active block moves the canvas's highlight: the page repaints.
    if (std::exchange(m_activeBlockId, blockId) != blockId)
        emitPageChanged();
    else
        emitBlocksChanged({blockId});
}

void NotesEditorState::emitBlocksChanged(const QStringList& blockIds)
{
    const DocumentPageData* shown = currentPage();
    if (!shown)
        return;
    m_documentPart.markPageChanged(*shown);
    emit blocksChanged(shown->id, blockIds);
}

// ============================================================================================
// Insertion

// ============================================================================================
// The selection

const TextContent* NotesEditorState::activeText() const
{
    // Tests the block's type, not its content, so other kinds of block give null here.
    const BlockNode* block = activeBlock();
    if (!block || (block->type != BlockType::text && block->type != BlockType::reminder))
        return nullptr;
    return TextContent::of(*block);
}

TextContent* NotesEditorState::activeTextContent()
{
    if (!activeText())
        return nullptr;
    return TextContent::of(*findBlockById(*m_activeBlockId));
}

std::optional<TextSelection> NotesEditorState::activeSelection() const
{
    // The saved selection can belong to a block that has since lost the active place; it is
    // withheld then, so that its offsets are not applied to another text.
    const std::optional<TextSelection>& saved = m_formattingPart.savedSelection();
    if (m_activeBlockId && saved && saved->blockId == *m_activeBlockId)
        return saved;
    return std::nullopt;
}

void NotesEditorState::refocusActive(const TextSelection* selection)
{
    if (!m_activeBlockId)
        return;
    if (selection && selection->blockId == *m_activeBlockId)
        emit selectionRestoreRequested(*selection);
    else if (const std::optional<TextSelection> current = activeSelection())
        emit selectionRestoreRequested(*current);
    else
        emit focusRequested(*m_activeBlockId);
}

// The guard ends with this call, so it covers views that update directly in the signal, not ones
// that report later.
void NotesEditorState::rebuildQuietly(const QStringList& blockIds)
{
    // Views that get the model's text anew move their carets; those moves are not the user's.
    const QScopedValueRollback quiet(m_modelEditing, true);
    if (blockIds.isEmpty())
        emitPageChanged();
    else
        emitBlocksChanged(blockIds);
}

// ============================================================================================
// Block operations and canvas callbacks

void NotesEditorState::onSelectionChanged(const TextSelection& selection)
{
    if (m_modelEditing)
        return;
    // A caret that moves in a text block makes it the active one, as a tap on it does: an
    // insertion that left the keyboard there made another block active, and new blocks go
    // after the block of the caret. A report of the same place (a rebuilt view) moves nothing.
    if (selection.blockId != m_activeBlockId && savedSelection() != selection)
        onBlockFocused(selection.blockId);
    // Runs after the comparison above, which needs the previous selection. With b1 active and a
    // saved caret at 3 in b0, a report of 3 in b0 leaves b1 active, while 4 makes b0 active.
    m_formattingPart.rememberSelection(selection);
    emit selectionChanged();
}

void NotesEditorState::onBlockFocused(const QString& blockId)
{
    if (m_activeBlockId == blockId || indexOnPage(blockId) < 0)
        return;
    // A text block takes the active place without a page repaint and passes its id to the
    // formatting part; any other kind repaints the page to move the highlight.
    if (TextContent::of(*findBlockById(blockId))) {
        m_activeBlockId = blockId;
        m_formattingPart.onTextSelection(blockId);
        return;
    }
    m_activeBlockId = blockId;
    emitPageChanged();
}

void NotesEditorState::setCanvasScale(double requested)
{
    // std::clamp would let NaN through, and an infinite request is ignored rather than pinned to a
    // limit.
    if (!std::isfinite(requested))
        return;
    m_canvasScale = std::clamp(requested, 0.8, 2.5);
    emitPageChanged();
}

// ============================================================================================
// Key bindings

QList<EditorKeyBinding> NotesEditorState::keyBindings()
{
    QList<EditorKeyBinding> bindings;
    for (const EditorKeyRow& row : editorKeyTable()) {
        const EditorAction action = row.action;
        // The lambda copies the action, as the row ends with the loop, but holds a bare `this`:
        // the bindings must not outlive the state.
        bindings.append({QKeySequence(row.keys), editorActionName(action),
                         [this, action] { runEditorAction(*this, action, {}); }});
    }
    return bindings;
}

} // namespace tavora::notes
