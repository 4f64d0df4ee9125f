/*
 * Checks the chart statistics, and the pie sectors and empty texts of the painter, against values
 * worked out by hand. The cases lean on the edges: empty lists, NaN and infinity, equal values,
 * and ranges near the limit of a double where a plain difference or sum overflows. Larger sets run
 * from tables, with the case named in the failure output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart_painter.h"
#include "chart_statistics.h"

namespace tavora::notes::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChartStatistics, QuantilesInterpolateBetweenNeighbours)
{
    struct Case {
        std::vector<double> sorted;
        double p;
        double expected;
    };
    // The position is (size - 1) * p: four values at 0.75 give 2.25, a quarter of the way from 3
    // to 4, so 3.25. A single value has position 0 at any fraction.
    const Case cases[] = {
        {{}, 0.5, 0},
        {{1, 2, 3, 4}, 0.25, 1.75},
        {{1, 2, 3, 4}, 0.5, 2.5},
        {{1, 2, 3, 4}, 0.75, 3.25},
        {{1, 2, 3, 4}, 0, 1},
        {{1, 2, 3, 4}, 1, 4},
        {{4}, 0.25, 4},
        {{1, 2, 6}, 0.5, 2},
        {{-3, 10}, 0.5, 3.5},
        // Neighbours whose difference overflows still give a value between them.
        {{-1e308, 1e308}, 0.5, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(quantile(c.sorted, c.p), c.expected)
            << c.sorted.size() << " values at " << c.p;
}

TEST(ChartStatistics, MeanAndMedianLeaveOutValuesThatAreNoNumbers)
{
    EXPECT_EQ(meanMedian({}), (MeanMedian{0, 0}));
    EXPECT_EQ(meanMedian({1, 2, 6}), (MeanMedian{3, 2}));
    // Read unsorted, the middle element would be 1 rather than 2.
    EXPECT_EQ(meanMedian({6, 1, 2}), (MeanMedian{3, 2})) << "the median sorts a copy";
    EXPECT_EQ(meanMedian({1, kNaN, 2, kInf, 6, -kInf}), (MeanMedian{3, 2}));
    EXPECT_EQ(meanMedian({kNaN}), (MeanMedian{0, 0}));
    // A plain sum of these overflows; the mean does not.
    const MeanMedian huge = meanMedian({1e308, 1e308, 1e308});
    // The sum would be 3e308, above the largest double of about 1.8e308. The running mean reaches
    // 1e308 at the first value, and the later differences are 0.
    EXPECT_DOUBLE_EQ(huge.mean, 1e308);
    EXPECT_EQ(meanLabel(3), QStringLiteral("mean 3.0"));
    EXPECT_EQ(medianLabel(2), QStringLiteral("med 2.0"));
    EXPECT_EQ(meanLabel(2.04), QStringLiteral("mean 2.0"));
}

TEST(ChartStatistics, BoxSummariesSkipSeriesWithoutNumbers)
{
    // "Broken" has values but no finite one, so it must drop out just as "Empty" does, while "One"
    // survives on its single number.
    const std::vector<ResolvedSeries> series{
        {QStringLiteral("A"), 0xFF2563EBu, {4, 1, 3, 2}},
        {QStringLiteral("Empty"), 0xFFDC2626u, {}},
        {QStringLiteral("Broken"), 0xFF16A34Au, {kNaN, kInf}},
        {QStringLiteral("One"), 0xFFF59E0Bu, {4, kNaN}},
    };
    const std::vector<BoxStats> stats = boxStats(series);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_EQ(stats[0], (BoxStats{QStringLiteral("A"), 0xFF2563EBu, 1, 1.75, 2.5, 3.25, 4}));
    // The fourth series comes second because skipped ones leave no gap; with one value, all five
    // numbers collapse to it.
    EXPECT_EQ(stats[1], (BoxStats{QStringLiteral("One"), 0xFFF59E0Bu, 4, 4, 4, 4, 4}));
}

TEST(ChartStatistics, HistogramBinsClampTheLargestValueIntoTheLastBin)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::int64_t bins;
        double lo, width;
        std::vector<int> counts;
    };
    // In the last case hi - lo overflows, so the width is summed from halves, 5e307 + 5e307 =
    // 1e308. Then 0 is at position 1 and 1e308 at position 2, clamped to bin 1, which gives {1,
    // 2}.
    const Case cases[] = {
        {"0..4 in 2 bins", {0, 1, 2, 3, 4}, 2, 0, 2, {2, 3}},
        {"all the same", {5, 5, 5}, 8, 5, 1, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"bins below 2 draw 2", {0, 10}, 1, 0, 5, {1, 1}},
        {"bins above 30 draw 30", {0, 30}, 1000, 0, 1, std::vector<int>(30, 0)},
        {"no numbers among the values are dropped", {kNaN, 0, kInf, 4, -kInf}, 2, 0, 2, {1, 1}},
        {"a range too wide for a double", {-1e308, 0, 1e308}, 2, -1e308, 1e308, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Histogram> h = histogram(c.values, c.bins);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->lo, c.lo);
        EXPECT_DOUBLE_EQ(h->width, c.width);
        // The zeros in this row of the table are not the expected counts. The values 0 and 30 land
        // in the first and last of 30 bins, so the size and both ends are checked instead.
        if (std::string(c.name) == "bins above 30 draw 30") {
            EXPECT_EQ(h->counts.size(), 30u);
            EXPECT_EQ(h->counts.front(), 1);
            EXPECT_EQ(h->counts.back(), 1);
        } else {
            EXPECT_EQ(h->counts, c.counts);
        }
    }
    EXPECT_FALSE(histogram({}, 8));
    EXPECT_FALSE(histogram({kNaN, kInf}, 8)) << "nothing to bin";
    // The 64-bit extremes would lose their magnitude if narrowed to int before clamping.
    EXPECT_EQ(clampBins(std::numeric_limits<std::int64_t>::min()), 2);
    EXPECT_EQ(clampBins(std::numeric_limits<std::int64_t>::max()), 30);
}

TEST(ChartStatistics, HistogramLabelsAndStatLinePositions)
{
    const std::optional<Histogram> h = histogram({0, 1, 2, 3, 4}, 2);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->label(0), QStringLiteral("0"));
    EXPECT_EQ(h->label(1), QStringLiteral("2"));
    // Bar j covers [j - 0.5, j + 0.5].
    EXPECT_DOUBLE_EQ(histogramLineX(2, {0, 1, 2, 3, 4}, 2), 0.5);
    EXPECT_DOUBLE_EQ(histogramLineX(0, {0, 1, 2, 3, 4}, 2), -0.5);
    // With equal values the range is widened to 1, and the value stays at its lower end, the left
    // edge of bar 0.
    EXPECT_DOUBLE_EQ(histogramLineX(5, {5, 5, 5}, 8), -0.5);
    // Without values the range counts as 0..1.
    EXPECT_DOUBLE_EQ(histogramLineX(0, {}, 4), -0.5);
    EXPECT_TRUE(std::isfinite(histogramLineX(0, {-1e308, 1e308}, 2)));
}

TEST(ChartStatistics, PieSectorsAreSizedByAbsoluteValueAndAZeroSumHasNone)
{
    ChartData data;
    data.categories = {QStringLiteral("x"), QStringLiteral("y")};
    // The sizes are 3, 2 and 0, a total of 5, so the first sector spans 3/5 of 360 = 216 degrees
    // and the second starts there. The series colour of 0 shows that sectors don't take their
    // colour from it.
    data.series = {ResolvedSeries{QStringLiteral("S"), 0, {3, -2, 0}}};
    const std::vector<PieSector> sectors = pieSectors(data);
    ASSERT_EQ(sectors.size(), 3u);
    EXPECT_EQ(sectors[0].size, 3);
    EXPECT_EQ(sectors[1].size, 2);
    EXPECT_EQ(sectors[2].size, 0);
    EXPECT_EQ(sectors[0].color, 0xFF2563EBu);
    EXPECT_EQ(sectors[1].color, 0xFFDC2626u);
    EXPECT_EQ(sectors[2].color, 0xFF16A34Au);
    EXPECT_DOUBLE_EQ(sectors[0].spanDegrees, 216);
    EXPECT_DOUBLE_EQ(sectors[1].startDegrees, 216);
    EXPECT_EQ(sectors[1].title, QStringLiteral("y"));
    EXPECT_TRUE(sectors[2].title.isEmpty()) << "fewer categories than values";

    const ChartOptions pie{ChartType::pie};
    // Three ways to a total of 0: only zeros, no values, and a NaN beside a zero.
    for (const std::vector<double>& values :
         {std::vector<double>{0, 0}, std::vector<double>{}, std::vector<double>{kNaN, 0}}) {
        data.series[0].values = values;
        EXPECT_TRUE(pieSectors(data).empty());
        EXPECT_EQ(emptyChartText(data, pie), QStringLiteral("No data"));
    }
    // The NaN still gets a sector, which keeps sector indexes in step with the values.
    data.series[0].values = {1, kNaN};
    EXPECT_EQ(pieSectors(data).size(), 2u);
    EXPECT_EQ(pieSectors(data)[1].spanDegrees, 0) << "a value that is no number has no share";
}

} // namespace
} // namespace tavora::notes::chart
