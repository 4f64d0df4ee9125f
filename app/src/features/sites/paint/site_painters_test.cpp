/*
 * Renders the three painters into small off-screen images and checks single pixels, counts of
 * coloured pixels or whole images. paintedImage makes a transparent image, lets one painter draw
 * into an area of it and returns the result; areaPixel then reads it in area coordinates, while
 * strayPixels counts paint that left the area. Exact colours are compared where a fill must be
 * plain, leansTo and pixelsNear where antialiasing blends edges. The expected positions are worked
 * out by hand from kArea and from the ranges or shape sizes, so changing one of these means
 * recalculating them. The last tests use unusable areas and extreme numbers.
 */
#include "site_painters.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace tavora::sites {
namespace {

using notes::DiagramShape;
using notes::GraphContent;
using notes::Point;
using notes::ShapeType;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The painted area sits inside a larger transparent image so that stray paint shows.
const QRect kArea(30, 30, 200, 100);

// A QImage made from a size holds uninitialised pixels, so the fill is needed: the tests take a
// pixel value of 0 as untouched. The default size leaves 30 pixels on each side of kArea (260 -
// 230 and 160 - 130).
QImage blankImage(QSize size = QSize(260, 160))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Works for any class with a matching paint(), so the painters need no common base.
template <typename Painter>
QImage paintedImage(const Painter& painter, QRectF area = kArea, QSize size = QSize(260, 160))
{
    QImage image = blankImage(size);
    QPainter canvas(&image);
    painter.paint(canvas, area);
    // Painting ends before the image is handed out, so no active painter still refers to it.
    canvas.end();
    return image;
}

// The pixel at a point given in area coordinates.
QColor areaPixel(const QImage& image, double x, double y)
{
    // The cast drops the fraction. Area pixel (0, 0) is image pixel (30, 30), and the last one
    // inside the area is (199, 99).
    return image.pixelColor(kArea.x() + static_cast<int>(x), kArea.y() + static_cast<int>(y));
}

double colourDistance(const QColor& a, const QColor& b)
{
    // Adds up the differences of the four channels, from 0 for equal colours to 4 * 255 = 1020.
    // Alpha counts too, so transparent black is 255 away from opaque black.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue()) + std::abs(a.alpha() - b.alpha());
}

// Antialiased lines blend into what lies below: the pixel is clearly nearer to `target`
// than the colour beneath it was.
bool leansTo(const QColor& pixel, QRgb target, QRgb beneath)
{
    // For red over the aurora tint 0xFFE9EDFF the starting distance is 22 + 237 + 255 = 514, so a
    // pixel passes below about 308. An even blend, at about 257, passes; the untouched tint does
    // not.
    const QColor t = QColor::fromRgba(target);
    return colourDistance(pixel, t) < 0.6 * colourDistance(QColor::fromRgba(beneath), t);
}

int strayPixels(const QImage& image, const QRect& area)
{
    int stray = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // QRect::contains includes the border pixels, for kArea x 30 to 229 and y 30 to 129.
            // Even a faint trace outside counts, since only 0 means untouched.
            if (!area.contains(x, y) && image.pixel(x, y) != 0)
                ++stray;
        }
    }
    return stray;
}

// Searches the whole image, so a result of 0 rules the colour out everywhere. The default of 40
// accepts nearly pure pixels only; 200 also takes in partly covered edge pixels.
int pixelsNear(const QImage& image, QRgb colour, double within = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (colourDistance(image.pixelColor(x, y), QColor::fromRgba(colour)) <= within)
                ++count;
        }
    }
    return count;
}

// x from -10 to 10 over the width, y from -5 to 5 over the height.
void setPlainRanges(GraphContent& graph)
{
    // This gives 10 pixels per unit in both directions, with the data origin at (100, 50). Both
    // axes then lie on grid lines, which is why tests using these ranges name the outline or axis
    // colour as the one beneath a curve.
    graph.xMin = -10;
    graph.xMax = 10;
    graph.yMin = -5;
    graph.yMax = 5;
}

notes::PlotFunction plotted(const QString& expression, notes::Argb colour)
{
    notes::PlotFunction function;
    function.expression = expression;
    function.color = colour;
    return function;
}

// Initialised before main by a function in another source file. That function reads only
// constants, so the order in which the files are initialised does not matter.
const StudySiteThemeSpec kTheme = studySiteTheme(studysite::StudySiteThemeId::aurora);
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

// ----- graph -----

// Ranges chosen so that the axes (x = 75, y = 75) fall between grid lines.
void setOffGridRanges(GraphContent& graph)
{
    // Spans of 20 and 10 units keep 10 pixels per unit. x = 0 lies 7.5 * 10 = 75 from the left and
    // y = 0 lies 7.5 * 10 = 75 from the top, while grid lines fall on multiples of 20 and 10.
    graph.xMin = -7.5;
    graph.xMax = 12.5;
    graph.yMin = -2.5;
    graph.yMax = 7.5;
}

TEST(SiteGraphPainter, FillsTheAreaWithGridAxesAndCurvesInTheirColours)
{
    GraphContent graph(QStringLiteral("g"));
    setOffGridRanges(graph);
    graph.functions.push_back(plotted(QStringLiteral("3"), kRed));
    const QImage image = paintedImage(StudySiteGraphPainter(graph, kTheme));

    EXPECT_EQ(strayPixels(image, kArea), 0);
    // (10, 5) is halfway to the first grid lines at x = 20 and y = 10, and (199, 99) is the last
    // pixel inside, so both must show the bare background.
    EXPECT_EQ(areaPixel(image, 10, 5).rgba(), kTheme.surfaceTint);
    EXPECT_EQ(areaPixel(image, 199, 99).rgba(), kTheme.surfaceTint);
    // Grid every tenth of the area, whatever the ranges.
    EXPECT_TRUE(leansTo(areaPixel(image, 20, 5), kTheme.outline, kTheme.surfaceTint));
    EXPECT_TRUE(leansTo(areaPixel(image, 10, 90), kTheme.outline, kTheme.surfaceTint));
    EXPECT_TRUE(leansTo(areaPixel(image, 100, 5), kTheme.outline, kTheme.surfaceTint));
    // Axes through the data origin.
    EXPECT_TRUE(leansTo(areaPixel(image, 75, 85), kTheme.mutedText, kTheme.surfaceTint));
    // Each axis is probed between the grid lines that cross it: x = 150 lies between 140 and 160,
    // and y = 85 above lies between 80 and 90.
    EXPECT_TRUE(leansTo(areaPixel(image, 150, 75), kTheme.mutedText, kTheme.surfaceTint));
    // y = 3 lies at 45 of 100 from the top.
    EXPECT_TRUE(leansTo(areaPixel(image, 55, 45), kRed, kTheme.surfaceTint));
    // The same column 20 pixels below the curve is bare, so the red above comes from a line and
    // not from a filled region.
    EXPECT_EQ(areaPixel(image, 55, 65).rgba(), kTheme.surfaceTint);
}

TEST(SiteGraphPainter, AnAxisOutsideTheRangeIsLeftOutButTheGridStays)
{
    GraphContent graph(QStringLiteral("g"));
    setOffGridRanges(graph);
    const QImage withAxes = paintedImage(StudySiteGraphPainter(graph, kTheme));
    graph.xMin = 5;
    graph.xMax = 15;
    graph.yMin = 1;
    graph.yMax = 9;
    const QImage image = paintedImage(StudySiteGraphPainter(graph, kTheme));
    // The first count proves that pixelsNear can find an axis at this tolerance; without it the 0
    // for the second image would show nothing.
    EXPECT_GT(pixelsNear(withAxes, kTheme.mutedText), 0);
    EXPECT_EQ(pixelsNear(image, kTheme.mutedText), 0);
    // These are the spots where the axes ran under the first ranges. No grid line passes through
    // them, so they are plain again.
    EXPECT_EQ(areaPixel(image, 75, 85).rgba(), kTheme.surfaceTint);
    EXPECT_EQ(areaPixel(image, 150, 75).rgba(), kTheme.surfaceTint);
    EXPECT_TRUE(leansTo(areaPixel(image, 20, 5), kTheme.outline, kTheme.surfaceTint));
}

TEST(SiteGraphPainter, MapsValuesAndEmptyRangesToTheCentreLines)
{
    GraphContent graph(QStringLiteral("g"));
    setPlainRanges(graph);
    const StudySiteGraphPainter painter(graph, kTheme);
    EXPECT_DOUBLE_EQ(painter.mapX(200, -10), 0);
    EXPECT_DOUBLE_EQ(painter.mapX(200, 0), 100);
    EXPECT_DOUBLE_EQ(painter.mapY(100, 5), 0);
    EXPECT_DOUBLE_EQ(painter.mapY(100, -5), 100);

    // With equal limits the span is 0 and a plain mapping would divide by it. Whatever the value,
    // the result is half the width or height.
    graph.xMax = graph.xMin;
    graph.yMax = graph.yMin;
    const StudySiteGraphPainter flat(graph, kTheme);
    EXPECT_DOUBLE_EQ(flat.mapX(200, 123), 100);
    EXPECT_DOUBLE_EQ(flat.mapY(100, -7), 50);
}

TEST(SiteGraphPainter, BreaksCurvesWhereTheyHaveNoValueOrLeaveTheBand)
{
    struct Case {
        const char* expression;
        double x, y; // a point in area coordinates
        bool onCurve;
    };
    // Taking kSamples = 221 evenly spaced values with both ends included, neighbours are 20 / 220,
    // about 0.091, apart. One falls on x = 0 and the next on 0.0909, so the pole at 0.0455 sits
    // midway and no sample hits it. The point (103, 10) stands for x = 0.3, y = 4, close to where
    // 1/x reaches 4 at x = 0.25.
    const Case cases[] = {
        // 1/x has no value at 0: the two branches are not joined across the centre.
        {"1/x", 100, 30, false},
        {"1/x", 103, 10, true},
        // Beyond twice the range the curve is cut: the samples on either side of the pole
        // (-110 and 110) are not joined across the area.
        {"5/(x-0.0455)", 100, 30, false},
        {"5/(x-0.0455)", 100, 60, false},
        {"5/(x-0.0455)", 110, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        GraphContent graph(QStringLiteral("g"));
        setPlainRanges(graph);
        graph.functions.push_back(plotted(QString::fromLatin1(c.expression), kRed));
        const QImage image = paintedImage(StudySiteGraphPainter(graph, kTheme));
        EXPECT_EQ(strayPixels(image, kArea), 0);
        const QColor pixel = areaPixel(image, c.x, c.y);
        EXPECT_EQ(leansTo(pixel, kRed, kTheme.surfaceTint), c.onCurve)
            << pixel.name().toStdString();
    }
}

TEST(SiteGraphPainter, SkipsHiddenBlankAndUnparsableFunctionsButDrawsTheRest)
{
    GraphContent graph(QStringLiteral("g"));
    setPlainRanges(graph);
    // The three functions to be skipped are blue and come first, so a painter that stopped at a
    // bad one would also lose the red curve.
    notes::PlotFunction hidden = plotted(QStringLiteral("3"), kBlue);
    hidden.visible = false;
    graph.functions.push_back(hidden);
    graph.functions.push_back(plotted(QStringLiteral("   "), kBlue));
    graph.functions.push_back(plotted(QStringLiteral("3 +* ("), kBlue));
    graph.functions.push_back(plotted(QStringLiteral("a"), kRed));
    graph.parameters.insert(QStringLiteral("a"), 3);
    const QImage image = paintedImage(StudySiteGraphPainter(graph, kTheme));
    EXPECT_EQ(pixelsNear(image, kBlue), 0);
    // The parameter makes the curve y = 3, which lies (5 - 3) * 10 = 20 from the top. That is a
    // grid line, hence the outline colour beneath.
    EXPECT_TRUE(leansTo(areaPixel(image, 55, 20), kRed, kTheme.outline));
}

TEST(SiteGraphPainter, SeriesShowDotsAndALineOnlyWhenAsked)
{
    for (bool showLine : {false, true}) {
        SCOPED_TRACE(showLine);
        GraphContent graph(QStringLiteral("g"));
        setPlainRanges(graph);
        notes::GraphSeries series;
        series.color = kBlue;
        series.showLine = showLine;
        series.showDots = false; // dots are drawn anyway on a site
        series.points = {{-5, 2}, {5, 2}};
        graph.dataSeries.push_back(series);
        notes::GraphSeries single;
        single.color = kGreen;
        single.showLine = true;
        single.points = {{0, 0}};
        graph.dataSeries.push_back(single);
        const QImage image = paintedImage(StudySiteGraphPainter(graph, kTheme));
        // (-5, 2) maps to x = (-5 + 10) * 10 = 50 and y = (5 - 2) * 10 = 30; (5, 2) maps to (150,
        // 30).
        EXPECT_TRUE(leansTo(areaPixel(image, 50, 30), kBlue, kTheme.outline));
        EXPECT_TRUE(leansTo(areaPixel(image, 150, 30), kBlue, kTheme.outline));
        // x = 90 lies between the two dots and off the vertical grid lines, so only the joining
        // line can turn it blue.
        EXPECT_EQ(leansTo(areaPixel(image, 90, 30), kBlue, kTheme.outline), showLine);
        // A single point has nothing to join but still gets its dot, here at the crossing of the
        // two axes.
        EXPECT_TRUE(leansTo(areaPixel(image, 100, 50), kGreen, kTheme.mutedText));
    }
}

// ----- diagram -----

DiagramShape shapeOf(ShapeType type, double x, double y, double w, double h)
{
    DiagramShape shape;
    shape.type = type;
    shape.x = x;
    shape.y = y;
    shape.width = w;
    shape.height = h;
    shape.stroke = kBlue;
    shape.strokeWidth = 2;
    return shape;
}

TEST(SiteDiagramPainter, CentresTheScaledDiagramAndFillsBeforeOutlining)
{
    // 100 x 50 scales by min(176/100, 76/50) = 1.52 to 152 x 76, centred at (24, 12).
    for (ShapeType type : {ShapeType::rectangle, ShapeType::ellipse, ShapeType::text}) {
        DiagramShape box = shapeOf(type, 0, 0, 100, 50);
        box.fill = kGreen;
        // The 176 and 76 above are the area less 12 on each side. The left offset is (200 - 152) /
        // 2 = 24 and the top one (100 - 76) / 2 = 12.
        const QImage image = paintedImage(StudySiteDiagramPainter({box}, Qt::black));
        EXPECT_EQ(strayPixels(image, kArea), 0);
        EXPECT_EQ(areaPixel(image, 100, 50).rgba(), kGreen);
        EXPECT_EQ(areaPixel(image, 10, 50).rgba(), 0u);
        EXPECT_EQ(areaPixel(image, 190, 50).rgba(), 0u);
        // Pixels 24 and 175 lie just inside the left and right edges, where the fill reaches too.
        // The pen is 2 * 1.52 = 3.04 wide and extends 1.52 inwards, so blue here means that the
        // outline was drawn over the fill.
        EXPECT_TRUE(leansTo(areaPixel(image, 24, 50), kBlue, 0));
        EXPECT_TRUE(leansTo(areaPixel(image, 175, 50), kBlue, 0));
    }
}

TEST(SiteDiagramPainter, NegativeSizesDrawTheSameNormalisedShape)
{
    // Both shapes cover x 0 to 100 and y 0 to 50; the second starts at the opposite corner. The
    // images must match pixel for pixel.
    DiagramShape forward = shapeOf(ShapeType::rectangle, 0, 0, 100, 50);
    DiagramShape backward = shapeOf(ShapeType::rectangle, 100, 50, -100, -50);
    forward.fill = backward.fill = kGreen;
    EXPECT_EQ(paintedImage(StudySiteDiagramPainter({forward}, Qt::black)),
              paintedImage(StudySiteDiagramPainter({backward}, Qt::black)));
}

TEST(SiteDiagramPainter, LinesRunFromTheStartPointAndArrowsAddAHead)
{
    // From (0, 50) up to (100, 0): in the area from (24, 88) to (176, 12).
    const DiagramShape line = shapeOf(ShapeType::line, 0, 50, 100, -50);
    const QImage lineImage = paintedImage(StudySiteDiagramPainter({line}, Qt::black));
    // A quarter of the way along, the line is at (24 + 38, 88 - 19) = (62, 69). The next check
    // takes the mirrored point on the other diagonal, which would be hit if the negative height
    // were normalised as it is for boxes.
    EXPECT_TRUE(leansTo(areaPixel(lineImage, 62, 69), kBlue, 0));
    EXPECT_EQ(areaPixel(lineImage, 62, 31).rgba(), 0u);

    DiagramShape arrow = line;
    arrow.type = ShapeType::arrow;
    const QImage arrowImage = paintedImage(StudySiteDiagramPainter({arrow}, Qt::black));
    // The wide tolerance counts partly covered pixels too, since much of a slanted line or head is
    // antialiased edge.
    EXPECT_GT(pixelsNear(arrowImage, kBlue, 200), pixelsNear(lineImage, kBlue, 200));
    // The head is drawn back from the end point, so the start looks the same.
    EXPECT_EQ(areaPixel(arrowImage, 30, 84), areaPixel(lineImage, 30, 84));
    // Lines carry no label even with text.
    arrow.text = QStringLiteral("Label");
    // The label colour is red, so text drawn on the arrow would make the images differ.
    EXPECT_EQ(paintedImage(StudySiteDiagramPainter({arrow}, kRed)), arrowImage);
}

TEST(SiteDiagramPainter, LabelsAreCentredAndWrappedToAtMostFourLines)
{
    DiagramShape box = shapeOf(ShapeType::rectangle, 0, 0, 100, 50);
    box.text = QStringLiteral("Hi");
    const QImage image = paintedImage(StudySiteDiagramPainter({box}, kRed));
    EXPECT_GT(pixelsNear(image, kRed, 200), 0);

    // A box of width 10 still wraps to 20; 40 words fill only four lines.
    const QRect tall(10, 10, 300, 1000);
    // The tall area leaves 276 x 976 inside its margins, so the scale is min(27.6, 1.084) = 1.084:
    // the height decides, and the box ends up only about 11 pixels wide.
    DiagramShape narrow = shapeOf(ShapeType::rectangle, 0, 0, 10, 900);
    narrow.text = QStringLiteral("word ").repeated(40);
    const QImage labelled =
        paintedImage(StudySiteDiagramPainter({narrow}, kRed), tall, QSize(320, 1020));
    EXPECT_EQ(strayPixels(labelled, tall), 0);
    int firstRow = -1, lastRow = -1;
    // Finds the first and last rows with a reddish pixel. The blue outline is 510 away from red,
    // so it does not count as label.
    for (int y = 0; y < labelled.height(); ++y) {
        for (int x = 0; x < labelled.width(); ++x) {
            if (colourDistance(labelled.pixelColor(x, y), QColor::fromRgba(kRed)) < 200) {
                firstRow = firstRow < 0 ? y : firstRow;
                lastRow = y;
                break;
            }
        }
    }
    // The bounds below assume labels in a bold 13 pixel font, enlarged by the diagram's scale. The
    // 276 and 976 are the sides of the area less 24.
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    const double scale = std::min(276.0 / 10, 976.0 / 900);
    const double lineHeight = QFontMetricsF(font).height() * scale;
    ASSERT_GE(firstRow, 0);
    // Four lines span three line steps plus the height of the letters. The limits of 2.5 and 4.5
    // leave room for differences between fonts, and the last check allows one line of offset from
    // the centre.
    EXPECT_GT(lastRow - firstRow, 2.5 * lineHeight);
    EXPECT_LT(lastRow - firstRow, 4.5 * lineHeight);
    EXPECT_NEAR((firstRow + lastRow) / 2.0, tall.center().y(), lineHeight);
}

TEST(SiteDiagramPainter, TinyShapesUseTheLargestScale)
{
    // A 1 x 1 box is scaled by 2 (not 76), centred: a 2 x 2 box with a pen of 4.
    DiagramShape tiny = shapeOf(ShapeType::rectangle, 7, 7, 1, 1);
    const QImage image = paintedImage(StudySiteDiagramPainter({tiny}, Qt::black));
    // The box covers 99 to 101 across and 49 to 51 down, and the pen reaches 2 further, to 103 and
    // 53. The pixels at 106 and 56 are therefore clear, which they would not be at the scale of 76
    // that fits the area.
    EXPECT_TRUE(leansTo(areaPixel(image, 100, 50), kBlue, 0));
    EXPECT_EQ(areaPixel(image, 106, 50).rgba(), 0u);
    EXPECT_EQ(areaPixel(image, 100, 56).rgba(), 0u);

    for (ShapeType type : {ShapeType::rectangle, ShapeType::ellipse, ShapeType::line,
                           ShapeType::arrow, ShapeType::text}) {
        // A shape of zero size gives no extent to divide the area by, so the scale cannot come
        // from a plain division.
        DiagramShape point = shapeOf(type, 5, 5, 0, 0);
        point.text = QStringLiteral("Label");
        const QImage pointImage = paintedImage(StudySiteDiagramPainter({point}, kRed));
        EXPECT_EQ(strayPixels(pointImage, kArea), 0);
    }
}

// ----- drawing -----

TEST(SiteDrawingPainter, StrokesTwoOrMorePointsInTheInkColour)
{
    // Stroke points are area coordinates and are not scaled to fit. The single point and the empty
    // stroke stand beside a real one to show that they are passed over without stopping the rest.
    const QImage image = paintedImage(
        StudySiteDrawingPainter({{{10, 50}, {190, 50}}, {{100, 10}}, {}}, QColor(kRed)));
    EXPECT_EQ(strayPixels(image, kArea), 0);
    EXPECT_TRUE(leansTo(areaPixel(image, 100, 50), kRed, 0));
    EXPECT_EQ(areaPixel(image, 100, 10).rgba(), 0u);

    // The entire image stays transparent, so this painter lays down no background of its own,
    // unlike the graph painter.
    EXPECT_EQ(paintedImage(StudySiteDrawingPainter({{{100, 10}}}, QColor(kRed))), blankImage());
}

// ----- hostile input -----

TEST(SitePainters, UnusableAreasDrawNothing)
{
    // All three painters get content that is visible in a usable area, so a blank image can only
    // come from the area.
    GraphContent graph(QStringLiteral("g"));
    setPlainRanges(graph);
    graph.functions.push_back(plotted(QStringLiteral("x"), kRed));
    const StudySiteGraphPainter graphPainter(graph, kTheme);
    const StudySiteDiagramPainter diagramPainter({shapeOf(ShapeType::rectangle, 0, 0, 10, 10)},
                                                 Qt::black);
    const StudySiteDrawingPainter drawingPainter({{{0, 0}, {50, 50}}}, Qt::black);
    // Zero, negative, not-a-number and infinite values are spread over position and size, because
    // a check of the size alone would let a bad x or y through.
    const QRectF areas[] = {QRectF(30, 30, 0, 0),     QRectF(30, 30, -50, 40),
                            QRectF(30, 30, 50, -40),  QRectF(30, 30, kNan, 50),
                            QRectF(kNan, 30, 50, 50), QRectF(30, 30, kInf, 50),
                            QRectF(30, -kInf, 50, 50)};
    const QImage blank = blankImage();
    for (const QRectF& area : areas) {
        SCOPED_TRACE(area.width());
        EXPECT_EQ(paintedImage(graphPainter, area), blank);
        EXPECT_EQ(paintedImage(diagramPainter, area), blank);
        EXPECT_EQ(paintedImage(drawingPainter, area), blank);
    }
}

TEST(SitePainters, HostileContentNeverDrawsOutsideTheArea)
{
    // 1e300 is finite, so a test for finite values does not catch it, though sums and products of
    // it can overflow. 1e7 is ordinary arithmetic but far beyond the area, and 0 gives empty
    // extents.
    const double hostile[] = {kNan, kInf, -kInf, 1e300, -1e300, 1e7, 0};
    for (double v : hostile) {
        SCOPED_TRACE(v);
        GraphContent graph(QStringLiteral("g"));
        setPlainRanges(graph);
        // For 1e300 and 1e7 the lower limit ends up above xMax = 10, so the range is reversed as
        // well as huge.
        graph.xMin = v;
        graph.functions.push_back(plotted(QStringLiteral("a*x"), kRed));
        graph.functions.push_back(plotted(QStringLiteral("1/0"), kRed));
        // Far longer than kSitePaintMaxExpressionLength.
        graph.functions.push_back(plotted(QStringLiteral("x").repeated(100000), kRed));
        graph.parameters.insert(QStringLiteral("a"), v);
        notes::GraphSeries series;
        series.showLine = true;
        series.points = {{v, v}, {0, v}, {v, 0}, {1, 1}, {-v, -v}};
        graph.dataSeries.push_back(series);
        EXPECT_EQ(strayPixels(paintedImage(StudySiteGraphPainter(graph, kTheme)), kArea), 0);
        // The second graph keeps a usable x range, so a bad y range is met on its own.
        GraphContent yHostile(QStringLiteral("g"));
        setPlainRanges(yHostile);
        yHostile.yMax = v;
        yHostile.dataSeries.push_back(series);
        yHostile.functions.push_back(plotted(QStringLiteral("x"), kRed));
        EXPECT_EQ(strayPixels(paintedImage(StudySiteGraphPainter(yHostile, kTheme)), kArea), 0);

        std::vector<DiagramShape> shapes;
        for (ShapeType type : {ShapeType::rectangle, ShapeType::ellipse, ShapeType::line,
                               ShapeType::arrow, ShapeType::text}) {
            DiagramShape shape = shapeOf(type, v, 0, 10, v);
            shape.strokeWidth = v;
            shape.text = QStringLiteral("x").repeated(50000);
            shapes.push_back(shape);
            // Each extreme shape is followed by a plain one of the same type. They share one scale
            // and offset, so the extreme one must not push the plain one out of the area.
            shapes.push_back(shapeOf(type, 0, 0, 20, 20));
        }
        EXPECT_EQ(strayPixels(paintedImage(StudySiteDiagramPainter(shapes, kRed)), kArea), 0);

        // (500, 500) and (-40, 90) are ordinary numbers outside the 200 x 100 area, so this stroke
        // has to be clipped even when v is harmless.
        const StudySiteDrawingPainter drawing({{{v, v}, {0, 0}, {500, 500}, {v, 0}, {-40, 90}}},
                                              QColor(kRed));
        EXPECT_EQ(strayPixels(paintedImage(drawing), kArea), 0);
    }
}

} // namespace
} // namespace tavora::sites
