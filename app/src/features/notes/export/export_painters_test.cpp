/*
 * Builds small drawings, diagrams and ink pages in memory, turns them into images through the
 * raster functions and checks the image size and a few chosen pixels. The expected numbers follow
 * from one sum: the extent of the points plus 24 gives the canvas, the canvas times 3 gives the
 * image, and a point lies on the canvas at its own place plus the offset. Two tests make no image
 * and check the canvas sums and the label layout directly.
 */
#include <QPainter>
#include <gtest/gtest.h>

#include "export_painters.h"

using namespace tavora::notes;
using namespace tavora::notes::exporting;

namespace {

bool isDarkAtLogical(const QImage& image, QPointF logical)
{
    // The point is in canvas coordinates, with the offset already added; times 3 it is rounded to
    // the nearest pixel, so (94.7, 2.9) reads pixel (284, 9).
    const QColor c = image.pixelColor((logical * 3).toPoint());
    return c.lightness() < 128;
}

DiagramShape exportShape(ShapeType type, double x, double y, double w, double h)
{
    DiagramShape s;
    s.type = type;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    return s;
}

} // namespace

TEST(ExportBounds, CanvasHoldsThePointsWithAMargin)
{
    struct Case {
        std::vector<Point> points;
        QSizeF size;
        QPointF offset;
    };
    const double nan = qQNaN();
    // First case: x runs from 10 to 110, so the width is 100 + 24 = 124 and the x offset is 12 -
    // 10 = 2.
    const Case cases[] = {
        {{{10, 10}, {110, 60}}, {124, 74}, {2, 2}},
        {{{50, 50}}, {24, 24}, {-38, -38}},
        {{}, {300, 200}, {12, 12}},
        {{{-20, 5}, {0, -5}}, {44, 34}, {32, 17}},
        // Coordinates that are not finite are no place at all.
        {{{nan, 3}, {10, 10}, {qInf(), 0}}, {24, 24}, {2, 2}},
        {{{nan, nan}}, {300, 200}, {12, 12}},
    };
    for (const Case& c : cases) {
        const ExportBounds bounds = ExportBounds::fromPoints(c.points);
        EXPECT_EQ(bounds.size, c.size);
        EXPECT_EQ(bounds.offset, c.offset);
    }
}

TEST(ExportPainters, DrawingRasterIsThreePixelsPerLogicalPixel)
{
    DrawingContent drawing("d");
    drawing.strokes = {{{10, 10}, {110, 60}}};
    const std::optional<QImage> image = rasterDrawing(drawing);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(372, 222));
    // The stroke runs from (12, 12) to (112, 62) on the canvas, on white.
    EXPECT_TRUE(isDarkAtLogical(*image, {62, 37}));
    EXPECT_EQ(image->pixelColor(3, 3), QColor(Qt::white));
}

TEST(ExportPainters, SinglePointIsADotAsWideAsTheStroke)
{
    DrawingContent drawing("d");
    drawing.strokes = {{{50, 50}}};
    const std::optional<QImage> image = rasterDrawing(drawing);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(72, 72));
    EXPECT_TRUE(isDarkAtLogical(*image, {12, 12}));
    // The dot has a radius of 2.5 / 2 = 1.25 around the canvas centre (12, 12), so a place 2 away
    // must not be dark.
    EXPECT_FALSE(isDarkAtLogical(*image, {12 + 2, 12}));
    EXPECT_FALSE(isDarkAtLogical(*image, {12, 12 - 2}));
}

TEST(ExportPainters, NothingToDrawGivesNoPicture)
{
    DrawingContent emptyStrokes("d");
    emptyStrokes.strokes = {{}, {}};
    EXPECT_FALSE(rasterDrawing(emptyStrokes));
    EXPECT_FALSE(rasterDiagram(DiagramContent("g")));
    DocumentPageData page("p", "Page");
    EXPECT_FALSE(rasterInk(page));
    // A stroke without points counts as nothing, though the list itself is no longer empty.
    page.inkStrokes.push_back({});
    EXPECT_FALSE(rasterInk(page));
}

TEST(ExportPainters, InkKeepsEachStrokesColourAndHighlighterIsDrawnLikeAPen)
{
    DocumentPageData page("p", "Page");
    page.inkStrokes.push_back({{{0, 0}, {100, 0}}, 0xFF0000FFu, 4, false});
    page.inkStrokes.push_back({{{0, 40}, {100, 40}}, 0xFFFFEB3Bu, 10, true});
    const std::optional<QImage> image = rasterInk(page);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(372, 192));
    EXPECT_EQ(image->pixelColor(QPoint(62, 12) * 3), QColor(Qt::blue));
    // Full colour across the whole width of the stroke: 10 wide, so 4 off the line too.
    EXPECT_EQ(image->pixelColor(QPoint(62, 52 + 4) * 3), QColor(0xFF, 0xEB, 0x3B));
}

TEST(ExportPainters, DiagramCanvasAndArrowHead)
{
    DiagramContent diagram("g");
    diagram.shapes = {exportShape(ShapeType::arrow, 0, 0, 100, 0)};
    const std::optional<QImage> image = rasterDiagram(diagram);
    ASSERT_TRUE(image);
    // The barbs do not widen the canvas: the points span 100 by 0, so it is 124 x 24.
    EXPECT_EQ(image->size(), QSize(372, 72));
    // Barbs from the tip (100, 0) to about (89.47, 5.75) and (89.47, -5.75), shifted by 12.
    EXPECT_TRUE(isDarkAtLogical(*image, QPointF(94.7, 2.9) + QPointF(12, 12)));
    EXPECT_TRUE(isDarkAtLogical(*image, QPointF(94.7, -2.9) + QPointF(12, 12)));
    // A line has no head.
    diagram.shapes[0].type = ShapeType::line;
    const std::optional<QImage> line = rasterDiagram(diagram);
    ASSERT_TRUE(line);
    EXPECT_FALSE(isDarkAtLogical(*line, QPointF(94.7, 2.9) + QPointF(12, 12)));
}

TEST(ExportPainters, FillLiesUnderTheOutline)
{
    struct Case {
        std::optional<Argb> fill;
        QColor inside;
    };
    const Case cases[] = {{std::nullopt, Qt::white}, {0xFF00FF00u, Qt::green}};
    for (const Case& c : cases) {
        DiagramShape box = exportShape(ShapeType::rectangle, 0, 0, 60, 40);
        box.fill = c.fill;
        box.stroke = 0xFFFF0000u;
        box.strokeWidth = 4;
        DiagramContent diagram("g");
        diagram.shapes = {box};
        const std::optional<QImage> image = rasterDiagram(diagram);
        ASSERT_TRUE(image);
        // The outline, 4 wide and centred on the edge, reaches 2 into the box, so 10 in from the
        // corner shows the fill or bare white.
        EXPECT_EQ(image->pixelColor(QPoint(12 + 10, 12 + 10) * 3), c.inside);
        // This pixel lies just inside the left edge, where a fill painted after the outline would
        // show green.
        EXPECT_EQ(image->pixelColor(QPoint(12, 12 + 20) * 3), QColor(Qt::red));
    }
}

TEST(ExportPainters, LabelWrapWidthFollowsTheShapeWidth)
{
    const QString words = QString(QStringLiteral("word ")).repeated(60);
    struct Case {
        double width;
        double wrapWidth;
    };
    // 8 is not above 10 and falls back to 200, -150 counts as 150, and NaN fails the comparison
    // and also gets 200.
    const Case cases[] = {{8, 200}, {-150, 150}, {100, 100}, {qQNaN(), 200}};
    for (const Case& c : cases) {
        DiagramShape s = exportShape(ShapeType::text, 0, 0, c.width, 20);
        s.text = words;
        const QSizeF size = DiagramExportPainter::labelSize(s);
        EXPECT_LE(size.width(), c.wrapWidth) << c.width;
        EXPECT_GT(size.width(), c.wrapWidth * 0.5) << c.width;
        EXPECT_GT(size.height(), 13 * 3) << c.width;
    }
    DiagramShape blank = exportShape(ShapeType::rectangle, 0, 0, 50, 50);
    blank.text = QStringLiteral("   ");
    EXPECT_TRUE(DiagramExportPainter::labelSize(blank).isEmpty());
}

TEST(ExportPainters, HostileShapesNeitherCrashNorGrowThePicture)
{
    DiagramContent diagram("g");
    DiagramShape far = exportShape(ShapeType::rectangle, 0, 0, 1e12, 1e12);
    DiagramShape nan = exportShape(ShapeType::ellipse, qQNaN(), 0, 10, 10);
    DiagramShape wide = exportShape(ShapeType::line, 0, 0, 10, 10);
    wide.strokeWidth = qInf();
    diagram.shapes = {nan, wide};
    const std::optional<QImage> image = rasterDiagram(diagram);
    ASSERT_TRUE(image);
    // (10 + 24) * 3 = 102: the ellipse has no finite corner and the endless line width is not
    // counted, so the line's 10 x 10 alone sets the size.
    EXPECT_EQ(image->size(), QSize(102, 102));
    diagram.shapes.push_back(far);
    // A canvas of about 1e12 a side is refused outright, and the picture of the other shapes goes
    // with it.
    EXPECT_FALSE(rasterDiagram(diagram));
}
