// Documents as today's code saves them, kept in testdata/corpus: every stored one must read
// back and write out again byte for byte, so a change to the model or its codec cannot drop or
// reformat a field unnoticed. Regenerate the files on purpose only, with
//   tavora_notes_model_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteCorpus'

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "src/core/clock.h"
#include "src/core/zip_writer.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/import/docx_import_service.h"
#include "src/features/notes/import/markdown_to_blocks.h"
#include "src/features/notes/import/pages_import.h"
#include "src/features/notes/import/pdf_import.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/features/notes/model/test_documents.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

namespace PS = PersistenceService;
using tavora::test::await;

// The folder is fixed when the test is compiled. QStringLiteral pastes a prefix onto its argument,
// so TAVORA_NOTES_CORPUS has to be defined as a quoted string literal and not as a variable. The
// writer and the tests that read all take the path from here, so they cannot end up in different
// folders.
QString corpusDir()
{
    return QStringLiteral(TAVORA_NOTES_CORPUS);
}

// Returns the raw bytes of an importer's input file. A file that cannot be opened marks the test
// as failed but does not stop it: the caller then gets an empty array, and the import goes on with
// that.
QByteArray fixture(const QString& name)
{
    // The compiler joins the macro and the "/" into one literal, so the testdata macro must be a
    // quoted string as well.
    QFile file(QStringLiteral(TAVORA_NOTES_TESTDATA "/") + name);
    // ASSERT_TRUE would not compile here, since it returns without a value and this function has
    // to return bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Takes the page by value and moves it in. Building the list from braces would copy the page,
// because the elements of an initializer list are const.
DocumentPages pagesOf(DocumentPageData page)
{
    DocumentPages pages;
    pages.push_back(std::move(page));
    return pages;
}

// The block and its content get ids of their own: "h1" holds content "h1-data". Both ids are fixed
// by the caller's argument, which keeps the encoded text the same from run to run.
BlockNode textBlock(const QString& id, AttributedText text, TextContent::Style style = {})
{
    return BlockNode(
        id, std::make_unique<TextContent>(id + "-data", std::move(text), std::move(style)));
}

BlockNode plainBlock(const QString& id, const QString& text)
{
    return textBlock(id, AttributedText(text));
}

// ---------------------------------------------------------------------------------------------
// Documents built in memory

// Each kind with nothing but its defaults, as a new block has it.
DocumentPages defaultsDocument()
{
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("Defaults"));
    // The lambda holds the page by reference, so the add calls have to come before the page is
    // moved out in the return. Block id and content id are passed apart, by the habit "text" and
    // "text-c".
    auto add = [&](const QString& id, std::unique_ptr<BlockContent> content) {
        page.nodes.emplace_back(id, std::move(content));
    };
    add("text", std::make_unique<TextContent>("text-c"));
    // The flag is set while the content is still held here, since add takes ownership. No
    // BlockType is given to the node, unlike the reminders of textDocument.
    auto reminder = std::make_unique<TextContent>("reminder-c");
    reminder->isReminder = true;
    add("reminder", std::move(reminder));
    add("table", std::make_unique<TableContent>("table-c", 3, 3));
    // The outer braces make a list of one card, the inner ones the card, of which only the first
    // member is given. The deck is therefore not empty, while the card itself keeps its defaults.
    add("cards", std::make_unique<FlashcardContent>("cards-c", std::vector<NoteFlashcard>{{"k"}}));
    add("image", std::make_unique<ImageContent>("image-c", QString()));
    add("file", std::make_unique<FileContent>("file-c"));
    add("code", std::make_unique<CodeContent>("code-c", QString(), kDefaultCodeLanguage));
    add("quote", std::make_unique<QuoteContent>("quote-c", QString()));
    add("divider", std::make_unique<DividerContent>("divider-c"));
    add("math", std::make_unique<MathContent>("math-c", QString()));
    add("graph", std::make_unique<GraphContent>("graph-c"));
    // No labels and no series: the empty lists have to come back as empty lists, in the same text.
    add("chart", std::make_unique<ChartContent>("chart-c", ChartType::bar, QStringList{},
                                                std::vector<ChartSeries>{}));
    add("diagram", std::make_unique<DiagramContent>("diagram-c"));
    add("drawing", std::make_unique<DrawingContent>("drawing-c"));
    add("mindmap", std::make_unique<MindmapContent>("mindmap-c"));
    add("smartart", std::make_unique<SmartArtContent>("smartart-c"));
    add("spacer", std::make_unique<SpacerContent>("spacer-c"));
    add("pagebreak", std::make_unique<PageBreakContent>("pagebreak-c"));
    return pagesOf(std::move(page));
}

// Headings, the text block types, reminders, links, styled runs over several paragraphs, the
// editor's list and task nodes, and texts that need escapes. Nodes without text are left out:
// they are written as "unknown" and read back as empty paragraphs.
DocumentPages textDocument()
{
    DocumentPageData page(QStringLiteral("text"), QStringLiteral("Text and its styles"));
    for (int level = 1; level <= 6; ++level) {
        TextContent::Style style;
        style.headingLevel = level;
        // Level 1 gets 30 - 3 = 27 and level 6 gets 30 - 18 = 12, so no two headings share a size
        // and a size read into the wrong heading would change the bytes.
        style.fontSize = 30 - 3 * level;
        page.nodes.push_back(textBlock(QStringLiteral("h%1").arg(level),
                                       AttributedText(QStringLiteral("Heading %1").arg(level)),
                                       style));
    }
    // The code sample carries line breaks and a tab inside a single text, which JSON can hold only
    // as escapes. The list is kept by hand, so a new TextBlockType is covered only once it is
    // added here.
    const std::vector<std::pair<TextBlockType, QString>> types{
        {TextBlockType::body, QStringLiteral("Body")},
        {TextBlockType::quote, QStringLiteral("A quoted line")},
        {TextBlockType::code, QStringLiteral("int main() {\n\treturn 0;\n}")},
        {TextBlockType::bulletList, QStringLiteral("A bullet")},
        {TextBlockType::numberedList, QStringLiteral("A numbered item")},
    };
    for (const auto& [type, text] : types) {
        TextContent::Style style;
        style.blockType = type;
        // The block id is built from the type's name, for which each type may appear once in the
        // list above. Renaming a type in textBlockTypeName changes the ids and with them the
        // stored text.
        page.nodes.push_back(textBlock(QStringLiteral("type-") + textBlockTypeName(type),
                                       AttributedText(text), style));
    }
    // One reminder still open and one done, so that both values of reminderDone are in the file.
    for (bool done : {false, true}) {
        TextContent::Style style;
        style.isReminder = true;
        style.reminderDone = done;
        style.accentColor = 0xFFF59E0Bu;
        // These nodes are built directly and not through textBlock, because they pass
        // BlockType::reminder to the node beside the isReminder flag in the style.
        page.nodes.emplace_back(done ? QStringLiteral("done") : QStringLiteral("todo"),
                                std::make_unique<TextContent>(done ? "done-c" : "todo-c",
                                                              AttributedText("Hand in the essay"),
                                                              style),
                                BlockType::reminder);
    }
    {
        TextContent::Style style;
        // This is the id of the second page, which is appended at the end of this function.
        style.linkPageId = QStringLiteral("other");
        style.linkTargetBlockId = QStringLiteral("h2");
        style.align = TextAlign::right;
        style.background = 0x20FF0000u;
        page.nodes.push_back(
            textBlock(QStringLiteral("link"), AttributedText("See the other page"), style));
    }
    {
        // The ranges below count characters from 0 and fit the words with both ends included: 0 to
        // 3 is "Bold", 6 to 11 "italic", 17 to 24 "coloured", 26 to 30 "words" and 32 to 38
        // "overlap". Changing the sentence moves the words away from their ranges.
        AttributedText first(QStringLiteral("Bold, italic and coloured words overlap"));
        first.addAttribution(NamedAttribution{kBold}, 0, 3);
        first.addAttribution(NamedAttribution{kItalics}, 6, 11);
        // This run crosses two others on purpose of the sample: it shares 8 to 11 with the italics
        // and 17 to 20 with the colour. Those characters carry two styles at once, so spans cannot
        // be treated as a simple sequence of separate pieces.
        first.addAttribution(NamedAttribution{kBold}, 8, 20);
        first.addAttribution(ColorAttribution{0xFF2563EBu}, 17, 24);
        first.addAttribution(FontFamilyAttribution{QStringLiteral("DejaVu Sans Mono")}, 26, 30);
        first.addAttribution(FontSizeAttribution{9.5}, 32, 38);
        // A range of one character, the shortest there is with both ends included.
        first.addAttribution(AlignmentAttribution{TextAlign::right}, 0, 0);
        auto content = std::make_unique<TextContent>(QStringLiteral("rich-c"), first);
        // The line height of the whole content, next to the 1.75 that the second paragraph carries
        // as an attribution of its own. The two are separate values and both have to survive.
        content->lineHeight = 2;
        AttributedText second(QStringLiteral("Second paragraph"));
        second.addAttribution(HighlightAttribution{0xFFFFFF00u}, 0, 5);
        // "Second paragraph" has 16 characters, so 0 to 15 covers the paragraph from end to end,
        // while the highlight stops after "Second" at 5.
        second.addAttribution(LineHeightAttribution{1.75}, 0, 15);
        // The constructor has already put the first text into the document, and further nodes
        // follow by append. Their order here is their order in the file.
        content->document.append(DocNode::paragraph(QStringLiteral("rich-p2"), second));
        DocNode item;
        item.id = QStringLiteral("rich-item");
        item.kind = DocNode::Kind::listItem;
        item.text = AttributedText(QStringLiteral("A list item of the editor"));
        item.indent = 1;
        content->document.append(item);
        DocNode task;
        task.id = QStringLiteral("rich-task");
        task.kind = DocNode::Kind::task;
        task.text = AttributedText(QStringLiteral("A task"));
        content->document.append(task);
        // A paragraph with an id but no text stands last, where a codec that trims empty nodes at
        // the end would lose it.
        content->document.append(DocNode::paragraph(QStringLiteral("rich-empty")));
        page.nodes.emplace_back(QStringLiteral("rich"), std::move(content));
    }
    // A mix of what JSON must escape (quotes, backslashes, tab, line break and the control
    // character 7) and what it may leave as it is. The emoji lies beyond U+FFFF and takes two
    // UTF-16 units in a QString, so it also shows that a pair is not torn apart.
    page.nodes.push_back(plainBlock(
        QStringLiteral("escapes"),
        QStringLiteral("Quotes \" and \\ back\\slash, tab\t, new\nline, bell \x07, nul-free "
                       "\u00e9\u00df\u4e2d\u6587 \U0001F9EA emoji, </script>, \u2028 separator")));
    page.nodes.push_back(plainBlock(QStringLiteral("empty"), QString()));
    DocumentPages pages = pagesOf(std::move(page));
    DocumentPageData other(QStringLiteral("other"), QStringLiteral("Other"));
    other.nodes.push_back(plainBlock(QStringLiteral("back"), QStringLiteral("Back")));
    // A second page gives the file more than one page text, which the joining check in the
    // round-trip test needs to say anything about the order of pages.
    pages.push_back(std::move(other));
    return pages;
}

// Adds a table block and returns a pointer to its content so that the caller can set more fields.
// The page's node owns the content: the pointer must not be deleted, and it is of no use once the
// block is gone.
TableContent* addTable(DocumentPageData& page, const QString& id,
                       std::vector<std::vector<QString>> cells)
{
    // The row count is the number of inner lists and the column count is the length of the first,
    // so the other rows should be just as long. The marks table gives 4 by 4 and the errors table
    // 1 by 4. An empty list gives 0 by 0, and the test for it is needed because front() on an
    // empty vector is undefined.
    auto table = std::make_unique<TableContent>(id + "-c", int(cells.size()),
                                                cells.empty() ? 0 : int(cells.front().size()));
    // Moved only after both sizes have been read, since the list is not to be relied on
    // afterwards.
    table->cells = std::move(cells);
    TableContent* raw = table.get();
    page.nodes.emplace_back(id, std::move(table));
    return raw;
}

// Tables with formulas and a title, the chart and graph that read them, and decks of cards
// with options, attachments and a table.
DocumentPages tablesDocument()
{
    DocumentPageData page(QStringLiteral("tables"), QStringLiteral("Tables and cards"));
    // Row 1 holds the headings, so Ada is row 2 and =B2+C2 stands for 12 + 14.5 = 26.5, while
    // =SUM(B3:C3) stands for 9 + 11 = 20. The cells are plain strings: what is kept is the text of
    // the formula, and none of these results appears here.
    TableContent* marks =
        addTable(page, QStringLiteral("marks"),
                 {{"Name", "Test 1", "Test 2", "Total"},
                  {"Ada", "12", "14.5", "=B2+C2"},
                  {"Ben", "9", "11", "=SUM(B3:C3)"},
                  {"Mean", "=AVERAGE(B2:B3)", "=AVERAGE(C2:C3)", "=ROUND(D2/2, 1)"}});
    marks->title = QStringLiteral("Marks");
    marks->widthFraction = 1;
    marks->height = 160;
    marks->background = 0xFFF8FAFCu;
    // No rows at all, which takes the zero branch of addTable.
    addTable(page, QStringLiteral("empty-table"), {});
    // Formulas without a usable result: a division by zero, an expression cut short, a function
    // name made up for the sample and a lost reference. They are content like any other cell and
    // must be written back exactly as typed.
    addTable(page, QStringLiteral("errors"), {{"=1/0", "=A1+", "=UNKNOWN(1)", "=#REF!"}});
    {
        // Labels and values repeat the two marks columns, 12 and 9 for the first test, 14.5 and 11
        // for the second. Nothing here calculates them from the table, so a change to the marks
        // has to be made in both places.
        auto chart = std::make_unique<ChartContent>(
            QStringLiteral("marks-chart-c"), ChartType::bar, QStringList{"Ada", "Ben"},
            std::vector<ChartSeries>{{"Test 1", 0xFF6366F1u, {12, 9}},
                                     {"Test 2", 0xFF10B981u, {14.5, 11}}});
        // The link names the block id "marks", not the id of the table's content, which addTable
        // makes "marks-c".
        chart->linkedTableId = QStringLiteral("marks");
        chart->title = QStringLiteral("From the table");
        page.nodes.emplace_back(QStringLiteral("marks-chart"), std::move(chart));
    }
    {
        auto graph = std::make_unique<GraphContent>(QStringLiteral("marks-graph-c"));
        GraphSeries series;
        series.id = QStringLiteral("marks-series");
        // Each point pairs one person's two marks: Ada is (12, 14.5) and Ben is (9, 11).
        series.points = {{12, 14.5}, {9, 11}};
        series.linkedTableId = QStringLiteral("marks");
        series.fit = true;
        graph->dataSeries.push_back(series);
        page.nodes.emplace_back(QStringLiteral("marks-graph"), std::move(graph));
    }
    {
        // The three cards fill different fields: the first only question and answer, the second
        // also options, a linked id and an attachment, the third a table and no answer. Fields
        // left alone keep their defaults, so the file shows a card with and without each of them.
        std::vector<NoteFlashcard> cards;
        NoteFlashcard plain;
        plain.id = QStringLiteral("card-1");
        plain.question = QStringLiteral("What does the nucleus hold?");
        plain.answer = QStringLiteral("The DNA");
        cards.push_back(plain);
        NoteFlashcard choice;
        choice.id = QStringLiteral("card-2");
        choice.question = QStringLiteral("Which organelle makes ATP?");
        choice.answer = QStringLiteral("Mitochondria");
        choice.options = {QStringLiteral("Ribosome"), QStringLiteral("Mitochondria"),
                          QStringLiteral("Golgi")};
        choice.linkedId = QStringLiteral("remote-card-2");
        CardAttachment picture;
        picture.path = QStringLiteral("assets/cell.png");
        choice.attachments.append(picture);
        cards.push_back(choice);
        NoteFlashcard withTable;
        withTable.id = QStringLiteral("card-3");
        withTable.question = QStringLiteral("Fill the table");
        FlashTable table;
        // Only the size is set. The cells of the 2 by 2 table are left as a new FlashTable has
        // them.
        table.rows = 2;
        table.cols = 2;
        withTable.table = table;
        cards.push_back(withTable);
        auto deck = std::make_unique<FlashcardContent>(QStringLiteral("deck-c"), std::move(cards));
        deck->title = QStringLiteral("Cell biology");
        deck->linkedSetId = QStringLiteral("set-42");
        page.nodes.emplace_back(QStringLiteral("deck"), std::move(deck));
    }
    return pagesOf(std::move(page));
}

// Graphs with functions, parameters and data series, and a chart of every type.
DocumentPages graphsAndChartsDocument()
{
    DocumentPageData page(QStringLiteral("plots"), QStringLiteral("Graphs and charts"));
    {
        auto graph = std::make_unique<GraphContent>(QStringLiteral("waves-c"));
        // The first formula uses a and b, which are given values just below as parameters. The
        // last function differs from the others in its closing flag, so both values of it are
        // stored.
        graph->functions = {{QStringLiteral("f1"), QStringLiteral("a*sin(b*x)"), 0xFF2563EBu, true},
                            {QStringLiteral("f2"), QStringLiteral("x^2/10 - 1"), 0xFFDC2626u, true},
                            {QStringLiteral("f3"), QStringLiteral("cos(x)"), 0xFF16A34Au, false}};
        graph->parameters.insert(QStringLiteral("a"), 1.5);
        graph->parameters.insert(QStringLiteral("b"), -0.25);
        graph->xMin = -3.14159;
        graph->xMax = 6.28318;
        graph->yMin = -2;
        graph->yMax = 2;
        graph->degrees = true;
        graph->showRoots = true;
        graph->showIntersections = true;
        // Negative and fractional values, so that a lost sign or a cut to whole numbers changes
        // the text.
        graph->tangentX = -1;
        graph->areaFrom = -0.5;
        graph->areaTo = 0.5;
        GraphSeries dots;
        dots.id = QStringLiteral("d1");
        dots.name = QStringLiteral("Measured");
        dots.color = 0xFF7C3AEDu;
        // The last value is 0.001, spelled with an exponent. The source spelling is gone once it
        // is a double, and the file shows the form the writer chooses.
        dots.points = {{-1, 0.8}, {0, 0.1}, {1, -0.7}, {2.5, 1e-3}};
        dots.showLine = true;
        dots.showDots = false;
        graph->dataSeries.push_back(dots);
        // A series with nothing but an id: no name and no points.
        GraphSeries empty;
        empty.id = QStringLiteral("d2");
        graph->dataSeries.push_back(empty);
        page.nodes.emplace_back(QStringLiteral("waves"), std::move(graph));
    }
    // Kept by hand: a chart type added to the enum is not picked up until it is listed here. The
    // name from chartTypeName goes into the block id and the title, so renaming a type changes the
    // stored file too.
    const std::vector<ChartType> types{ChartType::bar,     ChartType::line,      ChartType::pie,
                                       ChartType::scatter, ChartType::histogram, ChartType::box};
    for (ChartType type : types) {
        const QString id = QStringLiteral("chart-") + chartTypeName(type);
        auto chart = std::make_unique<ChartContent>(
            id + "-c", type, QStringList{"Mon", "Tue", "Wed"},
            std::vector<ChartSeries>{{"Rain", 0xFF0EA5E9u, {1.2, 0, 7.75}},
                                     {"Sun", 0xFFF59E0Bu, {6, 8, 2}}});
        chart->title = chartTypeName(type);
        // Across the loop each switch takes both values. The pie has its legend off and the rest
        // have it on, the histogram has 5 bins and the median, the box chart has the mean, and the
        // others stay at 8 bins with neither.
        chart->showLegend = type != ChartType::pie;
        chart->bins = type == ChartType::histogram ? 5 : 8;
        chart->showMean = type == ChartType::box;
        chart->showMedian = type == ChartType::histogram;
        chart->height = 240;
        page.nodes.emplace_back(id, std::move(chart));
    }
    return pagesOf(std::move(page));
}

// A diagram with every shape, code, quote, divider, math, spacer and a drawing.
DocumentPages shapesDocument()
{
    DocumentPageData page(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    {
        auto diagram = std::make_unique<DiagramContent>(QStringLiteral("flow-c"));
        diagram->height = 360;
        // Taken as x, y, width and height the numbers join up: the rectangle ends at 10 + 120 =
        // 130, the line runs from there over 70 to 200 where the ellipse starts, and the arrow
        // goes down from 90 by 60. Line and arrow thus have one size of zero, which must not be
        // dropped as if it were unset.
        diagram->shapes = {
            {"s1", ShapeType::rectangle, 10, 10, 120, 60, 0xFFDBEAFEu, 0xFF1D4ED8u, 2, "Start"},
            {"s2", ShapeType::ellipse, 200, 10, 80, 80, std::nullopt, 0xFF1F2937u, 1.5, "Test"},
            {"s3", ShapeType::line, 130, 40, 70, 0, std::nullopt, 0xFF000000u, 1, ""},
            {"s4", ShapeType::arrow, 240, 90, 0, 60, std::nullopt, 0xFFB91C1Cu, 3, ""},
            {"s5", ShapeType::text, 200, 160, 100, 30, std::nullopt, 0xFF1F2937u, 2, "End\nhere"},
        };
        page.nodes.emplace_back(QStringLiteral("flow"), std::move(diagram));
    }
    {
        auto drawing = std::make_unique<DrawingContent>(QStringLiteral("sketch-c"));
        // Three strokes: one of three points, one of a single point and one with no points. The
        // empty stroke has to come back as an empty list, or the count of strokes would change.
        drawing->strokes = {{{0, 0}, {10.5, 3.25}, {20, 8}}, {{5, 5}}, {}};
        page.nodes.emplace_back(QStringLiteral("sketch"), std::move(drawing));
    }
    page.nodes.emplace_back(
        QStringLiteral("code"),
        std::make_unique<CodeContent>("code-c", "def f(x):\n    return x * 2\n", "python"));
    // An empty language is a value of its own, different from the default language that
    // defaultsDocument passes. It must not be replaced by the default on reading.
    page.nodes.emplace_back(QStringLiteral("code-none"),
                            std::make_unique<CodeContent>("code-none-c", "SELECT 1;", ""));
    {
        auto quote = std::make_unique<QuoteContent>(
            QStringLiteral("quote-c"),
            QStringLiteral("Nothing in biology makes sense\nexcept in the light of evolution."));
        quote->backgroundColor = 0xFFFEF3C7u;
        quote->borderColor = 0xFFD97706u;
        page.nodes.emplace_back(QStringLiteral("quote"), std::move(quote));
    }
    {
        auto divider = std::make_unique<DividerContent>(QStringLiteral("rule-c"));
        divider->thickness = 4;
        divider->color = 0x80000000u;
        page.nodes.emplace_back(QStringLiteral("rule"), std::move(divider));
    }
    // The doubled backslash is C++ spelling for a single one in the formula. JSON needs it escaped
    // once more, so a codec that escapes twice or not at all alters the bytes. The flag at the end
    // is true here and false in the next block.
    page.nodes.emplace_back(QStringLiteral("euler"),
                            std::make_unique<MathContent>("euler-c", "e^{i\\pi} + 1 = 0", true));
    page.nodes.emplace_back(
        QStringLiteral("inline"),
        std::make_unique<MathContent>("inline-c", "\\frac{a}{b} \\sqrt[3]{x}", false));
    {
        auto spacer = std::make_unique<SpacerContent>(QStringLiteral("gap-c"));
        spacer->height = 12.5;
        page.nodes.emplace_back(QStringLiteral("gap"), std::move(spacer));
    }
    page.nodes.emplace_back(QStringLiteral("break"), std::make_unique<PageBreakContent>("break-c"));
    return pagesOf(std::move(page));
}

// A mind map with branches, styles and positions, and a SmartArt of every layout.
DocumentPages mapsDocument()
{
    DocumentPageData page(QStringLiteral("maps"), QStringLiteral("Maps"));
    {
        mindmap::MindMapData data =
            mindmap::MindMapData::withTitle(QStringLiteral("Photosynthesis"));
        // Takes the tree by reference, so it can be used only until the data is moved into the
        // content below. Each parent is inserted before its children: "light" and "dark" hang from
        // "root", then "atp" from "light" and "co2" from "dark".
        auto add = [&](const QString& id, const QString& parent, const QString& label) {
            mindmap::MindMapNode node;
            node.id = id;
            node.parentId = parent;
            node.label = label;
            data.insertNode(node);
        };
        add("light", "root", "Light reactions");
        add("dark", "root", "Calvin cycle");
        add("atp", "light", "ATP");
        add("co2", "dark", "CO2 fixed");
        data.repairTree();
        auto map = std::make_unique<MindmapContent>(QStringLiteral("plants-c"), std::move(data));
        map->heightOverride = 380;
        page.nodes.emplace_back(QStringLiteral("plants"), std::move(map));
    }
    {
        // No map data is passed, so this block stores what a new MindmapContent starts with, apart
        // from its mode.
        auto map = std::make_unique<MindmapContent>(QStringLiteral("inline-map-c"));
        map->mode = MindmapMode::embedded;
        page.nodes.emplace_back(QStringLiteral("inline-map"), std::move(map));
    }
    using smartart::SmartArtLayout;
    using smartart::SmartArtNode;
    // The position in this list becomes the block id, from "art-0" to "art-14". A layout put in
    // the middle renumbers those after it, while one added at the end leaves the present blocks as
    // they are.
    const std::vector<SmartArtLayout> layouts{
        SmartArtLayout::verticalList,    SmartArtLayout::bulletList,
        SmartArtLayout::basicProcess,    SmartArtLayout::chevronProcess,
        SmartArtLayout::verticalProcess, SmartArtLayout::basicCycle,
        SmartArtLayout::orgChart,        SmartArtLayout::convergingRelationship,
        SmartArtLayout::basicMatrix,     SmartArtLayout::basicPyramid,
        SmartArtLayout::invertedPyramid, SmartArtLayout::pictureCaptionList,
        SmartArtLayout::basicTimeline,   SmartArtLayout::snakeTimeline,
        SmartArtLayout::teamGrid};
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const QString id = QStringLiteral("art-%1").arg(i);
        // Built anew on each turn because the list is moved away below. The first node has two
        // children and an extra text, the second a colour and the third an image path, so each
        // optional part is seen both present and absent.
        std::vector<SmartArtNode> nodes{
            SmartArtNode(
                QStringLiteral("Plan"),
                {SmartArtNode(QStringLiteral("Read")), SmartArtNode(QStringLiteral("Sketch"))},
                QStringLiteral("first")),
            SmartArtNode(QStringLiteral("Do"), {}, std::nullopt, 0xFF10B981u),
            SmartArtNode(QStringLiteral("Check"), {}, std::nullopt, std::nullopt,
                         QStringLiteral("assets/check.png")),
        };
        // Odd positions get "green" and even ones a name chosen to match no theme. Reading must
        // keep the unfamiliar name as it stands, since replacing it with a fallback would change
        // the text written back. For example, "art-0" has the odd name and a height of 280, and
        // "art-1" has "green" and no height.
        smartart::SmartArtContent data(
            id + "-c", layouts[i],
            i % 2 ? QStringLiteral("green") : QStringLiteral("no-such-theme"), std::move(nodes),
            i == 0 ? std::optional<double>(280) : std::nullopt);
        page.nodes.emplace_back(id, std::make_unique<SmartArtContent>(std::move(data)));
    }
    return pagesOf(std::move(page));
}

// The editor's page tests' family of pages, and pages whose links have gone.
DocumentPages subPagesDocument()
{
    DocumentPages pages = samples::family();
    // A sub-page whose link block has gone, a page named as a child that no longer exists, and a
    // page without a title.
    DocumentPageData orphan = samples::pageNamed("orphan", 1, "b");
    orphan.sourceBlockId = QStringLiteral("gone");
    pages.push_back(std::move(orphan));
    // Replaces the whole child list of the second page with one id that exists, added just above,
    // and one that does not. The index relies on samples::family() to give at least two pages.
    // Reading must not tidy away the missing id.
    pages[1].childPageIds = {QStringLiteral("orphan"), QStringLiteral("missing")};
    pages.emplace_back(QStringLiteral("untitled"), QString());
    return pages;
}

// A handwritten page of ink over a background, and pictures and files beside it.
DocumentPages inkAndPicturesDocument()
{
    DocumentPages pages;
    DocumentPageData ink(QStringLiteral("ink"), QStringLiteral("Handwritten"));
    ink.handwritten = true;
    ink.backgroundColor = 0xFFFFFBEBu;
    // Strokes of three points, two points and one point. The second alone has its closing flag
    // set, and the widths run from 0.5 to 14, so fractions are included.
    ink.inkStrokes = {
        {{{10, 10}, {12.5, 14}, {20, 30.75}}, 0xFF1A1A1Au, 3, false},
        {{{40, 40}, {140, 40}}, 0x66FACC15u, 14, true},
        {{{5, 5}}, 0xFFDC2626u, 0.5, false},
    };
    ink.nodes.push_back(
        plainBlock(QStringLiteral("ink-note"), QStringLiteral("Typed beside the ink")));
    pages.push_back(std::move(ink));

    DocumentPageData media(QStringLiteral("media"), QStringLiteral("Pictures and files"));
    {
        auto one = std::make_unique<ImageContent>(QStringLiteral("pic-c"),
                                                  QStringLiteral("assets/leaf.png"));
        one->caption = QStringLiteral("A leaf");
        media.nodes.emplace_back(QStringLiteral("pic"), std::move(one));
    }
    {
        // The single path is empty and the list carries the pictures. One of them is a web address
        // and not a path under assets, and it has to be stored unchanged as well.
        auto gallery = std::make_unique<ImageContent>(
            QStringLiteral("gallery-c"), QString(),
            QStringList{"assets/a.jpg", "assets/b.webp", "https://example.org/c.png"});
        gallery->width = 1;
        gallery->height = 220;
        media.nodes.emplace_back(QStringLiteral("gallery"), std::move(gallery));
    }
    {
        auto file = std::make_unique<FileContent>(QStringLiteral("slides-c"));
        file->filePath = QStringLiteral("assets/lecture 3 (final).pdf");
        file->fileName = QStringLiteral("lecture 3 (final).pdf");
        // 7 * 1024 * 1024, a size that still fits in 32 bits.
        file->sizeBytes = 7'340'032;
        media.nodes.emplace_back(QStringLiteral("slides"), std::move(file));
    }
    {
        auto audio = std::make_unique<FileContent>(QStringLiteral("voice-c"));
        audio->filePath = QStringLiteral("assets/recording-1.m4a");
        audio->fileName = QStringLiteral("Recording 1");
        // 5 * 2^32 = 21474836480, too large for 32 bits, so a size squeezed through an int on its
        // way shows up. The cast has to come before the shift, because shifting a 32-bit int by 32
        // is undefined.
        audio->sizeBytes = std::int64_t(5) << 32;
        media.nodes.emplace_back(QStringLiteral("voice"), std::move(audio));
    }
    pages.push_back(std::move(media));
    return pages;
}

// Blocks placed freely on the page, some with a width, some without.
DocumentPages freeLayoutDocument()
{
    DocumentPageData page(QStringLiteral("board"), QStringLiteral("Board"));
    page.freeLayout = true;
    page.nodes.push_back(plainBlock(QStringLiteral("sticky"), QStringLiteral("Placed")));
    // back() is the block added just before, so a position and a width must be set before the next
    // block goes in. The fractions used on this page, such as 120.5 and 300.125, are exact in
    // binary.
    page.nodes.back().position = Point{120.5, 48};
    page.nodes.back().freeWidth = 260;
    page.nodes.emplace_back(QStringLiteral("eq"),
                            std::make_unique<MathContent>("eq-c", "a^2+b^2=c^2"));
    // Has a position with a negative coordinate but no width. The block after it has neither,
    // which must stay different from a block placed at 0, 0.
    page.nodes.back().position = Point{-20, 0};
    page.nodes.push_back(
        plainBlock(QStringLiteral("flowing"), QStringLiteral("No place of its own")));
    auto image =
        std::make_unique<ImageContent>(QStringLiteral("photo-c"), QStringLiteral("assets/p.png"));
    page.nodes.emplace_back(QStringLiteral("photo"), std::move(image));
    page.nodes.back().position = Point{400, 300.125};
    page.nodes.back().freeWidth = 0.5;
    return pagesOf(std::move(page));
}

// Blocks of kinds a newer build wrote, between texts: written back as they were read, with
// the pages' own order, and the free page's places of its blocks.
DocumentPages unknownKindsDocument()
{
    DocumentPages pages;
    DocumentPageData page(QStringLiteral("sky"), QStringLiteral("Written by a newer build"));
    page.nodes.push_back(plainBlock(QStringLiteral("before"), QStringLiteral("Before the comet")));
    page.nodes.emplace_back(
        QStringLiteral("comet"),
        std::make_unique<UnknownContent>(
            "comet-c",
            R"({"kind":"comet","id":"comet-c","tail":[1,2.50,-0.0,1e5,12345678901234567890],"glow":{"colour":"blue","on":true,"none":null,"deep":[[[{"a":[]}]]]},"label":"Halley \u00e9 \"quoted\" \ud83c\udf20"})",
            QStringLiteral("comet")));
    page.nodes.push_back(plainBlock(QStringLiteral("after"), QStringLiteral("After the comet")));
    pages.push_back(std::move(page));
    DocumentPageData board(QStringLiteral("board"), QStringLiteral("Board"));
    board.freeLayout = true;
    // Here the spaces around the punctuation are part of what must be kept, and "id" stands before
    // "kind". The kind passed as the last argument, "cloud", differs from the "nebula" in the
    // text, so the two can be told apart in the file.
    board.nodes.emplace_back(QStringLiteral("nebula"),
                             std::make_unique<UnknownContent>(
                                 "nebula-c",
                                 R"({ "id" : "nebula-c", "kind" : "nebula", "clouds" : [ ] })",
                                 QStringLiteral("cloud")));
    board.nodes.back().position = Point{30.5, 12};
    board.nodes.back().freeWidth = 240;
    pages.push_back(std::move(board));
    return pages;
}

// A document shown as a study site: its design with every widget kind and page layouts.
DocumentPages studySiteDocument()
{
    using namespace studysite;
    DocumentPages pages;
    // The ids "home" and "lesson" tie this document together: the home page, the page layouts, the
    // deck widget and the first button refer to them. Rename them in all these places or in none.
    pages.push_back(samples::pageNamed(QStringLiteral("home"), 1, {}, {QStringLiteral("lesson")}));
    pages.push_back(samples::pageNamed(QStringLiteral("lesson"), 2, QStringLiteral("home")));
    StudySiteConfig design;
    design.theme = StudySiteThemeId::midnight;
    design.navStyle = StudySiteNavStyle::sidebar;
    design.font = StudySiteFontId::serif;
    design.cardStyle = StudySiteCardStyle::outlined;
    design.contentWidth = StudySiteContentWidth::wide;
    design.spacingScale = 1.15;
    design.heroEyebrow = QStringLiteral("Unit 3");
    design.tagline = QStringLiteral("Cells, step by step.");
    design.homePageId = QStringLiteral("home");
    design.showProgress = false;
    design.pageLayouts.insert(QStringLiteral("lesson"), StudySitePageLayout::twoColumn);
    design.pageLayouts.insert(QStringLiteral("home"), StudySitePageLayout::grid);
    StudySiteWidget deck(QStringLiteral("w-deck"), StudySiteWidgetType::deck,
                         QStringLiteral("Flashcards"));
    deck.deckId = QStringLiteral("set-1");
    deck.deckSnapshot = Json{{"title", "Cells"}};
    deck.cardIds = {QStringLiteral("c1"), QStringLiteral("c2")};
    deck.pageId = QStringLiteral("lesson");
    design.widgets.append(deck);
    StudySiteWidget reveal(QStringLiteral("w-reveal"), StudySiteWidgetType::reveal,
                           QStringLiteral("Reveal"));
    reveal.body = QStringLiteral("The membrane.");
    design.widgets.append(reveal);
    StudySiteWidget accordion(QStringLiteral("w-acc"), StudySiteWidgetType::accordion,
                              QStringLiteral("More"));
    accordion.items = {QStringLiteral("One"), QStringLiteral("Two")};
    design.widgets.append(accordion);
    StudySiteWidget quiz(QStringLiteral("w-quiz"), StudySiteWidgetType::quiz,
                         QStringLiteral("Quiz"));
    quiz.options = {{QStringLiteral("Nucleus"), true}, {QStringLiteral("Wall"), false}};
    design.widgets.append(quiz);
    StudySiteWidget checklist(QStringLiteral("w-check"), StudySiteWidgetType::checklist,
                              QStringLiteral("To do"));
    checklist.items = {QStringLiteral("Read")};
    design.widgets.append(checklist);
    // Two widgets of type button follow, one leading to a page of the document and one to a web
    // address. They use different fields, so each is stored with the other's target unset.
    StudySiteWidget page(QStringLiteral("w-page"), StudySiteWidgetType::button,
                         QStringLiteral("Go on"));
    page.targetPageId = QStringLiteral("lesson");
    design.widgets.append(page);
    StudySiteWidget web(QStringLiteral("w-web"), StudySiteWidgetType::button,
                        QStringLiteral("Read more"));
    web.targetUrl = QStringLiteral("https://example.org/cells?a=1&b=2");
    design.widgets.append(web);
    // The design is copied at this point, so widgets or layouts added to it further down would not
    // reach the page.
    pages.front().studySite = design;
    // An older file's design on a later page, with nothing but the defaults.
    pages.back().studySite = StudySiteConfig{};
    return pages;
}

// Numbers at the edges of what the writer formats: tiny and huge reals, negative zero,
// integral reals, full colours, and non-finite values (written as their fallbacks). Alignments
// "start" and "end" are left out: they are written but read back as left.
DocumentPages numbersDocument()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    DocumentPageData page(QStringLiteral("numbers"), QStringLiteral("Numbers"));
    page.backgroundColor = 0xFFFFFFFFu;
    auto graph = std::make_unique<GraphContent>(QStringLiteral("edges-c"));
    // Negative zero compares equal to zero, so a check on the values would miss a lost sign. The
    // comparison of bytes does not.
    graph->xMin = -0.0;
    graph->xMax = 1e-300;
    graph->yMin = -1.7976931348623157e308;
    // The sum is not 0.3 but 0.30000000000000004, which takes 17 significant digits to write.
    // Fewer digits would read back as another number.
    graph->yMax = 0.1 + 0.2;
    // JSON has no spelling for NaN or infinity, so the file can hold only the fallback, and what
    // is read from it is finite. This is also why the tests compare texts: a model holding NaN is
    // not even equal to itself.
    graph->height = nan;
    graph->tangentX = inf;
    graph->parameters.insert(QStringLiteral("k"), 123456789012345.0);
    // The smallest positive double. A reader that flushes such tiny values to zero would change
    // it.
    graph->parameters.insert(QStringLiteral("tiny"), 4.9e-324);
    graph->parameters.insert(QStringLiteral("third"), 1.0 / 3);
    GraphSeries series;
    series.id = QStringLiteral("s");
    series.color = 0u;
    // The bad values stand in x once and in y once, each beside a good number, so the fallback is
    // applied to a single coordinate and the place of the point in the list can be seen.
    series.points = {{1e21, -1e-7}, {nan, 2}, {3, -inf}};
    graph->dataSeries.push_back(series);
    page.nodes.emplace_back(QStringLiteral("edges"), std::move(graph));
    auto chart = std::make_unique<ChartContent>(
        QStringLiteral("chart-c"), ChartType::line, QStringList{"x"},
        std::vector<ChartSeries>{{"S", 0xFFFFFFFFu, {nan, 1e15, -2.5e-5}}});
    chart->bins = std::int64_t(1) << 53; // read back as a real: larger ones lose digits
    chart->height = inf;
    page.nodes.emplace_back(QStringLiteral("chart"), std::move(chart));
    auto text = std::make_unique<TextContent>(QStringLiteral("big-c"), QStringLiteral("Big"));
    text->fontSize = 72;
    text->lineHeight = nan;
    page.nodes.emplace_back(QStringLiteral("big"), std::move(text));
    // Only x is bad here, and y is 1. The text file records what the writer makes of such a
    // half-usable position.
    page.nodes.back().position = Point{nan, 1};
    page.inkStrokes.push_back({{{inf, 0}, {0.5, 1e10}}, 0x00000000u, nan, false});
    return pagesOf(std::move(page));
}

// ---------------------------------------------------------------------------------------------
// Documents the importers make of the fixture files

DocumentPages markdownDocument(const QString& title, const QString& markdown)
{
    // The page id is fixed, while the ids of the blocks come from the Markdown import itself.
    return pagesOf(DocumentPageData(QStringLiteral("md"), title, markdownToNoteBlocks(markdown)));
}

// Markdown as the assistant writes it, with every rich fence.
const QString kAssistantMarkdown = QStringLiteral(
    "# Revision\n\nSome **bold** and *italic* and `code` text.\n\n> [!TIP] Use it\n> more\n\n"
    "> A plain quote\n\n1. first\n2. second\n\n- a\n  - nested\n\n---\n\n$$\\int_0^1 x\\,dx$$\n\n"
    "```cpp\nint x = 1;\n```\n\n| a | b |\n|---|---|\n| 1 | =A2*2 |\n\n"
    "```chart\ntitle: Sales\ntype: Pie\nlabels: A, B\ndata: Sales | 1, 2\n```\n\n"
    "```graph\ny = x^2\nx: -5..5\nf(x): sin(x)\n```\n\n"
    "```smartart\nlayout: orgchart\n- CEO\n  - CTO | tech\n  - CFO\n```\n\n"
    "```mindmap\n# Plan\n## Phase 1\n- task\n```\n");

// Reads the fixture into text fragments and builds pages from them. The title and the number
// passed last are constants, so they are the same for each PDF given here and do not depend on the
// run.
DocumentPages pdfDocument(const QString& file)
{
    QString error;
    const auto fragments = importing::pdfFragments(fixture(file), &error, ReadBudget());
    EXPECT_TRUE(fragments) << error.toStdString();
    // If no fragments could be read, the failure has been reported above and an empty list takes
    // their place, so the optional is never opened while empty. That is the same input as in the
    // entry for a PDF without text.
    return importing::pdfDocumentPages(fragments.value_or(std::vector<importing::PdfFragment>{}),
                                       QStringLiteral("Leaf"), 1'700'000'000'000'000);
}

// What an import service stored in a library of its own.
template <typename Service>
DocumentPages importedDocument(const QByteArray& bytes, const QString& name)
{
    // Declared first so that it is destroyed last: locals go in reverse order, and the folder must
    // outlast the library and the image store that work in it. For the same reason the clock and
    // the hub stand before the objects that are given references to them.
    QTemporaryDir dir;
    const QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    ImageStore images{clock, docs};
    Service service{library, images, clock};
    const std::optional<DocumentMeta> meta = await(service.importFromBytes(bytes, name));
    EXPECT_TRUE(meta) << name.toStdString();
    // The expectation above does not end the function, so this return keeps the empty optional
    // from being dereferenced below.
    if (!meta)
        return {};
    // The pages are fetched from the library by the ids the import returned, so the corpus holds
    // what the library gives back after an import.
    std::optional<DocumentPages> pages = await(library.load(meta->folderId, meta->id));
    EXPECT_TRUE(pages);
    return pages ? std::move(*pages) : DocumentPages{};
}

// Builds an archive in memory with the entries in the given order. finish() comes after the last
// add and returns the bytes.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    ZipWriter writer;
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.add(name, bytes));
    return writer.finish();
}

// ---------------------------------------------------------------------------------------------

struct CorpusEntry {
    // Pairs a stored file with the function that builds its document. The name is relative to
    // corpusDir(), and names must differ, or one document would overwrite another when the corpus
    // is written.
    const char* file;
    // Called by the writer and by the test of the hand-built documents. The round trip uses only
    // the file name, so it depends on the stored bytes and not on the builders.
    std::function<DocumentPages()> make;
};

// The one list that the writer and the tests go through, built on the first call. A new entry
// needs its file written too, or the test for the set of files fails. The prefix "import_" has a
// meaning: HandBuiltDocumentsStillEncodeAsStored skips such names.
const std::vector<CorpusEntry>& corpus()
{
    static const std::vector<CorpusEntry> entries{
        {"every_kind.json", [] { return pagesOf(samples::everyKindPage()); }},
        {"defaults.json", defaultsDocument},
        {"text.json", textDocument},
        {"tables_and_cards.json", tablesDocument},
        {"graphs_and_charts.json", graphsAndChartsDocument},
        {"shapes.json", shapesDocument},
        {"maps.json", mapsDocument},
        {"sub_pages.json", subPagesDocument},
        {"ink_and_pictures.json", inkAndPicturesDocument},
        {"free_layout.json", freeLayoutDocument},
        {"unknown_kinds.json", unknownKindsDocument},
        {"study_site.json", studySiteDocument},
        {"numbers.json", numbersDocument},
        {"editor_media_sample.json", samples::mediaSamplePages},
        {"empty.json", [] { return DocumentPages{}; }},
        {"import_markdown_cells.json",
         [] { return markdownDocument("Cells", QString::fromUtf8(fixture("cells.md"))); }},
        {"import_markdown_leaf.json",
         [] { return markdownDocument("Leaf", QString::fromUtf8(fixture("leaf.md"))); }},
        {"import_markdown_assistant.json",
         [] { return markdownDocument("Revision", kAssistantMarkdown); }},
        {"import_word_cells_pandoc.json",
         [] {
             return importedDocument<importing::DocxImportService>(fixture("cells_pandoc.docx"),
                                                                   "Cells");
         }},
        {"import_pdf_cells_libreoffice.json", [] { return pdfDocument("cells_libreoffice.pdf"); }},
        {"import_pdf_leaf_libreoffice.json", [] { return pdfDocument("leaf_libreoffice.pdf"); }},
        {"import_pdf_leaf_pandoc.json", [] { return pdfDocument("leaf_pandoc.pdf"); }},
        {"import_pdf_leaf_qt_print.json", [] { return pdfDocument("leaf_qt_print.pdf"); }},
        {"import_pdf_no_text.json",
         [] {
             return importing::pdfDocumentPages({}, QStringLiteral("Scan"), 1'700'000'000'000'000);
         }},
        {"import_pages_preview.json",
         [] {
             // The first entry is only the word "opaque" and no real document data, so the text of
             // the leaf can come only from the PDF preview beside it.
             return importedDocument<importing::PagesImportService>(
                 zipOf({{"Index/Document.iwa", "opaque"},
                        {"QuickLook/Preview.pdf", fixture("leaf_qt_print.pdf")}}),
                 "Leaf");
         }},
        {"import_pages_notice.json",
         [] {
             // The same archive without the preview, which leaves the importer no readable
             // content.
             return importedDocument<importing::PagesImportService>(
                 zipOf({{"Index/Document.iwa", "opaque"}}), "Old");
         }},
    };
    return entries;
}

// Has to match the first 24 bytes of the encoder's output exactly, with the quote that opens the
// time. A new version number or another order of the keys makes the round-trip test stop at its
// first check until this text and the stored files are brought into line.
constexpr std::string_view kSavedAtPrefix = R"({"version":5,"savedAt":")";

// `encoded` with the save time of `stored`: the clock's is the only text allowed to differ.
QByteArray withSavedAtOf(QByteArray encoded, const QByteArray& stored)
{
    // Gives the index of the quote that closes the time, or -1 if the text starts differently or
    // has no such quote. The search begins behind the prefix, at 24: a time of 20 characters would
    // have its closing quote at 44.
    const auto stampEnd = [](const QByteArray& text) {
        if (!text.startsWith(
                QByteArrayView(kSavedAtPrefix.data(), qsizetype(kSavedAtPrefix.size()))))
            return qsizetype(-1);
        return text.indexOf('"', qsizetype(kSavedAtPrefix.size()));
    };
    const qsizetype encodedEnd = stampEnd(encoded);
    const qsizetype storedEnd = stampEnd(stored);
    // Without a time to swap in either text, the encoded one is returned as it is. The comparison
    // in the caller then works on the true output and does not hide the difference.
    if (encodedEnd < 0 || storedEnd < 0)
        return encoded;
    // Takes the prefix and time from the stored text and the rest, from the closing quote on, from
    // the new one. Each side is cut at its own index, so the two times need not be equally long.
    return stored.left(storedEnd) + encoded.mid(encodedEnd);
}

// Where two texts part, with some of each around it.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual)
{
    // Stops at the first unequal byte or at the end of the shorter text. If one text is the
    // beginning of the other, the position reported is therefore the shorter one's size.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // Goes back 80 bytes but not below 0: a difference at 200 shows bytes 120 to 279, one at 30
    // shows bytes 0 to 159. The type is given to max because 0 is an int and the other side a
    // qsizetype, from which it could not be deduced.
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
           ", first difference at byte " + std::to_string(at) + "\n  stored:  ..." +
           expected.mid(from, 160).toStdString() + "\n  written: ..." +
           actual.mid(from, 160).toStdString();
}

// The DISABLED_ prefix makes GoogleTest skip this unless disabled tests are asked for, so a normal
// run never overwrites the files. It deletes nothing: the file of an entry that was renamed or
// dropped stays behind and has to be removed by hand. Files with fresh ids change on each run,
// even if no code did.
TEST(NotesDocumentCorpus, DISABLED_WriteCorpus)
{
    ASSERT_TRUE(QDir().mkpath(corpusDir()));
    for (const CorpusEntry& entry : corpus()) {
        SCOPED_TRACE(entry.file);
        const QByteArray text = PS::encode(entry.make());
        QFile file(QDir(corpusDir()).filePath(QString::fromUtf8(entry.file)));
        // An assertion here ends the whole run, so the entries after the failing one keep their
        // earlier files.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A write that stores only part of the text counts as a failure, too.
        ASSERT_EQ(file.write(text), text.size());
    }
}

// Compares as sets, so it fails both for an entry without a file and for a file without an entry.
// The second matters because the round trip goes through the list and would never look at a
// leftover file.
TEST(NotesDocumentCorpus, TheCorpusHoldsExactlyTheGeneratedFiles)
{
    QSet<QString> expected;
    for (const CorpusEntry& entry : corpus())
        expected.insert(QString::fromUtf8(entry.file));
    // Looks only at .json files directly in the folder. Subfolders and files with other endings do
    // not count.
    const QStringList found = QDir(corpusDir()).entryList({QStringLiteral("*.json")}, QDir::Files);
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()), expected);
}

TEST(NotesDocumentCorpus, EveryStoredDocumentIsWrittenBackByteForByte)
{
    for (const CorpusEntry& entry : corpus()) {
        SCOPED_TRACE(entry.file);
        QFile file(QDir(corpusDir()).filePath(QString::fromUtf8(entry.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // withSavedAtOf can swap the time only if the stored text has this start. Checking it
        // first gives a clear failure instead of a difference in the time.
        ASSERT_TRUE(stored.startsWith(
            QByteArrayView(kSavedAtPrefix.data(), qsizetype(kSavedAtPrefix.size()))));

        std::optional<DocumentPages> read = PS::decode(stored);
        ASSERT_TRUE(read);
        const QByteArray written = withSavedAtOf(PS::encode(*read), stored);
        // Compares inside EXPECT_TRUE so that a failure prints the short extract of
        // firstDifference, where EXPECT_EQ would print both documents in full.
        EXPECT_TRUE(written == stored) << firstDifference(stored, written);

        // A save that keeps page texts and joins them writes the same bytes.
        QList<QByteArray> texts;
        // The same decoding again, this time also collecting the text of each page. There must be
        // one text for each page in the same order, which for the empty document means none.
        ASSERT_TRUE(PS::decode(stored, &texts));
        ASSERT_EQ(texts.size(), qsizetype(read->size()));
        QList<QByteArray> encoded;
        for (std::size_t i = 0; i < read->size(); ++i)
            encoded.append(PS::encodePage(read->at(i)));
        // Encoding a single page must give the very text that decoding collected for it. Otherwise
        // a save mixing kept and newly encoded page texts would differ from a full one.
        EXPECT_EQ(encoded, texts);
        // assemble builds the document from page texts alone, and its result goes through the same
        // swap of the time before it is compared.
        const QByteArray joined = withSavedAtOf(PS::assemble(encoded), stored);
        EXPECT_TRUE(joined == stored) << firstDifference(stored, joined);

        // And what was written reads and writes the same again.
        std::optional<DocumentPages> again = PS::decode(written);
        ASSERT_TRUE(again);
        // If the first comparison held, this repeats it. If it failed, the result tells whether
        // the changed output is at least stable, or shifts again with each save.
        const QByteArray rewritten = withSavedAtOf(PS::encode(*again), stored);
        EXPECT_TRUE(rewritten == written) << firstDifference(written, rewritten);
    }
}

// The generator makes what the files hold (apart from the clock's parts), so a file edited
// by hand or a builder changed without regenerating shows up here; imports and maps carry
// fresh ids and times of their own and are left out.
TEST(NotesDocumentCorpus, HandBuiltDocumentsStillEncodeAsStored)
{
    // These files hold ids or times made anew on each build, so their bytes cannot be compared:
    // defaults.json, for one, contains a mind map. A new builder with a mind map belongs in this
    // set, while the other entries must build the same document each time.
    const QSet<QString> fresh{"defaults.json", "maps.json", "every_kind.json"};
    for (const CorpusEntry& entry : corpus()) {
        const QString name = QString::fromUtf8(entry.file);
        if (name.startsWith(QStringLiteral("import_")) || fresh.contains(name))
            continue;
        SCOPED_TRACE(entry.file);
        QFile file(QDir(corpusDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // Builds the document afresh and compares it with the file. The round trip cannot see a
        // changed builder, because it starts from the stored bytes.
        const QByteArray written = withSavedAtOf(PS::encode(entry.make()), stored);
        EXPECT_TRUE(written == stored) << firstDifference(stored, written);
    }
}

} // namespace
} // namespace tavora::notes
