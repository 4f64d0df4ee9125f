/*
 * Exports small documents built in memory and reads the PDFs back through Poppler, so most checks
 * look at what a reader sees: text, word positions, page sizes and rendered pixels. Small builders
 * make contents, nodes and pages; the fixture's exported() passes them with its theme and raster
 * sources to buildPdfDocument and gives the bytes to readBack. Some tests call a single export
 * step directly, such as the contents entries, the free canvas or the page box rewrite, where the
 * finished file would hide the exact value. Expected positions are worked out from the layout
 * constants, with tolerances for font metrics and rounding.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <poppler-qt6.h>

#include "../library/image_store.h"
#include "export_keys.h"
#include "pdf_export.h"
#include "pdf_export_steps.h"
#include "src/core/clock.h"
#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes::exporting {
namespace {

// A finished PDF read back: the text of each page.
struct ReadBack {
    // Null when the bytes could not be loaded. It is kept beside the text because positions, page
    // sizes and pictures are asked of it later.
    std::unique_ptr<Poppler::Document> document;
    // Runs of white space, line breaks included, are reduced to single spaces, so a test can
    // compare a phrase without knowing where its lines wrapped.
    QStringList pages;

    // The one page that shows `word`; -1 when none does, -2 when several do.
    int pageOf(const QString& word) const
    {
        // The match is a substring match, so test words must not be contained in one another.
        // Because several hits give -2, comparing the result with a page number also proves that
        // the word is on no other page.
        int found = -1;
        for (int i = 0; i < pages.size(); ++i) {
            if (!pages[i].contains(word))
                continue;
            if (found >= 0)
                return -2;
            found = i;
        }
        return found;
    }

    // Where `word` stands on `page`, in points from the page's top-left corner.
    std::optional<QRectF> boxOf(int page, const QString& word) const
    {
        // Needs a loaded document and a page that exists. Poppler gives one box per word, so a
        // phrase with a space in it finds nothing; of several equal words the first in Poppler's
        // order is returned.
        const std::unique_ptr<Poppler::Page> p = document->page(page);
        for (const auto& box : p->textList())
            if (box->text() == word)
                return box->boundingBox();
        return std::nullopt;
    }
};

ReadBack readBack(const QByteArray& bytes)
{
    // A file that does not load comes back with a null document and no pages. Callers therefore
    // assert the page count before they touch the document.
    ReadBack read;
    read.document = Poppler::Document::loadFromData(bytes);
    if (!read.document)
        return read;
    // An empty rectangle asks Poppler for the text of the whole page.
    for (int i = 0; i < read.document->numPages(); ++i)
        read.pages.append(read.document->page(i)->text(QRectF()).simplified());
    return read;
}

// A text content with its heading level set on the whole block; level 0 makes plain body text.
std::unique_ptr<TextContent> text(const QString& id, const QString& body, int headingLevel = 0)
{
    TextContent::Style style;
    style.headingLevel = headingLevel;
    return std::make_unique<TextContent>(id + "-c", body, style);
}

std::unique_ptr<SpacerContent> spacer(const QString& id, double height)
{
    auto content = std::make_unique<SpacerContent>(id);
    content->height = height;
    return content;
}

DocumentPageData page(const QString& id, const QString& title, std::vector<BlockNode> nodes,
                      bool freeLayout = false)
{
    DocumentPageData data(id, title, std::move(nodes));
    data.freeLayout = freeLayout;
    return data;
}

// Wraps each content in a node named b0, b1 and so on by its place in the call. The contents are
// unique pointers, which an initializer list could not move from, so they are forwarded one by
// one; the comma fold runs left to right, which keeps ids and order in step. Numbering starts
// again with each call, so pages of one document can share block ids.
template <typename... Blocks>
std::vector<BlockNode> blocks(Blocks&&... contents)
{
    std::vector<BlockNode> nodes;
    int i = 0;
    (nodes.emplace_back(QStringLiteral("b%1").arg(i++), std::forward<Blocks>(contents)), ...);
    return nodes;
}

class PdfExportTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so a change to the theme or the sources in one
    // test does not reach the next.
    PdfTheme theme = PdfTheme::load();
    PdfRasterSources sources;

    // Uses EXPECT because gtest's ASSERT macros only work in functions that return void. After a
    // failed export the test goes on with whatever bytes came back, which is why callers check the
    // number of pages first.
    ReadBack exported(const DocumentPages& pages, const QString& title = QStringLiteral("Doc"))
    {
        const PdfExportResult result = buildPdfDocument(pages, title, theme, sources);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
        return readBack(result.bytes);
    }
};

TEST_F(PdfExportTest, AnEmptyDocumentIsOnePageThatSaysSo)
{
    const ReadBack read = exported({});
    ASSERT_EQ(read.pages.size(), 1);
    EXPECT_EQ(read.pages[0], QStringLiteral("Empty document"));
    const std::optional<QRectF> box = read.boxOf(0, QStringLiteral("Empty"));
    ASSERT_TRUE(box);
    // The middle of the word, not its top, is compared with half the page height, so the size of
    // the font does not shift the expected value.
    EXPECT_NEAR(box->center().y(), kA4Height / 2, 8);
    const QSizeF size = read.document->page(0)->pageSizeF();
    EXPECT_NEAR(size.width(), kA4Width, 0.5);
    EXPECT_NEAR(size.height(), kA4Height, 0.5);
}

TEST_F(PdfExportTest, EveryPageStartsAFreshSheetAndBlocksFlowOn)
{
    DocumentPages pages;
    // Title (about 25) + 12 + Alpha line + 6 + 700 leaves no room for Bravo.
    pages.push_back(
        page("p1", "Firstpage",
             blocks(text("a", "Alphaword"), spacer("s", 700), text("b", "Bravoword"),
                    std::make_unique<PageBreakContent>("pb"), text("c", "Charlieword"))));
    pages.push_back(page("p2", "Blankpage", {}));
    pages.push_back(page("p3", "Thirdpage", blocks(text("d", "Deltaword"))));
    const ReadBack read = exported(pages);

    ASSERT_EQ(read.pages.size(), 5);
    // Sheets counted from 0: Bravoword overflows to 1, the page break opens 2, and each following
    // document page opens its own sheet, 3 and 4, however empty the one before is.
    const struct {
        const char* word;
        int page;
    } expected[] = {{"Firstpage", 0}, {"Alphaword", 0}, {"Bravoword", 1}, {"Charlieword", 2},
                    {"Blankpage", 3}, {"Thirdpage", 4}, {"Deltaword", 4}};
    for (const auto& e : expected)
        EXPECT_EQ(read.pageOf(QString::fromLatin1(e.word)), e.page) << e.word;
    // Equality, not containment: a page without blocks still gets a sheet, with its title and
    // nothing else on it.
    EXPECT_EQ(read.pages[3], QStringLiteral("Blankpage"));
    // The title comes first, at 22 points, and the first block below it.
    const std::optional<QRectF> title = read.boxOf(0, QStringLiteral("Firstpage"));
    const std::optional<QRectF> alpha = read.boxOf(0, QStringLiteral("Alphaword"));
    ASSERT_TRUE(title && alpha);
    EXPECT_NEAR(title->left(), kPageMargin, 2);
    // 22 points against 12-point body text is a ratio of about 1.8; 1.5 leaves room for
    // differences in font metrics.
    EXPECT_GT(title->height(), 1.5 * alpha->height());
    EXPECT_GT(alpha->top(), title->bottom() + 10);
}

TEST_F(PdfExportTest, ContentsListOnceOnTheFirstFlowPage)
{
    // One page per level: page i is called Title i and holds the single block Heading i. Level 0
    // makes that block body text, and firstFree turns page 0 into a free-layout page.
    const auto headingsDocument = [](bool firstFree, std::vector<int> levels) {
        DocumentPages pages;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const QString n = QString::number(i);
            pages.push_back(page("p" + n, "Title" + n,
                                 blocks(text("h" + n, "Heading" + n, levels[i])),
                                 firstFree && i == 0));
        }
        return pages;
    };
    // The list needs two entries, so {1, 0} with its one heading gets none. With a free-layout
    // first page the list moves to page 1, the first flow page, but still has to name Heading0
    // from page 0.
    const struct Case {
        const char* name;
        bool firstFree;
        std::vector<int> levels;
        int contentsPage; // -1: no contents list
    } cases[] = {
        {"one heading", false, {1}, -1},           {"a heading and body text", false, {1, 0}, -1},
        {"two headings", false, {1, 2}, 0},        {"first page free-layout", true, {1, 2, 1}, 1},
        {"every page free-layout", true, {1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentPages pages = headingsDocument(c.firstFree, c.levels);
        const ReadBack read = exported(pages);
        // Each page is short enough for one sheet and the list takes no sheet of its own, so sheet
        // numbers and page numbers are the same below.
        ASSERT_EQ(read.pages.size(), int(pages.size()));
        EXPECT_EQ(read.pageOf(QStringLiteral("Contents")), c.contentsPage);
        if (c.contentsPage < 0)
            continue;
        const QString& listed = read.pages[c.contentsPage];
        // Moves forward through the text from the word Contents. Each search starts one character
        // after the last hit, so headings listed in the wrong order give -1 and fail. For {1, 2}
        // on page 0, Heading1 can only come from the list, since its own block is on page 1.
        int at = listed.indexOf(QStringLiteral("Contents"));
        // Every heading in document order, below the title, before the page's own blocks.
        EXPECT_GT(at, listed.indexOf(QStringLiteral("Title%1").arg(c.contentsPage)));
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            if (c.levels[i] == 0)
                continue;
            const int next = listed.indexOf(QStringLiteral("Heading%1").arg(i), at + 1);
            EXPECT_GT(next, at) << "Heading" << i;
            at = next;
        }
        // The list is shown once only.
        for (int p = 0; p < read.pages.size(); ++p)
            if (p != c.contentsPage) {
                EXPECT_FALSE(read.pages[p].contains(QStringLiteral("Contents"))) << p;
            }
    }
}

TEST_F(PdfExportTest, ContentsListNamesOnlyRealHeadingsIndentedByLevel)
{
    // The reminder and the link both have heading level 1, so nothing but the reminder flag and
    // the linked page id can keep them out of the list.
    auto reminder = text("r", "Remindword", 1);
    reminder->isReminder = true;
    auto link = text("l", "Linkword", 1);
    link->linkPageId = QStringLiteral("p9");
    // Headings made through the editor's heading style count when they cover the paragraph.
    const auto styled = [](const QString& id, const QString& body, int from, int to) {
        AttributedText run(body);
        run.addAttribution(HeadingAttribution{2}, from, to);
        return std::make_unique<TextContent>(id + "-c",
                                             std::vector<DocNode>{DocNode::paragraph(id, run)},
                                             TextContent::Style{});
    };
    DocumentPages pages;
    pages.push_back(page("p1", "Only",
                         blocks(text("a", "  Topword \t", 1), std::move(reminder), std::move(link),
                                text("w", " \t ", 2), text("b", "Subword", 2),
                                styled("s", "Runword", 0, 6), styled("h", "Halfword x", 0, 7),
                                text("body", "Bodyword"), text("deep", "Deepword", 200))));

    // Text is trimmed and the blank heading dropped, but level 200 is kept as it is. Limiting the
    // indent is left to the drawing of the list, which the last check of this test covers.
    const std::vector<PdfContentsEntry> expected{
        {1, "Topword"}, {2, "Subword"}, {2, "Runword"}, {200, "Deepword"}};
    EXPECT_EQ(contentsEntries(pages), expected);

    const ReadBack read = exported(pages);
    ASSERT_EQ(read.pages.size(), 1);
    const QString& all = read.pages[0];
    EXPECT_EQ(all.count(QStringLiteral("Topword")), 2); // the list and the heading itself
    EXPECT_EQ(all.count(QStringLiteral("Subword")), 2);
    // Once means printed as a block on the page but not named in the list; a listed heading is
    // found twice.
    EXPECT_EQ(all.count(QStringLiteral("Remindword")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Linkword")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Bodyword")), 1);

    const std::unique_ptr<Poppler::Page> first = read.document->page(0);
    // Boxes are collected in Poppler's order. The checks below take the first box of a word as its
    // line in the list and the second as the heading itself.
    std::vector<QRectF> top, sub, deep;
    for (const auto& box : first->textList()) {
        if (box->text() == QStringLiteral("Topword"))
            top.push_back(box->boundingBox());
        if (box->text() == QStringLiteral("Subword"))
            sub.push_back(box->boundingBox());
        if (box->text() == QStringLiteral("Deepword"))
            deep.push_back(box->boundingBox());
    }
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(sub.size(), 2u);
    ASSERT_FALSE(deep.empty());
    // The list comes first: its lines at 11 points, a level deeper 16 points further in.
    EXPECT_NEAR(top[0].left(), kPageMargin, 1.5);
    // Subword is one level below Topword, so its line stands one step of 16 points further right.
    EXPECT_NEAR(sub[0].left() - top[0].left(), 16, 1);
    EXPECT_LT(top[0].height(), top[1].height());
    // However deep a heading, its line stays on the page.
    EXPECT_LT(deep[0].right(), kA4Width - kPageMargin);
}

TEST_F(PdfExportTest, FreeLayoutDefaultsAndCanvasScaling)
{
    // Makes a new page on each call, because a page owns its blocks and the test needs two: one
    // for buildFreePage and one to export.
    const auto freePage = [] {
        std::vector<BlockNode> nodes = blocks(text("a", "Zeroword"), text("b", "Oneword"),
                                              std::make_unique<PageBreakContent>("pb"),
                                              text("c", "Threeword"), text("d", "Placedword"));
        // The page break is node 2, so node 3 is Threeword, with its own width but no position,
        // and node 4 is Placedword, with a position but no width.
        nodes[3].freeWidth = 200;
        nodes[4].position = Point{400, 30};
        return page("f", "Freepage", std::move(nodes), true);
    };

    const PdfRasterMap noRasters;
    const PdfFreeCanvas canvas = buildFreePage(freePage(), theme, noRasters);
    ASSERT_EQ(canvas.children.size(), 4u); // the page break is ignored
    // Default places run down in steps of 132 from 16, counted by the block's index in the page.
    // The ignored page break still uses up its step: b1 is at 16 + 132 = 148 and b3 at 16 + 3 x
    // 132 = 412, not 280. A placed block such as b4 keeps the default width of 340.
    const struct {
        const char* block;
        QPointF at;
        double width;
    } expected[] = {{"b0", {16, 16}, 340},
                    {"b1", {16, 148}, 340},
                    {"b3", {16, 412}, 200},
                    {"b4", {400, 30}, 340}};
    for (std::size_t i = 0; i < canvas.children.size(); ++i) {
        const PdfFreeChild& child = canvas.children[i];
        EXPECT_EQ(child.blockId, QString::fromLatin1(expected[i].block));
        EXPECT_EQ(child.box.topLeft(), expected[i].at) << expected[i].block;
        EXPECT_EQ(child.box.width(), expected[i].width) << expected[i].block;
        EXPECT_LE(child.element->width(), expected[i].width + 0.01);
    }
    // One line of 12-point text: 1 x 12 x 1.4 + 12 = 28.8.
    EXPECT_DOUBLE_EQ(canvas.size.width(), 740);
    // The canvas reaches to the farthest right and bottom edges of its blocks: b4 ends at 400 +
    // 340 = 740 across, and b3, the lowest, at 412 + 28.8 = 440.8 down.
    EXPECT_DOUBLE_EQ(canvas.size.height(), 412 + 28.8);

    DocumentPages pages;
    pages.push_back(freePage());
    const ReadBack read = exported(pages);
    ASSERT_EQ(read.pages.size(), 1);
    EXPECT_FALSE(read.pages[0].contains(QStringLiteral("Contents")));
    const std::optional<QRectF> zero = read.boxOf(0, QStringLiteral("Zeroword"));
    const std::optional<QRectF> three = read.boxOf(0, QStringLiteral("Threeword"));
    const std::optional<QRectF> placed = read.boxOf(0, QStringLiteral("Placedword"));
    ASSERT_TRUE(zero && three && placed);
    // Wider than the page: shrunk uniformly to the content width, from the top-left corner.
    const double scale = kContentWidth / 740;
    EXPECT_NEAR(zero->left(), kPageMargin + 16 * scale, 1);
    EXPECT_NEAR(three->left(), zero->left(), 0.5);
    // Comparing two words cancels the height of the page title and the space inside a block, so
    // only the canvas distance times the scale remains.
    EXPECT_NEAR(three->top() - zero->top(), (412 - 16) * scale, 1);
    EXPECT_NEAR(placed->left() - zero->left(), (400 - 16) * scale, 1);
    EXPECT_NEAR(placed->top() - zero->top(), (30 - 16) * scale, 1);
}

TEST_F(PdfExportTest, SmallFreeCanvasIsEnlargedAndOverflowIsClipped)
{
    // The height estimate counts the first paragraph only: one line. The canvas is 356 x 44.8
    // and grows until it meets the content width; the later paragraphs reach beyond it.
    std::vector<DocNode> paragraphs;
    // The block has neither position nor width, so it sits at 16, 16 and is 340 wide. That gives
    // 16 + 340 = 356 across and 16 + 28.8 = 44.8 down, with 28.8 being the estimate for one line.
    paragraphs.push_back(DocNode::paragraph("p0", AttributedText("Smallword")));
    for (int i = 1; i <= 20; ++i)
        paragraphs.push_back(DocNode::paragraph(QStringLiteral("p%1").arg(i),
                                                AttributedText("Overflowing line of text")));
    std::vector<BlockNode> nodes =
        blocks(std::make_unique<TextContent>("t", std::move(paragraphs), TextContent::Style{}));
    DocumentPages pages;
    pages.push_back(page("f", "Free", std::move(nodes), true));
    const PdfExportResult result = buildPdfDocument(pages, "Doc", theme, sources);
    ASSERT_TRUE(result.ok());
    const ReadBack read = readBack(result.bytes);
    ASSERT_EQ(read.pages.size(), 1);
    const std::optional<QRectF> small = read.boxOf(0, QStringLiteral("Smallword"));
    ASSERT_TRUE(small);
    const double scale = kContentWidth / 356;
    EXPECT_NEAR(small->left(), kPageMargin + 16 * scale, 1);
    // Text is drawn at the canvas scale: 12 points become about 12 x 1.45.
    EXPECT_GT(small->height(), 12 * scale * 0.9);

    // Below the canvas the page stays white.
    const QImage shown = read.document->page(0)->renderToImage(72, 72);
    ASSERT_FALSE(shown.isNull());
    // At 72 dpi one pixel is one point, so Poppler's boxes can be used as pixel rows. Counting the
    // canvas height from the top of the word, which itself lies below the canvas top, puts this
    // row a little under the true edge, so no text inside the canvas is counted as overflow.
    const int canvasBottom = int(std::ceil(small->top() + 44.8 * scale));
    int dark = 0;
    for (int y = canvasBottom; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);
    // The counter-check: the same threshold must find dark pixels in the rows of the first word,
    // or a blank picture would pass the test above.
    int above = 0;
    for (int y = int(small->top()); y < int(small->bottom()); ++y)
        for (int x = 0; x < shown.width(); ++x)
            above += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(above, 0);
}

TEST_F(PdfExportTest, PageInkHasItsCaptionOnFlowPagesOnly)
{
    DocumentPages pages;
    // The two pages have the same body text and the same stroke and differ in their layout.
    // Finding the caption on sheet 0 alone shows that the free-layout page has none.
    for (const bool free : {false, true}) {
        DocumentPageData p = page(free ? "free" : "flow", free ? "Freeink" : "Flowink",
                                  blocks(text(free ? "x" : "y", "Someword")), free);
        InkStroke stroke;
        stroke.points = {{0, 0}, {200, 50}, {300, 120}};
        p.inkStrokes.push_back(stroke);
        pages.push_back(std::move(p));
    }
    const ReadBack read = exported(pages);
    ASSERT_EQ(read.pages.size(), 2);
    EXPECT_EQ(read.pageOf(QStringLiteral("Pen annotations")), 0);
    const std::optional<QRectF> caption = read.boxOf(0, QStringLiteral("Pen"));
    const std::optional<QRectF> body = read.boxOf(0, QStringLiteral("Someword"));
    ASSERT_TRUE(caption && body);
    // The space between is the usual 6 points after a block plus 8 before the ink; 2 points are
    // allowed for the difference between word boxes and line boxes.
    EXPECT_GT(caption->top() - body->bottom(), 8 + 6 - 2);
    EXPECT_LT(caption->height(), body->height());
}

TEST_F(PdfExportTest, InkPictureIsFourHundredPointsWideAndFitsAPage)
{
    // 900 x 300 pixels at 400 points wide is 400 x 300 / 900 = 133.3 high. 300 x 3000 would be
    // 4000 points high at that width, so the height limit applies instead and the width becomes a
    // tenth of it.
    const struct {
        QSize pixels;
        QSizeF points;
    } cases[] = {
        {{900, 300}, {400, 400.0 / 3}},
        {{300, 3000}, {(kContentHeight - 40) / 10, kContentHeight - 40}},
    };
    for (const auto& c : cases) {
        PdfRasterMap rasters;
        QImage ink(c.pixels, QImage::Format_ARGB32);
        ink.fill(Qt::white);
        // The ink picture is looked up by page id, so this key has to use the same id as the page
        // built below.
        rasters.insert(inkKey("p"), ink);
        const std::vector<PdfFlowItem> items =
            buildPageWidgets(page("p", "Title", blocks(text("a", "Body"))), theme, rasters, {});
        // The title, the body block, and one group for the ink.
        ASSERT_EQ(items.size(), 3u);
        // The caption and the picture below it move together.
        const auto* column = dynamic_cast<const PdfGroup*>(items[2].element.get());
        ASSERT_NE(column, nullptr);
        ASSERT_EQ(column->children().size(), 2u);
        const PdfElement& picture = *column->children()[1].element;
        EXPECT_NEAR(picture.width(), c.points.width(), 0.01);
        EXPECT_NEAR(picture.height(), c.points.height(), 0.01);
        EXPECT_TRUE(column->keepTogether());
        // The extra 8 points are added to the space after the last block, not put inside the ink
        // group.
        EXPECT_DOUBLE_EQ(items[1].spaceAfter, 6 + 8);
    }
}

TEST_F(PdfExportTest, DocumentInformationNamesTitleAndAuthor)
{
    // The second title holds an unpaired bracket, a backslash and words of PDF syntax, which would
    // end the string or add an entry if written unescaped. The third mixes an accented letter,
    // Chinese characters and an emoji that needs two UTF-16 units.
    const struct {
        const char* name;
        QString title;
    } cases[] = {
        {"plain", QStringLiteral("Biology notes")},
        {"PDF syntax in the title", QStringLiteral("a) \\ (b >> /Author (x) endobj")},
        {"beyond Latin-1", QStringLiteral("Zoë 🧪 学习")},
        {"empty", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPages pages;
        pages.push_back(page("p", "Page", blocks(text("a", "Body"))));
        const PdfExportResult result = buildPdfDocument(pages, c.title, theme, sources);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        const ReadBack read = readBack(result.bytes);
        ASSERT_TRUE(read.document);
        EXPECT_EQ(read.document->info(QStringLiteral("Author")), QStringLiteral("Mirel' Notes"));
        EXPECT_EQ(read.document->info(QStringLiteral("Title")), c.title);
        // The author has to be in the XMP metadata as well as in the information dictionary, since
        // readers may look at either.
        EXPECT_TRUE(read.document->metadata().contains(QStringLiteral("<dc:creator>")));
        EXPECT_TRUE(read.document->metadata().contains(QStringLiteral("Mirel' Notes")));
        EXPECT_TRUE(read.document->date(QStringLiteral("CreationDate")).isValid());
        EXPECT_EQ(read.pages.size(), 1);
    }
}

TEST_F(PdfExportTest, PdfinfoReadsTheAuthorWithoutRepairingTheFile)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    DocumentPages pages;
    pages.push_back(page("p", "Page", blocks(text("a", "Body"))));
    const PdfExportResult result =
        buildPdfDocument(pages, QStringLiteral("Zoë (1)"), theme, sources);
    ASSERT_TRUE(result.ok());
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("note.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(result.bytes);
    // Closing writes out the buffered bytes before pdfinfo opens the file by its name.
    file.close();

    QProcess process;
    process.start(pdfinfo, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file.fileName()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    // A broken cross-reference table would be reported here and repaired silently elsewhere.
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    const QRegularExpression author(QStringLiteral("^Author:\\s+Mirel' Notes$"));
    const QRegularExpression title(QStringLiteral("^Title:\\s+Zoë \\(1\\)$"));
    // pdfinfo prints six significant digits, so 595.2756 x 841.8898 appears as 595.276 x 841.89.
    const QRegularExpression size(QStringLiteral("^Page size:\\s+595.276 x 841.89 pts \\(A4\\)$"));
    EXPECT_FALSE(lines.filter(author).isEmpty()) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter(title).isEmpty());
    EXPECT_FALSE(lines.filter(size).isEmpty());
}

TEST_F(PdfExportTest, EveryPageBoxIsTheExactSizeAndTheMarginsStayForty)
{
    DocumentPages pages;
    pages.push_back(page("p", "Flowpage", blocks(text("a", "Body"))));
    pages.push_back(page("f", "Freepage", blocks(text("b", "Free")), true));
    for (const DocumentPages& document : {DocumentPages(), std::move(pages)}) {
        const PdfExportResult result = buildPdfDocument(document, "Doc", theme, sources);
        ASSERT_TRUE(result.ok());
        // This is the width rounded to whole points, as the PDF writer puts it down; one left
        // behind would mean a page box was not rewritten.
        EXPECT_FALSE(result.bytes.contains("595.000000"));
        // One box per sheet, and one for the empty document, which still has a sheet. The closing
        // bracket is left out of the search because padding spaces stand before it.
        EXPECT_EQ(result.bytes.count("/MediaBox [0 0 595.2756 841.8898"),
                  std::max<qsizetype>(1, qsizetype(document.size())));
        const ReadBack read = readBack(result.bytes);
        ASSERT_EQ(read.pages.size(), std::max(1, int(document.size())));
        for (int i = 0; i < read.pages.size(); ++i) {
            const QSizeF size = read.document->page(i)->pageSizeF();
            EXPECT_NEAR(size.width(), 595.2756, 1e-4);
            EXPECT_NEAR(size.height(), 841.8898, 1e-4);
        }
    }

    // Content is placed from the exact top edge: a divider as thick as its band starts at the
    // margin, the title and the gap below it, to a fortieth of a point.
    auto divider = std::make_unique<DividerContent>("d");
    divider->thickness = 16;
    DocumentPages one;
    one.push_back(page("p", "Flowpage", blocks(std::move(divider))));
    const PdfExportResult result = buildPdfDocument(one, "Doc", theme, sources);
    const ReadBack read = readBack(result.bytes);
    ASSERT_EQ(read.pages.size(), 1);
    // The title's height is measured with the same label, font and width as on the page, so the
    // expected edge does not depend on the metrics of the installed font.
    const double top = kPageMargin +
                       pdfLabel("Flowpage", theme.sans(22, true), theme, kContentWidth)->height() +
                       12;
    // A pixel is a twentieth of a point, so the tolerance of 0.025 below is half a pixel.
    constexpr int kPixelsPerPoint = 20;
    // The band is one pixel wide and four points high, 80 rows, and starts two points above the
    // expected edge, at a place 100 points inside the left margin that the divider crosses.
    const int from = int(std::floor((top - 2) * kPixelsPerPoint));
    const QImage band = read.document->page(0)->renderToImage(
        72.0 * kPixelsPerPoint, 72.0 * kPixelsPerPoint, (kPageMargin + 100) * kPixelsPerPoint, from,
        1, 4 * kPixelsPerPoint);
    ASSERT_EQ(band.height(), 4 * kPixelsPerPoint);
    // Adds up how dark each row is, from 0 for white to 1 for black, so a row that the edge covers
    // partly counts as a fraction and the edge is found more finely than a whole pixel.
    double inked = 0;
    for (int y = 0; y < band.height(); ++y)
        inked += 1 - qGray(band.pixel(0, y)) / 255.0;
    // Works because the 16-point divider fills the band from its edge down to the last row. With
    // 40 of the 80 rows inked, the edge lies 40 rows, or two points, below the start of the band.
    const double edge = (from + band.height() - inked) / kPixelsPerPoint;
    EXPECT_NEAR(edge, top, 0.025);
}

TEST_F(PdfExportTest, PageBoxesFollowHowTheSizeIsDefined)
{
    // ISO sizes are defined in millimetres, so A4 is 210 / 25.4 x 72 = 595.2756; Letter and Legal
    // are defined in inches and come out whole, as in 8.5 x 72 = 612.
    const struct {
        QPageSize::PageSizeId id;
        QSizeF points;
    } cases[] = {{QPageSize::A4, {595.2756, 841.8898}},
                 {QPageSize::A5, {419.5276, 595.2756}},
                 {QPageSize::Letter, {612, 792}},
                 {QPageSize::Legal, {612, 1008}}};
    for (const auto& c : cases) {
        const QSizeF box = pdfPageBox(QPageSize(c.id));
        // The tight tolerance checks the rounding to four decimals too: the unrounded A4 width
        // differs from 595.2756 by about 0.00001 and would fail.
        EXPECT_NEAR(box.width(), c.points.width(), 1e-9) << QPageSize(c.id).key().toStdString();
        EXPECT_NEAR(box.height(), c.points.height(), 1e-9) << QPageSize(c.id).key().toStdString();
    }
    // Only a box of the writer's is rewritten, and only in the room it had.
    EXPECT_FALSE(withPageBox(QByteArray("%PDF-1.4\n%%EOF\n"), {595.2756, 841.8898}));
    // "5 8" leaves three characters, and the new numbers need seventeen.
    EXPECT_FALSE(withPageBox(QByteArray("x\n/MediaBox [0 0 5 8]\n"), {595.2756, 841.8898}));
    // The old numbers take 21 characters and the new ones 17, so four spaces fill the rest. The
    // length has to stay the same because the cross-reference table stores byte offsets of what
    // follows.
    EXPECT_EQ(withPageBox(QByteArray("x\n/MediaBox [0 0 595.000000 842.000000]\n"), {612, 792}),
              QByteArray("x\n/MediaBox [0 0 612.0000 792.0000    ]\n"));
}

TEST_F(PdfExportTest, InformationIsOnlyAddedToAFileTheWriterMade)
{
    const QDateTime when = QDateTime::currentDateTimeUtc();
    // An empty file, one without a trailer, and one whose trailer names no root and whose
    // startxref of 9 leads to the trailer itself instead of a cross-reference table.
    for (const QByteArray& broken :
         {QByteArray(), QByteArray("%PDF-1.4\n%%EOF\n"),
          QByteArray("%PDF-1.4\ntrailer\n<<\n/Size 3\n>>\nstartxref\n9\n%%EOF\n")})
        EXPECT_FALSE(withDocumentInformation(broken, "t", kPdfAuthor, "p", when)) << broken.data();
}

TEST_F(PdfExportTest, MissingPicturesAndHostileBlocksNeverFailTheExport)
{
    QTemporaryDir dir;
    FakeClock clock;
    ImageStore store(clock, dir.path());
    // The fixture keeps a plain pointer to this local store, so every export has to happen before
    // the test body ends.
    sources.imageStore = &store;

    QStringList longText;
    for (int i = 0; i < 8000; ++i)
        longText.append(QStringLiteral("w%1").arg(i % 50));
    // The other words repeat every 50, so the first and last are replaced by words that occur once
    // and can be found with pageOf.
    longText.first() = QStringLiteral("Startword");
    longText.last() = QStringLiteral("Endword");

    std::vector<BlockNode> flow =
        blocks(std::make_unique<ImageContent>("img", dir.path() + "/missing.png"),
               text("long", longText.join(' ')), text("deep", "Deepheading", 100000),
               text("deeper", "Otherheading", -3));
    std::vector<BlockNode> free = blocks(text("n", "Nanword"), text("i", "Infword"),
                                         text("huge", QStringLiteral("x ").repeated(20000)),
                                         std::make_unique<MindmapContent>("map"));
    // Free-layout numbers that cannot be used as they are: not a number, infinite, far too large,
    // and a width of zero. Any of them taken into the canvas size would spoil the scale for all
    // blocks on the page, not just its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    free[0].position = Point{nan, nan};
    free[0].freeWidth = nan;
    free[1].position = Point{1e300, -inf};
    free[1].freeWidth = -inf;
    free[2].freeWidth = 0;
    DocumentPages pages;
    pages.push_back(page("a", "Flow", std::move(flow)));
    // A title of a hundred lines.
    pages.push_back(page("b", QStringLiteral("Title ").repeated(600), std::move(free), true));

    const ReadBack read = exported(pages);
    ASSERT_GE(read.pages.size(), 4);
    EXPECT_EQ(read.pageOf(QStringLiteral("[Image not found]")), 0);
    // The long paragraph goes on over pages, each word once.
    EXPECT_EQ(read.pageOf(QStringLiteral("Startword")), 0);
    // The free-layout page takes exactly one sheet, the last, so the long paragraph has to end on
    // the one before it.
    EXPECT_EQ(read.pageOf(QStringLiteral("Endword")), read.pages.size() - 2);
    EXPECT_EQ(read.pageOf(QStringLiteral("Nanword")), read.pages.size() - 1);
    // The title keeps to the upper half of the page; the canvas starts below it.
    const std::optional<QRectF> nanBox =
        read.boxOf(read.pages.size() - 1, QStringLiteral("Nanword"));
    ASSERT_TRUE(nanBox);
    EXPECT_GT(nanBox->top(), kPageMargin + kContentHeight / 2 + 12);
    EXPECT_LT(nanBox->top(), kPageMargin + kContentHeight / 2 + 12 + 10);
}

// Pixels of `page` rendered at 72 dpi within a few steps of `colour`.
int pixelsNear(const Poppler::Page& page, QColor colour)
{
    // The differences of the three colour channels are added and must stay below 24 together. That
    // allows for rounding in the renderer but leaves out the paler pixels at smoothed edges.
    const QImage image = page.renderToImage(72, 72);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) <
                     24;
        }
    return count;
}

TEST_F(PdfExportTest, SmartArtIsDrawnAsItsDiagramOnFlowAndFreePages)
{
    // The theme is left at its default, which the colour check below expects to be blue.
    const auto art = [](const QString& id) {
        auto content = std::make_unique<SmartArtContent>(id);
        content->data.nodes = {smartart::SmartArtNode(QStringLiteral("Plan")),
                               smartart::SmartArtNode(QStringLiteral("Build"))};
        return content;
    };
    DocumentPages pages;
    pages.push_back(page("p", "Flowpage", blocks(text("a", "Before"), art("sa1"))));
    pages.push_back(page("f", "Freepage", blocks(art("sa2")), true));
    pages.push_back(page("e", "Emptypage", blocks(text("b", "Nothingelse"))));
    const ReadBack read = exported(pages);
    ASSERT_EQ(read.pages.size(), 3);
    // The diagram's boxes in the theme's first colour; a page without one has none of it.
    const QColor accent = QColor::fromRgba(smartart::smartArtTheme(u"blue").accent(0));
    // At 72 dpi 400 pixels are 400 square points, a patch of 20 x 20, more than a thin line or a
    // stray match would give.
    EXPECT_GT(pixelsNear(*read.document->page(0), accent), 400);
    EXPECT_GT(pixelsNear(*read.document->page(1), accent), 400);
    EXPECT_EQ(pixelsNear(*read.document->page(2), accent), 0);
}

TEST_F(PdfExportTest, TablesPrintTheirTitleAndTheValuesOfTheirFormulas)
{
    auto table = std::make_unique<TableContent>("tab", 3, 3);
    table->title = QStringLiteral("  Scoretable ");
    // Formulas name cells from A1, with the header as row 1: C2 is (1 + 2) x 2 = 6, and C3 builds
    // on that result for 6.5. The division by zero in B3 has to show as an error in its own cell
    // without stopping the others.
    table->cells = {
        {"Left", "Right", "Total"}, {"1", "2", "=SUM(A2:B2)*2"}, {"Broken", "=1/0", "=C2+0.5"}};
    DocumentPages pages;
    pages.push_back(page("p", "Page", blocks(std::move(table))));
    const ReadBack read = exported(pages);
    ASSERT_EQ(read.pages.size(), 1);
    const QString& shown = read.pages[0];
    // No equals sign anywhere means that no formula was printed as its source.
    EXPECT_FALSE(shown.contains(u'=')) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Left Right Total 1 2 6 Broken #ERR 6.5")))
        << shown.toStdString();
    // The title stands above the grid at the left, larger than the body cells.
    const std::optional<QRectF> title = read.boxOf(0, QStringLiteral("Scoretable"));
    const std::optional<QRectF> header = read.boxOf(0, QStringLiteral("Left"));
    const std::optional<QRectF> body = read.boxOf(0, QStringLiteral("Broken"));
    ASSERT_TRUE(title && header && body);
    EXPECT_NEAR(title->left(), kPageMargin, 2);
    EXPECT_LT(title->bottom(), header->top());
    EXPECT_GT(title->height(), 1.2 * body->height());
    EXPECT_LT(shown.indexOf(QStringLiteral("Scoretable")), shown.indexOf(QStringLiteral("Left")));
}

} // namespace
} // namespace tavora::notes::exporting
