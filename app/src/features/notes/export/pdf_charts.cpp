/*
 * Turns chart blocks and function graphs into page elements for the PDF. A chart first becomes one
 * common form, taken from a linked table or from its own series, and its type then picks the
 * builder: coloured text rows, bars, a table of statistics, or a grid with lines and dots. Graphs
 * are sampled into point sets and share the grid painter with line and scatter charts. Sizes are
 * settled while an element is built, and the painting callbacks hold copies of what they draw, so
 * they don't depend on the chart or the page afterwards.
 */
#include "pdf_charts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "pdf_look.h"
#include "pdf_theme.h"
#include "src/features/notes/model/expression_eval.h"

namespace tavora::notes::exporting {

namespace {

constexpr double kPdfBarWidth = 10;
constexpr double kBarMargin = 1;
constexpr double kBarMaxHeight = 114;
// Bars stand on a base line at kBarBand minus the label height minus 2. A full bar of
// kBarMaxHeight stays inside the band as long as the label height is at most 14, because 130 - 2 -
// 114 = 14. Change these two heights together.
constexpr double kBarBand = 130;
constexpr double kLineChartHeight = 180;
constexpr double kGraphBox = 220;
constexpr double kGraphPad = 6;
// Counts the intervals, not the points: graphDataSets() evaluates both ends, which makes 121
// samples.
constexpr int kGraphSamples = 120;
// Used both to reserve room in cartesianPlotRect() and to draw in paintCartesian(), so marks and
// labels stay in the space kept for them.
constexpr double kTickMark = 3;

// fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
QColor chartColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

// Wraps around when there are more rows or columns than colours, so no index is out of range.
Argb pdfChartPalette(std::size_t k)
{
    return look::kPdfChartPalette[k % look::kPdfChartPalette.size()];
}

// For sums and bar heights, where one NaN or infinity would spoil the whole result.
double chartFiniteOr0(double v)
{
    return std::isfinite(v) ? v : 0;
}

// The limit counts input positions, not kept values: a NaN among the first kMaxChartValues uses up
// a place. The ascending order is what chartQuantile() and the front/back reads in histogramBins()
// and boxRow() rely on.
std::vector<double> chartSortedFinite(const std::vector<double>& values)
{
    std::vector<double> out;
    out.reserve(std::min<std::size_t>(values.size(), kMaxChartValues));
    for (std::size_t i = 0; i < values.size() && i < std::size_t(kMaxChartValues); ++i)
        if (std::isfinite(values[i]))
            out.push_back(values[i]);
    std::sort(out.begin(), out.end());
    return out;
}

// Needs a sorted, non-empty vector, since size() - 1 would wrap around on an empty one; boxRow()
// returns before calling it in that case. It interpolates between neighbours: for {1, 2, 3, 4} and
// p = 0.25 the position is 0.75, giving 1 + (2 - 1) * 0.75 = 1.75.
double chartQuantile(const std::vector<double>& v, double p)
{
    const double x = double(v.size() - 1) * p;
    const auto lower = std::size_t(std::floor(x));
    const auto upper = std::size_t(std::ceil(x));
    if (lower == upper)
        return v[lower];
    return v[lower] + (v[upper] - v[lower]) * (x - double(lower));
}

PdfElementPtr chartNoData(const PdfTheme& theme, double width)
{
    return pdfLabel(QStringLiteral("No data"), theme.sans(10), theme, width);
}

// Liang-Barsky: the part of a segment inside `r`, or nothing.
bool clipPdfSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    // t0 and t1 bound the visible part as fractions of the way from a to b. For x from 0 to 10, a
    // segment from (-5, 5) to (15, 5) enters at 5/20 = 0.25 and leaves at 15/20 = 0.75, so the
    // ends become (0, 5) and (10, 5). The end points change only when the result is true.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so dividing by p would fail; it is either wholly
        // on the outer side or not limited by this edge at all.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment crosses this edge inwards and can only move the start
        // later; a positive one means it goes outwards and can only move the end earlier.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the old start, which the next line overwrites.
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// Measured with the theme's metrics and rounded up, so a row is never lower than the font's
// reported height.
double chartLabelHeight(const PdfTheme& theme, const QFont& font)
{
    return std::ceil(QFontMetricsF(font, theme.metrics()).height());
}

} // namespace

// For a range of 10, a sixth is 1.67, the power of ten below it is 1 and the factor 1.67 falls in
// the second band, so the step is 2. For 50 the sixth is 8.33 and the step becomes 10.
double niceStep(double range)
{
    const double r = range / 6;
    // Written as a negated comparison so that NaN ends up here too; log10 of zero or a negative
    // number would give no usable power.
    if (!(r > 0) || !std::isfinite(r))
        return 1;
    const double m = std::pow(10.0, std::floor(std::log10(r)));
    const double f = r / m;
    if (f < 1.5)
        return m;
    if (f < 3)
        return 2 * m;
    if (f < 7)
        return 5 * m;
    return 10 * m;
}

// The result is strictly ascending, so two ticks are enough for paintCartesian() to divide by the
// distance between first and last. For 0.3 to 2 the step is 0.2 and the ticks run from 0.4 to 2.0.
std::vector<double> ticks(double a, double b)
{
    std::vector<double> out;
    if (!std::isfinite(a) || !std::isfinite(b) || !(a < b) || !std::isfinite(b - a))
        return out;
    const double s = niceStep(b - a);
    if (!(s > 0) || !std::isfinite(s))
        return out;
    const double start = std::ceil(a / s) * s;
    // Counted rather than summed: at magnitudes where s is below the spacing of doubles, adding
    // s would never move on.
    for (int k = 0; int(out.size()) < kMaxAxisTicks && k < 4 * kMaxAxisTicks; ++k) {
        const double raw = start + double(k) * s;
        // The small tolerance keeps a tick that belongs on b but lands just above it through
        // floating-point error.
        if (!std::isfinite(raw) || raw > b + 0.001 * s)
            break;
        // Going through text removes binary noise, so that 0.30000000000000004 becomes 0.3 and
        // tickLabel() prints it short.
        const double v = QString::number(raw, 'f', 4).toDouble();
        if (!out.empty() && v <= out.back())
            continue;
        out.push_back(v);
    }
    return out;
}

QString tickLabel(double value)
{
    if (!std::isfinite(value))
        return QString();
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A text with an exponent, such as 1e+20, is left alone, since ".0" after it would not be a
    // number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString oneDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // From here on fixed notation would print a long row of digits, so six significant digits are
    // used instead.
    if (std::abs(value) >= 1e15)
        return QString::number(value, 'g', 6);
    return QString::number(value, 'f', 1);
}

QString wholeNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    if (std::abs(value) >= 1e15)
        return QString::number(value, 'g', 6);
    // std::round takes halves away from zero, so 2.5 gives "3" and -2.5 gives "-3".
    return QString::number(std::round(value), 'f', 0);
}

// In a linked table the first row holds the series names and the first column the categories, so a
// table of 4 rows and 3 columns yields 3 categories and 2 series. Numbers from the chart's own
// series are passed on unchanged, including ones that are not finite; the builders deal with
// those.
PdfChartData resolveChart(const ChartContent& chart, const DocumentPageData& page)
{
    PdfChartData data;
    if (chart.linkedTableId) {
        for (const BlockNode& block : page.nodes) {
            if (block.id != *chart.linkedTableId)
                continue;
            const TableContent* table = TableContent::of(block);
            // A match that is no table, or has no room for data beside its headers, doesn't end
            // the search; if nothing else fits, the chart's own data is used.
            if (!table || table->rows() <= 1 || table->columns() <= 1)
                continue;
            // Rows may be shorter than the column count; a cell that isn't there reads as empty
            // text.
            const auto cell = [&](int r, int c) {
                const auto& row = table->cells[std::size_t(r)];
                return std::size_t(c) < row.size() ? row[std::size_t(c)] : QString();
            };
            for (int r = 1; r < table->rows(); ++r)
                data.categories.append(cell(r, 0));
            for (int c = 1; c < table->columns(); ++c) {
                PdfSeries s;
                s.name = cell(0, c).trimmed();
                if (s.name.isEmpty())
                    s.name = QStringLiteral("Series ") + QString::number(c);
                s.color = pdfChartPalette(std::size_t(c - 1));
                for (int r = 1; r < table->rows(); ++r) {
                    bool ok = false;
                    const double v = cell(r, c).trimmed().toDouble(&ok);
                    s.values.push_back(ok && std::isfinite(v) ? v : 0);
                }
                data.series.push_back(std::move(s));
            }
            return data;
        }
    }
    data.categories = chart.categories;
    for (const ChartSeries& s : chart.series)
        data.series.push_back({s.name, s.color, s.values});
    return data;
}

double seriesMax(const std::vector<PdfSeries>& series)
{
    // Starting at 1 keeps the divisor in barElement() positive and gives ticks() a real range,
    // even when the values are all zero, negative or absent.
    double m = 1;
    for (const PdfSeries& s : series)
        for (std::size_t i = 0; i < s.values.size() && i < std::size_t(kMaxChartValues); ++i)
            if (std::isfinite(s.values[i]))
                m = std::max(m, s.values[i]);
    return m;
}

// For values from 0 to 12 each bin is 2 wide: 3 falls in bin 1, and the maximum 12 would give bin
// 6 and is clamped into the last one, bin 5.
PdfHistogram histogramBins(const std::vector<double>& values)
{
    PdfHistogram h;
    const std::vector<double> v = chartSortedFinite(values);
    h.counts.assign(6, 0);
    // Six zero counts with the labels 0 to 5, so labels and counts still match in number.
    if (v.empty()) {
        for (int i = 0; i < 6; ++i)
            h.labels.append(QString::number(i));
        return h;
    }
    const double lo = v.front(), hi = v.back();
    // With equal values the width would be 0; a width of 1 puts them all into the first bin.
    double w = hi == lo ? 1 : (hi - lo) / 6;
    // hi - lo can overflow for huge values of opposite sign; dividing first keeps the width
    // finite.
    if (!std::isfinite(w) || w <= 0)
        w = hi / 6 - lo / 6;
    for (double x : v) {
        const double bin = std::floor((x - lo) / w);
        // The conversion to int is only defined for a number in range, hence the check and the
        // clamp before the cast.
        const int b = std::isfinite(bin) ? int(std::clamp(bin, 0.0, 5.0)) : 5;
        h.counts[std::size_t(b)] += 1;
    }
    for (int i = 0; i < 6; ++i)
        h.labels.append(wholeNumber(lo + i * w));
    return h;
}

// A series without finite values keeps empty set, which boxElement() shows as dashes instead of
// zeros.
PdfBoxRow boxRow(const PdfSeries& series)
{
    PdfBoxRow row;
    row.name = series.name;
    const std::vector<double> v = chartSortedFinite(series.values);
    if (v.empty())
        return row;
    row.empty = false;
    row.min = v.front();
    row.q1 = chartQuantile(v, 0.25);
    row.median = chartQuantile(v, 0.5);
    row.q3 = chartQuantile(v, 0.75);
    row.max = v.back();
    return row;
}

// The left margin follows the widest y label, limited to 40 characters and a quarter of the width
// so that long labels can't squeeze out the plot. With labels 20 wide, the plot starts 20 + 3 + 3
// = 26 from the left.
QRectF cartesianPlotRect(const PdfCartesian& grid, const PdfTheme& theme, const QRectF& rect)
{
    const QFont font = theme.sans(8);
    double labelWidth = 0;
    for (const QString& label : grid.yLabels)
        labelWidth = std::max(labelWidth, pdfTextWidth(label.left(40), font, theme));
    labelWidth = std::min(labelWidth, rect.width() / 4);
    const double lh = chartLabelHeight(theme, font);
    // Half a label above the top tick and beside the last one keeps their labels inside.
    return rect.adjusted(labelWidth + kTickMark + 3, lh / 2,
                         -pdfTextWidth(QStringLiteral("00"), font, theme), -(lh + kTickMark + 2));
}

void paintCartesian(QPainter& painter, const PdfTheme& theme, const PdfCartesian& grid,
                    const QRectF& rect)
{
    if (!grid.isValid())
        return;
    const QRectF plot = cartesianPlotRect(grid, theme, rect);
    if (plot.width() <= 1 || plot.height() <= 1)
        return;
    // The scale runs from the first tick to the last, not over the data. isValid() has made sure
    // there are two ticks on each axis, so the divisions below have a distance to work with.
    const double x0 = grid.xTicks.front(), x1 = grid.xTicks.back();
    const double y0 = grid.yTicks.front(), y1 = grid.yTicks.back();
    const auto mapX = [&](double x) { return plot.left() + (x - x0) / (x1 - x0) * plot.width(); };
    const auto mapY = [&](double y) {
        // Painter coordinates grow downwards, so values are subtracted from the bottom: with ticks
        // from 0 to 10 and a height of 100, the value 3 lies 30 above it.
        return plot.bottom() - (y - y0) / (y1 - y0) * plot.height();
    };
    const QFont font = theme.sans(8);
    const double lh = chartLabelHeight(theme, font);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (grid.gridLines) {
        painter.setPen(QPen(chartColor(look::kGridLine), 0.5));
        for (double x : grid.xTicks)
            painter.drawLine(QPointF(mapX(x), plot.top()), QPointF(mapX(x), plot.bottom()));
        for (double y : grid.yTicks)
            painter.drawLine(QPointF(plot.left(), mapY(y)), QPointF(plot.right(), mapY(y)));
    }

    // Labels no closer than their own width: a long category list shows every k-th one.
    double slot = plot.width();
    // The distance between neighbouring ticks when they are evenly spaced. Each label is centred
    // on its tick in a box this wide, so boxes of neighbours touch but don't overlap.
    if (grid.xTicks.size() > 1)
        slot = plot.width() / double(grid.xTicks.size() - 1);
    painter.setPen(QPen(chartColor(look::kPdfInk), 1));
    for (std::size_t i = 0; i < grid.xTicks.size(); ++i) {
        const double x = mapX(grid.xTicks[i]);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTickMark));
        // Missing labels are drawn as empty text; the tick mark stays.
        const QString label =
            i < std::size_t(grid.xLabels.size()) ? grid.xLabels[int(i)] : QString();
        pdfDrawLabel(painter, theme, font, label,
                     QRectF(x - slot / 2, plot.bottom() + kTickMark + 1, slot, lh),
                     Qt::AlignHCenter | Qt::AlignTop, chartColor(look::kPdfInk));
    }
    for (std::size_t i = 0; i < grid.yTicks.size(); ++i) {
        const double y = mapY(grid.yTicks[i]);
        painter.drawLine(QPointF(plot.left() - kTickMark, y), QPointF(plot.left(), y));
        const QString label =
            i < std::size_t(grid.yLabels.size()) ? grid.yLabels[int(i)] : QString();
        pdfDrawLabel(painter, theme, font, label,
                     QRectF(rect.left(), y - lh / 2, plot.left() - kTickMark - 2 - rect.left(), lh),
                     Qt::AlignRight | Qt::AlignVCenter, chartColor(look::kPdfInk));
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // Set only after the axes, tick marks and labels, which lie on or outside the plot edge and
    // would be cut off. The final restore() lifts it again.
    painter.setClipRect(plot, Qt::IntersectClip);
    for (const PdfDataSet& set : grid.sets) {
        std::vector<QPointF> mapped;
        mapped.reserve(set.points.size());
        for (const QPointF& p : set.points) {
            const QPointF m(mapX(p.x()), mapY(p.y()));
            // Mapping can overflow even for finite input, so the check is made on the mapped
            // point.
            if (std::isfinite(m.x()) && std::isfinite(m.y()))
                mapped.push_back(m);
        }
        const QColor color = chartColor(set.color);
        if (set.line && set.lineWidth > 0 && mapped.size() > 1) {
            painter.setPen(QPen(color, set.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath path;
            bool open = false;
            for (std::size_t i = 0; i + 1 < mapped.size(); ++i) {
                // Each segment is cut to the plot by itself, so a point far outside adds no huge
                // coordinates to the path, while a line between two outside points still shows
                // where it crosses.
                QPointF a = mapped[i], b = mapped[i + 1];
                if (!clipPdfSegment(a, b, plot)) {
                    open = false;
                    continue;
                }
                // A new subpath starts after a gap, or where the line comes back in at another
                // place; otherwise the segments stay joined and get round joins.
                if (!open || path.currentPosition() != a)
                    path.moveTo(a);
                path.lineTo(b);
                // Still open only if the end was not cut off at the edge. QPointF compares
                // approximately, so the rounding in clipPdfSegment() doesn't break the line.
                open = b == mapped[i + 1];
            }
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
        if (set.dots && set.dotSize > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const QPointF& m : mapped)
                if (plot.adjusted(-set.dotSize, -set.dotSize, set.dotSize, set.dotSize).contains(m))
                    painter.drawEllipse(m, set.dotSize, set.dotSize);
        }
    }
    painter.restore();
}

// Functions come first and data series after them, and the painter keeps that order, so data
// points lie on top of the curves. Sets without points are left out, which lets graphElement()
// treat an empty result as nothing to draw.
std::vector<PdfDataSet> graphDataSets(const GraphContent& graph)
{
    std::vector<PdfDataSet> sets;
    // The difference is checked as well, because two finite ends can be too far apart for a
    // double.
    const bool xRange = std::isfinite(graph.xMin) && std::isfinite(graph.xMax) &&
                        std::isfinite(graph.xMax - graph.xMin);
    for (const PlotFunction& function : graph.functions) {
        if (!function.visible || !xRange)
            continue;
        CompiledFunction compiled(function.expression, graph.degrees);
        if (!compiled.isValid())
            continue;
        // Must come before the sampling, so that the curve uses the graph's parameter values.
        compiled.setParams(graph.parameters);
        PdfDataSet set;
        set.color = function.color;
        set.line = true;
        set.lineWidth = 1.5;
        for (int j = 0; j <= kGraphSamples; ++j) {
            // For a range from -6 to 6 the points are 0.1 apart and j = 60 gives x = 0.
            // Multiplying by j rather than adding a step avoids a growing error.
            const double x = graph.xMin + (graph.xMax - graph.xMin) * j / kGraphSamples;
            const std::optional<double> y = compiled.evalAt(x);
            // A NaN result fails both comparisons and is dropped along with values outside the y
            // range.
            if (y && *y >= graph.yMin && *y <= graph.yMax)
                set.points.emplace_back(x, *y);
        }
        if (!set.points.empty())
            sets.push_back(std::move(set));
    }
    for (const GraphSeries& series : graph.dataSeries) {
        PdfDataSet set;
        set.color = series.color;
        set.line = series.showLine;
        set.lineWidth = series.showLine ? 2 : 0;
        set.dots = true;
        set.dotSize = 2.5;
        for (std::size_t i = 0; i < series.points.size() && i < 10000; ++i) {
            const Point& p = series.points[i];
            if (std::isfinite(p.x) && std::isfinite(p.y))
                set.points.emplace_back(p.x, p.y);
        }
        if (!set.points.empty())
            sets.push_back(std::move(set));
    }
    return sets;
}

// Lays the entries out in rows while building, because the element needs its size up front. At a
// width of 200, entries 90 wide start at 0 and 100; the third would reach 290 and moves to the
// next row.
PdfElementPtr legendElement(const std::vector<PdfSeries>& series, const PdfTheme& theme,
                            double width)
{
    struct Entry {
        QPointF at;
        double textWidth;
        QString name;
        Argb color;
    };
    const QFont font = theme.sans(9);
    const double lh = std::max(8.0, chartLabelHeight(theme, font));
    std::vector<Entry> entries;
    double x = 0, y = 0, widest = 0;
    for (std::size_t i = 0; i < series.size() && i < std::size_t(kMaxChartValues); ++i) {
        const QString name = series[i].name.left(200);
        // Limited so that square, gap and text together are no wider than the legend; the extra 1
        // gives the text a little slack.
        const double tw = std::min(width - 11, pdfTextWidth(name, font, theme) + 1);
        const double w = 8 + 3 + tw;
        // The test for x > 0 keeps the first entry of a row in place, so a full-width entry
        // doesn't leave an empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += lh + 2;
        }
        entries.push_back({QPointF(x, y), tw, name, series[i].color});
        x += w;
        // Taken before the gap of 10 is added, so the reported width ends at the last text and
        // centring comes out right.
        widest = std::max(widest, x);
        x += 10;
    }
    const double h = entries.empty() ? 0 : y + lh;
    return std::make_unique<PdfPainted>(
        QSizeF(widest, h), [entries, font, lh, theme](QPainter& painter, const QRectF& rect) {
            for (const Entry& e : entries) {
                const QPointF at = rect.topLeft() + e.at;
                painter.fillRect(QRectF(at.x(), at.y() + (lh - 8) / 2, 8, 8), chartColor(e.color));
                pdfDrawLabel(painter, theme, font, e.name,
                             QRectF(at.x() + 11, at.y(), e.textWidth, lh),
                             Qt::AlignLeft | Qt::AlignVCenter);
            }
        });
}

// The values 1 and 3 give "1.0 (25%)" and "3.0 (75%)" after their categories. Shares are rounded
// one by one, so three equal values show 33% each and add up to 99.
QStringList pieRowTexts(const PdfChartData& data)
{
    QStringList rows;
    if (data.series.empty())
        return rows;
    const std::vector<double>& values = data.series.front().values;
    const std::size_t n = std::min<std::size_t>(values.size(), kMaxChartValues);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i)
        total += chartFiniteOr0(values[i]);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = values[i];
        // A total of zero, or one that overflowed, gives 0% instead of a division without meaning.
        const double share =
            total != 0 && std::isfinite(total) ? chartFiniteOr0(v) / total * 100 : 0;
        const QString category =
            i < std::size_t(data.categories.size()) ? data.categories[int(i)] : QString();
        rows.append(category + QStringLiteral(": ") + oneDecimal(v) + QStringLiteral(" (") +
                    wholeNumber(share) + QStringLiteral("%)"));
    }
    return rows;
}

// Draws a list of coloured rows, not a disc. Colours come from the palette by row, since the one
// series has a single colour for all its values.
PdfElementPtr pieElement(const PdfChartData& data, const PdfTheme& theme, double width)
{
    if (data.series.empty())
        return chartNoData(theme, width);
    const QFont font = theme.sans(10);
    const double lh = std::max(10.0, chartLabelHeight(theme, font));
    std::vector<PdfElementPtr> rows;
    const QStringList texts = pieRowTexts(data);
    for (int i = 0; i < texts.size(); ++i) {
        const QString text = texts[i];
        const Argb color = pdfChartPalette(std::size_t(i));
        rows.push_back(std::make_unique<PdfPainted>(
            QSizeF(width, lh + 2),
            [text, color, font, lh, theme](QPainter& painter, const QRectF& r) {
                painter.fillRect(QRectF(r.left(), r.top() + 1 + (lh - 10) / 2, 10, 10),
                                 chartColor(color));
                pdfDrawLabel(painter, theme, font, text,
                             QRectF(r.left() + 16, r.top() + 1, r.width() - 16, lh),
                             Qt::AlignLeft | Qt::AlignVCenter);
            }));
    }
    if (rows.empty())
        return chartNoData(theme, width);
    return pdfColumn(std::move(rows), width, PdfAlign::left);
}

PdfElementPtr barElement(const QStringList& categories, const std::vector<PdfSeries>& series,
                         const PdfTheme& theme, double width)
{
    if (categories.isEmpty() || series.empty())
        return chartNoData(theme, width);
    const double m = seriesMax(series);
    const int groups = std::min<int>(int(categories.size()), kMaxChartValues);
    const int bars = std::min<int>(int(series.size()), kMaxChartValues);
    // Bars keep their width unless the groups would not fit the flow.
    const double slot = width / groups;
    // For 300 wide, 3 groups and 2 bars, a slot is 100 and the bars keep their 10. With 20 groups
    // the slot is 15 and each bar gets 13 / 2 - 2 = 4.5. The lower limit keeps the width from
    // reaching zero or below.
    const double barWidth = std::clamp((slot - 2) / bars - 2 * kBarMargin, 0.2, kPdfBarWidth);
    const QFont font = theme.sans(8);
    const double lh = chartLabelHeight(theme, font);
    struct Bar {
        QRectF rect;
        Argb color;
    };
    std::vector<Bar> rects;
    std::vector<std::pair<QRectF, QString>> labels;
    const double base = kBarBand - lh - 2;
    for (int g = 0; g < groups; ++g) {
        const double groupWidth = bars * (barWidth + 2 * kBarMargin);
        // Centres the group in its slot: two bars of 10 with margins take 24 of 100, so the group
        // starts 38 in and its bars at 39 and 51.
        const double gx = slot * g + (slot - groupWidth) / 2;
        for (int b = 0; b < bars; ++b) {
            const PdfSeries& s = series[std::size_t(b)];
            // A series may have fewer values than there are categories; the rest count as 0 and
            // draw no bar, but keep their place in the group.
            const double v =
                std::size_t(g) < s.values.size() ? chartFiniteOr0(s.values[std::size_t(g)]) : 0;
            // With a maximum of 50, the value 25 gives 57, half the full height. Negative values
            // are clamped to 0 and draw nothing.
            const double h = std::clamp(v / m * kBarMaxHeight, 0.0, kBarMaxHeight);
            const double x = gx + b * (barWidth + 2 * kBarMargin) + kBarMargin;
            if (h > 0)
                rects.push_back({QRectF(x, base - h, barWidth, h), s.color});
        }
        labels.emplace_back(QRectF(slot * g, base + 2, slot, lh), categories[g]);
    }
    std::vector<PdfElementPtr> parts;
    parts.push_back(std::make_unique<PdfPainted>(
        QSizeF(width, kBarBand), [rects, labels, font, theme](QPainter& painter, const QRectF& r) {
            for (const Bar& bar : rects)
                painter.fillRect(bar.rect.translated(r.topLeft()), chartColor(bar.color));
            for (const auto& [rect, text] : labels)
                pdfDrawLabel(painter, theme, font, text, rect.translated(r.topLeft()),
                             Qt::AlignHCenter | Qt::AlignTop);
        }));
    parts.push_back(legendElement(series, theme, width));
    return pdfColumn(std::move(parts), width, PdfAlign::centre, 4, true);
}

// Bins the first series only, then reuses barElement() with the bin labels as categories and the
// counts as one series.
PdfElementPtr histogramElement(const std::vector<PdfSeries>& series, const PdfTheme& theme,
                               double width)
{
    if (series.empty() || series.front().values.empty())
        return chartNoData(theme, width);
    const PdfHistogram h = histogramBins(series.front().values);
    return barElement(h.labels,
                      {PdfSeries{QStringLiteral("count"), series.front().color, h.counts}}, theme,
                      width);
}

// Shows the five figures as a table with one row per series, under a header row.
PdfElementPtr boxElement(const std::vector<PdfSeries>& series, const PdfTheme& theme, double width)
{
    std::vector<std::vector<PdfTable::Cell>> rows;
    rows.push_back({{QStringLiteral("Series")},
                    {QStringLiteral("min")},
                    {QStringLiteral("Q1")},
                    {QStringLiteral("median")},
                    {QStringLiteral("Q3")},
                    {QStringLiteral("max")}});
    for (std::size_t i = 0; i < series.size() && i < std::size_t(kMaxChartValues); ++i) {
        const PdfBoxRow row = boxRow(series[i]);
        const auto cell = [&](double v) {
            return PdfTable::Cell{row.empty ? QStringLiteral("—") : oneDecimal(v), {}, {}};
        };
        rows.push_back({{row.name.left(200), {}, {}},
                        cell(row.min),
                        cell(row.q1),
                        cell(row.median),
                        cell(row.q3),
                        cell(row.max)});
    }
    PdfTable::Style style;
    style.headerFont = theme.sans(9, true);
    style.bodyFont = theme.sans(9);
    style.lineColor = chartColor(look::kStatsTableLine);
    style.lineWidth = 1;
    style.padH = style.padV = 4;
    return std::make_unique<PdfTable>(std::move(rows), style, theme, width);
}

PdfElementPtr lineChartElement(const PdfChartData& data, ChartType type, const PdfTheme& theme,
                               double width)
{
    if (data.series.empty())
        return chartNoData(theme, width);
    PdfCartesian grid;
    // A single category still gets an axis from 0 to 1.
    const int count = std::min<int>(int(data.categories.size()), kMaxChartValues);
    // The last index on the axis; at least 1, so that there are two ticks even with one category
    // or none.
    const int last = std::max(1, count - 1);
    // Division rounded up, which keeps the axis within kMaxAxisTicks. With last = 125 the stride
    // is 187 / 63 = 2: ticks 0 to 124 are 63, and the end tick added below makes 64.
    const int stride = (last + kMaxAxisTicks - 2) / (kMaxAxisTicks - 1);
    for (int i = 0; i <= last; i += std::max(1, stride)) {
        grid.xTicks.push_back(i);
        grid.xLabels.append(i < data.categories.size() ? data.categories[i] : QString());
    }
    // The axis must reach the last category even when the stride steps over it, because
    // paintCartesian() ends its scale at the last tick.
    if (grid.xTicks.back() != last) {
        grid.xTicks.push_back(last);
        grid.xLabels.append(last < data.categories.size() ? data.categories[last] : QString());
    }
    grid.yTicks = ticks(0, seriesMax(data.series));
    for (double y : grid.yTicks)
        grid.yLabels.append(tickLabel(y));
    for (const PdfSeries& s : data.series) {
        PdfDataSet set;
        set.color = s.color;
        set.line = type == ChartType::line;
        set.lineWidth = set.line ? 2 : 0;
        set.dots = true;
        set.dotSize = 3;
        for (std::size_t i = 0; i < s.values.size() && i < std::size_t(kMaxChartValues); ++i)
            if (std::isfinite(s.values[i]))
                set.points.emplace_back(double(i), s.values[i]);
        grid.sets.push_back(std::move(set));
    }
    std::vector<PdfElementPtr> parts;
    if (grid.isValid())
        parts.push_back(std::make_unique<PdfPainted>(
            QSizeF(width, kLineChartHeight), [grid, theme](QPainter& painter, const QRectF& r) {
                paintCartesian(painter, theme, grid, r);
            }));
    else
        parts.push_back(chartNoData(theme, width));
    parts.push_back(legendElement(data.series, theme, width));
    return pdfColumn(std::move(parts), width, PdfAlign::centre, 4, true);
}

PdfElementPtr chartElement(const ChartContent& chart, const DocumentPageData& page,
                           const PdfTheme& theme, double width)
{
    // Resolved once here, so every chart type can draw from a linked table.
    const PdfChartData data = resolveChart(chart, page);
    PdfElementPtr body;
    switch (chart.type) {
    case ChartType::pie:
        body = pieElement(data, theme, width);
        break;
    case ChartType::line:
    case ChartType::scatter:
        body = lineChartElement(data, chart.type, theme, width);
        break;
    case ChartType::histogram:
        body = histogramElement(data.series, theme, width);
        break;
    case ChartType::box:
        body = boxElement(data.series, theme, width);
        break;
    // Any type not handled above is drawn as bars too.
    case ChartType::bar:
    default:
        body = barElement(data.categories, data.series, theme, width);
        break;
    }
    std::vector<PdfElementPtr> parts;
    const QString title = chart.title.trimmed();
    if (!title.isEmpty()) {
        parts.push_back(pdfLabel(title, theme.sans(13, true), theme, width));
        parts.push_back(std::make_unique<PdfSpace>(0, 4));
    }
    parts.push_back(std::move(body));
    return pdfColumn(std::move(parts), width, PdfAlign::left, 0, true);
}

PdfElementPtr graphElement(const GraphContent& graph, const PdfTheme& theme, double width)
{
    PdfCartesian grid;
    grid.sets = graphDataSets(graph);
    grid.gridLines = true;
    grid.xTicks = ticks(graph.xMin, graph.xMax);
    grid.yTicks = ticks(graph.yMin, graph.yMax);
    // Without data, or on a range that gives no scale (empty, inverted, not finite), the graph
    // keeps only a small gap.
    if (grid.sets.empty() || !grid.isValid())
        return std::make_unique<PdfSpace>(width, 8);
    // Labels are made only after the check above, one for each tick in the same order, as
    // paintCartesian() pairs them by index.
    for (double x : grid.xTicks)
        grid.xLabels.append(tickLabel(x));
    for (double y : grid.yTicks)
        grid.yLabels.append(tickLabel(y));
    return std::make_unique<PdfPainted>(
        QSizeF(width, kGraphBox), [grid, theme](QPainter& painter, const QRectF& r) {
            // The padding leaves 208 of the 220 in height for the plot and its labels.
            paintCartesian(painter, theme, grid, r.adjusted(0, kGraphPad, 0, -kGraphPad));
        });
}

} // namespace tavora::notes::exporting
