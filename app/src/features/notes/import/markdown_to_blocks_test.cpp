/*
 * Checks the Markdown converter by turning each produced block into one short text line and
 * comparing whole lists of such lines with expected ones. The helpers at the top build those
 * lines: describe() picks the format for a block and calls on the others for colours, spans and
 * trees. A large table of cases runs through this path, while separate tests look straight at the
 * blocks for what the lines leave out, such as ids and default sizes. The last test feeds in
 * oversized input and measures what is left. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "markdown_to_blocks.h"
#include "src/core/ids.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace Qt::Literals::StringLiterals;

// Prints plain base 16 without padding, so an opaque colour gives eight digits such as ffe5e7eb,
// while one with a zero alpha byte would come out shorter.
QString hexColor(Argb color)
{
    return QString::number(color, 16);
}

// Both ends of a span are inclusive: in "bold and it" the four letters of "bold" read as
// [bold:0-3] and "it" as [italics:9-10]. Each span brings its own leading space, so text without
// spans gains nothing.
QString spansOf(const AttributedText& text)
{
    QString out;
    for (const AttributionSpan& span : text.spans()) {
        // Bold and italics arrive as named attributions and print their bare name; every other
        // kind falls back to its attribution id.
        const auto* named = std::get_if<NamedAttribution>(&span.attribution);
        out += QStringLiteral(" [%1:%2-%3]")
                   .arg(named ? named->name : attributionId(span.attribution))
                   .arg(span.start)
                   .arg(span.end);
    }
    return out;
}

// Depth first: siblings are split by commas, a note stands in braces and children follow in
// parentheses, as in CEO(CTO{tech},CFO). The note comes before the children, and expected strings
// rely on that order.
QString smartartTree(const std::vector<smartart::SmartArtNode>& nodes)
{
    QStringList parts;
    for (const smartart::SmartArtNode& node : nodes) {
        QString part = node.text;
        if (node.note)
            part += u'{' + *node.note + u'}';
        if (!node.children.empty())
            part += u'(' + smartartTree(node.children) + u')';
        parts.append(part);
    }
    return parts.join(u',');
}

// Nodes refer to their children by key, so each step looks the key up in the map again. A key
// without a node prints "?" instead of stopping, which makes a dangling child visible in the
// failure text. The map must have no cycles, since nothing here stops a repeated key.
QString mindmapTree(const mindmap::MindMapData& map, const QString& key)
{
    const mindmap::MindMapNode* node = map.node(key);
    if (!node)
        return QStringLiteral("?");
    // Keeps only the part of the label before the first NUL character; a label without one is
    // taken whole.
    QString out = node->label.section(QChar(0), 0, 0);
    QStringList children;
    for (const QString& child : node->childrenIds)
        children.append(mindmapTree(map, child));
    if (!children.isEmpty())
        out += u'(' + children.join(u',') + u')';
    return out;
}

// One line per block with what the converter decided; line breaks inside a text show as "⏎".
QString describe(const BlockNode& block)
{
    // The checks below are tried in turn and the first content type that fits returns its line.
    const QString typeName = blockTypeName(block.type);
    if (const TextContent* text = TextContent::of(block)) {
        // Only fixed names and numbers go through arg(). The paragraph itself is appended
        // afterwards, so a "%1" inside it is not taken for a placeholder.
        QString out = QStringLiteral("%1(%2,h%3,%4)")
                          .arg(typeName, textBlockTypeName(text->blockType))
                          .arg(text->headingLevel)
                          .arg(text->fontSize);
        // Background and accent are printed only when set, so a plain paragraph line also proves
        // that the converter gave it neither; callouts show both.
        if (text->background)
            out += QStringLiteral("{bg %1}").arg(hexColor(*text->background));
        if (text->accentColor)
            out += QStringLiteral("{accent %1}").arg(hexColor(*text->accentColor));
        // Only the first node of the document is shown, and the document must have at least one.
        const DocNode& paragraph = text->document.nodes().front();
        // replace() edits in place, so it works on a copy. One character takes the place of one,
        // which keeps the span offsets printed after it valid.
        out += u' ' + QString(paragraph.text.text()).replace(u'\n', u'⏎');
        return out + spansOf(paragraph.text);
    }
    if (const TableContent* table = TableContent::of(block)) {
        QStringList rows;
        // Cells are split by ";" and rows by "/". A short row that was padded shows as a trailing
        // separator: "| 1 |" under two columns becomes "1;".
        for (const auto& row : table->cells) {
            QStringList cells(row.begin(), row.end());
            rows.append(cells.join(u';'));
        }
        return QStringLiteral("table %1x%2 %3")
            .arg(table->rows())
            .arg(table->columns())
            .arg(rows.join(u'/'));
    }
    if (const auto* divider = dynamic_cast<const DividerContent*>(block.content.get()))
        return QStringLiteral("divider(%1,%2)")
            .arg(divider->thickness)
            .arg(hexColor(divider->color));
    if (const MathContent* math = MathContent::of(block))
        return QStringLiteral("%1(%2) %3")
            .arg(typeName, math->displayMode ? u"display" : u"inline",
                 QString(math->latex).replace(u'\n', u'⏎'));
    // The walk starts at the key "root"; a map without that node would print "mindmap ?".
    if (const auto* map = dynamic_cast<const MindmapContent*>(block.content.get()))
        return QStringLiteral("mindmap %1").arg(mindmapTree(map->mapData, QStringLiteral("root")));
    if (const auto* art = dynamic_cast<const SmartArtContent*>(block.content.get()))
        return QStringLiteral("smartart(%1) %2")
            .arg(smartart::smartArtLayoutName(art->data.layout), smartartTree(art->data.nodes));
    if (const auto* chart = dynamic_cast<const ChartContent*>(block.content.get())) {
        QStringList series;
        for (const ChartSeries& s : chart->series) {
            QStringList values;
            for (double v : s.values)
                values.append(QString::number(v));
            // The three texts are passed in a single arg() call, which fills all places in one
            // pass, so a "%" sign in a series name cannot disturb the values or the colour.
            series.append(
                QStringLiteral("%1[%2]#%3").arg(s.name, values.join(u','), hexColor(s.color)));
        }
        return QStringLiteral("chart(%1) '%2' cats=%3 series=%4")
            .arg(chartTypeName(chart->type), chart->title, chart->categories.join(u','),
                 series.join(u' '));
    }
    if (const auto* graph = dynamic_cast<const GraphContent*>(block.content.get())) {
        QStringList functions;
        for (const PlotFunction& f : graph->functions)
            functions.append(QStringLiteral("%1#%2").arg(f.expression, hexColor(f.color)));
        return QStringLiteral("graph x=%1..%2 y=%3..%4 f=%5")
            .arg(graph->xMin)
            .arg(graph->xMax)
            .arg(graph->yMin)
            .arg(graph->yMax)
            .arg(functions.join(u' '));
    }
    // Reached by content with no format above; the type name then shows up in the failed
    // comparison.
    return QStringLiteral("other ") + typeName;
}

// Comparing the full list checks the number and order of blocks along with their content.
QStringList describeAll(const std::vector<BlockNode>& blocks)
{
    QStringList out;
    for (const BlockNode& block : blocks)
        out.append(describe(block));
    return out;
}

// One input with one expected describe() line per block; an empty list means that the input must
// give no blocks at all.
struct ConversionCase {
    const char* name;
    QString markdown;
    QStringList expected;
};

TEST(MarkdownToBlocksTest, ConvertsEachConstructAsTheAssistantWritesIt)
{
    // Two cases worth tracing. In the chart with three series lines, "a | none" holds no number
    // and is dropped before it takes a colour or a number, so the line "3" becomes Series 2 with
    // the second palette colour. In the graph with "Y: 3; -3" and "x: a..b", the first is read as
    // a range in the order given, while the second is not numeric and turns into an expression,
    // leaving x at -10..10.
    const std::vector<ConversionCase> cases = {
        {"empty input", u""_s, {}},
        {"blank lines only", u"\n  \n\t\n"_s, {}},
        {"paragraphs join their lines",
         u"Line one\nLine two\n\nLine three"_s,
         {u"text(body,h0,12) Line one⏎Line two"_s, u"text(body,h0,12) Line three"_s}},
        {"headings",
         u"# A\n## B\n### C\n#### D"_s,
         {u"text(body,h1,22) A"_s, u"text(body,h2,17) B"_s, u"text(body,h2,17) C"_s,
          u"text(body,h0,12) #### D"_s}},
        {"a hash without a space is a paragraph", u"#tag"_s, {u"text(body,h0,12) #tag"_s}},
        {"lists lose indentation and numbers",
         u"  - nested\n* star\n1. First\n12. Twelfth"_s,
         {u"text(bulletList,h0,12) nested"_s, u"text(bulletList,h0,12) star"_s,
          u"text(numberedList,h0,12) First"_s, u"text(numberedList,h0,12) Twelfth"_s}},
        {"a list item ends a paragraph",
         u"intro\n- item\nafter"_s,
         {u"text(body,h0,12) intro"_s, u"text(bulletList,h0,12) item"_s,
          u"text(body,h0,12) after"_s}},
        {"tip callout with its body lines",
         u"> [!TIP] Use it\n> more\n>\nafter"_s,
         {u"text(body,h0,12){bg ffe6f4ea}{accent ff137333} 💡 Use it⏎more"_s,
          u"text(body,h0,12) after"_s}},
        {"unknown callout kind takes the note row",
         u"> [!unknown] x"_s,
         {u"text(body,h0,12){bg ffe8f0fe}{accent ff1a56db} 📘 x"_s}},
        {"callout kinds ignore case",
         u"> [!Warning] careful\n\n> [!definition] term"_s,
         {u"text(body,h0,12){bg fffef3e0}{accent ffb45309} ⚠️ careful"_s,
          u"text(body,h0,12){bg fff3e8fd}{accent ff7c3aed} 📖 term"_s}},
        {"quotes, and a bare '>' is a paragraph line",
         u"> quote\n>"_s,
         {u"text(quote,h0,12) quote"_s, u"text(body,h0,12) >"_s}},
        {"table with alignment row and a short row",
         u"| a | b |\n|---|---|\n| 1 |"_s,
         {u"table 2x2 a;b/1;"_s}},
        {"table cells are plain", u"| **x** | `y` |"_s, {u"table 1x2 **x**;`y`"_s}},
        {"a table of alignment rows only yields nothing", u"|---|:-:|"_s, {}},
        {"dividers",
         u"---\n***\n___"_s,
         {u"divider(1,ffe5e7eb)"_s, u"divider(1,ffe5e7eb)"_s, u"divider(1,ffe5e7eb)"_s}},
        {"display math over lines",
         u"$$\n a^2 \n+ b^2\n$$\nafter"_s,
         {u"math(display) a^2 ⏎+ b^2"_s, u"text(body,h0,12) after"_s}},
        {"unclosed math takes the rest", u"$$\nx\ny"_s, {u"math(display) x⏎y"_s}},
        {"one-line math", u"$$ e=mc^2 $$"_s, {u"math(display) e=mc^2"_s}},
        {"empty one-line math gives nothing", u"$$ $$"_s, {}},
        {"four dollars are a paragraph", u"$$$$"_s, {u"text(body,h0,12) $$$$"_s}},
        {"inline marks",
         u"**bold** and *it* and `code`"_s,
         {u"text(body,h0,12) bold and it and code [bold:0-3] [italics:9-10]"_s}},
        {"lone asterisks stay", u"2 * 3 * 4"_s, {u"text(body,h0,12) 2 * 3 * 4"_s}},
        {"underscores in names read as italics",
         u"snake_case_name"_s,
         {u"text(body,h0,12) snakecasename [italics:5-8]"_s}},
        {"code fence keeps its text unread",
         u"```python\nx = 1\n  **y**  \n```"_s,
         {u"text(code,h0,12) x = 1⏎  **y**"_s}},
        {"unclosed fence takes the rest", u"```\na\n\nb"_s, {u"text(code,h0,12) a⏎⏎b"_s}},
        {"empty fence yields nothing", u"```chart\n\n```"_s, {}},
        {"chart fence",
         u"```chart\ntype: Pie\nlabels: A, B\ndata: Sales | 1, x, 3\n```"_s,
         {u"chart(pie) '' cats=A,B series=Sales[1,3]#ff6366f1"_s}},
        {"chart series take palette colours in turn, unnamed ones are numbered",
         u"```chart\ntitle: T\ntype: nonsense\nseries: 1,2\nseries: a | none\nseries: 3\n```"_s,
         {u"chart(bar) 'T' cats= series=Series 1[1,2]#ff6366f1 Series 2[3]#ff10b981"_s}},
        {"chart numbers must be finite",
         u"```chart\ndata: inf, nan, 1e999, 4\n```"_s,
         {u"chart(bar) '' cats= series=Series 1[4]#ff6366f1"_s}},
        {"chart without series falls back to code",
         u"```chart\nnothing usable\n```"_s,
         {u"text(code,h0,12) nothing usable"_s}},
        {"graph fence",
         u"```graph\ny = x^2\nx: -5..5\nf(x): sin(x)\n```"_s,
         {u"graph x=-5..5 y=-7..7 f=x^2#ff6366f1 sin(x)#ff10b981"_s}},
        {"graph ranges in either separator, unread ranges are expressions",
         u"```graph\nY: 3; -3\nx: a..b\n```"_s,
         {u"graph x=-10..10 y=3..-3 f=x: a..b#ff6366f1"_s}},
        {"graph without functions falls back to code",
         u"```graph\nx: 0..1\n```"_s,
         {u"text(code,h0,12) x: 0..1"_s}},
        {"smartart fence",
         u"```smartart\nlayout: orgchart\n- CEO\n  - CTO | tech\n  - CFO\n```"_s,
         {u"smartart(orgChart) CEO(CTO{tech},CFO)"_s}},
        {"smartart unknown layout and prose lines",
         u"```smartart\nTitle: Steps\nlayout: zigzag\n- One\n- Two\n    - Deep\n```"_s,
         {u"smartart(basicProcess) One,Two(Deep)"_s}},
        {"smartart without items falls back to code",
         u"```smartart\nlayout: orgChart\n```"_s,
         {u"text(code,h0,12) layout: orgChart"_s}},
        {"mindmap fence",
         u"```mindmap\n# Plan\n## Phase 1\n- task\n```"_s,
         {u"mindmap Plan(Phase 1(task))"_s}},
    };
    for (const ConversionCase& c : cases) {
        // Adds the case name to a failure message. The check below does not stop the loop, so one
        // run reports every failing case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeAll(markdownToNoteBlocks(c.markdown)), c.expected);
    }
}

TEST(MarkdownToBlocksTest, EveryBlockHasItsOwnUuidSharedWithItsContent)
{
    // One of each: heading, paragraph, divider, math, table, graph and mind map. That makes the
    // seven blocks expected below, and both counts must change along with this text.
    const std::vector<BlockNode> blocks = markdownToNoteBlocks(
        u"# T\ntext\n---\n$$x$$\n| a |\n```graph\ny=x\n```\n```mindmap\n- a\n```"_s);
    ASSERT_EQ(blocks.size(), 7u);
    // A set drops duplicates, so its size equals the block count only if all ids differ.
    QSet<QString> ids;
    for (const BlockNode& block : blocks) {
        EXPECT_TRUE(isUuidText(block.id)) << block.id.toStdString();
        EXPECT_EQ(block.content->id(), block.id);
        ids.insert(block.id);
    }
    EXPECT_EQ(ids.size(), 7);
}

TEST(MarkdownToBlocksTest, RichBlocksKeepTheirDefaults)
{
    const std::vector<BlockNode> blocks =
        markdownToNoteBlocks(u"```chart\ndata: 1\n```\n```graph\nx\n```\n| a |"_s);
    // Must be fatal, since the lines below index three blocks.
    ASSERT_EQ(blocks.size(), 3u);
    const auto* chart = dynamic_cast<const ChartContent*>(blocks[0].content.get());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->height, 300);
    EXPECT_EQ(chart->bins, 8);
    EXPECT_TRUE(chart->showLegend);
    // The three flags share one check, so a failure does not tell which of them was set.
    EXPECT_FALSE(chart->showMean || chart->showMedian || chart->linkedTableId);
    const auto* graph = dynamic_cast<const GraphContent*>(blocks[1].content.get());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->height, 320);
    EXPECT_TRUE(graph->showGrid);
    EXPECT_FALSE(graph->degrees || graph->showRoots || graph->tangentX);
    // front() needs one function, and the bare line "x" supplies it; a graph fence without
    // functions would have become a code block and failed the cast above.
    EXPECT_TRUE(graph->functions.front().visible);
    const TableContent* table = TableContent::of(blocks[2]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->widthFraction, 0.9);
    EXPECT_EQ(table->height, 200);
    EXPECT_TRUE(table->title.isEmpty());
}

TEST(MarkdownToBlocksTest, RewritesAHeadingOutlineForTheMindMapImport)
{
    // A heading of level n is indented by 2 * (n - 1) spaces, so "### Deep" gets four. List items
    // move below the last heading, or below "Mind Map" if there is none. In the third case blank
    // lines vanish, prose stays as it is, and the second "#" line gets no bullet of its own.
    const struct {
        QString outline;
        QString expected;
    } cases[] = {
        {u"# Plan\n## Phase 1\n- task"_s, u"# Plan\n- Plan\n  - Phase 1\n    - task"_s},
        {u"- a\n  - b"_s, u"# Mind Map\n- Mind Map\n  - a\n    - b"_s},
        {u"# One\n\n# Two\n### Deep\nprose"_s, u"# One\n- One\n# Two\n    - Deep\nprose"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outlineHeadingsToBullets(c.outline), c.expected) << c.outline.toStdString();
}

// Model output is outside input: every size is capped.
TEST(MarkdownToBlocksTest, CapsWhatAModelCanAskFor)
{
    QString many;
    // 6,000 short lines stay well below the line and character caps, so the block cap alone
    // decides the result.
    for (int i = 0; i < 3 * MarkdownBlockLimits::kMaxBlocks; ++i)
        many += u"- item\n"_s;
    EXPECT_EQ(int(markdownToNoteBlocks(many).size()), MarkdownBlockLimits::kMaxBlocks);

    QString lines;
    // Lines without a blank between them join into one paragraph, so counting the letter "p"
    // counts the lines that were kept.
    for (int i = 0; i < MarkdownBlockLimits::kMaxLines + 10; ++i)
        lines += u"p\n"_s;
    const std::vector<BlockNode> paragraph = markdownToNoteBlocks(lines);
    ASSERT_EQ(paragraph.size(), 1u);
    EXPECT_EQ(int(TextContent::of(paragraph[0])->plainText().count(u'p')),
              MarkdownBlockLimits::kMaxLines);

    // 300 columns by 1,000 rows ask for 300,000 cells in about 1.2 million characters, which the
    // character cap lets through.
    QString wide = u"|"_s;
    for (int c = 0; c < 300; ++c)
        wide += u" x |"_s;
    QString table;
    for (int r = 0; r < 1000; ++r)
        table += wide + u'\n';
    const std::vector<BlockNode> tables = markdownToNoteBlocks(table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(TableContent::of(tables[0])->columns(), MarkdownBlockLimits::kMaxTableColumns);
    // An upper bound rather than an exact value, because the cell cap need not divide evenly by
    // the column count and the row cap may bite first.
    EXPECT_LE(TableContent::of(tables[0])->rows() * TableContent::of(tables[0])->columns(),
              MarkdownBlockLimits::kMaxTableCells);

    // The fence is never closed, so it takes the rest of the text; the same holds for the graph
    // and diagram inputs below.
    QString chart = u"```chart\n"_s;
    for (int s = 0; s < 200; ++s) {
        chart += u"data: "_s;
        for (int v = 0; v < 2000; ++v)
            chart += u"1,"_s;
        chart += u'\n';
    }
    const std::vector<BlockNode> charts = markdownToNoteBlocks(chart);
    ASSERT_EQ(charts.size(), 1u);
    const auto* content = dynamic_cast<const ChartContent*>(charts[0].content.get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(int(content->series.size()), MarkdownBlockLimits::kMaxChartSeries);
    EXPECT_EQ(int(content->series.front().values.size()), MarkdownBlockLimits::kMaxChartValues);

    QString graph = u"```graph\n"_s;
    // Equal expressions are not merged, so these hundred lines alone run past the function cap.
    for (int f = 0; f < 100; ++f)
        graph += u"y = x\n"_s;
    graph += u"y = "_s + QString(5000, u'x') + u'\n';
    const std::vector<BlockNode> graphs = markdownToNoteBlocks(graph);
    ASSERT_EQ(graphs.size(), 1u);
    const auto* plot = dynamic_cast<const GraphContent*>(graphs[0].content.get());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(int(plot->functions.size()), MarkdownBlockLimits::kMaxGraphFunctions);

    QString art = u"```smartart\n"_s;
    // Each item is indented one step deeper than the last. The indentation adds up to about four
    // million characters, so the character cap cuts in after some 1,400 items, still far more than
    // the node cap.
    for (int n = 0; n < 2000; ++n)
        art += QString(2 * n, u' ') + u"- n\n"_s;
    const std::vector<BlockNode> diagrams = markdownToNoteBlocks(art);
    ASSERT_EQ(diagrams.size(), 1u);
    const auto* diagram = dynamic_cast<const SmartArtContent*>(diagrams[0].content.get());
    ASSERT_NE(diagram, nullptr);
    // std::function gives the lambda a name it can call itself by; the capture by reference is
    // what makes that name reachable. A leaf counts as depth 1.
    const std::function<int(const smartart::SmartArtNode&)> depthOf =
        [&](const smartart::SmartArtNode& node) {
            int deepest = 0;
            for (const smartart::SmartArtNode& child : node.children)
                deepest = std::max(deepest, depthOf(child));
            return deepest + 1;
        };
    const std::function<int(const smartart::SmartArtNode&)> countOf =
        [&](const smartart::SmartArtNode& node) {
            int n = 1;
            for (const smartart::SmartArtNode& child : node.children)
                n += countOf(child);
            return n;
        };
    // Every later item is indented below the first, so a single top-level node must hold them all.
    ASSERT_EQ(diagram->data.nodes.size(), 1u);
    // Levels count from 0, so a deepest level of 15 makes 16 nodes on the longest path. Items 0 to
    // 14 form the chain and the remaining 485 of the 500 hang side by side at level 15.
    EXPECT_EQ(depthOf(diagram->data.nodes.front()), MarkdownBlockLimits::kMaxSmartArtLevel + 1);
    EXPECT_EQ(countOf(diagram->data.nodes.front()), MarkdownBlockLimits::kMaxSmartArtNodes);

    // One line without any marks, so the line cap plays no part and the length of the text equals
    // the character cap exactly.
    const QString huge(3'000'000, u'a');
    const std::vector<BlockNode> cut = markdownToNoteBlocks(huge);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(TextContent::of(cut[0])->plainText().size(), MarkdownBlockLimits::kMaxChars);
}

} // namespace
} // namespace tavora::notes
