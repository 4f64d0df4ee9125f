/*
 * Paints graphs into an image in memory and judges the result by its pixels, at chosen places or
 * by comparing whole images. Each test starts from an empty graph without a grid and adds only
 * what it looks at. At 400 by 280 pixels the default window of -10 to 10 and -7 to 7 gives 20
 * pixels per unit, so (x, y) lands at column (x + 10) * 20 and row (7 - y) * 20. The fixed pixel
 * positions in the tests rest on these numbers and must change with them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "graph_painter.h"

namespace tavora::notes::canvas {
namespace {

constexpr Argb kRed = 0xFFFF0000u;
constexpr Argb kGreen = 0xFF00C000u;

QImage paintToImage(const ResolvedGraph& graph, std::optional<double> hoverX = std::nullopt,
                    QSize size = QSize(400, 280))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Starting from black makes pixels the painter leaves out count as non-white, so a missing
    // background fails the checks for white.
    image.fill(Qt::black);
    QPainter painter(&image);
    paintGraph(painter, QRectF(QPointF(0, 0), QSizeF(size)), graph, hoverX);
    painter.end();
    return image;
}

bool isReddish(QRgb c)
{
    // An edge pixel blended with white counts only when red covers more than about half of it: at
    // 50% green and blue are near 128, above the limit of 120.
    return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120;
}

int redInColumn(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += isReddish(image.pixel(x, y));
    return count;
}

int nonWhiteIn(const QImage& image, const QRect& area)
{
    int count = 0;
    // bottom() and right() of a QRect are inclusive, hence <=. The area must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

ResolvedGraph plainGraph()
{
    ResolvedGraph g;
    g.window = kDefaultGraphWindow;
    g.showGrid = false;
    return g;
}

ResolvedGraphFunction fn(GraphFunctionEval eval, Argb color = kRed)
{
    return ResolvedGraphFunction{QStringLiteral("f"), color, std::move(eval)};
}

TEST(GraphPainter, CurvesHaveGapsWhereTheFunctionIsUndefined)
{
    ResolvedGraph g = plainGraph();
    g.functions.push_back(fn([](double x) -> std::optional<double> {
        if (x < 0)
            return std::nullopt;
        return std::sqrt(x);
    }));
    const QImage image = paintToImage(g);
    // x = -5 is canvas x 100, x = 5 is canvas x 300.
    EXPECT_EQ(redInColumn(image, 100), 0);
    EXPECT_GT(redInColumn(image, 300), 0);
}

TEST(GraphPainter, PolesStartANewPieceInsteadOfAVerticalStroke)
{
    ResolvedGraph g = plainGraph();
    g.functions.push_back(fn([](double x) -> std::optional<double> { return std::tan(x); }));
    const QImage image = paintToImage(g, std::nullopt, QSize(400, 280));
    // The pole at pi/2 lies at canvas x 231.4; a connecting stroke would fill its column.
    const int pole = int(std::lround((M_PI / 2 + 10) / 20 * 400));
    // Takes the worst of columns 230 to 232, since rounding and line width may push a stroke
    // beside the exact pole. A connecting stroke would fill nearly all 280 rows; the limit is 140.
    int worst = 0;
    for (int x = pole - 1; x <= pole + 1; ++x)
        worst = std::max(worst, redInColumn(image, x));
    EXPECT_LT(worst, image.height() / 2);
    // Each branch is still drawn across the window's height.
    EXPECT_GT(redInColumn(image, 200), 0);
    // Column 251 is x = 2.55, where tan is about -0.67, on the branch after the pole.
    EXPECT_GT(redInColumn(image, pole + 20), 0);
}

TEST(GraphPainter, GridAndTickLabelsOnlyWhileTheGridIsOn)
{
    ResolvedGraph g = plainGraph();
    const QImage off = paintToImage(g);
    g.showGrid = true;
    const QImage on = paintToImage(g);
    // A grid line at x = 4 (canvas 280), away from the axes and labels.
    EXPECT_EQ(off.pixel(280, 40), qRgb(255, 255, 255));
    EXPECT_NE(on.pixel(280, 40), qRgb(255, 255, 255));
    // The tick labels under the x axis, between two grid lines.
    const QRect labelStrip(283, 142, 14, 10);
    // The strip starts two rows below the axis at row 140, so without labels it stays white.
    EXPECT_EQ(nonWhiteIn(off, labelStrip), 0);
    EXPECT_GT(nonWhiteIn(on, labelStrip), 0);
    // Both draw the axes.
    EXPECT_NE(off.pixel(200, 40), qRgb(255, 255, 255));
    EXPECT_NE(off.pixel(40, 140), qRgb(255, 255, 255));
}

TEST(GraphPainter, LabelsStayAtTheEdgesWhenTheOriginIsOutOfView)
{
    ResolvedGraph g = plainGraph();
    g.showGrid = true;
    // Zero lies outside both ranges: x = 0 would fall at column -200 and y = 0 at row 480, while
    // the scale stays 20 pixels per unit.
    g.window = GraphWindow{10, 30, 10, 24};
    const QImage image = paintToImage(g);
    // x labels at the bottom edge (py(0) below the plot), y labels at the left edge.
    EXPECT_GT(nonWhiteIn(image, QRect(3, 268, 10, 10)), 0);
    EXPECT_GT(nonWhiteIn(image, QRect(2, 100, 12, 60)), 0);
}

TEST(GraphPainter, NoOverlaysWithoutAPlottableFunction)
{
    ResolvedGraph g = plainGraph();
    const QImage plain = paintToImage(g);
    g.area = ResolvedGraphArea{1, 3, 4};
    g.tangent = ResolvedGraphTangent{0, 0, 1};
    g.roots = {{1, kRed}};
    g.intersections = {{2, 2}};
    EXPECT_EQ(paintToImage(g), plain);
}

TEST(GraphPainter, AFitNeedsTwoPoints)
{
    ResolvedGraph g = plainGraph();
    g.series.push_back(ResolvedGraphSeries{kGreen, {{2, 3}}, false, true, std::nullopt});
    const QImage dotOnly = paintToImage(g);
    // The fit is set by hand despite the single point, so the painter itself has to leave the line
    // out. The line y = x + 1 goes through (2, 3) and through (4, 5), added below.
    g.series.back().fit = ResolvedGraphFit{1, 1, 1};
    EXPECT_EQ(paintToImage(g), dotOnly);
    g.series.back().points.push_back({4, 5});
    EXPECT_NE(paintToImage(g), dotOnly);
}

TEST(GraphPainter, ABrokenWindowPaintsAsTheDefaultWindow)
{
    ResolvedGraph g = plainGraph();
    g.showGrid = true;
    g.functions.push_back(fn([](double x) -> std::optional<double> { return x; }));
    const QImage expected = paintToImage(g);
    // No width, no height and a NaN edge: mapping to pixels with these would divide by zero or
    // spread NaN.
    for (GraphWindow broken : {GraphWindow{3, 3, -7, 7}, GraphWindow{-10, 10, 2, 2},
                               GraphWindow{std::numeric_limits<double>::quiet_NaN(), 10, -7, 7}}) {
        g.window = broken;
        EXPECT_EQ(paintToImage(g), expected);
    }
}

TEST(GraphPainter, FarOffValuesAndTinyPlotsPaintWithoutTrouble)
{
    ResolvedGraph g = plainGraph();
    g.showGrid = true;
    g.functions.push_back(fn([](double x) -> std::optional<double> { return x * 1e300; }));
    g.series.push_back(ResolvedGraphSeries{kGreen,
                                           {{-1e300, 1e300}, {1e300, -1e300}},
                                           true,
                                           true,
                                           ResolvedGraphFit{1e300, -1e300, 0.5}});
    g.tangent = ResolvedGraphTangent{0, 0, 1e300};
    g.area = ResolvedGraphArea{-1e300, 1e300, 1e300};
    for (QSize size : {QSize(400, 280), QSize(10, 8), QSize(1, 1)}) {
        const QImage image = paintToImage(g, 0.5, size);
        // What matters is that painting returns at all, down to a single pixel. The hover at 0.5
        // lies inside even that plot.
        EXPECT_EQ(image.size(), size);
    }
}

TEST(GraphPainter, HoverDrawsTheTraceAndItsMarkers)
{
    ResolvedGraph g = plainGraph();
    // A constant keeps the curve at row 70, clear of the areas searched for the readout box, rows
    // 10 to 29.
    g.functions.push_back(fn([](double) -> std::optional<double> { return 3.5; }));
    const QImage without = paintToImage(g);
    const QImage with = paintToImage(g, 300.0);
    // The marker at (300, py(3.5) = 70) and a readout box at the top left.
    EXPECT_TRUE(isReddish(with.pixel(300, 70)));
    EXPECT_GT(nonWhiteIn(with, QRect(10, 10, 40, 20)), 0);
    EXPECT_EQ(nonWhiteIn(without, QRect(10, 10, 40, 20)), 0);
    // Near the left edge the box moves to the right edge.
    const QImage left = paintToImage(g, 5.0);
    EXPECT_EQ(nonWhiteIn(left, QRect(10, 10, 40, 20)), 0);
    EXPECT_GT(nonWhiteIn(left, QRect(350, 10, 40, 20)), 0);
    // Off the plot, no trace.
    EXPECT_EQ(paintToImage(g, 500.0), without);
}

} // namespace
} // namespace tavora::notes::canvas
