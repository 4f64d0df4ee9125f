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

const QString kUntitled = QStringLiteral("Untitled");
const QString kHandlesSetting = QStringLiteral("showBlockHandles");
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
    m_library.setFolderContext(m_folder);
    m_pages = seedPages();
    if (!m_pages.empty() && !m_pages.front().nodes.empty())
        m_activeBlockId = m_pages.front().nodes.front().id;
}

NotesEditorState::~NotesEditorState()
{
    dispose();
}

DocumentPages NotesEditorState::seedPages()
{
    DocumentPages pages;
    {
        std::vector<BlockNode> nodes;
        nodes.push_back(edits::textBlock(QStringLiteral("p1-text-1"),
                                         QStringLiteral("p1-text-1-data"), {}, 18));
        auto table = std::make_unique<TableContent>(QStringLiteral("p1-table-1-data"), 3, 4);
        table->height = 180;
        nodes.emplace_back(QStringLiteral("p1-table-1"), std::move(table), BlockType::table);
        nodes.push_back(
            edits::textBlock(QStringLiteral("p1-text-2"), QStringLiteral("p1-text-2-data"),
                             QStringLiteral("Keep typing after the table seamlessly.")));
        pages.emplace_back(QStringLiteral("page-1"), QStringLiteral("Introduction"),
                           std::move(nodes));
    }
    {
        std::vector<BlockNode> nodes;
        nodes.push_back(edits::textBlock(
            QStringLiteral("p2-text-1"), QStringLiteral("p2-text-1-data"),
            QStringLiteral(
                "Add more sections, drop images, and tailor typography to build documents "
                "that feel native and intentional."),
            18));
        pages.emplace_back(QStringLiteral("page-2"), QStringLiteral("Notes"), std::move(nodes));
    }
    return pages;
}

QCoro::Task<> NotesEditorState::start(bool creatingNew)
{
    const ObjectGuard alive(this);
    if (const std::optional<bool> stored = m_settings.getBool(kHandlesSetting)) {
        m_showBlockHandles = *stored;
        emitChanged();
    }
    auto opening = m_documentPart.open(creatingNew);
    co_await opening;
}

void NotesEditorState::dispose()
{
    if (m_disposed)
        return;
    // A recording running at close is kept as a block, not lost.
    if (m_mediaPart.isRecording())
        m_mediaPart.toggleAudioRecording();
    m_findPart.cancelRefresh();
    m_documentPart.close();
    m_disposed = true;
    disposeAll(m_pages);
    for (DocumentPages& pages : m_retired)
        disposeAll(pages);
    m_retired.clear();
    m_retiredBlocks.clear();
}

bool NotesEditorState::editable() const
{
    return m_documentPart.isLoaded() && !m_disposed;
}

void NotesEditorState::replacePages(DocumentPages pages)
{
    // The previous replacement's pages have no views left by now.
    for (DocumentPages& old : m_retired)
        disposeAll(old);
    m_retired.clear();
    m_retiredBlocks.clear();
    m_retired.push_back(std::move(m_pages));
    m_pages = std::move(pages);
    m_documentPart.forgetPageTexts();
    ++m_generation;
    m_findPart.documentChanged();
}

void NotesEditorState::retire(BlockNode block)
{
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

BlockNode* NotesEditorState::findBlockById(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    return index < 0 ? nullptr : &page()->nodes[std::size_t(index)];
}

bool NotesEditorState::idTaken(const QString& id) const
{
    for (const DocumentPageData& p : m_pages) {
        if (p.id == id)
            return true;
        for (const BlockNode& node : p.nodes)
            if (node.id == id || (node.content && node.content->id() == id))
                return true;
    }
    return false;
}

qint64 NotesEditorState::freeStamp(qint64 t, const QStringList& shapes) const
{
    // Two insertions within one clock tick (or a stamp taken by a copied block) would repeat
    // an id; the next free stamp keeps the shape.
    for (;;) {
        const bool taken = std::any_of(shapes.begin(), shapes.end(),
                                       [&](const QString& shape) { return idTaken(shape.arg(t)); });
        if (!taken)
            return t;
        ++t;
    }
}

qint64 NotesEditorState::nowMs() const
{
    return m_clock.now().millisecondsSinceEpoch();
}

qint64 NotesEditorState::nowUs() const
{
    return m_clock.now().microsecondsSinceEpoch();
}

// ============================================================================================
// Documents

void NotesEditorState::setGalleryShown(bool shown)
{
    m_galleryShown = shown;
    emitChanged();
}

void NotesEditorState::setNavigatorShown(bool shown)
{
    m_navigatorShown = shown;
    emitChanged();
}

void NotesEditorState::onTitleChanged(const QString& text)
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed == current->title)
        return;
    current->title = trimmed.isEmpty() ? kUntitled : trimmed;
    syncLinksForPage(*current);
    if (m_pageIndex == 0)
        m_documentPart.autoDeriveDocumentName();
    emitPageChanged();
    m_documentPart.autoSave();
}

void NotesEditorState::syncLinksForPage(const DocumentPageData& linked)
{
    for (DocumentPageData& p : m_pages)
        for (BlockNode& node : p.nodes)
            if (TextContent* text = node.text(); text && text->linkPageId == linked.id) {
                text->setText(linked.title);
                edits::modelEdited(*text);
                m_documentPart.markPageChanged(p);
            }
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

int NotesEditorState::ruleAIndex() const
{
    const DocumentPageData* current = currentPage();
    if (!current)
        return -1;
    if (m_activeBlockId) {
        const int active = indexOnPage(*m_activeBlockId);
        if (active >= 0)
            return active + 1;
    }
    return int(current->nodes.size());
}

void NotesEditorState::insertBlocks(int at, std::vector<BlockNode> blocks, const QString& activeId,
                                    std::optional<QString> focusId)
{
    DocumentPageData* current = page();
    if (!current)
        return;
    at = std::clamp(at, 0, int(current->nodes.size()));
    current->nodes.insert(current->nodes.begin() + at, std::make_move_iterator(blocks.begin()),
                          std::make_move_iterator(blocks.end()));
    m_activeBlockId = activeId;
    emitPageChanged();
    if (focusId)
        emit focusRequested(*focusId);
    m_documentPart.autoSave();
}

void NotesEditorState::insertMade(int at, const QString& kind, const ContentMaker& make, bool focus)
{
    const DocumentPageData* current = currentPage();
    if (!editable() || !current || at < 0)
        return;
    const QString pageId = current->id;
    const qint64 t = freeStamp(nowMs(), {pageId + u'-' + kind + QStringLiteral("-%1"),
                                         pageId + u'-' + kind + QStringLiteral("-data-%1")});
    const QString id = pageId + u'-' + kind + u'-' + QString::number(t);
    const QString contentId = pageId + u'-' + kind + QStringLiteral("-data-") + QString::number(t);
    std::vector<BlockNode> blocks;
    blocks.push_back(make(id, contentId));
    insertBlocks(at, std::move(blocks), id, focus ? std::optional<QString>(id) : std::nullopt);
}

void NotesEditorState::insertListItemAfter(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index < 0)
        return;
    const BlockNode& item = page()->nodes[std::size_t(index)];
    const TextContent* text = item.text();
    if (!text || !edits::isList(*text))
        return;
    const QString pageId = page()->id;
    const qint64 t = freeStamp(
        nowUs(), {pageId + QStringLiteral("-list-%1"), pageId + QStringLiteral("-list-data-%1")});
    const QString id = pageId + QStringLiteral("-list-") + QString::number(t);
    auto content = edits::textContent(pageId + QStringLiteral("-list-data-") + QString::number(t));
    content->blockType = text->blockType;
    content->fontSize = text->fontSize;
    content->lineHeight = text->lineHeight;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(content), BlockType::text);
    insertBlocks(index + 1, std::move(blocks), id, id);
}

void NotesEditorState::insertReminder(const QString& afterBlockId)
{
    const int index = indexOnPage(afterBlockId);
    if (!editable() || index < 0)
        return;
    const QString pageId = page()->id;
    const qint64 t = freeStamp(nowMs(), {pageId + QStringLiteral("-reminder-%1"),
                                         pageId + QStringLiteral("-reminder-%1-data")});
    const QString id = pageId + QStringLiteral("-reminder-") + QString::number(t);
    auto content = edits::textContent(id + QStringLiteral("-data"));
    content->isReminder = true;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(content), BlockType::reminder);
    insertBlocks(index + 1, std::move(blocks), id, id);
}

// ============================================================================================
// The selection

const TextContent* NotesEditorState::activeText() const
{
    const BlockNode* block = activeBlock();
    if (!block || (block->type != BlockType::text && block->type != BlockType::reminder))
        return nullptr;
    return block->text();
}

TextContent* NotesEditorState::activeTextContent()
{
    if (!activeText())
        return nullptr;
    return findBlockById(*m_activeBlockId)->text();
}

std::optional<TextSelection> NotesEditorState::activeSelection() const
{
    if (m_activeBlockId && m_savedSelection && m_savedSelection->blockId == *m_activeBlockId)
        return m_savedSelection;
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

CanvasCallbacks NotesEditorState::canvasCallbacks()
{
    CanvasCallbacks callbacks;
    callbacks.onBlockTextChanged = [this](const QString& id, const QString& text) {
        onBlockTextChanged(id, text);
    };
    callbacks.onToggleReminderDone = [this](const QString& id) { toggleReminderDone(id); };
    callbacks.onTableResize = [this](const QString& id, double dw, double dh) {
        onTableResize(id, dw, dh);
    };
    callbacks.onReorderBlocks = [this](int from, int to) { onReorderBlocks(from, to); };
    callbacks.onBlockMoved = [this](const QString& id, Point p) { onBlockMoved(id, p); };
    callbacks.onBlockResized = [this](const QString& id, double width) {
        onBlockResized(id, width);
    };
    callbacks.onDeleteBlock = [this](const QString& id) { deleteBlock(id); };
    callbacks.onTapEmptyArea = [this] { onTapEmptyArea(); };
    callbacks.onToggleBlockHandles = [this] { toggleBlockHandles(); };
    callbacks.onSelectionChanged = [this](const TextSelection& s) { onSelectionChanged(s); };
    callbacks.onBlockFocused = [this](const QString& id) { onBlockFocused(id); };
    callbacks.onNavigateToPage = [this](const QString& pageId, std::optional<QString> blockId) {
        m_pagesPart.navigateToPage(pageId, std::move(blockId));
    };
    callbacks.onEnter = [this](const QString& id) { onEnterInBlock(id); };
    callbacks.onBackspaceAtEmpty = [this](const QString& id) { onBackspaceAtEmptyBlock(id); };
    callbacks.onSlash = [this](const QString& id, const QString& query) {
        openSlashPalette(id, query);
    };
    return callbacks;
}

void NotesEditorState::onEnterInBlock(const QString& blockId)
{
    const BlockNode* block = findBlockById(blockId);
    const TextContent* text = block ? block->text() : nullptr;
    if (!text)
        return;
    if (text->isReminder)
        insertReminder(blockId);
    else if (edits::isList(*text))
        insertListItemAfter(blockId);
}

void NotesEditorState::openSlashPalette(const QString& blockId, const QString& query)
{
    m_palettePart.openSlash(blockId, query);
}

void NotesEditorState::onSelectionChanged(const TextSelection& selection)
{
    if (m_modelEditing)
        return;
    m_formattingPart.rememberSelection(selection);
    emit selectionChanged();
}

void NotesEditorState::onBlockFocused(const QString& blockId)
{
    if (m_activeBlockId == blockId || indexOnPage(blockId) < 0)
        return;
    if (findBlockById(blockId)->text()) {
        m_formattingPart.onTextSelection(blockId);
        return;
    }
    m_activeBlockId = blockId;
    emitPageChanged();
}

void NotesEditorState::changeBlockType(const QString& type)
{
    if (!editable() || !m_activeBlockId)
        return;
    const int index = indexOnPage(*m_activeBlockId);
    if (index < 0)
        return;
    BlockNode& block = page()->nodes[std::size_t(index)];
    TextContent* text = block.text();
    if (!text)
        return;
    const QString blockId = block.id;
    const bool toHeading = type == QLatin1String("h1") || type == QLatin1String("h2");
    if (!toHeading && type != QLatin1String("body"))
        return;
    // The paragraph of the saved selection and the range in it; a caret takes the paragraph.
    std::optional<TextSelection> selection;
    int nodeIndex = -1;
    int from = 0;
    int to = 0; // exclusive
    if (m_savedSelection && m_savedSelection->blockId == blockId) {
        selection = *m_savedSelection;
        nodeIndex = text->document.indexOf(selection->baseNodeId);
    }
    if (nodeIndex >= 0) {
        const int length = text->document.nodes()[std::size_t(nodeIndex)].text.length();
        to = length;
        if (!selection->isCollapsed()) {
            const int extent =
                selection->extentNodeId == selection->baseNodeId ? selection->extentOffset : length;
            from = std::clamp(std::min(selection->baseOffset, extent), 0, length);
            to = std::clamp(std::max(selection->baseOffset, extent), 0, length);
        }
    }
    // Headings off the range, and `level` on it.
    const auto restyle = [&](std::optional<int> level) {
        if (to > from) {
            DocNode node = text->document.nodes()[std::size_t(nodeIndex)];
            node.text.removeAttribution(HeadingAttribution{1}, from, to - 1);
            node.text.removeAttribution(HeadingAttribution{2}, from, to - 1);
            if (level)
                node.text.addAttribution(HeadingAttribution{*level}, from, to - 1);
            text->document.replace(nodeIndex, std::move(node));
            edits::modelEdited(*text);
        }
        emitPageChanged();
        // The selection comes back with the focus: focusing the block would move the caret
        // to its end.
        emit selectionRestoreRequested(*selection);
        m_documentPart.autoSave();
    };
    if (toHeading) {
        if (nodeIndex >= 0)
            restyle(type == QLatin1String("h1") ? 1 : 2);
        return;
    }
    // With the caret in a heading, body text ends that heading alone: the paragraph, or the
    // range selected in it. The rest of the block keeps its headings and its style.
    const bool pointed = nodeIndex >= 0;
    if (pointed) {
        const AttributedText& runs = text->document.nodes()[std::size_t(nodeIndex)].text;
        const bool heading =
            std::any_of(runs.spans().begin(), runs.spans().end(), [&](const AttributionSpan& span) {
                return std::holds_alternative<HeadingAttribution>(span.attribution) &&
                       span.start < to && span.end >= from;
            });
        if (heading && to > from) {
            restyle(std::nullopt);
            return;
        }
    }
    // Without a caret in the block the whole block becomes body text.
    for (int i = 0; !pointed && i < text->document.size(); ++i) {
        DocNode node = text->document.nodes()[std::size_t(i)];
        if (!node.isParagraph() || node.text.text().isEmpty())
            continue;
        node.text.removeAttribution(HeadingAttribution{1}, 0, node.text.length() - 1);
        node.text.removeAttribution(HeadingAttribution{2}, 0, node.text.length() - 1);
        text->document.replace(i, std::move(node));
    }
    edits::modelEdited(*text);
    text->headingLevel = 0;
    text->blockType = TextBlockType::body;
    text->fontSize = 12;
    // A reminder becomes a plain text block; its place on a free-layout page stays.
    BlockNode replacement(block.id, std::move(block.content), BlockType::text);
    replacement.position = block.position;
    replacement.freeWidth = block.freeWidth;
    block = std::move(replacement);
    emitPageChanged();
    emit focusRequested(blockId);
    m_documentPart.autoSave();
}

void NotesEditorState::applyBlockLevel(const QString& blockId, int level, double fontSize,
                                       std::optional<TextBlockType> blockType)
{
    const int index = indexOnPage(blockId);
    if (!editable() || blockId.isEmpty() || index < 0 || !std::isfinite(fontSize))
        return;
    BlockNode& block = page()->nodes[std::size_t(index)];
    if (TextContent* text = block.text()) {
        text->headingLevel = level;
        if (blockType)
            text->blockType = *blockType;
        text->fontSize = fontSize;
    }
    emitPageChanged();
    emit focusRequested(blockId);
    m_documentPart.autoSave();
}

void NotesEditorState::deleteBlock(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index < 0)
        return;
    auto& nodes = page()->nodes;
    if (nodes.size() <= 1)
        return;
    retire(std::move(nodes[std::size_t(index)]));
    nodes.erase(nodes.begin() + index);
    m_activeBlockId = nodes[std::size_t(std::max(index - 1, 0))].id;
    emitPageChanged();
    m_documentPart.autoSave();
}

void NotesEditorState::onBackspaceAtEmptyBlock(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index <= 0)
        return;
    auto& nodes = page()->nodes;
    if (nodes.size() <= 1)
        return;
    retire(std::move(nodes[std::size_t(index)]));
    nodes.erase(nodes.begin() + index);
    m_activeBlockId = nodes[std::size_t(index - 1)].id;
    emitChanged();
    emit focusRequested(*m_activeBlockId);
    m_documentPart.autoSave();
}

void NotesEditorState::duplicateBlock(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || blockId.isEmpty() || index < 0)
        return;
    const QString pageId = page()->id;
    const qint64 t = freeStamp(
        nowUs(), {pageId + QStringLiteral("-dup-%1"), pageId + QStringLiteral("-dup-data-%1")});
    const BlockNode& source = page()->nodes[std::size_t(index)];
    std::optional<BlockNode> copy;
    try {
        copy.emplace(
            duplicateBlockNode(source, pageId + QStringLiteral("-dup-") + QString::number(t),
                               pageId + QStringLiteral("-dup-data-") + QString::number(t)));
    } catch (const ModelError&) {
        emit snackRequested(QStringLiteral("This block can't be duplicated."));
        return;
    }
    if (source.position)
        copy->position = Point{source.position->x + 24, source.position->y + 24};
    copy->freeWidth = source.freeWidth;
    const QString copyId = copy->id;
    std::vector<BlockNode> blocks;
    blocks.push_back(std::move(*copy));
    insertBlocks(index + 1, std::move(blocks), copyId, std::nullopt);
}

void NotesEditorState::duplicateActiveBlock()
{
    if (m_activeBlockId)
        duplicateBlock(*m_activeBlockId);
}

void NotesEditorState::onBlockMoved(const QString& blockId, Point topLeft)
{
    BlockNode* block = findBlockById(blockId);
    if (!editable() || !block || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    block->position = topLeft;
    emitEditedActive(blockId);
    m_documentPart.autoSave();
}

void NotesEditorState::onBlockResized(const QString& blockId, double width)
{
    BlockNode* block = findBlockById(blockId);
    if (!editable() || !block || !std::isfinite(width))
        return;
    block->freeWidth = width;
    emitEditedActive(blockId);
    m_documentPart.autoSave();
}

void NotesEditorState::onReorderBlocks(int oldIndex, int newIndex)
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    auto& nodes = current->nodes;
    const int count = int(nodes.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return;
    if (oldIndex < newIndex)
        --newIndex;
    BlockNode moved = std::move(nodes[std::size_t(oldIndex)]);
    nodes.erase(nodes.begin() + oldIndex);
    nodes.insert(nodes.begin() + newIndex, std::move(moved));
    emitPageChanged();
    m_documentPart.autoSave();
}

void NotesEditorState::onTableResize(const QString& blockId, double widthDelta, double heightDelta)
{
    BlockNode* block = findBlockById(blockId);
    TableContent* table = block ? block->table() : nullptr;
    if (!editable() || !table || !std::isfinite(widthDelta) || !std::isfinite(heightDelta))
        return;
    table->widthFraction = std::clamp(table->widthFraction + widthDelta, 0.4, 1.0);
    table->height = std::clamp(table->height + heightDelta, 120.0, 800.0);
    emitBlocksChanged({blockId});
    m_documentPart.autoSave();
}

void NotesEditorState::onTapEmptyArea()
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    if (!current->nodes.empty()) {
        const BlockNode& last = current->nodes.back();
        if (const TextContent* text = last.text();
            text && !text->linkPageId && text->paragraphNode().text.text().trimmed().isEmpty()) {
            m_activeBlockId = last.id;
            emitPageChanged();
            emit focusRequested(last.id);
            return;
        }
    }
    insertMade(
        int(current->nodes.size()), QStringLiteral("text"),
        [](const QString& id, const QString& contentId) {
            return BlockNode(id, edits::textContent(contentId), BlockType::text);
        },
        true);
}

void NotesEditorState::ensureActiveTextBlock()
{
    const BlockNode* active = activeBlock();
    if (!active || !active->text())
        onTapEmptyArea();
}

void NotesEditorState::onBlockTextChanged(const QString& blockId, const QString& plainText)
{
    if (!plainText.trimmed().isEmpty())
        emit tutorialEvent(QStringLiteral("typed"));
    // A change anywhere in the document is saved, not only on the page shown.
    for (const DocumentPageData& p : m_pages)
        for (const BlockNode& node : p.nodes)
            if (node.id == blockId) {
                // An untitled document takes its name from the first page's text.
                const bool onFirstPage = &p == &m_pages.front();
                m_documentPart.markPageChanged(p);
                // Charts elsewhere on the page may read the table.
                if (node.type == BlockType::table)
                    emitPageChanged();
                else if (node.type == BlockType::image)
                    emitBlocksChanged({blockId});
                if (onFirstPage)
                    m_documentPart.autoDeriveDocumentName(true);
                m_documentPart.autoSave();
                return;
            }
}

void NotesEditorState::toggleReminderDone(const QString& blockId)
{
    const int index = indexOnPage(blockId);
    if (!editable() || index < 0)
        return;
    auto& nodes = page()->nodes;
    TextContent* text = nodes[std::size_t(index)].text();
    if (!text)
        return;
    if (!text->reminderDone) {
        text->reminderDone = true;
        emitBlocksChanged({blockId});
    } else {
        retire(std::move(nodes[std::size_t(index)]));
        nodes.erase(nodes.begin() + index);
        if (index < int(nodes.size())) {
            const BlockNode& next = nodes[std::size_t(index)];
            const TextContent* nextText = next.text();
            if (next.type == BlockType::text && nextText &&
                nextText->paragraphNode().text.text().isEmpty()) {
                retire(std::move(nodes[std::size_t(index)]));
                nodes.erase(nodes.begin() + index);
            }
        }
        m_activeBlockId =
            index > 0 ? std::optional<QString>(nodes[std::size_t(index - 1)].id) : std::nullopt;
        emitPageChanged();
    }
    m_documentPart.autoSave();
}

void NotesEditorState::toggleFreeLayout()
{
    DocumentPageData* current = page();
    if (!editable() || !current)
        return;
    current->freeLayout = !current->freeLayout;
    if (current->freeLayout) {
        int i = 0;
        for (BlockNode& block : current->nodes) {
            if (!block.position)
                block.position = Point{16, 16 + 132.0 * i};
            if (!block.freeWidth)
                block.freeWidth = 340;
            ++i;
        }
    }
    const bool on = current->freeLayout;
    emitPageChanged();
    m_documentPart.autoSave();
    emit snackRequested(on ? QStringLiteral("Free layout on — drag blocks by their handle")
                           : QStringLiteral("Free layout off — back to document flow"));
}

void NotesEditorState::toggleBlockHandles()
{
    m_showBlockHandles = !m_showBlockHandles;
    emitPageChanged();
    m_settings.setBool(kHandlesSetting, m_showBlockHandles);
    emit tutorialEvent(QStringLiteral("handlesToggled"));
}

void NotesEditorState::setCanvasScale(double requested)
{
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
        bindings.append({QKeySequence(row.keys), editorActionName(action),
                         [this, action] { runEditorAction(*this, action, {}); }});
    }
    return bindings;
}

} // namespace tavora::notes
