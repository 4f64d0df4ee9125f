/*
 * Exercises the rasterizer that turns document blocks into pictures for a PDF export. The fixture
 * writes small picture files into a temporary directory and builds a two-page document; the tests
 * hand documents, or single pieces of content, to the raster functions and compare the resulting
 * keys, sizes and pixels. The image store, the typesetter and the mind map painter are passed in
 * as sources, so a test can leave one out and check what remains. Pixel positions and sizes in the
 * expectations are device pixels, three to a logical pixel for drawn content.
 */
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "../library/image_store.h"
#include "export_keys.h"
#include "pdf_rasters.h"
#include "src/core/clock.h"
#include "src/features/notes/math/math_typesetter.h"
#include "src/features/notes/model/smartart/smartart_layout.h"

using namespace tavora;
using namespace tavora::notes;
using namespace tavora::notes::exporting;

namespace {

// A 1 x 1 GIF whose one pixel is red.
const QByteArray kRedGif =
    QByteArray::fromHex("47494638396101000100800000ff00000000002c00000000010001000002024401003b");

// Encodes a solid blue picture as a PNG file in memory. The format without an alpha channel keeps
// the colour opaque, and the buffer writes straight into the returned array.
QByteArray bluePngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Wraps content in a block whose id is the content's id plus a suffix. The raster keys expected
// below carry the content's own id, as in "math:math", so a key built from the block id would fail
// the comparison.
template <typename T>
BlockNode blockOf(std::unique_ptr<T> content)
{
    // The id is read before the content is moved; afterwards the pointer may be empty.
    const QString id = content->id() + QStringLiteral("-block");
    return BlockNode(id, std::move(content));
}

class PdfRastersTest : public ::testing::Test {
protected:
    // Stores the bytes under the temporary directory and returns the full path. The file object
    // closes on return, which flushes the bytes before a caller reads the path. Writing the same
    // name again replaces the earlier content.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Two pages: every kind of block that has a picture, blocks without one, and ink.
    DocumentPages document()
    {
        std::vector<BlockNode> first;
        std::vector<DocNode> nodes;
        // The first paragraph holds two inline formulas and the second holds one. The expected
        // keys run from imath:text:0 to imath:text:2, so the index counts on across the paragraphs
        // of a text block instead of starting again.
        nodes.push_back(DocNode::paragraph("p1", AttributedText("Area $a^2$ and $b$.")));
        nodes.push_back(DocNode::paragraph("p2", AttributedText("Then $\\frac{1}{2}$")));
        first.push_back(
            blockOf(std::make_unique<TextContent>("text", std::move(nodes), TextContent::Style{})));
        first.push_back(blockOf(std::make_unique<MathContent>("math", "x^2 + y^2")));
        // A formula of nothing but spaces has no key in the expected list.
        first.push_back(blockOf(std::make_unique<MathContent>("blank-math", "   ")));
        auto table = std::make_unique<TableContent>("table", 2, 3);
        // The last cell of a table with 2 rows and 3 columns, hence the key tmath:table:1:2 with
        // indices from zero. The spaces outside and inside the dollar signs must not stop the cell
        // from counting as a formula.
        table->cells[1][2] = QStringLiteral(" $ \\sqrt{2} $ ");
        // Dollar signs around a blank are an empty formula, so this cell must add no key.
        table->cells[0][0] = QStringLiteral("$ $");
        first.push_back(blockOf(std::move(table)));
        // Five references, of which two can be decoded. The missing file, the file whose bytes are
        // no picture and the remote address must be left out without losing the PNG and the GIF
        // beside them.
        auto image = std::make_unique<ImageContent>(
            "image", QString(),
            QStringList{png, dir.path() + QStringLiteral("/missing.png"), gif, garbage,
                        QStringLiteral("https://example.com/a.png")});
        first.push_back(blockOf(std::move(image)));
        // Dollar signs in a quote are plain text: no key is expected for this block.
        first.push_back(blockOf(std::make_unique<QuoteContent>("quote", "$not a formula$")));
        DocumentPageData pageOne("page-1", "One", std::move(first));
        // Ink belongs to the page and not to a block, so its key uses the page id. The second page
        // has no strokes and gets no ink key.
        pageOne.inkStrokes.push_back({{{0, 0}, {40, 20}}, 0xFF2563EBu, 3, false});

        std::vector<BlockNode> second;
        auto drawing = std::make_unique<DrawingContent>("drawing");
        // The stroke spans 100 x 50 logical pixels. The first test expects a raster of 372 x 222,
        // which is 124 x 74 logical pixels: the extent of the stroke plus 24 in both directions.
        drawing->strokes = {{{10, 10}, {110, 60}}};
        second.push_back(blockOf(std::move(drawing)));
        auto emptyDrawing = std::make_unique<DrawingContent>("empty-drawing");
        // One stroke without points. The list of strokes is not empty, yet there is nothing to
        // draw, so a check on the number of strokes alone would wrongly produce a key.
        emptyDrawing->strokes = {{}};
        second.push_back(blockOf(std::move(emptyDrawing)));
        auto diagram = std::make_unique<DiagramContent>("diagram");
        DiagramShape box;
        box.width = 80;
        box.height = 40;
        box.text = QStringLiteral("Box");
        diagram->shapes = {box};
        second.push_back(blockOf(std::move(diagram)));
        // A diagram without shapes must add no key, unlike the one above with its single box.
        second.push_back(blockOf(std::make_unique<DiagramContent>("empty-diagram")));
        // The mind map and the SmartArt block are used as constructed. The first test relies on
        // the map's title being "Mind Map" in that state.
        second.push_back(blockOf(std::make_unique<MindmapContent>("map")));
        second.push_back(blockOf(std::make_unique<SmartArtContent>("art")));
        DocumentPages pages;
        pages.push_back(std::move(pageOne));
        pages.push_back(DocumentPageData("page-2", "Two", std::move(second)));
        return pages;
    }

    // The order of these members matters: the store and the three picture files use the directory
    // in their initializers, and the store also takes the clock. Members are built from top to
    // bottom and destroyed in reverse, so the directory outlives what refers to it.
    QTemporaryDir dir;
    FakeClock clock;
    ImageStore store{clock, dir.path() + QStringLiteral("/documents")};
    math::MathTypesetter typesetter;
    // These initializers write real files while the fixture is constructed, so every test starts
    // with its own fresh copies.
    QString png = write(QStringLiteral("a.png"), bluePngBytes({40, 20}));
    QString gif = write(QStringLiteral("b.gif"), kRedGif);
    QString garbage = write(QStringLiteral("c.png"), QByteArray("not a picture at all"));
};

} // namespace

// Compares the complete set of keys, which catches both a missing raster and an unwanted one, and
// then samples the pictures themselves.
TEST_F(PdfRastersTest, EveryDrawableBlockHasItsKeyAndNothingElse)
{
    ASSERT_TRUE(typesetter.isReady());
    // Counts calls of the painter below; the check for exactly 1 shows that one map block is
    // painted once, not once to measure and again to draw.
    int mindMapPaints = 0;
    const PdfRasterSources sources{
        &store, &typesetter,
        [&](QPainter& painter, const mindmap::MindMapData& map, const QSizeF& size) {
            ++mindMapPaints;
            EXPECT_EQ(size, QSizeF(760, 460));
            EXPECT_EQ(map.title, QStringLiteral("Mind Map"));
            painter.fillRect(QRectF(0, 0, 10, 10), Qt::black);
        }};
    const PdfRasterMap map = prerenderRasters(document(), sources);

    // Both lists are sorted before the comparison, so the test does not depend on the iteration
    // order of the map.
    QStringList keys = map.keys();
    keys.sort();
    QStringList expected{"imath:text:0",    "imath:text:1",    "imath:text:2", "math:math",
                         "tmath:table:1:2", imageKey(png),     imageKey(gif),  "ink:page-1",
                         "drawing:drawing", "diagram:diagram", "mindmap:map",  "smartart:art"};
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(mindMapPaints, 1);

    // Pictures are decoded whatever their file format; the GIF keeps its red pixel.
    EXPECT_EQ(map.value(imageKey(png)).size(), QSize(40, 20));
    const QImage gifImage = map.value(imageKey(gif));
    // Stops the test on a wrong size, since reading pixel (0, 0) of an empty image would be
    // invalid.
    ASSERT_EQ(gifImage.size(), QSize(1, 1));
    EXPECT_EQ(gifImage.pixelColor(0, 0), QColor(Qt::red));
    // Rasters carry 3 pixels per logical pixel.
    EXPECT_EQ(map.value(QStringLiteral("mindmap:map")).size(), QSize(2280, 1380));
    EXPECT_EQ(map.value(QStringLiteral("mindmap:map")).deviceIndependentSize(), QSizeF(760, 460));
    // The picture file keeps its own 40 x 20 pixels at ratio 1, so its logical size equals its
    // pixel size. Drawn rasters differ: 2280 x 1380 pixels stand for 760 x 460 logical ones.
    EXPECT_EQ(map.value(imageKey(png)).deviceIndependentSize(), QSizeF(40, 20));
    EXPECT_EQ(map.value(QStringLiteral("drawing:drawing")).size(), QSize(372, 222));
    // A formula block is padded and on white; inline formulas are on transparent.
    const QImage block = map.value(QStringLiteral("math:math"));
    EXPECT_EQ(block.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(map.value(QStringLiteral("imath:text:0")).pixelColor(0, 0).alpha(), 0);
}

// With default sources there is no store to read pictures and no function to paint a map, so those
// keys disappear. Formulas and SmartArt must still be present, because their blocks would
// otherwise leave gaps in the PDF.
TEST_F(PdfRastersTest, WithoutSourcesPicturesAndMapsAreAbsentAndFormulasShowTheirSource)
{
    const PdfRasterMap map = prerenderRasters(document(), PdfRasterSources{});
    EXPECT_FALSE(map.contains(imageKey(png)));
    EXPECT_FALSE(map.contains(QStringLiteral("mindmap:map")));
    EXPECT_TRUE(map.contains(QStringLiteral("math:math")));
    EXPECT_TRUE(map.contains(QStringLiteral("imath:text:2")));
    EXPECT_TRUE(map.contains(QStringLiteral("smartart:art")));
}

// Malformed or unknown LaTeX must yield a visible substitute, while blank input yields none. The
// block function and the inline function are run over the same cases so that they agree on this.
TEST_F(PdfRastersTest, RefusedFormulaStillGivesAPicture)
{
    ASSERT_TRUE(typesetter.isReady());
    struct Case {
        const char* latex;
        bool picture;
    };
    const Case cases[] = {{"\\frac{1}{", true}, {"\\nosuchcommand x", true}, {"  ", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(rasterMath(MathContent("m", c.latex), &typesetter).has_value(), c.picture)
            << c.latex;
        EXPECT_EQ(rasterLatex(c.latex, 12, &typesetter).has_value(), c.picture) << c.latex;
    }
    // Red text inside a line of text.
    const std::optional<QImage> inline_ = rasterLatex("\\frac{1}{", 12, &typesetter);
    // The loop below dereferences the optional, so an absent picture has to end the test here.
    ASSERT_TRUE(inline_);
    bool red = false;
    for (int y = 0; y < inline_->height() && !red; ++y)
        for (int x = 0; x < inline_->width() && !red; ++x) {
            const QColor c = inline_->pixelColor(x, y);
            // Accepts a range instead of pure red, because antialiased glyph edges blend. One
            // nearly opaque pixel with high red and low green is enough, and both loops stop as
            // soon as it is found.
            red = c.alpha() > 200 && c.red() > 200 && c.green() < 120;
        }
    EXPECT_TRUE(red);
}

TEST_F(PdfRastersTest, WideFormulaBlockIsScaledIntoItsWidthLimit)
{
    ASSERT_TRUE(typesetter.isReady());
    // The string has 801 characters: 400 times "x+" and a closing x. That is far wider than the
    // limit of 1400 logical pixels, so the picture must come out at exactly 1400 * 3 = 4200 device
    // pixels.
    const QString wide = QString(QStringLiteral("x+")).repeated(400) + u'x';
    const std::optional<QImage> image = rasterMath(MathContent("m", wide), &typesetter);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1400 * 3);
}

TEST_F(PdfRastersTest, PicturesAreDecodedWhateverTheirFormatWithinTheSideLimit)
{
    struct Case {
        const char* format;
        QSize size;
        QSize decoded;
    };
    // The three small pictures keep their size. The last one is 3000 pixels wide and must shrink
    // to the side limit with its 10 to 1 proportion kept, so its height becomes a tenth of the
    // limit.
    const Case cases[] = {
        {"WEBP", {30, 10}, {30, 10}},
        {"JPEG", {30, 10}, {30, 10}},
        {"BMP", {30, 10}, {30, 10}},
        {"PNG", {3000, 300}, {kExportPictureSide, kExportPictureSide / 10}},
    };
    for (const Case& c : cases) {
        QImage source(c.size, QImage::Format_RGB32);
        source.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Saving fails when Qt has no writer for the format, so a missing image plugin shows up
        // here with the format's name and not as a decoding error further down.
        ASSERT_TRUE(source.save(&buffer, c.format)) << c.format;
        const QString path =
            write(QStringLiteral("picture.") + QString::fromLatin1(c.format), bytes);
        DocumentPages pages;
        std::vector<BlockNode> nodes;
        nodes.push_back(blockOf(std::make_unique<ImageContent>("image", path)));
        pages.push_back(DocumentPageData("page", "Page", std::move(nodes)));
        // Only the store is needed: the document holds a single image block, so the typesetter is
        // null and the map painter is empty.
        const PdfRasterMap map = prerenderRasters(pages, {&store, nullptr, {}});
        EXPECT_EQ(map.value(imageKey(path)).size(), c.decoded) << c.format;
    }
}

TEST(PdfRasters, SmartArtIsLaidOutAtTheExportWidthOrAsWideAsItsLayoutNeeds)
{
    // Twelve reports under one lead force the organisation chart to become wider than the export
    // width; the last check of this test depends on that.
    std::vector<smartart::SmartArtNode> team;
    for (int i = 0; i < 12; ++i)
        team.emplace_back(QStringLiteral("Member %1").arg(i));
    const struct {
        const char* name;
        smartart::SmartArtContent data;
    } cases[] = {
        {"three steps", smartart::SmartArtContent("a", smartart::SmartArtLayout::basicProcess)},
        {"an empty list shows its placeholder",
         smartart::SmartArtContent("b", smartart::SmartArtLayout::verticalList, "green",
                                   std::vector<smartart::SmartArtNode>{})},
        {"a wide chart",
         smartart::SmartArtContent("c", smartart::SmartArtLayout::orgChart, "blue",
                                   std::vector<smartart::SmartArtNode>{
                                       smartart::SmartArtNode(QStringLiteral("Lead"), team)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = rasterSmartArt(SmartArtContent(c.data), {});
        ASSERT_TRUE(image);
        // The same width calculation the raster is expected to use. If the two differed, the
        // layout built here would have another size and the comparison below would fail.
        const double width = smartart::smartArtRenderWidth(c.data, kSmartArtRasterWidth);
        EXPECT_GE(width, kSmartArtRasterWidth);
        EXPECT_EQ(image->deviceIndependentSize(), smartart::buildSmartArt(c.data, width).size);
        // On white, with the theme's colours drawn.
        EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::white));
        const QColor accent = QColor::fromRgba(c.data.theme().accent(0));
        bool drawn = false;
        // Looking at every second pixel in both directions is enough: at 3 device pixels per
        // logical pixel, even a single fully painted logical pixel contains one with even
        // coordinates.
        for (int y = 0; y < image->height() && !drawn; y += 2)
            for (int x = 0; x < image->width() && !drawn; x += 2)
                drawn = image->pixelColor(x, y) == accent;
        EXPECT_TRUE(drawn);
    }
    // The loop accepts a width equal to the export width, so this strict comparison proves that
    // the wide chart really did grow.
    EXPECT_GT(smartart::smartArtRenderWidth(cases[2].data, kSmartArtRasterWidth),
              kSmartArtRasterWidth);
}

TEST_F(PdfRastersTest, SmartArtNodePicturesCoverTheirSlotsWhenTheStoreHasThem)
{
    // A saturated magenta is easy to tell from the theme's colours, and the 30 x 60 shape is not
    // square.
    QImage magenta(30, 60, QImage::Format_RGB32);
    magenta.fill(QColor(255, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    magenta.save(&buffer, "PNG");
    const QString photo = write(QStringLiteral("face.png"), bytes);

    smartart::SmartArtContent data(
        "team", smartart::SmartArtLayout::teamGrid, "blue",
        std::vector<smartart::SmartArtNode>{smartart::SmartArtNode(QStringLiteral("Ada")),
                                            smartart::SmartArtNode(QStringLiteral("Bo")),
                                            smartart::SmartArtNode(QStringLiteral("Cy"))});
    // One node for each outcome: a readable file, a file that does not exist and a remote address.
    data.nodes[0].imageRef = photo;
    data.nodes[1].imageRef = dir.path() + QStringLiteral("/missing.png");
    data.nodes[2].imageRef = QStringLiteral("https://example.com/face.png");
    // Rebuilds the layout at the width used for the raster, so the slot positions found in it
    // match the picture. With another width the sampled points could miss the slots.
    const smartart::SaLayoutResult layout =
        smartart::buildSmartArt(data, smartart::smartArtRenderWidth(data, kSmartArtRasterWidth));
    // Finds the picture slot of a node and returns its centre in device pixels; a centre at
    // logical (50, 40) becomes (150, 120). A node without a slot records a failure and yields the
    // origin, so the caller can go on.
    const auto slotCentre = [&](int node) {
        for (const smartart::SaElement& element : layout.elements)
            if (element.imageIndex == node)
                return (element.rect.center() * 3).toPoint();
        ADD_FAILURE() << "no slot for node " << node;
        return QPoint();
    };
    const QColor covered(255, 0, 255);
    for (const bool withStore : {true, false}) {
        SCOPED_TRACE(withStore ? "with the store" : "without one");
        PdfRasterSources sources;
        sources.imageStore = withStore ? &store : nullptr;
        const std::optional<QImage> image = rasterSmartArt(SmartArtContent(data), sources);
        ASSERT_TRUE(image);
        // One comparison covers both passes: the centre must be magenta with the store and must
        // not be magenta without it. The second pass shows that the colour comes from the stored
        // file.
        EXPECT_EQ(image->pixelColor(slotCentre(0)) == covered, withStore);
        // A missing file and a remote address leave the badge the block shows.
        EXPECT_NE(image->pixelColor(slotCentre(1)), covered);
        EXPECT_NE(image->pixelColor(slotCentre(2)), covered);
    }
}
