/*
 * Checks chart preparation from plain numbers up to painted pixels. The first tests compare ticks,
 * labels, bins, quartiles and linked table data with hand-worked values, and feed in infinities,
 * NaN and ranges whose width overflows. Later ones build elements, paint them through paintElement
 * into a white bitmap and judge the drawing by its red pixels. The tests share no mutable state,
 * so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <optional>

#include "pdf_charts.h"
#include "pdf_theme.h"

namespace tavora::notes::exporting {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PdfTicks, TableOfRanges)
{
    // An empty list and no list differ: the empty one demands zero ticks, while nullopt accepts
    // any ticks that pass the count, finiteness and order checks below.
    struct Case {
        double a, b;
        std::optional<std::vector<double>> expected; // none: only the invariants
    };
    // Ticks sit on multiples of the step, not on the ends of the range: -7 .. 7 with step 2 starts
    // at -6 and stops at 6.
    const std::vector<Case> cases = {
        {0, 10, std::vector<double>{0, 2, 4, 6, 8, 10}},
        {-10, 10, std::vector<double>{-10, -5, 0, 5, 10}},
        {-7, 7, std::vector<double>{-6, -4, -2, 0, 2, 4, 6}},
        {0, 1, std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}},
        {0.1, 0.7, std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
        {5, 5, std::vector<double>{}},    // zero range
        {10, -10, std::vector<double>{}}, // inverted
        {kNaN, 1, std::vector<double>{}},
        {0, kInf, std::vector<double>{}},
        {-kInf, kInf, std::vector<double>{}},
        {-1e308, 1e308, std::vector<double>{}}, // the difference overflows
        {1e20, 1e20 + 1e6, std::nullopt},       // steps far below the spacing of doubles
        {1e300, std::nextafter(1e300, kInf), std::nullopt},
        {0, 1e-9, std::nullopt}, // rounds to one value
        {-1e307, 1e307, std::nullopt},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the trace is what tells which range failed.
        SCOPED_TRACE(testing::Message() << c.a << " .. " << c.b);
        const std::vector<double> t = ticks(c.a, c.b);
        if (c.expected) {
            // Must be an ASSERT: it leaves the test before the loop could index past the end of
            // the expected list.
            ASSERT_EQ(t.size(), c.expected->size());
            for (std::size_t i = 0; i < t.size(); ++i)
                EXPECT_NEAR(t[i], (*c.expected)[i], 1e-9);
        }
        EXPECT_LE(int(t.size()), kMaxAxisTicks);
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_TRUE(std::isfinite(t[i]));
            if (i > 0) {
                // Strictly less, so a tick repeated because the step vanished in rounding fails
                // too.
                EXPECT_LT(t[i - 1], t[i]);
            }
        }
    }
}

TEST(PdfTicks, NiceStepAndLabels)
{
    // Zero, negative and NaN input fall back to a step of 1.
    EXPECT_EQ(niceStep(0), 1);
    EXPECT_EQ(niceStep(-3), 1);
    EXPECT_EQ(niceStep(kNaN), 1);
    // These three split into six steps each: 60 / 10, 12 / 2 and 30 / 5.
    EXPECT_EQ(niceStep(60), 10);
    EXPECT_EQ(niceStep(12), 2);
    EXPECT_EQ(niceStep(30), 5);

    // At least one decimal is shown, and a second where the value needs it, as in 0.25.
    EXPECT_EQ(tickLabel(2), "2.0");
    EXPECT_EQ(tickLabel(0.25), "0.25");
    EXPECT_EQ(tickLabel(-5), "-5.0");
    EXPECT_EQ(tickLabel(0.2), "0.2");
    EXPECT_EQ(oneDecimal(3), "3.0");
    EXPECT_EQ(oneDecimal(kNaN), "—");
}

TEST(PdfChartData, HistogramAndBoxStatistics)
{
    // Six bins of width 1 start at 1, labelled by their lower edge. The maximum, 7, lies on the
    // upper edge of the last bin and is counted there beside 6, hence the 2.
    const PdfHistogram seven = histogramBins({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(seven.counts, (std::vector<double>{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(seven.labels, (QStringList{"1", "2", "3", "4", "5", "6"}));

    // Equal values have no spread to divide, so the bins get width 1 and the first takes all three
    // values.
    const PdfHistogram same = histogramBins({4, 4, 4});
    EXPECT_EQ(same.counts, (std::vector<double>{3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(same.labels, (QStringList{"4", "5", "6", "7", "8", "9"}));

    // Values that are not numbers are left out rather than poisoning the bins.
    const PdfHistogram hostile = histogramBins({kNaN, -1e308, 1e308, kInf});
    double total = 0;
    for (double c : hostile.counts)
        total += c;
    // The two finite values count although their distance, 2e308, exceeds the largest double.
    EXPECT_EQ(total, 2);

    // Quartiles interpolate between the sorted values 1, 2, 3, 4: q1 lies at position 0.25 * 3 =
    // 0.75, giving 1.75, and q3 at 2.25, giving 3.25. The input is unsorted on purpose, as boxRow
    // has to order it.
    const PdfBoxRow box = boxRow({QStringLiteral("s"), 0, {4, 1, 3, 2}});
    EXPECT_FALSE(box.empty);
    EXPECT_DOUBLE_EQ(box.min, 1);
    EXPECT_DOUBLE_EQ(box.q1, 1.75);
    EXPECT_DOUBLE_EQ(box.median, 2.5);
    EXPECT_DOUBLE_EQ(box.q3, 3.25);
    EXPECT_DOUBLE_EQ(box.max, 4);
    EXPECT_TRUE(boxRow({QStringLiteral("e"), 0, {}}).empty);
}

TEST(PdfChartData, PieRows)
{
    EXPECT_EQ(pieRowTexts({{"a", "b"}, {{"s", 0, {1, 3}}}}),
              (QStringList{"a: 1.0 (25%)", "b: 3.0 (75%)"}));
    // A sum of zero gives 0% instead of a division by zero, and a value without a category keeps
    // its row with an empty name.
    EXPECT_EQ(pieRowTexts({{"a"}, {{"s", 0, {0, 0}}}}), (QStringList{"a: 0.0 (0%)", ": 0.0 (0%)"}));
}

// Row 0 holds the series names and column 0 the categories. Stray spaces, a blank header and the
// non-numeric "x" exercise the clean-up in resolveChart; the id is a parameter so that a link can
// match or miss.
DocumentPageData pageWithTable(const QString& tableBlockId)
{
    auto table = std::make_unique<TableContent>(QStringLiteral("t"), 3, 3);
    table->cells = {{"", " Apples ", ""}, {"Mon ", "2", "x"}, {"Tue", " 4.5 ", "1"}};
    std::vector<BlockNode> nodes;
    nodes.emplace_back(tableBlockId, std::move(table));
    return DocumentPageData(QStringLiteral("p"), QStringLiteral("Page"), std::move(nodes));
}

TEST(PdfChartData, LinkedTableOfTheSamePage)
{
    ChartContent chart(QStringLiteral("c"), ChartType::bar, {"own"}, {{"mine", 0xFF010203u, {9}}});
    chart.linkedTableId = QStringLiteral("b-table");

    const PdfChartData linked = resolveChart(chart, pageWithTable(QStringLiteral("b-table")));
    // Category names keep their spaces, while the series name " Apples " is trimmed and " 4.5 "
    // still parses as a number.
    EXPECT_EQ(linked.categories, (QStringList{"Mon ", "Tue"}));
    ASSERT_EQ(linked.series.size(), 2u);
    EXPECT_EQ(linked.series[0], (PdfSeries{"Apples", 0xFF2563EBu, {2, 4.5}}));
    // An empty header names the series by column; a cell that is no number counts as 0.
    EXPECT_EQ(linked.series[1], (PdfSeries{"Series 2", 0xFFDC2626u, {0, 1}}));

    // No block has the linked id here, so the chart's own data is used.
    const PdfChartData own = resolveChart(chart, pageWithTable(QStringLiteral("elsewhere")));
    EXPECT_EQ(own.categories, QStringList{"own"});
    ASSERT_EQ(own.series.size(), 1u);
    EXPECT_EQ(own.series[0].name, "mine");
}

TEST(PdfGraph, SampledFunctionsAndRanges)
{
    GraphContent graph(QStringLiteral("g"));
    graph.functions = {{"f", "1/x", 0xFF0000FFu, true},
                       {"h", "x^2", 0xFF00FF00u, false},
                       {"bad", "sin(", 0xFF00FF00u, true},
                       {"p", "a*x", 0xFFFF0000u, true}};
    graph.parameters = {{"a", 100.0}};
    graph.dataSeries = {GraphSeries{"d", "Data", 0xFF123456u, {{1, 2}, {kNaN, 3}}, true}};
    const std::vector<PdfDataSet> sets = graphDataSets(graph);
    // 1/x, a*x (only its points inside the y range), then the data series.
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].color, 0xFF0000FFu);
    for (const QPointF& p : sets[0].points) {
        EXPECT_NE(p.x(), 0);
        EXPECT_LE(std::abs(p.y()), 7);
    }
    // With y = 100 * x a sample stays inside only while |x| <= 0.07, so sampling finer than that
    // would change this count.
    EXPECT_EQ(sets[1].points.size(), 1u); // a = 100: only x = 0 stays within -7 .. 7
    EXPECT_EQ(sets[2].points.size(), 1u);
    EXPECT_TRUE(sets[2].line);

    const PdfTheme theme = PdfTheme::load();
    EXPECT_EQ(graphElement(graph, theme, 500)->height(), 220);
    struct Range {
        double xMin, xMax, yMin, yMax;
    };
    for (const Range& r : std::vector<Range>{{10, -10, -7, 7},
                                             {0, 0, -7, 7},
                                             {-10, 10, kNaN, 7},
                                             {-1e308, 1e308, -7, 7},
                                             {-10, 10, 7, -7}}) {
        GraphContent bad(QStringLiteral("b"));
        bad.functions = {{"f", "x", 0xFF0000FFu, true}};
        // The valid data point stays in, so the short height below comes from the range and not
        // from a lack of data.
        bad.dataSeries = graph.dataSeries;
        bad.xMin = r.xMin;
        bad.xMax = r.xMax;
        bad.yMin = r.yMin;
        bad.yMax = r.yMax;
        // No scale to draw on: a small gap instead of a grid of nonsense.
        EXPECT_EQ(graphElement(bad, theme, 500)->height(), 8);
    }
}

QImage paintElement(const PdfElement& element, double scale)
{
    // The size is truncated to whole pixels; the extra 2 keep the right and bottom edges in the
    // image.
    QImage image(QSize(int(element.width() * scale) + 2, int(element.height() * scale) + 2),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    element.paint(painter, QPointF(0, 0));
    painter.end();
    return image;
}

// Longest vertical run of exactly this colour in any one column. Blended edge pixels do not match,
// which is why callers allow a tolerance of 2 pixels.
int tallestRun(const QImage& image, QRgb color)
{
    int best = 0;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = image.pixel(x, y) == color ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

TEST(PdfChartElements, BarsScaleToAtLeastOne)
{
    const PdfTheme theme = PdfTheme::load();
    const double scale = 4;
    // A value of 0.5 with nothing above 1 is drawn as if the largest value were 1.
    const auto half = barElement({"a"}, {{"s", 0xFFFF0000u, {0.5}}}, theme, 300);
    // 0.5 of the full bar height of 114 points is 57, or 228 pixels at scale 4.
    EXPECT_NEAR(tallestRun(paintElement(*half, scale), qRgb(255, 0, 0)), 57 * scale, 2);
    // A negative value has no bar; a huge one fills the band's bar height.
    const auto mixed =
        barElement({"a", "b", "c"}, {{"s", 0xFFFF0000u, {-5, 1e308, kNaN}}}, theme, 300);
    EXPECT_NEAR(tallestRun(paintElement(*mixed, scale), qRgb(255, 0, 0)), 114 * scale, 2);
}

TEST(PdfChartElements, HostileLineChartStillPaints)
{
    const PdfTheme theme = PdfTheme::load();
    PdfChartData data;
    data.categories = {"a"};
    // More values than categories, and neighbours whose difference overflows; the chart must still
    // leave some pure red.
    data.series = {{"s", 0xFFFF0000u, {1e308, -1e308, kNaN, kInf, 3}}};
    const auto element = lineChartElement(data, ChartType::line, theme, 400);
    const QImage image = paintElement(*element, 1);
    EXPECT_GT(tallestRun(image, qRgb(255, 0, 0)), 0);

    ChartContent empty(QStringLiteral("c"), ChartType::line, {}, {});
    empty.title = QStringLiteral("  Sales  ");
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("P"));
    EXPECT_GT(chartElement(empty, page, theme, 400)->height(), 0);
}

TEST(PdfChartElements, DataSetsAreClippedToTheGrid)
{
    const PdfTheme theme = PdfTheme::load();
    PdfCartesian grid;
    grid.xTicks = {0, 5, 10};
    grid.yTicks = {0, 5, 10};
    grid.xLabels = {"0.0", "5.0", "10.0"};
    grid.yLabels = grid.xLabels;
    // A line from inside to far outside, and dots outside on every side.
    grid.sets.push_back({{{5, 5}, {1e9, -1e9}, {-50, 5}, {5, 50}}, 0xFFFF0000u, 2, true, 3, true});
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF rect(0, 0, 400, 300);
    paintCartesian(painter, theme, grid, rect);
    painter.end();
    // Must use the same grid, theme and rect as the painting. The extra pixel on each side admits
    // antialiased spill at the border.
    const QRect plot = cartesianPlotRect(grid, theme, rect).toAlignedRect().adjusted(-1, -1, 1, 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A threshold instead of an exact match, so that blended red pixels outside the plot
            // are caught as well.
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80)
                (plot.contains(x, y) ? inside : outside) += 1;
        }
    // Without this the test would pass when nothing is drawn.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace
} // namespace tavora::notes::exporting
