/*
 * Checks block layout from single elements to a finished PDF: sizes and text of elements,
 * pagination of their flow, text read back from painted pages, and canvas height estimates. Tests
 * either send nodes through pageItems() and paginateFlow(), or call one element builder directly
 * and look inside the result with dynamic_cast. The fixture's layout refers to the fixture's own
 * raster map, so a picture inserted halfway through a test changes what the next call returns.
 * Pagination sums are in points and count the 6 points of space that follow each element.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <poppler-qt6.h>

#include "pdf_block_layout.h"

namespace tavora::notes::exporting {
namespace {

// The pixels of a new QImage are uninitialised, hence the fill; the tests depend on the picture's
// dimensions, not its colour.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

DocumentPageData pageOf(std::vector<BlockNode> nodes)
{
    return DocumentPageData(QStringLiteral("page"), QStringLiteral("Page"), std::move(nodes));
}

// A spacer with a chosen height lets a test place the next block by plain addition: after spacers
// of 300 and 300, the flow stands at 612.
std::unique_ptr<SpacerContent> spacer(double height)
{
    auto content = std::make_unique<SpacerContent>(QStringLiteral("s"));
    content->height = height;
    return content;
}

// Gives `count` words for a count of 2 or more: the loop adds count - 2 fillers between the two
// ends. The fillers repeat from word0 to word96, so `first` and `last` can be distinct markers
// that a test searches for in the result.
QString words(int count, const QString& first, const QString& last)
{
    QStringList list{first};
    for (int i = 1; i + 1 < count; ++i)
        list.append(QStringLiteral("word%1").arg(i % 97));
    list.append(last);
    return list.join(QLatin1Char(' '));
}

class PdfBlockLayoutTest : public testing::Test {
protected:
    PdfTheme theme = PdfTheme::load();
    PdfRasterMap rasters;
    // Must stay declared after theme and rasters: members are initialised in declaration order,
    // and this one is built from both.
    PdfBlockLayout layout{theme, rasters};

    // A dynamic_cast of a null pointer gives null, so a missing element and one of another type
    // both read as "<not text>", and the comparison fails with a message instead of a crash.
    QString textOf(const PdfElement* element)
    {
        const auto* text = dynamic_cast<const PdfText*>(element);
        return text ? text->plainText() : QStringLiteral("<not text>");
    }
};

// Pages count from 0. The first two spacers share page 0, the third opens page 1, and the first
// break sends the text and the table to page 2. The table's last page is measured, not assumed,
// because it depends on row heights; the expectations after it are written relative to that page.
TEST_F(PdfBlockLayoutTest, PageBreakingOnAFixedListOfBlocks)
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back("b1", spacer(300));
    nodes.emplace_back("b2", spacer(300));
    nodes.emplace_back("b3", spacer(200)); // 612 + 200 passes the 761.9 of a page
    nodes.emplace_back("cards", std::make_unique<FlashcardContent>("f"));
    nodes.emplace_back("break1", std::make_unique<PageBreakContent>("pb"));
    nodes.emplace_back("b6", std::make_unique<TextContent>("t", QStringLiteral("Hello")));
    auto table = std::make_unique<TableContent>("tab", 80, 3);
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 3; ++c)
            table->cells[std::size_t(r)][std::size_t(c)] = QStringLiteral("r%1c%2").arg(r).arg(c);
    nodes.emplace_back("b7", std::move(table));
    nodes.emplace_back("break2", std::make_unique<PageBreakContent>("pb2"));
    nodes.emplace_back("b9", std::make_unique<DividerContent>("d"));
    nodes.emplace_back("b10", spacer(750)); // 22 + 750 does not fit: moves whole
    const DocumentPageData page = pageOf(std::move(nodes));

    const std::vector<PdfFlowItem> items = layout.pageItems(page);
    const std::vector<PdfPlacement> placements = paginateFlow(items, kContentHeight);
    const std::vector<int> starts = itemStartPages(items, placements);
    std::map<QString, int> startOf;
    // Built from the items rather than the nodes, so a block that gave no element has no entry.
    // Breaks are left out because the test has no expectation about their own start page.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].pageBreak)
            startOf[items[i].blockId] = starts[i];
    EXPECT_EQ(startOf.count("cards"), 0u); // flashcards leave no element

    int tableLast = 0;
    double tableNext = 0;
    // Index 5 is the table: three spacers, the first break and the text come before it, and the
    // flashcards take no index. Adding or removing a block above means changing this number here
    // and in the loop below.
    const auto* tableElement = dynamic_cast<const PdfTable*>(items[5].element.get());
    ASSERT_NE(tableElement, nullptr);
    const std::vector<double> rowCuts = tableElement->cutPoints();
    for (const PdfPlacement& p : placements) {
        if (p.item != 5)
            continue;
        // A long table continues between rows, each band where the last one ended.
        EXPECT_DOUBLE_EQ(p.fromY, tableNext);
        // The comparison is exact, so a band has to end on one of the table's own cut values or at
        // its full height.
        EXPECT_TRUE(p.toY == tableElement->height() ||
                    std::find(rowCuts.begin(), rowCuts.end(), p.toY) != rowCuts.end());
        tableNext = p.toY;
        tableLast = p.page;
    }
    // The table starts on page 2, so this shows that it really continued onto another page.
    EXPECT_GT(tableLast, 2);
    // The second break puts the divider on the page after the table. The divider takes 16 points
    // and its gap 6, which leaves no room for the 750 spacer, so that opens one more page.
    const std::map<QString, int> expected{{"b1", 0},
                                          {"b2", 0},
                                          {"b3", 1},
                                          {"b6", 2},
                                          {"b7", 2},
                                          {"b9", tableLast + 1},
                                          {"b10", tableLast + 2}};
    EXPECT_EQ(startOf, expected);
    // The last page has index tableLast + 2, and the count is one higher.
    EXPECT_EQ(flowPageCount(placements), tableLast + 3);
}

// Code, charts and quotes are each put after a spacer of 700. With its gap the spacer ends at 706,
// leaving about 56 of the page's 761.9 points, so the block has to move to page 1 in one piece.
TEST_F(PdfBlockLayoutTest, KeptElementsMoveWholeWhenTheyDoNotFit)
{
    auto chart =
        std::make_unique<ChartContent>("c", ChartType::bar, QStringList{"a", "b"},
                                       std::vector<ChartSeries>{{"s", 0xFF2563EBu, {1, 2}}});
    chart->title = QStringLiteral("Sales");
    std::vector<std::unique_ptr<BlockContent>> contents;
    contents.push_back(std::make_unique<CodeContent>("c", "a\nb\nc\nd\ne", "cpp"));
    contents.push_back(std::move(chart)); // a chart stays with its title
    contents.push_back(std::make_unique<QuoteContent>("q", words(60, "a", "b")));
    for (auto& content : contents) {
        // Read before the content is moved into its node, after which this pointer is null.
        SCOPED_TRACE(content->typeName());
        std::vector<BlockNode> nodes;
        nodes.emplace_back("s", spacer(700));
        nodes.emplace_back("kept", std::move(content));
        // The page is a temporary that is gone after this line, while the elements are still used
        // below, so they cannot refer back to its blocks.
        const std::vector<PdfFlowItem> items = layout.pageItems(pageOf(std::move(nodes)));
        // Guards the premise: a block short enough for the remaining room would stay on page 0,
        // and the checks below would no longer be about moving.
        ASSERT_GT(items[1].element->height(), kContentHeight - 706);
        const std::vector<PdfPlacement> placements = paginateFlow(items, kContentHeight);
        // One placement for the spacer and one for the block; a block that had been split would
        // give a third.
        ASSERT_EQ(placements.size(), 2u);
        EXPECT_EQ(placements[1].page, 1);
        EXPECT_EQ(placements[1].fromY, 0);
        EXPECT_EQ(placements[1].toY, items[1].element->height());
    }
}

// Painted into a real PDF with the faces embedded, each page read back as text.
QStringList pdfPageTexts(const std::vector<PdfFlowItem>& items,
                         const std::vector<PdfPlacement>& placements, QByteArray* bytesOut)
{
    QByteArray bytes;
    {
        // The buffer, writer and painter live in an inner scope, so the PDF is closed and complete
        // in `bytes` before it is copied and loaded.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The writer's margins are zero because the page margin is already given as the origin
        // passed to paintFlowPage(); otherwise it would be applied twice.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // The flow is measured in points, 72 to the inch, while the painter works in the writer's
        // dots. At 1200 dots per inch, one point is about 16.67 units.
        const double scale = writer.resolution() / 72.0;
        for (int page = 0; page < flowPageCount(placements); ++page) {
            // The writer starts with a page open, so asking for a new one before page 0 would
            // leave a blank page in front.
            if (page > 0)
                writer.newPage();
            // Saved and restored around each page, as the scale would otherwise multiply with that
            // of the page before.
            painter.save();
            painter.scale(scale, scale);
            paintFlowPage(painter, items, placements, page, QPointF(kPageMargin, kPageMargin));
            painter.restore();
        }
        painter.end();
    }
    *bytesOut = bytes;
    QStringList texts;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    // An unreadable file gives an empty list, which the caller's size check reports.
    if (!document)
        return texts;
    for (int i = 0; i < document->numPages(); ++i)
        texts.append(document->page(i)->text(QRectF()));
    return texts;
}

// Follows one long paragraph through pagination and into a real file, checking first that its
// bands join up and then that the text survives painting. The spacer and its gap take 506 points,
// so about 256 are left for the paragraph on page 0.
TEST_F(PdfBlockLayoutTest, LongParagraphIsSplitAcrossPagesAsText)
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back("s", spacer(500));
    nodes.emplace_back("long",
                       std::make_unique<TextContent>("t", words(6000, QStringLiteral("Alphastart"),
                                                                QStringLiteral("Omegaend"))));
    const std::vector<PdfFlowItem> items = layout.pageItems(pageOf(std::move(nodes)));
    const PdfElement& paragraph = *items[1].element;
    // Ensures that at least three pages are needed: two full pages are 1523.8 points, and page 0
    // offers just 256 of them, leaving more than one page's worth for the rest.
    ASSERT_GT(paragraph.height(), 2 * kContentHeight);

    const std::vector<PdfPlacement> placements = paginateFlow(items, kContentHeight);
    const std::vector<double> cuts = paragraph.cutPoints();
    double next = 0;
    int pages = 0;
    for (const PdfPlacement& p : placements) {
        if (p.item != 1)
            continue;
        ++pages;
        // Each band starts where the last one ended, so no line is lost or repeated between pages.
        EXPECT_DOUBLE_EQ(p.fromY, next);
        // The small allowance absorbs floating-point rounding in the summed heights.
        EXPECT_LE(p.y + (p.toY - p.fromY), kContentHeight + 0.01);
        // Cut between lines, never through one.
        EXPECT_TRUE(p.toY == paragraph.height() ||
                    std::find(cuts.begin(), cuts.end(), p.toY) != cuts.end());
        next = p.toY;
    }
    // The last band reaches the bottom of the paragraph, so nothing is dropped at the end.
    EXPECT_DOUBLE_EQ(next, paragraph.height());
    EXPECT_GE(pages, 3);
    // It starts on the first page below the spacer rather than leaving that room empty.
    EXPECT_EQ(itemStartPages(items, placements)[1], 0);

    QByteArray bytes;
    const QStringList texts = pdfPageTexts(items, placements, &bytes);
    EXPECT_TRUE(bytes.contains("/FontFile2")); // TrueType faces embedded
    ASSERT_EQ(texts.size(), flowPageCount(placements));
    const QString all = texts.join(QLatin1Char('\n'));
    // A marker found twice would mean that bands overlap on paper; one not found would mean lost
    // text.
    EXPECT_EQ(all.count(QStringLiteral("Alphastart")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Omegaend")), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("Alphastart")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Omegaend")));
}

// The raster map is filled step by step, and the same content is laid out again after each step.
// With neither path in the map, the whole element is the placeholder text, without the caption.
TEST_F(PdfBlockLayoutTest, PicturesAndTheirPlaceholder)
{
    ImageContent image(QStringLiteral("img"), QString(),
                       {QStringLiteral("/a.png"), QStringLiteral("/b.png")});
    image.caption = QStringLiteral("Two views");
    EXPECT_EQ(textOf(layout.imageElement(image).get()), kImageNotFound);

    rasters.insert(imageKey("/a.png"), picture(800, 400));
    {
        const auto group = layout.imageElement(image);
        const auto* column = dynamic_cast<const PdfGroup*>(group.get());
        ASSERT_NE(column, nullptr);
        ASSERT_EQ(column->children().size(), 2u); // pictures, caption
        // The picture is 800 pixels wide but takes 400 points.
        EXPECT_DOUBLE_EQ(column->children()[0].element->width(), 400);
        EXPECT_EQ(textOf(column->children()[1].element.get()), "Two views");
    }
    rasters.insert(imageKey("/b.png"), picture(100, 100));
    {
        const auto group = layout.imageElement(image);
        const auto* column = dynamic_cast<const PdfGroup*>(group.get());
        ASSERT_NE(column, nullptr);
        // With two pictures the first child is a group of rows, and the row inside it holds the
        // pictures, which is why the casts go two levels down.
        const auto* rows = dynamic_cast<const PdfGroup*>(column->children()[0].element.get());
        ASSERT_NE(rows, nullptr);
        const auto* row = dynamic_cast<const PdfGroup*>(rows->children()[0].element.get());
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->children().size(), 2u); // side by side
        // Both pictures get 190 points, although one has 800 pixels across and the other 100. The
        // second starts at 196, which leaves 6 points between them.
        EXPECT_DOUBLE_EQ(row->children()[0].element->width(), 190);
        EXPECT_DOUBLE_EQ(row->children()[1].element->width(), 190);
        EXPECT_DOUBLE_EQ(row->children()[1].position.x(), 196);
    }

    // Rasters of maps, drawings and diagrams: none leaves no trace at all.
    std::vector<BlockNode> nodes;
    nodes.emplace_back("map", std::make_unique<MindmapContent>("m"));
    nodes.emplace_back("draw", std::make_unique<DrawingContent>("d"));
    const DocumentPageData page = pageOf(std::move(nodes));
    EXPECT_TRUE(layout.pageItems(page).empty());
    // Only the map gets a raster, found through its content's id "m"; the drawing still has none,
    // so a single item comes back.
    rasters.insert(mindmapKey("m"), picture(760 * 3, 460 * 3));
    const std::vector<PdfFlowItem> items = layout.pageItems(page);
    ASSERT_EQ(items.size(), 1u);
    // The raster is 2280 by 1380 pixels, but just its proportions matter: 420 wide gives about
    // 254.2 high.
    EXPECT_DOUBLE_EQ(items[0].element->width(), 420);
    EXPECT_NEAR(items[0].element->height(), 420.0 * 460 / 760, 1e-6);
}

// The formatting of one stretch of text, copied out so that it can be checked after the element is
// gone.
struct RunInfo {
    QString text;
    double size;
    bool bold, underline, strike;
    bool image;
};

// Walks the document's blocks and their fragments. A fragment is a stretch with one character
// format, so a new run means that the formatting changed. The cast is to a reference and throws
// std::bad_cast when the element is not text, which fails the test.
std::vector<RunInfo> runsOf(const PdfElement& element)
{
    std::vector<RunInfo> runs;
    const auto& text = dynamic_cast<const PdfText&>(element);
    for (QTextBlock block = text.document().begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            runs.push_back({fragment.text(), format.fontPointSize(),
                            format.fontWeight() >= QFont::Bold, format.fontUnderline(),
                            format.fontStrikeOut(), format.isImageFormat()});
        }
    return runs;
}

// Covers three things in turn: the prefix and size that a block's style gives, inline formulas
// with overlapping decorations, and headings set on part of a text.
TEST_F(PdfBlockLayoutTest, TextPrefixesSizesAndInlineFormulas)
{
    struct Case {
        const char* name;
        TextContent::Style style;
        QString expectedText;
        double expectedSize;
        bool expectedBold;
    };
    TextContent::Style done;
    done.isReminder = true;
    done.reminderDone = true;
    TextContent::Style open;
    open.isReminder = true;
    TextContent::Style bullet;
    bullet.blockType = TextBlockType::bulletList;
    TextContent::Style numbered;
    numbered.blockType = TextBlockType::numberedList;
    TextContent::Style heading;
    // The heading level decides the size: 20 and bold, in spite of the 50 set beside it.
    heading.headingLevel = 1;
    heading.fontSize = 50;
    TextContent::Style big;
    big.fontSize = 50;
    TextContent::Style small;
    small.fontSize = 4;
    // Sizes are held within 8 and 36, so 50 becomes 36 and 4 becomes 8; a style without a size
    // gets 12. The numbered item is expected without a number in its text.
    const std::vector<Case> cases = {
        {"done", done, "[x]  Buy", 12, false},   {"open", open, "[ ]  Buy", 12, false},
        {"bullet", bullet, "•  Buy", 12, false}, {"numbered", numbered, "Buy", 12, false},
        {"heading", heading, "Buy", 20, true},   {"big", big, "Buy", 36, false},
        {"small", small, "Buy", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = layout.textElement(TextContent("t", QStringLiteral("Buy"), c.style));
        EXPECT_EQ(textOf(element.get()), c.expectedText);
        // The element takes the layout's full width, however short its text is.
        EXPECT_DOUBLE_EQ(element->width(), layout.width());
        for (const RunInfo& run : runsOf(*element)) {
            EXPECT_DOUBLE_EQ(run.size, c.expectedSize);
            EXPECT_EQ(run.bold, c.expectedBold);
        }
    }

    // Two paragraphs: one line break between them; formula numbers run on across them. The
    // last two characters are both underlined and struck through, the one before only struck.
    AttributedText first(QStringLiteral("see $a$ and __x"));
    // Offsets are inclusive: 12 and 13 are the two underscores and 14 is the x. Where both
    // decorations apply, the underline is kept and the strike dropped, so the runs are a struck
    // "_" and an underlined "_x".
    first.addAttribution(NamedAttribution{kUnderline}, 13, 14);
    first.addAttribution(NamedAttribution{kStrikethrough}, 12, 14);
    std::vector<DocNode> nodes{DocNode::paragraph("p1", first),
                               DocNode::paragraph("p2", AttributedText(QStringLiteral("$b$!")))};
    const TextContent text("tc", std::move(nodes), TextContent::Style{});
    // Formulas are numbered from 0 through the whole content, so number 1 is the $b$ of the second
    // paragraph. The $a$ has no raster and stays as its source text.
    rasters.insert(inlineMathKey("tc", 1), picture(60, 30));
    const auto element = layout.textElement(text);
    const std::vector<RunInfo> runs = runsOf(*element);
    QString joined;
    for (const RunInfo& run : runs)
        joined += run.image ? QStringLiteral("<img>") : run.text;
    // The paragraphs are joined by a line separator character within the text; runsOf() adds
    // nothing between blocks, so it must come from the element.
    EXPECT_EQ(joined, QStringLiteral("see $a$ and __x") + QChar(QChar::LineSeparator) +
                          QStringLiteral("<img>!"));
    bool sawStrikeOnly = false, sawUnderlineOnly = false;
    for (const RunInfo& run : runs) {
        EXPECT_FALSE(run.underline && run.strike);
        sawStrikeOnly = sawStrikeOnly || (run.text == "_" && run.strike);
        sawUnderlineOnly = sawUnderlineOnly || (run.text == "_x" && run.underline);
    }
    EXPECT_TRUE(sawStrikeOnly);
    EXPECT_TRUE(sawUnderlineOnly);

    // Headings set on a run print as the editor shows them; a run's own size stays.
    AttributedText headed(QStringLiteral("TitleSubOwn"));
    // The three words lie at offsets 0 to 4, 5 to 7 and 8 to 10. Level 1 gives 20 and bold, level
    // 2 gives 16 and underlined, and the last word's own size of 30 overrides the 20 of its level.
    headed.addAttribution(HeadingAttribution{1}, 0, 4);
    headed.addAttribution(HeadingAttribution{2}, 5, 7);
    headed.addAttribution(HeadingAttribution{1}, 8, 10);
    headed.addAttribution(FontSizeAttribution{30}, 8, 10);
    const TextContent headings("th", {DocNode::paragraph("h", headed)}, TextContent::Style{});
    // The element is a temporary, which is fine here because runsOf() returns copies.
    const std::vector<RunInfo> headingRuns = runsOf(*layout.textElement(headings));
    // Without this count, an empty list would pass the loop below unchecked.
    ASSERT_EQ(headingRuns.size(), 3u);
    for (const RunInfo& run : headingRuns) {
        SCOPED_TRACE(run.text.toStdString());
        if (run.text == "Title") {
            EXPECT_DOUBLE_EQ(run.size, 20);
            EXPECT_TRUE(run.bold);
        } else if (run.text == "Sub") {
            EXPECT_DOUBLE_EQ(run.size, 16);
            EXPECT_TRUE(run.underline);
        } else {
            EXPECT_EQ(run.text, "Own");
            EXPECT_DOUBLE_EQ(run.size, 30);
        }
    }
}

TEST_F(PdfBlockLayoutTest, ColourEmojiBecomesAPicture)
{
    // The result depends on the fonts of the machine, so without this face there is nothing to
    // compare.
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji face installed";
    TextContent::Style callout;
    callout.background = 0xFFFFF3C4u;
    callout.accentColor = 0xFFF59E0Bu;
    // A background and an accent colour still have to give a plain text element, since runsOf()
    // accepts no other.
    const auto element = layout.textElement(
        TextContent("t", QString::fromUtf8("Idea \xF0\x9F\x92\xA1 now \xC2\xA9"), callout));
    QString joined;
    for (const RunInfo& run : runsOf(*element))
        joined += run.image ? QStringLiteral("<img>") : run.text;
    // The text face has a copyright sign of its own; it stays text.
    EXPECT_EQ(joined, QString::fromUtf8("Idea <img> now \xC2\xA9"));
}

TEST_F(PdfBlockLayoutTest, HostileTextStaysBounded)
{
    // Many formulas, many alternating spans, many empty paragraphs: all cut to their caps.
    QString formulas;
    // Four characters each make 240000, which passes kMaxPdfTextChars in the first paragraph
    // alone.
    for (int i = 0; i < 60000; ++i)
        formulas += QStringLiteral("$a$ ");
    AttributedText spans(QString(20000, QLatin1Char('x')));
    // One-character spans on every second character, italic at 0, 4, 8 and bold at 2, 6, 10: 10000
    // in all, more than kMaxPdfSpans.
    for (int i = 0; i < 20000; i += 2)
        spans.addAttribution(NamedAttribution{i % 4 ? kBold : kItalics}, i, i);
    std::vector<DocNode> nodes{DocNode::paragraph("a", AttributedText(formulas)),
                               DocNode::paragraph("b", spans)};
    for (int i = 0; i < 300000; ++i)
        nodes.push_back(DocNode::paragraph(QStringLiteral("e%1").arg(i)));
    const TextContent text("t", std::move(nodes), TextContent::Style{});
    const auto element = layout.textElement(text);
    ASSERT_NE(element, nullptr);
    // The result may exceed the cap by at most 16 characters.
    EXPECT_LE(textOf(element.get()).size(), kMaxPdfTextChars + 16);
    // Many cut points show that the shortened text is still laid out in lines and can be split
    // over pages.
    EXPECT_GT(element->cutPoints().size(), 100u);
}

TEST_F(PdfBlockLayoutTest, SmallBlocks)
{
    FileContent file(QStringLiteral("f"));
    file.fileName = QStringLiteral("notes.pdf");
    struct FileCase {
        std::int64_t bytes;
        QString expected;
    };
    // Sizes are rounded to whole units of 1024 bytes: 300 gives 0 KB and 1536, which is 1.5, gives
    // 2 KB. A size of 0 leaves the size out altogether.
    for (const FileCase& c : std::vector<FileCase>{{300, "Attachment: notes.pdf · 0 KB"},
                                                   {1536, "Attachment: notes.pdf · 2 KB"},
                                                   {0, "Attachment: notes.pdf"}}) {
        file.sizeBytes = c.bytes;
        EXPECT_EQ(textOf(layout.fileElement(file).get()), c.expected);
    }
    EXPECT_EQ(textOf(layout.quoteElement(QuoteContent("q", "Be brief")).get()), "\"Be brief\"");
    // A table without rows and a blank formula still return an element, of zero size; a null
    // pointer would crash at size().
    EXPECT_EQ(layout.tableElement(TableContent("t", 0, 3))->size(), QSizeF(0, 0));
    EXPECT_EQ(layout.mathElement(MathContent("m", "   "))->size(), QSizeF(0, 0));
    EXPECT_EQ(textOf(layout.mathElement(MathContent("m", " x^2 ")).get()), "x^2");
    // The same id had no raster above and gave its trimmed source text; now the picture is used.
    // Its 90 pixels become 30 points, and 16 more are added around it.
    rasters.insert(mathKey("m"), picture(300, 90));
    const auto formula = layout.mathElement(MathContent("m", "x^2"));
    EXPECT_DOUBLE_EQ(formula->height(), 30 + 16);

    SpacerContent hostile(QStringLiteral("s"));
    // An infinite height has to come out as 0, or it would upset every sum made over the flow.
    hostile.height = std::numeric_limits<double>::infinity();
    EXPECT_EQ(layout.spacerElement(hostile)->height(), 0);
}

TEST_F(PdfBlockLayoutTest, ATitledTableIsCutOnlyBetweenRowsBelowItsTitle)
{
    TableContent table(QStringLiteral("t"), 60, 2);
    for (auto& row : table.cells)
        row = {QStringLiteral("a"), QStringLiteral("=1+1")};
    // Built before the title is set, this bare grid is the measure for the titled one: height and
    // cuts must match it, apart from the shift.
    const PdfElementPtr plain = layout.tableElement(table);
    table.title = QStringLiteral("Totals");
    const PdfElementPtr titled = layout.tableElement(table);

    const auto* group = dynamic_cast<const PdfGroup*>(titled.get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->children().size(), 2u);
    EXPECT_EQ(textOf(group->children()[0].element.get()), QStringLiteral("Totals"));
    const auto* grid = dynamic_cast<const PdfTable*>(group->children()[1].element.get());
    ASSERT_NE(grid, nullptr);
    // The cell holds =1+1, so the grid shows the computed value rather than the formula.
    EXPECT_EQ(grid->cellText(5, 1), QStringLiteral("2"));
    // The same grid under the title: every cut lies below its first row, so the title never
    // ends a page alone.
    const double top = group->children()[1].position.y();
    // The grid starts lower than the title's own height, so there is some space between the two.
    EXPECT_GT(top, group->children()[0].element->height());
    // Nothing is added below the grid.
    EXPECT_DOUBLE_EQ(titled->height(), top + plain->height());
    EXPECT_FALSE(titled->keepTogether());
    // Cut points count from an element's own top, so the grid's cuts move down by the grid's
    // position within the group.
    std::vector<double> shifted;
    for (const double cut : plain->cutPoints())
        shifted.push_back(top + cut);
    EXPECT_EQ(titled->cutPoints(), shifted);
    EXPECT_GT(titled->cutPoints().front(), top);
}

// Each estimate is taken at a width of 340 from the block's content and, for pictures, the raster
// map.
TEST_F(PdfBlockLayoutTest, HeightEstimates)
{
    auto text = std::make_unique<TextContent>("t", QString(120, QLatin1Char('a')));
    auto table = std::make_unique<TableContent>("tab", 4, 2);
    auto chart = std::make_unique<ChartContent>("c", ChartType::bar, QStringList{},
                                                std::vector<ChartSeries>{});
    chart->height = 5000;
    rasters.insert(diagramKey("d"), picture(200, 100));
    rasters.insert(smartArtKey("sa"), picture(400, 100));
    struct Case {
        std::unique_ptr<BlockContent> content;
        double expected;
    };
    // A Case holds a unique_ptr and cannot be copied, so the list is filled by moves; a braced
    // list would need copies.
    std::vector<Case> cases;
    // 340 / (0.55 * 12) = 51 characters a line: 3 lines of 12 * 1.4, plus 12.
    cases.push_back({std::move(text), 3 * 12 * 1.4 + 12});
    // Four rows are counted as five of 28 points, plus 8, giving 148.
    cases.push_back({std::move(table), 5 * 28 + 8});
    // The chart asks for 5000 and is held to 2000.
    cases.push_back({std::move(chart), 2000});
    // Pictures keep their proportions: 200 by 100 at 340 wide is 170 high, and 400 by 100 is 85.
    // Without a raster the estimate is 80.
    cases.push_back({std::make_unique<DiagramContent>("d"), 170});
    cases.push_back({std::make_unique<SmartArtContent>("sa"), 85});
    cases.push_back({std::make_unique<SmartArtContent>("none"), 80});
    cases.push_back({std::make_unique<MathContent>("m", "x"), 48});
    cases.push_back({std::make_unique<DividerContent>("v"), 16});
    cases.push_back({std::make_unique<CodeContent>("k", "x", "c"), 80});
    for (Case& c : cases) {
        SCOPED_TRACE(c.content->typeName());
        const BlockNode block("b", std::move(c.content));
        EXPECT_DOUBLE_EQ(estimateBlockHeight(block, rasters, 340), c.expected);
    }
}

} // namespace
} // namespace tavora::notes::exporting
