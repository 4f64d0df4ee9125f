/*
 * Turns a chart's raw values into the numbers it draws: mean and median, box summaries, histogram
 * bins and the position of a stat line over the bars. Entry points that take raw values drop the
 * non-finite ones through finiteValues first and sort their own copy where quantile needs
 * ascending input. histogram and histogramLineX share clampBins and binPosition, which puts bars
 * and lines on one scale. No function keeps state between calls.
 */
#include "chart_statistics.h"

#include <algorithm>
#include <cmath>

namespace tavora::notes::chart {

std::vector<double> finiteValues(const std::vector<double>& values)
{
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        if (std::isfinite(v))
            out.push_back(v);
    return out;
}

double quantile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    // `p` must lie in [0, 1], or the indexes leave the list. For {1, 2, 3, 4} at 0.25, pos is
    // 0.75, so the result lies three quarters of the way from 1 to 2: 1.75.
    const double pos = double(sorted.size() - 1) * p;
    const auto lower = std::size_t(std::floor(pos));
    const auto upper = std::size_t(std::ceil(pos));
    if (lower == upper)
        return sorted[lower];
    const double t = pos - double(lower);
    const double step = sorted[upper] - sorted[lower];
    if (std::isfinite(step))
        return sorted[lower] + step * t;
    // Neighbours too far apart for their difference: blend them instead.
    return sorted[lower] * (1 - t) + sorted[upper] * t;
}

MeanMedian meanMedian(const std::vector<double>& values)
{
    std::vector<double> sorted = finiteValues(values);
    if (sorted.empty())
        return {};
    // A running mean: a plain sum of large values would overflow to infinity.
    double mean = 0;
    std::size_t n = 0;
    // For 1, 2, 6 the mean goes 1, 1.5, 3.
    for (double v : sorted)
        mean += (v - mean) / double(++n);
    std::sort(sorted.begin(), sorted.end());
    return {mean, quantile(sorted, 0.5)};
}

std::vector<BoxStats> boxStats(const std::vector<ResolvedSeries>& series)
{
    std::vector<BoxStats> out;
    for (const ResolvedSeries& s : series) {
        // Skipping empty lists keeps front() and back() valid, but an index in the result may then
        // differ from the index in `series`.
        std::vector<double> sorted = finiteValues(s.values);
        if (sorted.empty())
            continue;
        std::sort(sorted.begin(), sorted.end());
        out.push_back(BoxStats{s.name, s.color, sorted.front(), quantile(sorted, 0.25),
                               quantile(sorted, 0.5), quantile(sorted, 0.75), sorted.back()});
    }
    return out;
}

int clampBins(std::int64_t bins)
{
    // Clamped in 64 bits before narrowing, so a huge stored count can't wrap around as an int.
    return int(std::clamp<std::int64_t>(bins, 2, 30));
}

QString Histogram::label(int j) const
{
    const double edge = std::round(lo + double(j) * width);
    return std::isfinite(edge) ? QString::number(edge, 'f', 0) : QString();
}

namespace {

// (hi - lo) / n, also where hi - lo overflows.
double binWidth(double lo, double hi, int n)
{
    const double width = (hi - lo) / n;
    return std::isfinite(width) ? width : hi / n - lo / n;
}

// Bin position of `v` in [lo, hi] split into n bins, as a real number of bins.
double binPosition(double v, double lo, double hi, int n)
{
    // A range of 0 would make the width 0 and the division below meaningless.
    if (hi == lo)
        return v - lo;
    const double width = binWidth(lo, hi, n);
    double t = (v - lo) / width;
    if (!std::isfinite(t))
        t = (v * 0.5 - lo * 0.5) / (width * 0.5); // v - lo overflowed
    return std::isfinite(t) ? t : 0;
}

} // namespace

std::optional<Histogram> histogram(const std::vector<double>& values, std::int64_t bins)
{
    const std::vector<double> finite = finiteValues(values);
    if (finite.empty())
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element(finite.begin(), finite.end());
    const int n = clampBins(bins);
    Histogram h;
    h.lo = *lo;
    h.width = *hi == *lo ? 1 : binWidth(*lo, *hi, n);
    h.counts.assign(std::size_t(n), 0);
    for (double v : finite) {
        const double t = std::floor(binPosition(v, *lo, *hi, n));
        // The largest value sits at position n, one past the end: for 0..4 in 2 bins, 4 is at 2
        // and is clamped to bin 1.
        ++h.counts[std::size_t(std::clamp(t, 0.0, double(n - 1)))];
    }
    return h;
}

double histogramLineX(double value, const std::vector<double>& values, std::int64_t bins)
{
    const std::vector<double> finite = finiteValues(values);
    double lo = 0, hi = 1;
    if (!finite.empty()) {
        const auto [a, b] = std::minmax_element(finite.begin(), finite.end());
        lo = *a, hi = *b;
    }
    const int n = clampBins(bins);
    if (hi == lo)
        hi = lo + 1; // a range of 0 counts as 1
    // Bars are centred on whole numbers, hence the half: 2 within 0..4 in 2 bins is at 1, drawn at
    // 0.5, between the bars.
    return binPosition(value, lo, hi, n) - 0.5;
}

QString meanLabel(double mean)
{
    return QStringLiteral("mean ") + QString::number(mean, 'f', 1);
}

QString medianLabel(double median)
{
    return QStringLiteral("med ") + QString::number(median, 'f', 1);
}

} // namespace tavora::notes::chart
