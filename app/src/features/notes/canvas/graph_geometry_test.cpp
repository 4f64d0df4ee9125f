/*
 * Checks the graph geometry functions with small tables of input and expected result, exact where
 * the arithmetic allows it and with a tolerance where rounding enters. Each function is tried on
 * ordinary values, on its thresholds and on broken input such as NaN, infinity, empty ranges and
 * overflow. Two tests work as properties instead: points survive being written and read back, and
 * a simplified curve stays close to the samples it dropped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph_geometry.h"

namespace tavora::notes::canvas {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GraphGeometry, GridStepFollowsTheOneTwoFiveSequence)
{
    // Pairs sit on either side of the thresholds: 14 and 15, 29 and 30, 69 and 70. The last four
    // ranges are zero, negative or not finite and take the fallback step of 1.
    const struct {
        double range;
        double step;
    } cases[] = {{20, 2}, {14, 1},  {10, 1},   {15, 2},     {29, 2},      {30, 5},
                 {69, 5}, {70, 10}, {121, 10}, {0.5, 0.05}, {1e-8, 1e-9}, {2e9, 2e8},
                 {0, 1},  {-5, 1},  {kNaN, 1}, {kInf, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // Compared with a few units of rounding allowed, because the step comes out of a logarithm
        // and a power.
        EXPECT_DOUBLE_EQ(niceGridStep(c.range), c.step);
    }
}

TEST(GraphGeometry, GridLinesAreMultiplesOfTheStepComputedByIndex)
{
    EXPECT_EQ(gridLines(-10, 10, 2), (std::vector<double>{-10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10}));
    // A step of 0.1 added up 30 times drifts off 3; by index the last line is 30 * 0.1.
    const std::vector<double> tenths = gridLines(0, 3, 0.1);
    ASSERT_EQ(tenths.size(), 31u);
    // Exact equality is intended: the function computes the same product of index and step.
    for (std::size_t k = 0; k < tenths.size(); ++k)
        EXPECT_EQ(tenths[k], double(k) * 0.1) << k;
    double added = 0;
    for (int k = 0; k < 30; ++k)
        added += 0.1;
    EXPECT_NE(added, tenths.back()); // the fault the index avoids
    // Zero is exactly zero, so its label can be told apart.
    const std::vector<double> around = gridLines(-0.3, 0.3, 0.1);
    EXPECT_NE(std::find(around.begin(), around.end(), 0.0), around.end());
}

TEST(GraphGeometry, GridLinesAreCappedAndRefuseBadInput)
{
    // A million steps fit in the range, but the result ends at the cap.
    EXPECT_EQ(gridLines(0, 1e6, 1).size(), std::size_t(kMaxGridLines));
    EXPECT_TRUE(gridLines(0, 10, 0).empty());
    EXPECT_TRUE(gridLines(0, 10, -1).empty());
    EXPECT_TRUE(gridLines(0, kInf, 1).empty());
    EXPECT_TRUE(gridLines(kNaN, 1, 1).empty());
    // The ends are reversed, which counts as no range at all.
    EXPECT_TRUE(gridLines(5, 1, 1).empty());
}

TEST(GraphGeometry, MappingPutsWorldYUpwardAndDoesNotClamp)
{
    // Both axes come to 20 pixels per unit here, which makes the numbers easy to follow: world (0,
    // 0) is the middle, (200, 140).
    const GraphMapping map{GraphWindow{-10, 10, -7, 7}, QSizeF(400, 280)};
    EXPECT_DOUBLE_EQ(map.px(-10), 0);
    EXPECT_DOUBLE_EQ(map.px(0), 200);
    // x = 20 lies ten units past the right edge, so 200 pixels beyond 400.
    EXPECT_DOUBLE_EQ(map.px(20), 600);
    EXPECT_DOUBLE_EQ(map.py(7), 0);
    EXPECT_DOUBLE_EQ(map.py(-7), 280);
    EXPECT_DOUBLE_EQ(map.py(0), 140);
    EXPECT_DOUBLE_EQ(map.py(14), -140);
    EXPECT_DOUBLE_EQ(map.worldX(100), -5);
}

// In the mixed cases one axis is broken and the other must come back unchanged, which shows that
// the axes do not affect each other. In the last case both are infinite and both are replaced.
TEST(GraphGeometry, BrokenWindowsBecomeTheDefaultAxisByAxis)
{
    const struct {
        GraphWindow in;
        GraphWindow out;
    } cases[] = {
        {{-10, 10, -7, 7}, {-10, 10, -7, 7}}, {{1, 3, 0, 5}, {1, 3, 0, 5}},
        {{2, 2, 0, 5}, {-10, 10, 0, 5}}, // zero width
        {{0, 5, 3, 3}, {0, 5, -7, 7}},   // zero height
        {{5, 1, 0, 1}, {-10, 10, 0, 1}}, // reversed
        {{kNaN, 1, 0, 1}, {-10, 10, 0, 1}},   {{0, kInf, -kInf, kInf}, {-10, 10, -7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.xMin);
        // Exact comparison: a window already inside the limits must not be changed even by
        // rounding.
        EXPECT_EQ(usableWindow(c.in), c.out);
    }
}

TEST(GraphGeometry, ZoomScalesAboutTheCentre)
{
    GraphWindow w = kDefaultGraphWindow;
    // Two steps of 0.8 multiply to 0.64, so the half-width goes from 10 to 6.4 and the half-height
    // from 7 to 4.48.
    w = zoomedWindow(zoomedWindow(w, 0.8), 0.8);
    EXPECT_NEAR(w.xMin, -6.4, 1e-12);
    EXPECT_NEAR(w.xMax, 6.4, 1e-12);
    EXPECT_NEAR(w.yMin, -4.48, 1e-12);
    EXPECT_NEAR(w.yMax, 4.48, 1e-12);
    // A window away from the origin shows that scaling is about its own centre, (5, 15), and not
    // about zero.
    w = zoomedWindow(GraphWindow{0, 10, 10, 20}, 1.25);
    EXPECT_DOUBLE_EQ(w.xMin, -1.25);
    EXPECT_DOUBLE_EQ(w.xMax, 11.25);
    EXPECT_DOUBLE_EQ(w.yMin, 8.75);
    EXPECT_DOUBLE_EQ(w.yMax, 21.25);
}

TEST(GraphGeometry, EndlessZoomStopsAtTheSpanLimits)
{
    GraphWindow in = kDefaultGraphWindow;
    GraphWindow out = kDefaultGraphWindow;
    // Far more steps than needed: the x span meets its lower limit after a little over 100 steps
    // in and its upper one after about 80 steps out. The rest check that it holds there.
    for (int i = 0; i < 2000; ++i) {
        in = zoomedWindow(in, 0.8);
        out = zoomedWindow(out, 1.25);
    }
    // The slack covers rounding, since the ends are rebuilt from a centre and a half span.
    EXPECT_GE(in.xMax - in.xMin, kMinGraphSpan * 0.999);
    EXPECT_GT(in.xMax, in.xMin);
    EXPECT_GT(in.yMax, in.yMin);
    EXPECT_LE(out.xMax - out.xMin, kMaxGraphSpan * 1.001);
    EXPECT_TRUE(std::isfinite(out.yMin) && std::isfinite(out.yMax));
    // Still a window whose grid is a handful of lines.
    EXPECT_LE(gridLines(in.xMin, in.xMax, niceGridStep(in.xMax - in.xMin)).size(), 30u);
}

TEST(GraphGeometry, PanMovesTheContentWithThePointerAndKeepsTheCentreFinite)
{
    // A drag right by a quarter of the width moves the window left by a quarter of its span.
    GraphWindow w = pannedWindow(kDefaultGraphWindow, QPointF(100, 70), QSizeF(400, 280));
    EXPECT_DOUBLE_EQ(w.xMin, -15);
    EXPECT_DOUBLE_EQ(w.xMax, 5);
    // Down by a quarter of the height moves the window up by a quarter of 14, that is 3.5.
    EXPECT_DOUBLE_EQ(w.yMin, -3.5);
    EXPECT_DOUBLE_EQ(w.yMax, 10.5);
    // A plot without size or a broken delta leaves the window.
    EXPECT_EQ(pannedWindow(kDefaultGraphWindow, QPointF(50, 50), QSizeF(0, 0)),
              kDefaultGraphWindow);
    // Each component is broken in its own way, so neither axis may move.
    EXPECT_EQ(pannedWindow(kDefaultGraphWindow, QPointF(kNaN, kInf), QSizeF(400, 280)),
              kDefaultGraphWindow);
    // Dragging on and on reaches the edge of the world, never infinity.
    w = GraphWindow{0, 1e9, 0, 1e9};
    // Each drag is 100000 plot widths, so the first one already hits the centre limit and the
    // others push against it.
    for (int i = 0; i < 100; ++i)
        w = pannedWindow(w, QPointF(-1e6, 1e6), QSizeF(10, 10));
    EXPECT_LE(std::abs((w.xMin + w.xMax) / 2), kMaxGraphCentre);
    EXPECT_LE(std::abs((w.yMin + w.yMax) / 2), kMaxGraphCentre);
    EXPECT_GT(w.xMax, w.xMin);
}

TEST(GraphGeometry, FitYPadsTheSampledRange)
{
    const auto square = [](double x) -> std::optional<double> { return x * x; };
    const auto range = fittedYRange(kDefaultGraphWindow, {square});
    ASSERT_TRUE(range);
    // The samples include x = 0 and both ends, so the values reach exactly 0 and 100 before the
    // padding of 10.5.
    EXPECT_DOUBLE_EQ(range->first, -10.5);
    EXPECT_DOUBLE_EQ(range->second, 110.5);
    const auto constant = [](double) -> std::optional<double> { return 3; };
    const auto undefined = [](double) -> std::optional<double> { return std::nullopt; };
    // A constant has no height to fit, so it gives none, just like a function with no values.
    EXPECT_FALSE(fittedYRange(kDefaultGraphWindow, {constant}));
    EXPECT_FALSE(fittedYRange(kDefaultGraphWindow, {undefined}));
    EXPECT_FALSE(fittedYRange(kDefaultGraphWindow, {}));
    // Values that overflow the padding give no window rather than an infinite one.
    const auto huge = [](double x) -> std::optional<double> { return x * 1e307; };
    EXPECT_FALSE(fittedYRange(kDefaultGraphWindow, {huge}));
}

TEST(GraphGeometry, NumbersAsText)
{
    const struct {
        double value;
        const char* tick;
        const char* shortest;
        const char* fixed2;
    } cases[] = {
        {-4, "-4", "-4", "-4.00"},         {0, "0", "0", "0.00"},
        {-0.0, "0", "0", "0.00"},          {0.5, "0.50", "0.5", "0.50"},
        {3.5, "3.50", "3.5", "3.50"},      {0.1, "0.10", "0.1", "0.10"},
        {1e-7, "0.00", "1e-7", "0.00"},    {1.5e-7, "0.00", "1.5e-7", "0.00"},
        {1e21, "1e+21", "1e+21", "1e+21"}, {123456.75, "123456.75", "123456.75", "123456.75"},
        {kNaN, "NaN", "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortest);
        EXPECT_EQ(graphTickLabel(c.value), QString::fromLatin1(c.tick));
        EXPECT_EQ(graphNumberText(c.value), QString::fromLatin1(c.shortest));
        EXPECT_EQ(graphFixed(c.value, 2), QString::fromLatin1(c.fixed2));
    }
    EXPECT_EQ(graphFixed(0.12345, 3), QStringLiteral("0.123"));
}

TEST(GraphGeometry, NumberFieldsTakeFiniteDecimalsOnly)
{
    EXPECT_EQ(parseGraphNumber(u" 2.5 "), 2.5);
    EXPECT_EQ(parseGraphNumber(u"-1e3"), -1000);
    // "1,5" is refused because a comma separates coordinates and is no decimal sign; "1e999" is
    // too large for a double.
    for (const char16_t* bad : {u"", u"  ", u"abc", u"1,5", u"inf", u"-inf", u"nan", u"1e999"})
        EXPECT_FALSE(parseGraphNumber(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(GraphGeometry, PointsTextSkipsLinesWithoutTwoNumbers)
{
    // The blank line, the word and the lone 7 are skipped, while the third number in "3 4 5" is
    // ignored.
    const QString text = QStringLiteral("1,2\n\n3 4 5\nabc, 6\n7");
    EXPECT_EQ(parseGraphPoints(text), (std::vector<Point>{{1, 2}, {3, 4}}));
    // Covers mixed separators, a carriage return before the line break and spaces around the
    // comma. Lines with an infinity or a NaN do not count as points.
    EXPECT_EQ(parseGraphPoints(QStringLiteral("1,\t,2\r\n-3.5 , 1e2\ninf, 2\n4, nan")),
              (std::vector<Point>{{1, 2}, {-3.5, 100}}));
    EXPECT_EQ(graphPointsText({{1, 2}, {2, 3.5}, {3, 5}}), QStringLiteral("1, 2\n2, 3.5\n3, 5"));
    // Written and read back unchanged.
    const std::vector<Point> points{{0.1, -2.25}, {1e-9, 123456789}};
    // 1e-9 is written in exponent form, so this also checks that the parser reads that form.
    EXPECT_EQ(parseGraphPoints(graphPointsText(points)), points);
}

TEST(GraphGeometry, PointsAreCapped)
{
    QString text;
    // Fifty valid lines more than the limit, so the cap and not the input decides the count.
    for (int i = 0; i < kMaxGraphPoints + 50; ++i)
        text += QString::number(i) + QStringLiteral(", 1\n");
    EXPECT_EQ(parseGraphPoints(text).size(), std::size_t(kMaxGraphPoints));
}

TEST(GraphGeometry, ClippedSegmentsStayInTheBounds)
{
    const QRectF bounds(0, 0, 100, 100);
    const auto inside = clipSegment(QPointF(10, 10), QPointF(90, 50), bounds);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->first, QPointF(10, 10));
    EXPECT_EQ(inside->second, QPointF(90, 50));
    // The ends are far outside, as with a steep tangent; what remains must run from the top edge
    // to the bottom one.
    const auto steep = clipSegment(QPointF(50, -1e12), QPointF(51, 1e12), bounds);
    ASSERT_TRUE(steep);
    EXPECT_NEAR(steep->first.y(), 0, 1e-6);
    EXPECT_NEAR(steep->second.y(), 100, 1e-6);
    // Its y range crosses the bounds, but it stays left of them throughout.
    EXPECT_FALSE(clipSegment(QPointF(-10, -10), QPointF(-5, 200), bounds));
    EXPECT_FALSE(clipSegment(QPointF(0, 0), QPointF(kNaN, 5), bounds));
    // Both ends are finite but their difference overflows.
    EXPECT_FALSE(clipSegment(QPointF(-1e308, 0), QPointF(1e308, 0), bounds));
}

TEST(GraphGeometry, SimplifiedPolylinesStayWithinTheTolerance)
{
    QPolygonF line;
    // Points on one straight line have no distance from it, so the two ends are enough.
    for (int j = 0; j <= 100; ++j)
        line.append(QPointF(j, 2 * j + 1));
    EXPECT_EQ(simplifyPolyline(line, 0.2), QPolygonF({QPointF(0, 1), QPointF(100, 201)}));
    QPolygonF curve;
    for (int j = 0; j <= 400; ++j)
        curve.append(QPointF(j, 100 * std::sin(j / 30.0)));
    const QPolygonF simple = simplifyPolyline(curve, 0.2);
    // Guards against a result that meets the tolerance simply by keeping nearly everything.
    EXPECT_LT(simple.size(), curve.size() / 4);
    EXPECT_EQ(simple.front(), curve.front());
    EXPECT_EQ(simple.back(), curve.back());
    // Every dropped sample lies within the tolerance of the segment drawn over it.
    for (const QPointF& p : curve) {
        // The x values ascend, so a binary search finds the first kept point at or after the
        // sample. Equal x means the sample itself was kept and needs no check.
        const auto next = std::lower_bound(simple.begin(), simple.end(), p,
                                           [](QPointF a, QPointF b) { return a.x() < b.x(); });
        if (next == simple.begin() || next->x() == p.x())
            continue;
        const QPointF a = *(next - 1), b = *next;
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
        // The same perpendicular distance that the function uses, with a little room for rounding.
        EXPECT_LE(std::abs(cross) / std::hypot(b.x() - a.x(), b.y() - a.y()), 0.2 + 1e-9) << p.x();
    }
    // A spike is kept.
    EXPECT_EQ(
        simplifyPolyline(QPolygonF({QPointF(0, 0), QPointF(1, 50), QPointF(2, 0)}), 0.2).size(), 3);
}

} // namespace
} // namespace tavora::notes::canvas
