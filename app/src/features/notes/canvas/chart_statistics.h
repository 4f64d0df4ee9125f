#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "chart_look.h"
#include "src/features/notes/model/document_model.h"

// Widget-free numbers behind the chart block: palette, quantiles, histogram bins and box-plot
// summaries. Shared by the chart painter on screen and in exports.
namespace tavora::notes::chart {

inline Argb paletteColor(std::size_t k)
{
    return kChartPalette[k % kChartPalette.size()];
}

// One series as drawn. Values keep their positions; a value that is not a finite number is
// skipped where it would be drawn and left out of every statistic.
struct ResolvedSeries {
    QString name;
    Argb color = kChartPalette[0];
    std::vector<double> values;
    bool operator==(const ResolvedSeries&) const = default;
};

struct ChartData {
    QStringList categories;
    std::vector<ResolvedSeries> series;
    // The chart area then shows its "No data" text.
    bool isEmpty() const { return categories.isEmpty() || series.empty(); }
    bool operator==(const ChartData&) const = default;
};

// The finite values, in order.
std::vector<double> finiteValues(const std::vector<double>& values);

// Quantile at fraction `p` of an ascending list, interpolating between neighbours; 0 when empty.
double quantile(const std::vector<double>& sorted, double p);

struct MeanMedian {
    double mean = 0;
    double median = 0;
    bool operator==(const MeanMedian&) const = default;
};
// Of the finite values; (0, 0) without any.
MeanMedian meanMedian(const std::vector<double>& values);

struct BoxStats {
    QString label;
    Argb color = 0;
    double min = 0, q1 = 0, median = 0, q3 = 0, max = 0;
    bool operator==(const BoxStats&) const = default;
};
// One summary per series that has a finite value, in order.
std::vector<BoxStats> boxStats(const std::vector<ResolvedSeries>& series);

// The stored bin count as drawn: within [2, 30].
int clampBins(std::int64_t bins);

struct Histogram {
    double lo = 0;
    double width = 1; // 1 when every value is the same
    std::vector<int> counts;
    // The lower edge of bin j, rounded to a whole number, as its axis label.
    QString label(int j) const;
};
// Bins of the finite values; nullopt without any. The largest value falls into the last bin.
std::optional<Histogram> histogram(const std::vector<double>& values, std::int64_t bins);

// Where a vertical stat line at `value` stands in bar units of the histogram of `values`
// (bar j covers [j - 0.5, j + 0.5]).
double histogramLineX(double value, const std::vector<double>& values, std::int64_t bins);

// "mean 3.0", "med 2.0".
QString meanLabel(double mean);
QString medianLabel(double median);

} // namespace tavora::notes::chart
