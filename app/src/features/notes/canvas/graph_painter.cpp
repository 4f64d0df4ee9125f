/*
 * Paints a resolved graph into a rectangle with QPainter. `paintGraph` fills the background and
 * then layers grid, axes, functions, series and analysis marks, later layers covering earlier
 * ones. The hover trace is a separate pass, `paintGraphTrace`, which can also be called alone over
 * a graph that is already painted. Both entry points move the origin to the rectangle's corner,
 * clip to it and build the same mapping from the usable window, so the helpers work in plot
 * coordinates starting at (0, 0). The helpers change pen, brush and font freely, because the entry
 * points save and restore the painter.
 */
#include "graph_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "graph_look.h"

namespace tavora::notes::canvas {

namespace {

// `fromRgba` is needed for the translucent colours: constructing a QColor directly from the number
// would drop its alpha.
QColor graphColour(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Keeps the painter's font family and fixes size and weight. Callers set the result on the painter
// before measuring, so that the metrics match the drawn text.
QFont graphFont(const QPainter& painter, int pixelSize)
{
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

// `value` kept within [lo, hi]; `lo` when the range is empty (a plot too small for the text).
double clampOrLow(double value, double lo, double hi)
{
    // True for NaN alone, which would otherwise pass through the comparisons unpredictably.
    if (!(value == value))
        return lo;
    // The lower limit is applied last and so wins when `hi` is below `lo`, a case std::clamp does
    // not allow.
    return std::max(lo, std::min(value, hi));
}

// Pixels a curve may run past the plot. It is well over half the 2 pixel stroke, so a curve held
// there is not visible.
constexpr double kCurveMargin = 8;

// Canvas coordinates far outside the plot drawn as if they lay at a fixed distance: a
// segment between a visible sample and one beyond is still nearly vertical.
double keepDrawable(double v, double extent)
{
    // For an extent of 400 the margin is 4100, so coordinates stay within -4100..4500.
    const double margin = 10 * extent + 100;
    return std::clamp(v, -margin, extent + margin);
}

void drawDot(QPainter& p, QPointF centre, const QColor& colour, bool ring, double radius = 4)
{
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()))
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    // The ring comes second so that it lies over the edge of the filled disc.
    if (ring) {
        p.setPen(QPen(graphColour(kGraphRing), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, radius, radius);
    }
}

void drawBadge(QPainter& p, QSizeF size, const QString& text, QPointF anchor)
{
    p.setFont(graphFont(p, 10));
    const QFontMetricsF metrics(p.font());
    const double textWidth = metrics.horizontalAdvance(text);
    const double textHeight = metrics.height();
    // Prefers a place to the right of and above the anchor, then pulls the badge into the plot.
    // With a width of 400 and text 90 wide, `left` is at most 306.
    const double left = clampOrLow(anchor.x() + 6, 2, size.width() - textWidth - 4);
    const double top = clampOrLow(anchor.y() - 16, 2, size.height() - 14);
    p.setPen(Qt::NoPen);
    p.setBrush(graphColour(kGraphBadgeFill));
    p.drawRoundedRect(
        QRectF(QPointF(left - 3, top - 2), QPointF(left + textWidth + 3, top + textHeight + 2)), 3,
        3);
    p.setPen(graphColour(kGraphText));
    // drawText places the baseline, so the ascent is added to get from the top of the text to it.
    p.drawText(QPointF(left, top + metrics.ascent()), text);
}

// Uses the pen the caller has set. The bounds reach 10 pixels beyond the plot, so the cut ends and
// their caps fall outside the clip.
void drawClippedLine(QPainter& p, QPointF a, QPointF b, QSizeF size)
{
    const QRectF bounds(-10, -10, size.width() + 20, size.height() + 20);
    if (const auto segment = clipSegment(a, b, bounds))
        p.drawLine(segment->first, segment->second);
}

void drawGrid(QPainter& p, const GraphMapping& map)
{
    const QSizeF size = map.size;
    const GraphWindow& w = map.window;
    // Each axis chooses its own step, so grid cells need not be square.
    const std::vector<double> xs = gridLines(w.xMin, w.xMax, niceGridStep(w.xMax - w.xMin));
    const std::vector<double> ys = gridLines(w.yMin, w.yMax, niceGridStep(w.yMax - w.yMin));
    p.setPen(QPen(graphColour(kGraphGridLine), 1));
    for (double x : xs) {
        const double cx = map.px(x);
        p.drawLine(QPointF(cx, 0), QPointF(cx, size.height()));
    }
    for (double y : ys) {
        const double cy = map.py(y);
        p.drawLine(QPointF(0, cy), QPointF(size.width(), cy));
    }
    p.setFont(graphFont(p, 10));
    const double ascent = QFontMetricsF(p.font()).ascent();
    p.setPen(graphColour(kGraphAxis));
    // Labels ride on the axes and stay at an edge when the axis is out of view.
    const double labelTop = clampOrLow(map.py(0), 0, size.height() - 14);
    for (double x : xs)
        p.drawText(QPointF(map.px(x) + 2, labelTop + ascent), graphTickLabel(x));
    const double labelLeft = clampOrLow(map.px(0), 2, size.width() - 24);
    for (double y : ys) {
        // The x labels already include a 0 at the origin; a second one would overlap it.
        // `gridLines` yields an exact zero, so the comparison is reliable.
        if (y == 0)
            continue;
        p.drawText(QPointF(labelLeft + 2, map.py(y) + 1 + ascent), graphTickLabel(y));
    }
}

void drawAxes(QPainter& p, const GraphMapping& map)
{
    p.setPen(QPen(graphColour(kGraphAxis), 1.4));
    const double x0 = map.px(0);
    // An axis outside the plot is left out, although its labels still show at the edge.
    if (x0 >= 0 && x0 <= map.size.width())
        p.drawLine(QPointF(x0, 0), QPointF(x0, map.size.height()));
    const double y0 = map.py(0);
    if (y0 >= 0 && y0 <= map.size.height())
        p.drawLine(QPointF(0, y0), QPointF(map.size.width(), y0));
}

void drawFunction(QPainter& p, const GraphMapping& map, const ResolvedGraphFunction& f)
{
    const double width = map.size.width();
    const double height = map.size.height();
    if (!(width > 0) || !f.eval)
        return;
    const GraphWindow& w = map.window;
    // One sample per pixel column, rounded up so that a fractional width is covered to its right
    // edge: 400.5 gives 401 columns.
    const int columns = int(std::ceil(width));
    const QColor colour = graphColour(f.color);
    const QPen round(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen square(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
    p.setPen(round);
    p.setBrush(Qt::NoBrush);
    // An opaque curve is stroked segment by segment, the rasteriser then covering small boxes
    // instead of the whole width at every scan line; inside a piece square caps overlap into
    // the joins (round ones cost four times as much), its two ends stay round. A translucent
    // curve would darken where caps overlap: it is stroked whole.
    const bool bySegment = colour.alpha() == 255;
    QPolygonF piece;
    piece.reserve(columns + 1);
    // Draws the collected piece and empties it for the next one. It relies on the round pen being
    // current when it starts and leaves it that way.
    const auto flush = [&] {
        if (piece.size() > 1) {
            // One vertex per pixel column is far more than a smooth curve needs.
            const QPolygonF line = simplifyPolyline(piece, 0.2);
            const qsizetype last = line.size() - 1;
            if (bySegment) {
                if (last > 2) {
                    p.setPen(square);
                    // Inner segments only. With five points (last = 4) this draws 1-2 and 2-3,
                    // leaving 0-1 and 3-4 for the round pen below.
                    for (qsizetype i = 2; i < last; ++i)
                        p.drawLine(line[i - 1], line[i]);
                    p.setPen(round);
                }
                // The index is in range because simplifying keeps both ends of a piece with two or
                // more points.
                p.drawLine(line[0], line[1]);
                if (last > 1)
                    p.drawLine(line[last - 1], line[last]);
            } else {
                p.drawPolyline(line);
            }
        } else if (piece.size() == 1) {
            // A lone defined sample has no segment; the round pen shows it as a dot.
            p.drawPoint(piece.front());
        }
        piece.clear();
    };
    bool hasPrevious = false;
    double previousY = 0;
    for (int j = 0; j <= columns; ++j) {
        const double x = w.xMin + (w.xMax - w.xMin) * j / width;
        const std::optional<double> y = f.eval(x);
        if (!y || !std::isfinite(*y)) {
            // A gap in the definition ends the piece, so no line is drawn across it.
            flush();
            hasPrevious = false;
            continue;
        }
        const double cy = map.py(*y);
        // A jump from far above to far below (a pole) starts a new piece.
        if (hasPrevious &&
            ((previousY < -height && cy > 2 * height) || (previousY > 2 * height && cy < -height)))
            flush();
        // Off the plot only the direction towards the edge matters, and samples are a pixel
        // apart: kept just outside, the stroke costs nothing where it cannot be seen.
        piece.append(QPointF(j, std::clamp(cy, -kCurveMargin, height + kCurveMargin)));
        hasPrevious = true;
        // Keeps the unclamped position. The clamped one never gets far enough out for the pole
        // test to notice.
        previousY = cy;
    }
    // The last piece has no gap after it, so it must be drawn here.
    flush();
}

void drawSeries(QPainter& p, const GraphMapping& map, const ResolvedGraphSeries& s)
{
    const QColor colour = graphColour(s.color);
    const QSizeF size = map.size;
    std::optional<QPointF> previous;
    for (const Point& point : s.points) {
        const QPointF at(map.px(point.x), map.py(point.y));
        if (s.showLine && previous) {
            p.setPen(QPen(colour, 2));
            drawClippedLine(p, *previous, at, size);
        }
        // Dots very far off are skipped, and so are NaN positions, since a comparison with NaN is
        // false.
        if (s.showDots && std::abs(at.x()) < 1e6 && std::abs(at.y()) < 1e6) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(at, 3, 3);
        }
        // Set even when no dot was drawn, so the line to the next point still starts from here.
        previous = at;
    }
    if (!s.fit || s.points.size() < 2)
        return;
    const ResolvedGraphFit& fit = *s.fit;
    const GraphWindow& w = map.window;
    p.setPen(QPen(colour, 1.8));
    // The fitted line is straight, so its values at the two window edges are enough to draw it
    // right across the plot.
    drawClippedLine(p, QPointF(map.px(w.xMin), map.py(fit.slope * w.xMin + fit.intercept)),
                    QPointF(map.px(w.xMax), map.py(fit.slope * w.xMax + fit.intercept)), size);
    const double x0 = s.points.front().x;
    const QString text = QStringLiteral("y = ") + graphFixed(fit.slope, 2) +
                         QStringLiteral("x + ") + graphFixed(fit.intercept, 2) +
                         QStringLiteral("  (R\u00B2=") + graphFixed(fit.r2, 3) + u')';
    // Anchored on the fitted line at the first point's x; `drawBadge` moves it inside when that
    // place is out of view.
    drawBadge(p, size, text, QPointF(map.px(x0), map.py(fit.slope * x0 + fit.intercept)));
}

void drawAnalysis(QPainter& p, const GraphMapping& map, const ResolvedGraph& graph)
{
    // Without a function nothing here is drawn, not even roots or intersections that may be
    // present.
    if (graph.functions.empty())
        return;
    const ResolvedGraphFunction& first = graph.functions.front();
    const QSizeF size = map.size;
    const double height = size.height();
    if (graph.area && first.eval) {
        // The limits may come in either order; the shape is built from left to right.
        const double lo = std::min(graph.area->from, graph.area->to);
        const double hi = std::max(graph.area->from, graph.area->to);
        QPainterPath region;
        region.moveTo(keepDrawable(map.px(lo), size.width()), keepDrawable(map.py(0), height));
        // The outline starts on the x axis, follows 221 samples and returns to the axis at the far
        // limit, which closes the area against y = 0.
        for (int i = 0; i <= 220; ++i) {
            const double x = lo + (hi - lo) * i / 220;
            // Where the function is undefined the outline drops to the axis instead of breaking
            // the path.
            const double y = first.eval(x).value_or(0);
            region.lineTo(keepDrawable(map.px(x), size.width()), keepDrawable(map.py(y), height));
        }
        region.lineTo(keepDrawable(map.px(hi), size.width()), keepDrawable(map.py(0), height));
        region.closeSubpath();
        QColor fill = graphColour(first.color);
        // Replaces the curve's own alpha, so the fill is equally light for each colour.
        fill.setAlphaF(0.18);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(region);
        // Shows the integral it is given; the samples above serve the shape alone.
        drawBadge(p, size, QStringLiteral("\u222B = ") + graphFixed(graph.area->integral, 2),
                  QPointF(map.px((lo + hi) / 2), map.py(0)));
    }
    if (graph.tangent) {
        const ResolvedGraphTangent& t = *graph.tangent;
        const GraphWindow& w = map.window;
        const QColor colour = graphColour(kGraphTangent);
        p.setPen(QPen(colour, 1.6));
        // The line through (t.x, t.y) with the given slope, evaluated at both window edges.
        // `drawClippedLine` handles the huge coordinates of a steep slope.
        drawClippedLine(p, QPointF(map.px(w.xMin), map.py(t.y + t.slope * (w.xMin - t.x))),
                        QPointF(map.px(w.xMax), map.py(t.y + t.slope * (w.xMax - t.x))), size);
        const QPointF at(map.px(t.x), map.py(t.y));
        drawDot(p, at, colour, false);
        drawBadge(p, size, QStringLiteral("slope = ") + graphFixed(t.slope, 2), at);
    }
    // Roots are placed on the x axis itself, so a small error in the found root cannot lift the
    // dot off it.
    for (const ResolvedGraphRoot& root : graph.roots)
        drawDot(p, QPointF(map.px(root.x), map.py(0)), graphColour(root.color), true);
    for (const Point& point : graph.intersections)
        drawDot(p, QPointF(map.px(point.x), map.py(point.y)), graphColour(kGraphIntersection),
                true);
}

void drawTrace(QPainter& p, const GraphMapping& map, const ResolvedGraph& graph, double hoverX)
{
    const QSizeF size = map.size;
    // Also refuses NaN, because both comparisons must hold.
    if (!(hoverX >= 0 && hoverX <= size.width()))
        return;
    p.setPen(QPen(graphColour(kGraphTraceLine), 1));
    p.drawLine(QPointF(hoverX, 0), QPointF(hoverX, size.height()));
    const double x = map.worldX(hoverX);
    QStringList lines{QStringLiteral("x = ") + graphFixed(x, 2)};
    for (const ResolvedGraphFunction& f : graph.functions) {
        const std::optional<double> y = f.eval ? f.eval(x) : std::nullopt;
        if (!y || !std::isfinite(*y))
            continue;
        const double cy = map.py(*y);
        // Only the dot depends on the distance: a value far outside the plot is still listed in
        // the readout.
        if (std::abs(cy) < 1e6) {
            p.setPen(Qt::NoPen);
            p.setBrush(graphColour(f.color));
            p.drawEllipse(QPointF(hoverX, cy), 4.5, 4.5);
            p.setPen(QPen(graphColour(kGraphRing), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(hoverX, cy), 4.5, 4.5);
        }
        lines.append(QStringLiteral("y = ") + graphFixed(*y, 2));
    }
    // Set before measuring, since the box is sized from these metrics.
    p.setFont(graphFont(p, 11));
    const QFontMetricsF metrics(p.font());
    const double lineHeight = 11 * 1.3;
    double textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const double textHeight = lineHeight * double(lines.size());
    const double boxWidth = textWidth + 12;
    // The box sits at the left once the pointer is clear of it by 8 pixels, otherwise at the
    // right. A 70 pixel box spans 8..78 and needs the pointer at 86 or beyond.
    const double left = hoverX >= 16 + boxWidth ? 8 : size.width() - boxWidth - 8;
    // The bottom edge leaves 4 pixels below the text, matching the 4 above it, where the first row
    // starts at 12.
    const QRectF box(QPointF(left, 8), QPointF(left + boxWidth, textHeight + 16));
    QPen edge(graphColour(kGraphReadoutEdge), 0);
    // A cosmetic pen keeps the border one device pixel wide whatever the painter's scale.
    edge.setCosmetic(true);
    p.setPen(edge);
    p.setBrush(graphColour(kGraphBadgeFill));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(graphColour(kGraphText));
    // Centres the font's height within its row of 14.3 pixels.
    const double leading = (lineHeight - metrics.height()) / 2;
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(left + 6, 12 + i * lineHeight + leading + metrics.ascent()), lines[i]);
}

} // namespace

void paintGraph(QPainter& painter, const QRectF& rect, const ResolvedGraph& graph,
                std::optional<double> hoverX)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    painter.save();
    painter.translate(rect.topLeft());
    const QSizeF size = rect.size();
    const QRectF canvas(QPointF(0, 0), size);
    painter.fillRect(canvas, graphColour(kGraphBackground));
    // Intersecting keeps any clip the caller has already set.
    painter.setClipRect(canvas, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    // An empty or non-finite axis becomes the default here, so the mapping has no zero span to
    // divide by.
    const GraphMapping map{usableWindow(graph.window), size};
    if (graph.showGrid)
        drawGrid(painter, map);
    drawAxes(painter, map);
    for (const ResolvedGraphFunction& f : graph.functions)
        drawFunction(painter, map, f);
    for (const ResolvedGraphSeries& s : graph.series)
        drawSeries(painter, map, s);
    drawAnalysis(painter, map, graph);
    // Must come before the trace, which translates by the rectangle's corner itself; otherwise the
    // offset would be applied twice.
    painter.restore();
    if (hoverX)
        paintGraphTrace(painter, rect, graph, *hoverX);
}

// `hoverX` is measured from the left edge of `rect`, not in the painter's coordinates. A position
// outside the plot draws nothing.
void paintGraphTrace(QPainter& painter, const QRectF& rect, const ResolvedGraph& graph,
                     double hoverX)
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    painter.save();
    painter.translate(rect.topLeft());
    const QSizeF size = rect.size();
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    drawTrace(painter, GraphMapping{usableWindow(graph.window), size}, graph, hoverX);
    painter.restore();
}

} // namespace tavora::notes::canvas
