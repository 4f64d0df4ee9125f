/*
 * Carries out block edits on the page shown: inserting, retyping, deleting, duplicating, moving
 * and resizing. The canvas reaches these methods through the callbacks built here, which also pass
 * selection, navigation and slash events on to other parts of the editor state. Insertions meet in
 * insertBlocks, after freeStamp has found a time stamp whose ids are unused in the document. An
 * edit typically checks that the note is editable, changes the nodes, emits a change, asks for
 * focus if needed and ends with an autosave. Nodes taken out of the page are handed to the state's
 * retire rather than destroyed on the spot.
 */
#include "editor_blocks.h"

#include <algorithm>
#include <cmath>

#include "editor_edits.h"
#include "notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"

namespace tavora::notes {
// Named apart: this file shares a translation unit with its neighbours in batched builds.
namespace blocks_impl {
namespace {

// restoreHandlesSetting reads this key and toggleBlockHandles writes it; with another text,
// choices already stored would no longer be found.
const QString kHandlesSetting = QStringLiteral("showBlockHandles");

} // namespace
} // namespace blocks_impl

EditorBlocks::EditorBlocks(NotesEditorState& state) : m_state(state)
{
}

// Without a stored value the current flag stays, and the false result tells the caller that the
// user has made no choice yet.
bool EditorBlocks::restoreHandlesSetting()
{
    const std::optional<bool> stored = m_state.settings().getBool(blocks_impl::kHandlesSetting);
    if (stored)
        m_showBlockHandles = *stored;
    return stored.has_value();
}

bool EditorBlocks::idTaken(const QString& id) const
{
    // Pages, blocks and block contents are checked as one set of ids across the whole document, so
    // a new block id cannot equal a content id either.
    for (const DocumentPageData& p : m_state.pages()) {
        if (p.id == id)
            return true;
        for (const BlockNode& node : p.nodes)
            if (node.id == id || (node.content && node.content->id() == id))
                return true;
    }
    return false;
}

qint64 EditorBlocks::freeStamp(qint64 t, const QStringList& shapes) const
{
    // Two insertions within one clock tick (or a stamp taken by a copied block) would repeat
    // an id; the next free stamp keeps the shape.
    for (;;) {
        // One taken shape is enough to reject the stamp, since the block and its content share it.
        // With p-text-1000 in use, 1000 is rejected although p-text-data-1000 is free, and 1001 is
        // tried next.
        const bool taken = std::any_of(shapes.begin(), shapes.end(),
                                       [&](const QString& shape) { return idTaken(shape.arg(t)); });
        if (!taken)
            return t;
        ++t;
    }
}

// Blocks made by kind and reminders take their stamps from here, as does the page id in
// EditorAssistant. The time comes from the state's clock, not straight from the system.
qint64 EditorBlocks::nowMs() const
{
    return m_state.clock().now().millisecondsSinceEpoch();
}

// List items and duplicates use this finer stamp. freeStamp still checks it, so uniqueness does
// not rest on the resolution.
qint64 EditorBlocks::nowUs() const
{
    return m_state.clock().now().microsecondsSinceEpoch();
}

// Gives the place just below the active block: with block 2 of 5 active the result is 3. If no
// block is active, or it is on another page, the result is the end of the page. Without a page it
// is -1, which insertMade refuses.
int EditorBlocks::ruleAIndex() const
{
    const DocumentPageData* current = m_state.currentPage();
    if (!current)
        return -1;
    if (m_state.activeBlockId()) {
        const int active = m_state.indexOnPage(*m_state.activeBlockId());
        if (active >= 0)
            return active + 1;
    }
    return int(current->nodes.size());
}

void EditorBlocks::insertBlocks(int at, std::vector<BlockNode> blocks, const QString& activeId,
                                std::optional<QString> focusId)
{
    DocumentPageData* current = m_state.page();
    if (!current)
        return;
    // An index out of range is pulled to the nearest end: on a page of 3 blocks, -1 becomes 0 and
    // 9 becomes 3. The read-only check is left to the callers.
    at = std::clamp(at, 0, int(current->nodes.size()));
    current->nodes.insert(current->nodes.begin() + at, std::make_move_iterator(blocks.begin()),
                          std::make_move_iterator(blocks.end()));
    // The new block is in the page and active before the change is emitted, and focus is asked for
    // after that, so listeners do not get an id the page lacks.
    m_state.m_activeBlockId = activeId;
    m_state.emitPageChanged();
    if (focusId)
        emit m_state.focusRequested(*focusId);
    m_state.document().autoSave();
}

// The kind becomes part of both ids and make builds the node from them, so a new sort of block
// needs no id handling of its own.
void EditorBlocks::insertMade(int at, const QString& kind, const ContentMaker& make, bool focus)
{
    const DocumentPageData* current = m_state.currentPage();
    if (m_state.isReadOnly() || !current || at < 0)
        return;
    const QString pageId = current->id;
    // These two shapes must match the ids built below; if one side changes alone, the check no
    // longer covers the ids in use.
    const qint64 t = freeStamp(nowMs(), {pageId + u'-' + kind + QStringLiteral("-%1"),
                                         pageId + u'-' + kind + QStringLiteral("-data-%1")});
    const QString id = pageId + u'-' + kind + u'-' + QString::number(t);
    const QString contentId = pageId + u'-' + kind + QStringLiteral("-data-") + QString::number(t);
    std::vector<BlockNode> blocks;
    blocks.push_back(make(id, contentId));
    insertBlocks(at, std::move(blocks), id, focus ? std::optional<QString>(id) : std::nullopt);
}

void EditorBlocks::insertListItemAfter(const QString& blockId)
{
    const int index = m_state.indexOnPage(blockId);
    if (m_state.isReadOnly() || index < 0)
        return;
    // Item and text point into the page's nodes, and the insertion may move those in memory. The
    // style is therefore copied to the new content before insertBlocks runs.
    const BlockNode& item = m_state.page()->nodes[std::size_t(index)];
    const TextContent* text = TextContent::of(item);
    if (!text || !edits::isList(*text))
        return;
    const QString pageId = m_state.page()->id;
    const qint64 t = freeStamp(
        nowUs(), {pageId + QStringLiteral("-list-%1"), pageId + QStringLiteral("-list-data-%1")});
    const QString id = pageId + QStringLiteral("-list-") + QString::number(t);
    auto content = edits::textContent(pageId + QStringLiteral("-list-data-") + QString::number(t));
    // The new item continues the list in the same style; its text and the old item's other fields
    // are not carried over.
    content->blockType = text->blockType;
    content->fontSize = text->fontSize;
    content->lineHeight = text->lineHeight;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(content), BlockType::text);
    insertBlocks(index + 1, std::move(blocks), id, id);
}

void EditorBlocks::insertReminder(const QString& afterBlockId)
{
    const int index = m_state.indexOnPage(afterBlockId);
    if (m_state.isReadOnly() || index < 0)
        return;
    const QString pageId = m_state.page()->id;
    // Here the content id is the block id plus -data, so the stamp stands in the middle, unlike in
    // the list ids, and the second shape follows that.
    const qint64 t = freeStamp(nowMs(), {pageId + QStringLiteral("-reminder-%1"),
                                         pageId + QStringLiteral("-reminder-%1-data")});
    const QString id = pageId + QStringLiteral("-reminder-") + QString::number(t);
    auto content = edits::textContent(id + QStringLiteral("-data"));
    // Both the flag and the block type mark a reminder. onEnterInBlock looks at the flag, so
    // without it Enter would not add the next reminder.
    content->isReminder = true;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(content), BlockType::reminder);
    insertBlocks(index + 1, std::move(blocks), id, id);
}

CanvasCallbacks EditorBlocks::canvasCallbacks()
{
    // The lambdas capture this object, so the callbacks must not be called after it is gone.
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
    callbacks.onSelectionChanged = [this](const TextSelection& s) {
        m_state.onSelectionChanged(s);
    };
    callbacks.onBlockFocused = [this](const QString& id) { m_state.onBlockFocused(id); };
    callbacks.onNavigateToPage = [this](const QString& pageId, std::optional<QString> blockId) {
        m_state.navigation().navigateToPage(pageId, std::move(blockId));
    };
    callbacks.onEnter = [this](const QString& id) { onEnterInBlock(id); };
    callbacks.onBackspaceAtEmpty = [this](const QString& id) { onBackspaceAtEmptyBlock(id); };
    callbacks.onSlash = [this](const QString& id, const QString& query) {
        m_state.palette().openSlash(id, query);
    };
    return callbacks;
}

void EditorBlocks::onEnterInBlock(const QString& blockId)
{
    const BlockNode* block = m_state.findBlockById(blockId);
    const TextContent* text = block ? TextContent::of(*block) : nullptr;
    if (!text)
        return;
    // The order decides for text that fits more than one case: a reminder wins over a list item,
    // and a list item over a link. For other text nothing is inserted here.
    if (text->isReminder) {
        insertReminder(blockId);
    } else if (edits::isList(*text)) {
        insertListItemAfter(blockId);
    } else if (text->linkPageId) {
        // A link is one line: Enter goes on in a new text block below it.
        const int index = m_state.indexOnPage(blockId);
        if (index >= 0)
            insertMade(
                index + 1, QStringLiteral("text"),
                [](const QString& id, const QString& contentId) {
                    return BlockNode(id, edits::textContent(contentId), BlockType::text);
                },
                true);
    }
}

// Turns text into a heading (h1, h2) or back to body text. Headings apply to a range in one
// paragraph, taken from the saved selection, and need such a selection in the active block. Body
// text ends headings in that range if there are some; otherwise it resets the style of the block
// as a whole. Other type names change nothing.
void EditorBlocks::changeBlockType(const QString& type)
{
    if (m_state.isReadOnly() || !m_state.activeBlockId())
        return;
    const int index = m_state.indexOnPage(*m_state.activeBlockId());
    if (index < 0)
        return;
    BlockNode& block = m_state.page()->nodes[std::size_t(index)];
    TextContent* text = TextContent::of(block);
    if (!text)
        return;
    // A copy, because the block is replaced further down while its id is still needed for the
    // focus request.
    const QString blockId = block.id;
    const bool toHeading = type == QLatin1String("h1") || type == QLatin1String("h2");
    if (!toHeading && type != QLatin1String("body"))
        return;
    // The paragraph of the saved selection and the range in it; a caret takes the paragraph.
    std::optional<TextSelection> selection;
    int nodeIndex = -1;
    int from = 0;
    int to = 0; // exclusive
    // A selection saved in another block says nothing about this one and is ignored; nodeIndex
    // then stays -1.
    if (m_state.savedSelection() && m_state.savedSelection()->blockId == blockId) {
        selection = *m_state.savedSelection();
        nodeIndex = text->document.indexOf(selection->baseNodeId);
    }
    if (nodeIndex >= 0) {
        const int length = text->document.nodes()[std::size_t(nodeIndex)].text.length();
        to = length;
        // Only the paragraph where the selection began is styled. Offsets 8 back to 3 within it
        // give the range 3 to 8. If the selection started at 4 in a paragraph of 10 characters and
        // ended in another paragraph, the extent counts as 10 and the range is 4 to 10. The clamp
        // covers offsets saved before the text became shorter.
        if (!selection->isCollapsed()) {
            const int extent =
                selection->extentNodeId == selection->baseNodeId ? selection->extentOffset : length;
            from = std::clamp(std::min(selection->baseOffset, extent), 0, length);
            to = std::clamp(std::max(selection->baseOffset, extent), 0, length);
        }
    }
    // Headings off the range, and `level` on it.
    const auto restyle = [&](std::optional<int> level) {
        // Attribution ends are inclusive while to is exclusive, hence to - 1: the range 3 to 8
        // covers characters 3 through 7. An empty range would give an end before its start, so the
        // text is left alone. Both levels are removed before one is added, so that they cannot
        // overlap.
        if (to > from) {
            DocNode node = text->document.nodes()[std::size_t(nodeIndex)];
            node.text.removeAttribution(HeadingAttribution{1}, from, to - 1);
            node.text.removeAttribution(HeadingAttribution{2}, from, to - 1);
            if (level)
                node.text.addAttribution(HeadingAttribution{*level}, from, to - 1);
            text->document.replace(nodeIndex, std::move(node));
            edits::modelEdited(*text);
        }
        m_state.emitPageChanged();
        // The selection comes back with the focus: focusing the block would move the caret
        // to its end.
        emit m_state.selectionRestoreRequested(*selection);
        m_state.document().autoSave();
    };
    if (toHeading) {
        // Without a paragraph to point at, there is no range to carry the heading, so the request
        // ends here.
        if (nodeIndex < 0)
            return;
        const int level = type == QLatin1String("h1") ? 1 : 2;
        restyle(level);
        // An empty paragraph has no text to carry the heading: the text typed next does.
        if (to == 0 && from == 0) {
            EditorFormatting& formatting = m_state.formatting();
            // The styles are copied into a local so that both iterators belong to the same vector,
            // and they are read anew for each question because the calls below may change them.
            const auto pending = [&](int of) {
                const std::vector<Attribution> styles = formatting.pendingStyles();
                return std::find(styles.begin(), styles.end(),
                                 Attribution{HeadingAttribution{of}}) != styles.end();
            };
            // 3 - level is the other heading level: 2 for h1 and 1 for h2. It is dealt with first,
            // so that typed text does not get both.
            if (pending(3 - level))
                formatting.setPendingStyle(HeadingAttribution{3 - level});
            if (!pending(level))
                formatting.setPendingStyle(HeadingAttribution{level});
        }
        return;
    }
    // With the caret in a heading, body text ends that heading alone: the paragraph, or the
    // range selected in it. The rest of the block keeps its headings and its style.
    const bool pointed = nodeIndex >= 0;
    if (pointed) {
        const AttributedText& runs = text->document.nodes()[std::size_t(nodeIndex)].text;
        // Tests whether a heading span overlaps the range, with inclusive span ends. For the range
        // 3 to 8, a span from 0 to 3 counts because it shares character 3, while a span from 8 to
        // 10 does not.
        const bool heading =
            std::any_of(runs.spans().begin(), runs.spans().end(), [&](const AttributionSpan& span) {
                return std::holds_alternative<HeadingAttribution>(span.attribution) &&
                       span.start < to && span.end >= from;
            });
        // Without a heading in the range the code goes on to reset the block's own style. The loop
        // is then skipped, so headings in other paragraphs stay.
        if (heading && to > from) {
            restyle(std::nullopt);
            return;
        }
    }
    // Without a caret in the block the whole block becomes body text.
    for (int i = 0; !pointed && i < text->document.size(); ++i) {
        DocNode node = text->document.nodes()[std::size_t(i)];
        // An empty paragraph is skipped, since its last index would be -1.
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
    // The new node is built from id, content and type, so position and width have to be carried
    // over by hand before it takes the block's place.
    replacement.position = block.position;
    replacement.freeWidth = block.freeWidth;
    block = std::move(replacement);
    m_state.emitPageChanged();
    emit m_state.focusRequested(blockId);
    m_state.document().autoSave();
}

// Sets the level and size on the block as a whole, not on a range of its text. Without a blockType
// the present one stays. A size that is infinite or not a number is refused before it reaches the
// model.
void EditorBlocks::applyBlockLevel(const QString& blockId, int level, double fontSize,
                                   std::optional<TextBlockType> blockType)
{
    const int index = m_state.indexOnPage(blockId);
    if (m_state.isReadOnly() || blockId.isEmpty() || index < 0 || !std::isfinite(fontSize))
        return;
    BlockNode& block = m_state.page()->nodes[std::size_t(index)];
    if (TextContent* text = TextContent::of(block)) {
        text->headingLevel = level;
        if (blockType)
            text->blockType = *blockType;
        text->fontSize = fontSize;
    }
    m_state.emitPageChanged();
    emit m_state.focusRequested(blockId);
    m_state.document().autoSave();
}

void EditorBlocks::deleteBlock(const QString& blockId)
{
    const int index = m_state.indexOnPage(blockId);
    if (m_state.isReadOnly() || index < 0)
        return;
    auto& nodes = m_state.page()->nodes;
    // The last block of a page is not deleted, so there is a block left to make active.
    if (nodes.size() <= 1)
        return;
    // The node is moved out before the erase, which then removes just the emptied slot.
    m_state.retire(std::move(nodes[std::size_t(index)]));
    nodes.erase(nodes.begin() + index);
    // The block above becomes active. For index 0 there is none, so the maximum picks 0, which
    // after the erase is the former second block.
    m_state.m_activeBlockId = nodes[std::size_t(std::max(index - 1, 0))].id;
    m_state.emitPageChanged();
    m_state.document().autoSave();
}

void EditorBlocks::onBackspaceAtEmptyBlock(const QString& blockId)
{
    const int index = m_state.indexOnPage(blockId);
    // The first block has no block above to receive the caret, so index 0 is refused together with
    // -1 for a block not on the page. This also keeps index - 1 valid below.
    if (m_state.isReadOnly() || index <= 0)
        return;
    auto& nodes = m_state.page()->nodes;
    if (nodes.size() <= 1)
        return;
    m_state.retire(std::move(nodes[std::size_t(index)]));
    nodes.erase(nodes.begin() + index);
    m_state.m_activeBlockId = nodes[std::size_t(index - 1)].id;
    m_state.emitChanged();
    // Focus moves to the block above, so typing can go on there; deleteBlock changes the active
    // block without asking for focus.
    emit m_state.focusRequested(*m_state.activeBlockId());
    m_state.document().autoSave();
}

void EditorBlocks::duplicateBlock(const QString& blockId)
{
    const int index = m_state.indexOnPage(blockId);
    if (m_state.isReadOnly() || blockId.isEmpty() || index < 0)
        return;
    const QString pageId = m_state.page()->id;
    const qint64 t = freeStamp(
        nowUs(), {pageId + QStringLiteral("-dup-%1"), pageId + QStringLiteral("-dup-data-%1")});
    const BlockNode& source = m_state.page()->nodes[std::size_t(index)];
    std::optional<BlockNode> copy;
    // The copy is finished before the page is touched, so a block that cannot be copied leaves the
    // page as it was and the user gets a message.
    try {
        copy.emplace(
            duplicateBlockNode(source, pageId + QStringLiteral("-dup-") + QString::number(t),
                               pageId + QStringLiteral("-dup-data-") + QString::number(t)));
    } catch (const ModelError&) {
        emit m_state.snackRequested(QStringLiteral("This block can't be duplicated."));
        return;
    }
    // The copy is shifted so it does not cover its source on a free-layout page: from 16, 148 it
    // goes to 40, 172. A block without a position gets none.
    if (source.position)
        copy->position = Point{source.position->x + 24, source.position->y + 24};
    copy->freeWidth = source.freeWidth;
    // The id is taken before the node is moved away, as insertBlocks still needs it. The copy
    // becomes active but is not given focus.
    const QString copyId = copy->id;
    std::vector<BlockNode> blocks;
    blocks.push_back(std::move(*copy));
    insertBlocks(index + 1, std::move(blocks), copyId, std::nullopt);
}

void EditorBlocks::duplicateActiveBlock()
{
    if (m_state.activeBlockId())
        duplicateBlock(*m_state.activeBlockId());
}

void EditorBlocks::onBlockMoved(const QString& blockId, Point topLeft)
{
    BlockNode* block = m_state.findBlockById(blockId);
    // Coordinates that are infinite or not a number are refused, so they do not get into the saved
    // document. Finite ones are taken as they are, without limits.
    if (m_state.isReadOnly() || !block || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    block->position = topLeft;
    m_state.emitEditedActive(blockId);
    m_state.document().autoSave();
}

void EditorBlocks::onBlockResized(const QString& blockId, double width)
{
    BlockNode* block = m_state.findBlockById(blockId);
    if (m_state.isReadOnly() || !block || !std::isfinite(width))
        return;
    // The width is stored on the block, not in its content, and no minimum or maximum is applied
    // here.
    block->freeWidth = width;
    m_state.emitEditedActive(blockId);
    m_state.document().autoSave();
}

void EditorBlocks::onReorderBlocks(int oldIndex, int newIndex)
{
    DocumentPageData* current = m_state.page();
    if (m_state.isReadOnly() || !current)
        return;
    auto& nodes = current->nodes;
    const int count = int(nodes.size());
    // The new index names a gap in the list before the move, so it may equal the count, which
    // means the end.
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        return;
    // Taking the block out shifts later ones up by one. Moving A from 0 to gap 3 in A, B, C, D
    // makes the target 2: without A the list is B, C, D, and the insertion gives B, C, A, D.
    // Without the correction A would land after D.
    if (oldIndex < newIndex)
        --newIndex;
    BlockNode moved = std::move(nodes[std::size_t(oldIndex)]);
    nodes.erase(nodes.begin() + oldIndex);
    nodes.insert(nodes.begin() + newIndex, std::move(moved));
    m_state.emitPageChanged();
    m_state.document().autoSave();
}

void EditorBlocks::onTableResize(const QString& blockId, double widthDelta, double heightDelta)
{
    BlockNode* block = m_state.findBlockById(blockId);
    TableContent* table = block ? TableContent::of(*block) : nullptr;
    if (m_state.isReadOnly() || !table || !std::isfinite(widthDelta) || !std::isfinite(heightDelta))
        return;
    // The deltas are added to the stored size and the sum is limited, so a large drag stops at the
    // edge: a width of 0.9 plus 0.3 becomes 1.0. The width is a fraction between 0.4 and 1, the
    // height an amount from 120 to 800.
    table->widthFraction = std::clamp(table->widthFraction + widthDelta, 0.4, 1.0);
    table->height = std::clamp(table->height + heightDelta, 120.0, 800.0);
    m_state.emitBlocksChanged({blockId});
    m_state.document().autoSave();
}

void EditorBlocks::onTapEmptyArea()
{
    DocumentPageData* current = m_state.page();
    if (m_state.isReadOnly() || !current)
        return;
    if (!current->nodes.empty()) {
        // A text block at the end that is blank or holds just spaces is used again, so repeated
        // taps do not pile up empty blocks. Link blocks are left out because their text is a page
        // title. Nothing is saved, as the content has not changed.
        const BlockNode& last = current->nodes.back();
        if (const TextContent* text = TextContent::of(last);
            text && !text->linkPageId && text->paragraphNode().text.text().trimmed().isEmpty()) {
            m_state.m_activeBlockId = last.id;
            m_state.emitPageChanged();
            emit m_state.focusRequested(last.id);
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

void EditorBlocks::ensureActiveTextBlock()
{
    // Does nothing when the active block already holds text. Otherwise it acts like a tap below
    // the blocks, so on a read-only note there may still be no active text block afterwards.
    const BlockNode* active = m_state.activeBlock();
    if (!active || !TextContent::of(*active))
        onTapEmptyArea();
}

void EditorBlocks::onBlockTextChanged(const QString& blockId, const QString& plainText)
{
    // The passed text serves this event alone; the steps below read from the document, where the
    // edit is expected to be already.
    if (!plainText.trimmed().isEmpty())
        emit m_state.tutorialEvent(QStringLiteral("typed"));
    // A change anywhere in the document is saved, not only on the page shown.
    for (const DocumentPageData& p : m_state.pages())
        for (const BlockNode& node : p.nodes)
            if (node.id == blockId) {
                // An untitled document takes its name from the first page's text.
                const bool onFirstPage = &p == &m_state.pages().front();
                m_state.document().markPageChanged(p);
                // A link's text is its page's title: renaming one renames the other.
                if (const TextContent* text = TextContent::of(node);
                    text && text->linkPageId && !text->linkPageId->isEmpty()) {
                    // A link block returns after the rename, so its text does not also go into
                    // deriving the document's name.
                    const QString pageId = *text->linkPageId;
                    m_state.navigation().renamePage(pageId, text->paragraphNode().text.text(),
                                                    blockId);
                    m_state.document().autoSave();
                    return;
                }
                // Charts elsewhere on the page may read the table.
                if (node.type == BlockType::table)
                    m_state.emitPageChanged();
                else if (node.type == BlockType::image)
                    m_state.emitBlocksChanged({blockId});
                // The name is derived after an edit on the first page only; text typed on later
                // pages does not affect it here.
                if (onFirstPage)
                    m_state.document().autoDeriveDocumentName(true);
                m_state.document().autoSave();
                return;
            }
}

void EditorBlocks::toggleReminderDone(const QString& blockId)
{
    const int index = m_state.indexOnPage(blockId);
    if (m_state.isReadOnly() || index < 0)
        return;
    auto& nodes = m_state.page()->nodes;
    TextContent* text = TextContent::of(nodes[std::size_t(index)]);
    if (!text)
        return;
    // Works in two steps: the first call marks the reminder done and keeps it, the next one
    // removes it from the page.
    if (!text->reminderDone) {
        text->reminderDone = true;
        m_state.emitBlocksChanged({blockId});
    } else {
        m_state.retire(std::move(nodes[std::size_t(index)]));
        nodes.erase(nodes.begin() + index);
        // After the erase the same index names the block that followed. If that is an empty plain
        // text block it goes too, so no blank line stays behind. With a reminder at 1 and an empty
        // text block at 2, both are gone and block 0 becomes active.
        if (index < int(nodes.size())) {
            const BlockNode& next = nodes[std::size_t(index)];
            const TextContent* nextText = TextContent::of(next);
            if (next.type == BlockType::text && nextText &&
                nextText->paragraphNode().text.text().isEmpty()) {
                m_state.retire(std::move(nodes[std::size_t(index)]));
                nodes.erase(nodes.begin() + index);
            }
        }
        // If the reminder was the first block there is none above it, and no block is active
        // afterwards.
        m_state.m_activeBlockId =
            index > 0 ? std::optional<QString>(nodes[std::size_t(index - 1)].id) : std::nullopt;
        m_state.emitPageChanged();
    }
    m_state.document().autoSave();
}

void EditorBlocks::toggleFreeLayout()
{
    DocumentPageData* current = m_state.page();
    if (m_state.isReadOnly() || !current)
        return;
    current->freeLayout = !current->freeLayout;
    // Blocks get a place when the layout is switched on, but nothing is cleared when it is
    // switched off, so switching on again brings back the earlier arrangement.
    if (current->freeLayout) {
        int i = 0;
        for (BlockNode& block : current->nodes) {
            // Blocks without a place are stacked by their order: the first three get y values of
            // 16, 148 and 280. The counter also runs for blocks that have a position, so a new
            // block gets the slot of its own index.
            if (!block.position)
                block.position = Point{16, 16 + 132.0 * i};
            if (!block.freeWidth)
                block.freeWidth = 340;
            ++i;
        }
    }
    const bool on = current->freeLayout;
    m_state.emitPageChanged();
    m_state.document().autoSave();
    emit m_state.snackRequested(on ? QStringLiteral("Free layout on — drag blocks by their handle")
                                   : QStringLiteral("Free layout off — back to document flow"));
}

void EditorBlocks::toggleBlockHandles()
{
    // The handles are a display choice kept in the settings, not in the document. So this works on
    // a read-only note as well and asks for no autosave.
    m_showBlockHandles = !m_showBlockHandles;
    m_state.emitPageChanged();
    m_state.settings().setBool(blocks_impl::kHandlesSetting, m_showBlockHandles);
    emit m_state.tutorialEvent(QStringLiteral("handlesToggled"));
}

} // namespace tavora::notes
