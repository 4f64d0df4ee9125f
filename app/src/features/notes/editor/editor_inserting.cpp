// Blocks put into the current page by the toolbar, the palette and the keys.

#include "editor_inserting.h"

#include <algorithm>

#include "editor_edits.h"
#include "notes_editor_look.h"
#include "notes_editor_state.h"

namespace tavora::notes {

// The state is kept by reference, so it must outlive this object. No page or block is cached here:
// each command asks the state again when it runs.
EditorInserting::EditorInserting(NotesEditorState& state) : m_state(state)
{
}

// A new block goes through insertMade, which gets the position, a word for the kind, a maker that
// receives the two ids, and a flag. The flag is true for text, boxes, lists and formulas, which
// are typed into at once. It is false for the others: a divider, for instance, becomes active
// while the caret stays in the text.
void EditorInserting::insertTextBlock()
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("text"),
        [](const QString& id, const QString& contentId) {
            return BlockNode(id, edits::textContent(contentId), BlockType::text);
        },
        true);
}

// A text box is not a block type of its own. It is a text block whose content carries a background
// and an accent color, so code that handles BlockType::text meets boxes too. The maker captures
// both colors by reference and therefore has to run before this method returns.
void EditorInserting::insertTextBox(Argb accent, Argb fill)
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("textbox"),
        [&](const QString& id, const QString& contentId) {
            auto content = edits::textContent(contentId);
            content->background = fill;
            content->accentColor = accent;
            return BlockNode(id, std::move(content), BlockType::text);
        },
        true);
}

// As with text boxes, the block type stays BlockType::text. Only the content's blockType tells a
// bullet or numbered list from a paragraph, so a check on the block's type alone won't find lists.
void EditorInserting::insertListBlock(TextBlockType style)
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("list"),
        [&](const QString& id, const QString& contentId) {
            auto content = edits::textContent(contentId);
            content->blockType = style;
            return BlockNode(id, std::move(content), BlockType::text);
        },
        true);
}

void EditorInserting::insertReminderAtActive()
{
    if (m_state.activeBlockId())
        m_state.blocks().insertReminder(*m_state.activeBlockId());
}

void EditorInserting::insertReminderFromToolbar()
{
    // This guard also protects the last line below: calling back() on an empty node list would be
    // undefined behavior.
    const DocumentPageData* current = m_state.currentPage();
    if (!current || current->nodes.empty())
        return;
    // The active id can name a block that is not on the current page, in which case indexOnPage is
    // negative. The reminder then follows the page's last block, as it does with nothing active.
    if (m_state.activeBlockId() && m_state.indexOnPage(*m_state.activeBlockId()) >= 0)
        m_state.blocks().insertReminder(*m_state.activeBlockId());
    else
        m_state.blocks().insertReminder(current->nodes.back().id);
}

void EditorInserting::insertTableInline()
{
    // A read-only note, a missing page and an empty page all end here, before front() is read.
    const DocumentPageData* current = m_state.currentPage();
    if (m_state.isReadOnly() || !current || current->nodes.empty())
        return;
    const BlockNode& first = current->nodes.front();
    const BlockNode* active = m_state.activeBlock();
    // A table needs a text block to stand by: the active block if it has text content, else the
    // page's first block if that is text. The reference only decides whether to insert at all. The
    // position still comes from the active block, so with a picture active and text first on the
    // page, the table goes after the picture.
    const TextContent* reference = active ? TextContent::of(*active) : nullptr;
    if (!reference && first.type == BlockType::text)
        reference = TextContent::of(first);
    // With nothing active the first block stands in, so the table lands at index 1. An active
    // block from another page gives a negative index and nothing is inserted.
    const QString referenceId = m_state.activeBlockId().value_or(first.id);
    const int index = m_state.indexOnPage(referenceId);
    if (!reference || index < 0)
        return;
    // Counted from the block count, the number can repeat after deletions: take the next
    // free one.
    qint64 n = int(current->nodes.size()) + 1;
    // One number serves both ids, so both patterns are checked together. With four blocks on the
    // page the search starts at 5, asking for "-table-5" and "-table-5-data". The number stands
    // before "-data" here, while insertTwoStamped puts it last.
    n = m_state.blocks().freeStamp(n, {current->id + QStringLiteral("-table-%1"),
                                       current->id + QStringLiteral("-table-%1-data")});
    const QString id = current->id + QStringLiteral("-table-") + QString::number(n);
    auto table = std::make_unique<TableContent>(id + QStringLiteral("-data"), 3, 4);
    table->height = 180;
    std::vector<BlockNode> blocks;
    blocks.emplace_back(id, std::move(table), BlockType::table);
    m_state.blocks().insertBlocks(index + 1, std::move(blocks), id, std::nullopt);
}

void EditorInserting::insertGraphBlock()
{
    const DocumentPageData* current = m_state.currentPage();
    if (!current)
        return;
    // A copy of the id, so the maker doesn't read through the page pointer while the insert is
    // changing the page.
    const QString pageId = current->id;
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("graph"),
        [&](const QString& id, const QString& contentId) {
            auto graph = std::make_unique<GraphContent>(contentId);
            // Takes the part after the last dash, so dashes within the page id do no harm: a block
            // id ending in "-1700" on page "p1" gives "p1-graph-fn-1700".
            const QString fnId = pageId + QStringLiteral("-graph-fn-") + id.section(u'-', -1);
            graph->functions.push_back(
                PlotFunction{fnId, QStringLiteral("x^2"), kNewPlotBlue, true});
            return BlockNode(id, std::move(graph), BlockType::graph);
        },
        false);
}

// Each known name sets the visible range and, except for the number line, its curves. An unknown
// name matches no branch and still inserts a graph, with the default range and no functions.
void EditorInserting::insertGraphTemplate(const QString& name)
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("graph"),
        [&](const QString& id, const QString& contentId) {
            auto graph = std::make_unique<GraphContent>(contentId);
            // Function ids are the block's id plus a suffix, so suffixes must differ within one
            // template.
            const auto fn = [&](const char* suffix, const char* expression, Argb color) {
                graph->functions.push_back(PlotFunction{
                    id + QLatin1String(suffix), QString::fromLatin1(expression), color, true});
            };
            if (name == QLatin1String("supplydemand")) {
                graph->xMin = 0, graph->xMax = 10, graph->yMin = 0, graph->yMax = 12;
                graph->parameters.insert(QStringLiteral("a"), 1);
                // With a at 1 the curves meet where 10 - x = 2 + x, at x = 4 and y = 6, well
                // inside the range set above.
                fn("-d", "10 - x", kRed);
                fn("-s", "2 + a*x", kNewPlotBlue);
                graph->showIntersections = true;
            } else if (name == QLatin1String("motion")) {
                graph->xMin = 0, graph->xMax = 10, graph->yMin = 0, graph->yMax = 20;
                // At v = 2 the line climbs from 0 to 20 across x from 0 to 10, ending exactly in
                // the upper corner of the range.
                graph->parameters.insert(QStringLiteral("v"), 2);
                fn("-p", "v*x", kNewPlotBlue);
            } else if (name == QLatin1String("unitcircle")) {
                graph->xMin = -3.2, graph->xMax = 3.2, graph->yMin = -1.3, graph->yMax = 1.3;
                // A function has one y for each x, so the circle takes two: the upper and the
                // lower half, both real only for x from -1 to 1.
                fn("-u", "sqrt(1 - x^2)", kNewPlotBlue);
                fn("-l", "-sqrt(1 - x^2)", kNewPlotBlue);
            } else if (name == QLatin1String("numberline")) {
                // No function is added: the template is just an axis from -10 to 10 in a flat
                // range.
                graph->xMin = -10, graph->xMax = 10, graph->yMin = -1, graph->yMax = 1;
            }
            return BlockNode(id, std::move(graph), BlockType::graph);
        },
        false);
}

void EditorInserting::insertChartBlock(ChartType type)
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("chart"),
        [&](const QString& id, const QString& contentId) {
            // Three values for the three labels below, matched by position: A is 3, B is 5, C is
            // 2. Changing one list means changing the other.
            std::vector<ChartSeries> series{
                ChartSeries{QStringLiteral("Series 1"), kNewPlotBlue, {3, 5, 2}}};
            auto chart = std::make_unique<ChartContent>(
                contentId, type,
                QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                std::move(series));
            return BlockNode(id, std::move(chart), BlockType::chart);
        },
        false);
}

void EditorInserting::insertMathBlock()
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("math"),
        [](const QString& id, const QString& contentId) {
            return BlockNode(id, std::make_unique<MathContent>(contentId, QString()),
                             BlockType::math);
        },
        true);
}

void EditorInserting::insertDiagramBlock()
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("diagram"),
        [](const QString& id, const QString& contentId) {
            return BlockNode(id, std::make_unique<DiagramContent>(contentId), BlockType::diagram);
        },
        false);
}

void EditorInserting::insertMindmapBlock(MindmapMode mode)
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("mindmap"),
        [&](const QString& id, const QString& contentId) {
            auto content = std::make_unique<MindmapContent>(contentId);
            content->mode = mode;
            content->seedOnFirstShow = true;
            return BlockNode(id, std::move(content), BlockType::mindmap);
        },
        false);
}

void EditorInserting::insertSmartArtBlock(smartart::SmartArtLayout layout)
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("smartart"),
        [&](const QString& id, const QString& contentId) {
            return BlockNode(id, std::make_unique<SmartArtContent>(contentId, layout),
                             BlockType::smartart);
        },
        false);
}

void EditorInserting::insertFlashcardBlock()
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("flashcards"),
        [](const QString& id, const QString& contentId) {
            return BlockNode(id, std::make_unique<FlashcardContent>(contentId),
                             BlockType::flashcards);
        },
        false);
}

// The position just after the active block: index 2 gives 3, and the last block gives the node
// count, which appends. No active block and one on another page both give -1, and callers must
// treat that as "insert nothing".
int EditorInserting::ruleBIndex() const
{
    if (!m_state.activeBlockId())
        return -1;
    const int active = m_state.indexOnPage(*m_state.activeBlockId());
    return active < 0 ? -1 : active + 1;
}

void EditorInserting::insertCodeBlock()
{
    // Unlike the inserts that use ruleAIndex, code blocks and quotes take their position from
    // ruleBIndex, so they need an active block on this page.
    insertTwoStamped(QStringLiteral("code"), [](const QString& id, const QString& contentId) {
        return BlockNode(id,
                         std::make_unique<CodeContent>(contentId, QString(), kDefaultCodeLanguage),
                         BlockType::code);
    });
}

void EditorInserting::insertQuote()
{
    insertTwoStamped(QStringLiteral("quote"), [](const QString& id, const QString& contentId) {
        return BlockNode(id, std::make_unique<QuoteContent>(contentId, QString()),
                         BlockType::quote);
    });
}

// Checks everything before reading the clock or building content, so a refused insert leaves
// nothing behind.
void EditorInserting::insertTwoStamped(const QString& kind, const ContentMaker& make)
{
    const DocumentPageData* current = m_state.currentPage();
    const int at = ruleBIndex();
    if (m_state.isReadOnly() || !current || at < 0)
        return;
    // The block and its content read the clock separately.
    const QString pageId = current->id;
    // On page "p1" with kind "code" and a clock reading of 1700 the block becomes "p1-code-1700",
    // or takes a later free number if that id is in use.
    const qint64 blockT = m_state.blocks().freeStamp(
        m_state.blocks().nowMs(), {pageId + u'-' + kind + QStringLiteral("-%1")});
    const QString id = pageId + u'-' + kind + u'-' + QString::number(blockT);
    // The second reading may be a millisecond later, and each number is checked only against its
    // own pattern. The two can differ, so never derive the content id from the block id.
    const qint64 contentT = m_state.blocks().freeStamp(
        m_state.blocks().nowMs(), {pageId + u'-' + kind + QStringLiteral("-data-%1")});
    const QString contentId =
        pageId + u'-' + kind + QStringLiteral("-data-") + QString::number(contentT);
    std::vector<BlockNode> blocks;
    blocks.push_back(make(id, contentId));
    m_state.blocks().insertBlocks(at, std::move(blocks), id, id);
}

void EditorInserting::insertDividerBlock()
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("divider"),
        [](const QString& id, const QString& contentId) {
            auto divider = std::make_unique<DividerContent>(contentId);
            divider->thickness = 1; // and the default light grey
            return BlockNode(id, std::move(divider), BlockType::divider);
        },
        false);
}

void EditorInserting::insertSpacerBlock()
{
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("spacer"),
        [](const QString& id, const QString& contentId) {
            auto spacer = std::make_unique<SpacerContent>(contentId);
            spacer->height = 80;
            return BlockNode(id, std::move(spacer), BlockType::spacer);
        },
        false);
}

void EditorInserting::insertPageBreak()
{
    const DocumentPageData* current = m_state.currentPage();
    const int at = m_state.blocks().ruleAIndex();
    if (m_state.isReadOnly() || !current || at < 0)
        return;
    const QString pageId = current->id;
    // One number is shared by four ids, the break, the text after it and the content of each, so
    // it has to be free in all four patterns at once.
    const qint64 t = m_state.blocks().freeStamp(
        m_state.blocks().nowMs(),
        {pageId + QStringLiteral("-pagebreak-%1"), pageId + QStringLiteral("-pagebreak-data-%1"),
         pageId + QStringLiteral("-text-%1"), pageId + QStringLiteral("-text-data-%1")});
    const QString stamp = QString::number(t);
    const QString textId = pageId + QStringLiteral("-text-") + stamp;
    std::vector<BlockNode> blocks;
    // The order in this list is the order on the page: the break first, then the new text block
    // below it.
    blocks.emplace_back(
        pageId + QStringLiteral("-pagebreak-") + stamp,
        std::make_unique<PageBreakContent>(pageId + QStringLiteral("-pagebreak-data-") + stamp),
        BlockType::pageBreak);
    blocks.push_back(edits::textBlock(textId, pageId + QStringLiteral("-text-data-") + stamp));
    // Both ids passed are the text block's, not the break's, so writing goes on below the break.
    m_state.blocks().insertBlocks(at, std::move(blocks), textId, textId);
}

} // namespace tavora::notes
