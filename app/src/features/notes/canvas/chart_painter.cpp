/*
 * Paints the six chart kinds and the series legend with QPainter, and works out pie sectors and
 * the message for a chart with nothing to draw. paintChart saves the painter, turns on
 * antialiasing and hands over to one painter per kind. Bars, lines, scatter points and histograms
 * share one path: the data range becomes a ValueAxis with round steps, grid and labels are drawn
 * from it, and the marks and stat lines go on top through the same mapping. Pies and box plots do
 * their own scaling. The legend is laid out by one row breaker, used for measuring and for
 * painting, so both must get the same width.
 */
#include "chart_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tavora::notes::chart {

namespace {

// Starts from the painter's current font, so the family follows the caller and just size and
// weight change.
QFont sized(const QPainter& painter, int pixelSize, bool semiBold = false)
{
    QFont f = painter.font();
    f.setPixelSize(pixelSize);
    f.setWeight(semiBold ? QFont::DemiBold : QFont::Normal);
    return f;
}

void centredText(QPainter& p, const QRectF& area, const QString& text)
{
    p.save();
    p.setFont(sized(p, 13));
    p.setPen(QColor::fromRgba(kEmptyText));
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    p.restore();
}

// A value axis: its range widened to round steps.
struct ValueAxis {
    double lo = 0, hi = 1, step = 0.25;
    std::vector<double> ticks;

    // Linear map that puts lo on the plot's bottom edge and hi on its top, since y grows
    // downwards. It divides by hi - lo, so hi must lie above lo.
    double y(const QRectF& plot, double v) const
    {
        return plot.bottom() - (v - lo) / (hi - lo) * plot.height();
    }
    QString label(double v) const
    {
        // Ticks are computed as lo + k * step, so the one at zero can come out as a tiny residue
        // such as -1e-17; snapping it to 0 keeps a stray minus sign off the label.
        if (std::abs(v) < step * 1e-9)
            v = 0;
        if (std::abs(v) >= 1e7)
            return QString::number(v, 'g', 3);
        // Enough decimals to tell neighbouring round steps apart: a step of 0.05 has -log10 of
        // about 1.3 and gets 2, a step of 0.2 gets 1. Steps of 1 or more need none, and 6 is the
        // cap.
        const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step))));
        return QString::number(v, 'f', decimals);
    }
};

// Aims at four intervals and rounds the step up to 1, 2, 5 or 10 times a power of ten, then moves
// both ends outwards to multiples of it. For 3 to 17 the raw step is 3.5, which becomes 5, so the
// axis runs from 0 to 20 with ticks at 0, 5, 10, 15 and 20.
ValueAxis valueAxis(double lo, double hi)
{
    ValueAxis a;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = 0, hi = 1;
    // A flat range would give a zero step and a division by zero in y(), so it is opened by a
    // tenth of its value on both sides: 50 becomes 45 to 55. Zero has no tenth to use and becomes
    // -1 to 1.
    if (hi <= lo) {
        const double pad = lo == 0 ? 1 : std::abs(lo) * 0.1;
        lo -= pad, hi += pad;
    }
    double range = hi - lo;
    if (!std::isfinite(range)) {
        // Too wide for round steps: the ends themselves.
        a.lo = lo, a.hi = hi, a.step = std::numeric_limits<double>::max();
        a.ticks = {lo, hi};
        return a;
    }
    const double raw = range / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double unit = raw / magnitude;
    a.step = (unit <= 1 ? 1 : unit <= 2 ? 2 : unit <= 5 ? 5 : 10) * magnitude;
    a.lo = std::floor(lo / a.step) * a.step;
    a.hi = std::ceil(hi / a.step) * a.step;
    // Rounding outwards can overflow near the limits of double; the unrounded ends then serve as
    // the only two ticks.
    if (!std::isfinite(a.lo) || !std::isfinite(a.hi) || a.hi <= a.lo) {
        a.lo = lo, a.hi = hi;
        a.ticks = {lo, hi};
        return a;
    }
    // The step is at least a quarter of the range, so the widened axis spans about five steps at
    // most and 12 is just an upper bound. Multiplying by k, not adding the step repeatedly, keeps
    // rounding errors from piling up, and the small tolerance below keeps the top tick when it
    // lands a hair above hi.
    for (int k = 0; k <= 12; ++k) {
        const double t = a.lo + k * a.step;
        if (t > a.hi + a.step * 1e-9)
            break;
        a.ticks.push_back(t);
    }
    return a;
}

// `band` is the width of the label strip left of the plot. Callers pass the same number as the
// left margin they gave plotRect, so the labels start at the area's left edge. `xs` matters only
// with verticalGrid.
void paintValueAxis(QPainter& p, const QRectF& plot, const ValueAxis& axis, double band,
                    bool verticalGrid, const std::vector<double>& xs)
{
    p.save();
    p.setFont(sized(p, 10));
    for (double t : axis.ticks) {
        const double y = axis.y(plot, t);
        p.setPen(QPen(QColor::fromRgba(kGridLine), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(QColor::fromRgba(kAxisText));
        p.drawText(QRectF(plot.left() - band, y - 8, band - 4, 16),
                   Qt::AlignRight | Qt::AlignVCenter, axis.label(t));
    }
    if (verticalGrid) {
        p.setPen(QPen(QColor::fromRgba(kGridLine), 1));
        for (double x : xs)
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    p.restore();
}

// Bottom labels at `xs`; every k-th is written so that neighbours do not overlap.
void paintBottomLabels(QPainter& p, const QRectF& plot, const std::vector<double>& xs,
                       const std::vector<QString>& texts, int pixelSize, bool evenOnly)
{
    p.save();
    p.setFont(sized(p, pixelSize));
    p.setPen(QColor::fromRgba(kAxisText));
    const QFontMetricsF fm(p.font());
    // Long texts count as 80 pixels at most, so one long category name does not thin out the whole
    // row; it is elided when drawn.
    double widest = 8;
    for (const QString& t : texts)
        widest = std::max(widest, std::min(fm.horizontalAdvance(t), 80.0));
    // Takes the positions as evenly spaced in ascending order. A lone label has no neighbour, so
    // its gap is made huge and it gets all the width it wants.
    const double gap = xs.size() > 1 ? (xs.back() - xs.front()) / double(xs.size() - 1) : 1e9;
    // The stride is how many gaps a label needs with 6 pixels of air: labels 40 wide on a gap of
    // 20 give ceil(46 / 20) = 3, so positions 0, 3, 6 are written.
    std::size_t every = gap > 0 ? std::size_t(std::ceil((widest + 6) / gap)) : 1;
    every = std::max<std::size_t>(every, 1);
    // The histogram leaves its odd positions blank, and an odd stride would land on them: 3 would
    // visit 0, 3, 6 and lose the second label. Rounding up to an even stride keeps to the filled
    // ones.
    if (evenOnly && every % 2)
        every = every == 1 ? 2 : every + 1;
    for (std::size_t i = 0; i < xs.size(); i += every) {
        if (texts[i].isEmpty())
            continue;
        const double w = std::max(widest, gap * double(every)) + 4;
        const QString text = fm.elidedText(texts[i], Qt::ElideRight, w);
        p.drawText(QRectF(xs[i] - w / 2, plot.bottom() + 4, w, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, text);
    }
    p.restore();
}

// Leaves its pen and font set on the painter, so callers wrap it in save and restore.
void paintStatLine(QPainter& p, QPointF from, QPointF to, Argb color, const QString& label,
                   bool labelBelow = false)
{
    QPen pen(QColor::fromRgba(color), 1.5, Qt::CustomDashLine, Qt::FlatCap);
    // Qt measures dash patterns in pen widths; dividing by the width of 1.5 gives dashes of 5
    // pixels and gaps of 4.
    pen.setDashPattern({5 / 1.5, 4 / 1.5});
    p.setPen(pen);
    p.drawLine(from, to);
    p.setFont(sized(p, 10));
    p.setPen(QColor::fromRgba(color));
    const QFontMetricsF fm(p.font());
    // Largest x with smallest y: the right end of a horizontal line, the top of a vertical one,
    // whichever way round the ends were passed.
    const QPointF end(std::max(from.x(), to.x()), std::min(from.y(), to.y()));
    const double w = fm.horizontalAdvance(label) + 2;
    // Horizontal lines carry their label above their right end, vertical ones beside their top.
    QRectF box = from.y() == to.y() ? QRectF(end.x() - w, end.y() - fm.height() - 1, w,
                                             fm.height())
                                    : QRectF(end.x() + 3, end.y(), w, fm.height());
    // For a horizontal line the shift takes the label from one pixel above the line to one pixel
    // below it. For a vertical line it moves one text row down, under the label of the other line.
    if (labelBelow)
        box.translate(0, from.y() == to.y() ? fm.height() + 2 : fm.height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
}

// Mean and median of `values` as horizontal lines across the plot.
void paintHorizontalStats(QPainter& p, const QRectF& plot, const ValueAxis& axis,
                          const std::vector<double>& values, const ChartOptions& o)
{
    if (!o.showMean && !o.showMedian)
        return;
    const MeanMedian mm = meanMedian(values);
    p.save();
    // The clip reaches beyond the plot, mostly upwards, because the label of a line near the top
    // edge sits above the plot.
    p.setClipRect(plot.adjusted(-40, -20, 10, 10));
    if (o.showMean) {
        const double y = axis.y(plot, mm.mean);
        paintStatLine(p, {plot.left(), y}, {plot.right(), y}, kMeanLine, meanLabel(mm.mean));
    }
    if (o.showMedian) {
        const double y = axis.y(plot, mm.median);
        // Two lines close together would write their labels over each other.
        const bool below = o.showMean && std::abs(axis.y(plot, mm.mean) - y) < 14;
        paintStatLine(p, {plot.left(), y}, {plot.right(), y}, kMedianLine,
                      medianLabel(mm.median), below);
    }
    p.restore();
}

// With withZero the range starts as 0 to 0 and only grows from there, so bars have their baseline
// on the axis; without it the range hugs the data. Infinities and NaN are passed over.
void valueRange(const std::vector<ResolvedSeries>& series, bool withZero, double& lo,
                double& hi)
{
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    if (withZero)
        lo = hi = 0;
    for (const ResolvedSeries& s : series)
        for (double v : s.values)
            if (std::isfinite(v))
                lo = std::min(lo, v), hi = std::max(hi, v);
    // The ends still stand crossed, +infinity above -infinity, when no finite value was met; 0 to
    // 1 then gives a drawable axis.
    if (lo > hi)
        lo = 0, hi = 1;
}

// The caller reserves room for value labels on the left and category labels below; the fixed 10
// above and 12 at the right keep the outermost marks and labels off the edge.
QRectF plotRect(const QRectF& area, double left, double bottom)
{
    return area.adjusted(left, 10, -12, -bottom);
}

// Draws one slot per category with the series side by side in it. The stat lines describe the
// first series only, so there must be at least one.
void paintBar(QPainter& p, const QRectF& area, const ChartData& data, const ChartOptions& o)
{
    const QRectF plot = plotRect(area, 34, 28);
    double lo, hi;
    valueRange(data.series, true, lo, hi);
    const ValueAxis axis = valueAxis(lo, hi);
    const std::size_t groups = std::size_t(data.categories.size());
    const double slot = plot.width() / double(groups);
    std::vector<double> xs;
    std::vector<QString> texts;
    for (std::size_t i = 0; i < groups; ++i) {
        xs.push_back(plot.left() + (double(i) + 0.5) * slot);
        texts.push_back(data.categories[qsizetype(i)]);
    }
    paintValueAxis(p, plot, axis, 34, false, xs);
    paintBottomLabels(p, plot, xs, texts, 11, false);

    const std::size_t n = data.series.size();
    double barWidth = n == 1 ? 16 : 10;
    // Keeps 14 pixels of each slot free between groups. Three series want 3 * 10 + 2 * 2 = 34
    // pixels; a slot of 40 leaves 26, so bars and gaps shrink by 26 / 34 to about 7.6 and 1.5.
    const double room = std::max(1.0, slot - 14);
    const double groupWidth = double(n) * barWidth + double(n - 1) * 2;
    double gap = 2;
    if (groupWidth > room) {
        const double scale = room / groupWidth;
        barWidth *= scale, gap *= scale;
    }
    // Bars grow from this line, upwards for positive values and downwards for negative ones, which
    // is why the rectangle below sorts its two y values.
    const double zero = axis.y(plot, std::clamp(0.0, axis.lo, axis.hi));
    p.save();
    p.setClipRect(plot.adjusted(0, -1, 0, 1));
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < groups; ++i) {
        double x = xs[i] - (double(n) * barWidth + double(n - 1) * gap) / 2;
        for (const ResolvedSeries& s : data.series) {
            // A series shorter than the category list counts as zero here. Zero and non-finite
            // values draw nothing, but x still advances, so the later series keep their place
            // within the group.
            const double v = i < s.values.size() ? s.values[i] : 0;
            if (std::isfinite(v) && v != 0) {
                const double y = axis.y(plot, v);
                const QRectF bar(QPointF(x, std::min(y, zero)), QPointF(x + barWidth, std::max(y, zero)));
                QPainterPath path;
                // Corner radii stop at half the bar's size, so very thin or low bars keep a
                // sensible shape.
                path.addRoundedRect(bar, std::min(3.0, barWidth / 2), std::min(3.0, bar.height() / 2));
                p.fillPath(path, QColor::fromRgba(s.color));
            }
            x += barWidth + gap;
        }
    }
    p.restore();
    paintHorizontalStats(p, plot, axis, data.series.front().values, o);
}

// Position k of line and scatter charts.
double pointX(const QRectF& plot, std::size_t k, std::size_t count)
{
    const double inset = 8;
    if (count <= 1)
        return plot.center().x();
    return plot.left() + inset + double(k) / double(count - 1) * (plot.width() - 2 * inset);
}

// Shared by line and scatter charts. The value axis need not include zero, so small variations at
// a high level stay visible.
void paintPoints(QPainter& p, const QRectF& area, const ChartData& data, const ChartOptions& o,
                 bool lines)
{
    const QRectF plot = plotRect(area, 34, 28);
    double lo, hi;
    valueRange(data.series, false, lo, hi);
    const ValueAxis axis = valueAxis(lo, hi);
    // The longest series sets the number of positions, so xs[k] exists for each value of each
    // series. Positions past the last category get an empty label.
    std::size_t count = 1;
    for (const ResolvedSeries& s : data.series)
        count = std::max(count, s.values.size());
    std::vector<double> xs;
    std::vector<QString> texts;
    for (std::size_t k = 0; k < count; ++k) {
        xs.push_back(pointX(plot, k, count));
        texts.push_back(k < std::size_t(data.categories.size()) ? data.categories[qsizetype(k)]
                                                                 : QString());
    }
    paintValueAxis(p, plot, axis, 34, true, xs);
    paintBottomLabels(p, plot, xs, texts, 11, false);
    p.save();
    p.setClipRect(plot.adjusted(-6, -6, 6, 6));
    for (const ResolvedSeries& s : data.series) {
        const QColor colour = QColor::fromRgba(s.color);
        if (lines) {
            p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            QPainterPath path;
            // True while the previous value was finite. A value between two gaps only gets a
            // moveTo, which strokes nothing, but the marker loop further down still shows it.
            bool open = false;
            for (std::size_t k = 0; k < s.values.size(); ++k) {
                if (!std::isfinite(s.values[k])) {
                    open = false; // a gap where a value is no number
                    continue;
                }
                const QPointF pt(xs[k], axis.y(plot, s.values[k]));
                if (open)
                    path.lineTo(pt);
                else
                    path.moveTo(pt);
                open = true;
            }
            p.drawPath(path);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const double radius = lines ? 3.5 : 5;
        for (std::size_t k = 0; k < s.values.size(); ++k)
            if (std::isfinite(s.values[k]))
                p.drawEllipse(QPointF(xs[k], axis.y(plot, s.values[k])), radius, radius);
    }
    p.restore();
    if (lines)
        paintHorizontalStats(p, plot, axis, data.series.front().values, o);
}

void paintPie(QPainter& p, const QRectF& area, const ChartData& data)
{
    const std::vector<PieSector> sectors = pieSectors(data);
    if (sectors.empty())
        return centredText(p, area, kPieNoDataText);
    const QPointF c = area.center();
    // The radius follows the smaller side of the area less 4 pixels, held between 8 and 70. The
    // hole keeps its share of it, 36 at the full 70.
    const double outer = std::max(8.0, std::min(70.0, std::min(area.width(), area.height()) / 2 - 4));
    const double hole = outer * 36 / 70;
    p.save();
    for (const PieSector& s : sectors) {
        if (s.spanDegrees <= 0)
            continue;
        const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const QRectF holeBox(c.x() - hole, c.y() - hole, 2 * hole, 2 * hole);
        // Qt counts angles anticlockwise from three o'clock.
        const double start = 90 - s.startDegrees;
        QPainterPath path;
        path.arcMoveTo(outerBox, start);
        path.arcTo(outerBox, start, -s.spanDegrees);
        // Sweeps back along the hole. arcTo joins the two arcs with a straight edge and closing
        // the path adds the other, which makes a ring segment.
        path.arcTo(holeBox, start - s.spanDegrees, s.spanDegrees);
        path.closeSubpath();
        // White outlines separate neighbours; with a single sector the outline would only draw a
        // seam through the full ring.
        p.setPen(sectors.size() > 1 ? QPen(Qt::white, 2) : QPen(Qt::NoPen));
        p.setBrush(QColor::fromRgba(s.color));
        p.drawPath(path);
    }
    p.setFont(sized(p, 11, true));
    p.setPen(Qt::white);
    const double mid = (outer + hole) / 2;
    // Titles come in a second pass so that no sector or outline painted later covers them.
    for (const PieSector& s : sectors) {
        if (s.title.isEmpty() || s.spanDegrees <= 0)
            continue;
        // The angle of the sector's middle, for cos and sin with y growing downwards. A sector
        // from 0 to 180 has its middle at 90, which gives 0 here and puts the title to the right
        // of the centre.
        const double a = (s.startDegrees + s.spanDegrees / 2 - 90) * M_PI / 180;
        const QPointF at(c.x() + mid * std::cos(a), c.y() + mid * std::sin(a));
        p.drawText(QRectF(at.x() - 40, at.y() - 9, 80, 18), Qt::AlignCenter, s.title);
    }
    p.restore();
}

void paintHistogram(QPainter& p, const QRectF& area, const ChartData& data, const ChartOptions& o)
{
    const std::vector<double>& values = data.series.front().values;
    const std::optional<Histogram> h = histogram(values, o.bins);
    if (!h)
        return centredText(p, area, kNoHistogramText);
    const QRectF plot = plotRect(area, 30, 26);
    const int n = int(h->counts.size());
    const int most = *std::max_element(h->counts.begin(), h->counts.end());
    ValueAxis axis = valueAxis(0, std::max(most, 1));
    // A highest count of 1 or 2 gives a step of 0.5, which would label half counts. The 0 to 4
    // axis has a step of 1.
    if (axis.step < 1) {
        axis = valueAxis(0, 4); // counts are whole numbers
        axis.hi = std::max(axis.hi, double(most));
    }
    const double slot = plot.width() / n;
    std::vector<double> xs;
    std::vector<QString> texts;
    for (int j = 0; j < n; ++j) {
        xs.push_back(plot.left() + (j + 0.5) * slot);
        // Labels every second bin; the evenOnly argument of paintBottomLabels below relies on
        // exactly this pattern.
        texts.push_back(j % 2 == 0 ? h->label(j) : QString());
    }
    paintValueAxis(p, plot, axis, 30, false, xs);
    paintBottomLabels(p, plot, xs, texts, 10, true);
    const double width = std::min(14.0, std::max(1.0, slot - 2));
    p.save();
    p.setPen(Qt::NoPen);
    for (int j = 0; j < n; ++j) {
        if (h->counts[std::size_t(j)] == 0)
            continue;
        const QRectF bar(QPointF(xs[std::size_t(j)] - width / 2,
                                 axis.y(plot, h->counts[std::size_t(j)])),
                         QPointF(xs[std::size_t(j)] + width / 2, plot.bottom()));
        QPainterPath path;
        path.addRoundedRect(bar, std::min(3.0, width / 2), std::min(3.0, bar.height() / 2));
        p.fillPath(path, QColor::fromRgba(data.series.front().color));
    }
    if (o.showMean || o.showMedian) {
        const MeanMedian mm = meanMedian(values);
        // Vertical lines write their label to the right of their top, which may pass the plot's
        // edge, so the clip is the whole area.
        p.setClipRect(area);
        // Turns a data value into x on the same scale as the bars: histogramLineX gives a position
        // in slots, and the added half makes 0 fall on the centre of the first bar, as in xs.
        const auto at = [&](double v) {
            return plot.left() + (histogramLineX(v, values, o.bins) + 0.5) * slot;
        };
        if (o.showMean) {
            const double x = at(mm.mean);
            paintStatLine(p, {x, plot.top()}, {x, plot.bottom()}, kMeanLine, meanLabel(mm.mean));
        }
        if (o.showMedian) {
            const double x = at(mm.median);
            // These labels run sideways from their lines and collide much sooner than the stacked
            // ones of horizontal lines, hence 60 pixels and not 14.
            const bool below = o.showMean && std::abs(at(mm.mean) - x) < 60;
            paintStatLine(p, {x, plot.top()}, {x, plot.bottom()}, kMedianLine,
                          medianLabel(mm.median), below);
        }
    }
    p.restore();
}

void paintBox(QPainter& p, const QRectF& area, const ChartData& data)
{
    const std::vector<BoxStats> stats = boxStats(data.series);
    if (stats.empty())
        return centredText(p, area, kNoBoxText);
    const double W = area.width(), H = area.height();
    double lo = stats.front().min, hi = stats.front().max;
    for (const BoxStats& s : stats)
        lo = std::min(lo, s.min), hi = std::max(hi, s.max);
    // Equal extremes would leave no height to divide by, so the range is opened by 1. For very
    // large values adding 1 changes nothing; the span check below catches that and writes the text
    // instead.
    if (hi == lo)
        hi = lo + 1;
    // A tenth of the range is added at both ends and the result cut into quarters, without
    // rounding to even steps. Extremes of 10 and 60 give a base of 5 and a span of 60, so the grid
    // reads 5, 20, 35, 50 and 65.
    const double pad = (hi - lo) * 0.1;
    const double base = lo - pad;
    const double span = (hi + pad) - base;
    if (!std::isfinite(span) || span <= 0)
        return centredText(p, area, kNoBoxText);
    // Of the 38 pixels taken off, 12 lie above the plot and 26 below it, where the series labels
    // go.
    const double h = H - 38;
    const auto y = [&](double v) { return area.top() + 12 + h - (v - base) / span * h; };
    p.save();
    // Only x is shifted: x below is relative to the area, while y() already contains area.top().
    p.translate(area.left(), 0);
    p.setFont(sized(p, 10));
    const QFontMetricsF small(p.font());
    for (int k = 0; k <= 4; ++k) {
        const double v = base + k * span / 4;
        const double ly = y(v);
        p.setPen(QPen(QColor::fromRgba(kBoxGrid), 1));
        p.drawLine(QPointF(36, ly), QPointF(W - 12, ly));
        p.setPen(QColor::fromRgba(kBoxValueText));
        p.drawText(QRectF(2, ly - 6, 34, small.height()), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(v, 'f', 1));
    }
    // The 48 are the 36 pixels left of the grid for value labels and the 12 at its right end.
    const double w = (W - 48) / double(stats.size());
    const double b = std::min(w * 0.5, 48.0);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const BoxStats& s = stats[i];
        const QColor colour = QColor::fromRgba(s.color);
        const double cx = 36 + (double(i) + 0.5) * w;
        p.setPen(QPen(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(cx, y(s.max)), QPointF(cx, y(s.q3)));
        p.drawLine(QPointF(cx, y(s.min)), QPointF(cx, y(s.q1)));
        p.drawLine(QPointF(cx - b / 3, y(s.max)), QPointF(cx + b / 3, y(s.max)));
        p.drawLine(QPointF(cx - b / 3, y(s.min)), QPointF(cx + b / 3, y(s.min)));
        const QRectF box(QPointF(cx - b / 2, y(s.q3)), QPointF(cx + b / 2, y(s.q1)));
        QColor tint = colour;
        tint.setAlphaF(0.15);
        p.fillRect(box, tint);
        p.drawRect(box);
        p.setPen(QPen(colour, 2));
        p.drawLine(QPointF(box.left(), y(s.median)), QPointF(box.right(), y(s.median)));
        p.setFont(sized(p, 11));
        p.setPen(QColor::fromRgba(kBoxLabelText));
        p.drawText(QRectF(cx - w / 2, area.top() + H - 20, w, 40),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, s.label);
        p.setFont(sized(p, 10));
    }
    p.restore();
}

} // namespace

// Asks the same helpers as the painters, with the same data and bin setting, whether there is
// something to draw. An empty string means there is; bar, line and scatter charts depend on
// isEmpty alone.
QString emptyChartText(const ChartData& data, const ChartOptions& options)
{
    if (data.isEmpty())
        return kNoDataText;
    switch (options.type) {
    case ChartType::pie:
        return pieSectors(data).empty() ? kPieNoDataText : QString();
    case ChartType::histogram:
        return histogram(data.series.front().values, options.bins) ? QString() : kNoHistogramText;
    case ChartType::box:
        return boxStats(data.series).empty() ? kNoBoxText : QString();
    default:
        return QString();
    }
}

// Sizes the first series' values by magnitude, so negative ones take a share too: 30, -10 and 60
// total 100 and span 108, 36 and 216 degrees, starting at 0, 108 and 144. The result is empty when
// no share can be worked out.
std::vector<PieSector> pieSectors(const ChartData& data)
{
    std::vector<PieSector> out;
    if (data.series.empty())
        return out;
    double total = 0;
    const std::vector<double>& values = data.series.front().values;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // A non-finite value counts as zero but keeps its entry, so palette colours and category
        // names stay matched by index.
        const double size = std::isfinite(values[k]) ? std::abs(values[k]) : 0;
        total += size;
        out.push_back(PieSector{size, paletteColor(k),
                                k < std::size_t(data.categories.size())
                                    ? data.categories[qsizetype(k)]
                                    : QString(),
                                0, 0});
    }
    // A pie of nothing has no sectors to size; sizes too large to add have no share either.
    if (!(total > 0) || !std::isfinite(total))
        return {};
    // Spans need the full total, so the angles are filled in by this second pass.
    double start = 0;
    for (PieSector& s : out) {
        s.startDegrees = start;
        s.spanDegrees = s.size / total * 360;
        start += s.spanDegrees;
    }
    return out;
}

void paintChart(QPainter& painter, const QRectF& area, const ChartData& data,
                const ChartOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (data.isEmpty()) {
        centredText(painter, area, kNoDataText);
    } else {
        switch (options.type) {
        case ChartType::bar: paintBar(painter, area, data, options); break;
        case ChartType::line: paintPoints(painter, area, data, options, true); break;
        case ChartType::scatter: paintPoints(painter, area, data, options, false); break;
        case ChartType::pie: paintPie(painter, area, data); break;
        case ChartType::histogram: paintHistogram(painter, area, data, options); break;
        case ChartType::box: paintBox(painter, area, data); break;
        }
    }
    painter.restore();
}

// One series needs no key, and a pie colours its sectors by value rather than by series.
bool showsLegend(bool showLegend, ChartType type, const ChartData& data)
{
    return showLegend && data.series.size() >= 2 && type != ChartType::pie;
}

namespace {

constexpr double kLegendRow = 18;
constexpr double kLegendGap = 12;

// Rows of (series index, x offset, item width), each row's items centred later.
std::vector<std::vector<std::pair<std::size_t, double>>>
legendRows(const std::vector<ResolvedSeries>& series, const QFont& font, qreal width)
{
    const QFontMetricsF fm(font);
    // A pair holds the series index and the item's width; the x positions are worked out in
    // paintLegend once a row's total is known. Starting with one row means even an empty list
    // returns one.
    std::vector<std::vector<std::pair<std::size_t, double>>> rows(1);
    double x = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        // An item is a 12 pixel swatch, a 4 pixel space and the name, capped at the full width so
        // that an overlong name fills one row and is elided there.
        const double w = std::min(12 + 4 + fm.horizontalAdvance(series[i].name), width);
        // Wraps before an item that would pass the edge. In a width of 200, items of 90 and 80
        // share a row and end at 182; a third of 60 would start at 194 and opens the next. A row
        // without items takes its first one regardless.
        if (!rows.back().empty() && x + w > width)
            rows.emplace_back(), x = 0;
        rows.back().emplace_back(i, w);
        x += w + kLegendGap;
    }
    return rows;
}

// Built from the application's default font, not a painter's, because legendHeight has to measure
// without a painter.
QFont legendFont()
{
    QFont f;
    f.setPixelSize(12);
    return f;
}

} // namespace

// Must be given the width of the rectangle later passed to paintLegend. Both apply the same
// minimum of 40, so they break the rows alike and the reserved height fits.
qreal legendHeight(const std::vector<ResolvedSeries>& series, qreal width)
{
    if (series.empty())
        return 0;
    return double(legendRows(series, legendFont(), std::max<qreal>(width, 40)).size()) *
           kLegendRow;
}

void paintLegend(QPainter& painter, const QRectF& rect, const std::vector<ResolvedSeries>& series)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(legendFont());
    const QFontMetricsF fm(painter.font());
    const auto rows = legendRows(series, painter.font(), std::max<qreal>(rect.width(), 40));
    double y = rect.top();
    for (const auto& row : rows) {
        // Starts one gap below zero because n items have only n - 1 gaps between them.
        double total = -kLegendGap;
        for (const auto& [i, w] : row)
            total += w + kLegendGap;
        // A row wider than the rectangle, possible below the minimum width of 40, starts at the
        // left edge instead of sticking out on both sides.
        double x = rect.left() + std::max(0.0, (rect.width() - total) / 2);
        for (const auto& [i, w] : row) {
            const double mid = y + kLegendRow / 2;
            painter.fillRect(QRectF(x, mid - 6, 12, 12), QColor::fromRgba(series[i].color));
            painter.setPen(QColor::fromRgba(kLegendText));
            painter.drawText(QRectF(x + 16, y, w - 16, kLegendRow), Qt::AlignLeft | Qt::AlignVCenter,
                             fm.elidedText(series[i].name, Qt::ElideRight, w - 16));
            x += w + kLegendGap;
        }
        y += kLegendRow;
    }
    painter.restore();
}

} // namespace tavora::notes::chart
