/*
 * Holds the arithmetic behind a graph plot: limiting, zooming and panning the visible window,
 * choosing grid lines, mapping world to canvas, thinning and clipping lines, and turning numbers
 * and points into text and back. The functions share no state; each works on its arguments alone.
 * Window edits pass through `usableWindow` on the way in and again on the way out, so the
 * arithmetic between starts from finite, ordered axes. Number output and input are paired:
 * `graphPointsText` writes what `parseGraphPoints` reads.
 */
#include "graph_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavora::notes::canvas {

void clampGraphAxis(double& lo, double& hi, double defaultLo, double defaultHi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) {
        lo = defaultLo;
        hi = defaultHi;
        return;
    }
    // Halving before adding keeps the sum finite even when both ends are close to the largest
    // double.
    const double centre = lo / 2 + hi / 2;
    double span = hi - lo;
    if (!std::isfinite(span))
        span = kMaxGraphSpan;
    const double clampedCentre = std::clamp(centre, -kMaxGraphCentre, kMaxGraphCentre);
    // Far from zero doubles are spaced wider, so the smallest span grows with the centre: 1e-9 for
    // centres up to 1 in size, but 1 at a centre of 1e9.
    const double minSpan = std::max(kMinGraphSpan, std::abs(clampedCentre) * 1e-9);
    const double clampedSpan = std::clamp(span, minSpan, kMaxGraphSpan);
    // Leave a window inside the limits exactly as it is.
    if (clampedCentre == centre && clampedSpan == span)
        return;
    lo = clampedCentre - clampedSpan / 2;
    hi = clampedCentre + clampedSpan / 2;
}

// Each axis is repaired on its own: a broken x axis falls back to the default while a good y axis
// stays as it is.
GraphWindow usableWindow(const GraphWindow& window)
{
    GraphWindow w = window;
    clampGraphAxis(w.xMin, w.xMax, kDefaultGraphWindow.xMin, kDefaultGraphWindow.xMax);
    clampGraphAxis(w.yMin, w.yMax, kDefaultGraphWindow.yMin, kDefaultGraphWindow.yMax);
    return w;
}

// Copies the stored numbers unchecked, as `storeWindow` does the other way; callers that draw or
// edit pass the result through `usableWindow`.
GraphWindow windowOf(const GraphContent& content)
{
    return GraphWindow{content.xMin, content.xMax, content.yMin, content.yMax};
}

void storeWindow(GraphContent& content, const GraphWindow& window)
{
    content.xMin = window.xMin;
    content.xMax = window.xMax;
    content.yMin = window.yMin;
    content.yMax = window.yMax;
}

// Clamps first so the scaling starts from ordered ends, and a factor that is zero, negative or not
// finite returns that clamped window. With 1.25, the axis 0..10 keeps centre 5 and its half goes
// from 5 to 6.25, giving -1.25..11.25.
GraphWindow zoomedWindow(const GraphWindow& window, double factor)
{
    GraphWindow w = usableWindow(window);
    if (!std::isfinite(factor) || factor <= 0)
        return w;
    const auto scale = [factor](double& lo, double& hi) {
        const double centre = (lo + hi) / 2;
        const double half = (hi - lo) / 2 * factor;
        lo = centre - half;
        hi = centre + half;
    };
    scale(w.xMin, w.xMax);
    scale(w.yMin, w.yMax);
    // Clamping again is what stops repeated zooming at the span limits.
    return usableWindow(w);
}

// The axes are guarded separately, so a zero height or a bad y delta still lets x move.
GraphWindow pannedWindow(const GraphWindow& window, QPointF delta, QSizeF size)
{
    GraphWindow w = usableWindow(window);
    if (size.width() > 0 && std::isfinite(delta.x())) {
        // The drag as a fraction of the plot times the span: 100 of 400 pixels over -10..10 is 5,
        // and subtracting it gives -15..5.
        const double dx = delta.x() / size.width() * (w.xMax - w.xMin);
        w.xMin -= dx;
        w.xMax -= dx;
    }
    if (size.height() > 0 && std::isfinite(delta.y())) {
        const double dy = delta.y() / size.height() * (w.yMax - w.yMin);
        // Added where x subtracts, because canvas y points down: dragging down must bring higher
        // world values into view.
        w.yMin += dy;
        w.yMax += dy;
    }
    return usableWindow(w);
}

// Every entry of `functions` must be callable, since an empty std::function throws when called.
// Undefined and non-finite samples are left out rather than ending the scan.
std::optional<std::pair<double, double>>
fittedYRange(const GraphWindow& window,
             const std::vector<std::function<std::optional<double>(double)>>& functions)
{
    const GraphWindow w = usableWindow(window);
    // Starting inverted lets the first value set both ends; if no value comes, both stay infinite
    // and the check below returns none.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const auto& f : functions) {
        for (int i = 0; i <= 200; ++i) {
            const double x = w.xMin + (w.xMax - w.xMin) * i / 200;
            const std::optional<double> y = f(x);
            if (!y || !std::isfinite(*y))
                continue;
            lo = std::min(lo, *y);
            hi = std::max(hi, *y);
        }
    }
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return std::nullopt;
    // For x * x over -10..10 the values span 0..100, so the padding is 10.5 and the range
    // -10.5..110.5.
    const double pad = (hi - lo) * 0.1 + 0.5;
    double yMin = lo - pad;
    double yMax = hi + pad;
    // Finite values can still overflow here: from -1e308 to 1e308 the difference is already
    // infinite.
    if (!std::isfinite(yMin) || !std::isfinite(yMax))
        return std::nullopt;
    clampGraphAxis(yMin, yMax, w.yMin, w.yMax);
    return std::pair{yMin, yMax};
}

double niceGridStep(double range)
{
    // Written as a negated comparison so that NaN takes the fallback too.
    const double raw = range / 10;
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    // Splits the raw step into a power of ten and a factor n from 1 up to 10: a range of 0.5 gives
    // raw 0.05, magnitude 0.01 and n = 5.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double n = raw / magnitude;
    // These thresholds leave roughly 6 to 15 steps across the range. A range of 29 has n = 2.9 and
    // steps by 2; a range of 30 has n = 3 and steps by 5.
    const double multiplier = n < 1.5 ? 1 : n < 3 ? 2 : n < 7 ? 5 : 10;
    return multiplier * magnitude;
}

std::vector<double> gridLines(double lo, double hi, double step)
{
    std::vector<double> lines;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || !(step > 0) || hi < lo)
        return lines;
    // Index of the first multiple not below `lo`: for lo = -7 and step 2 it is ceil(-3.5) = -3, so
    // the first line is at -6.
    const double first = std::ceil(lo / step);
    // A tiny step can make the quotient overflow, and then no index is meaningful.
    if (!std::isfinite(first))
        return lines;
    for (int i = 0; i < kMaxGridLines; ++i) {
        // By index: repeated addition would drift off the round values.
        const double x = (first + i) * step;
        if (x > hi)
            break;
        lines.push_back(x == 0 ? 0.0 : x);
    }
    return lines;
}

// Divides by the span without a check, so the window needs distinct ends. Points outside the
// window land outside the plot: over -10..10 and 400 pixels, x = 20 gives 600.
double GraphMapping::px(double x) const
{
    return (x - window.xMin) / (window.xMax - window.xMin) * size.width();
}

// Subtracted from the height to flip the axis, so yMax lands on 0 and yMin on the bottom edge.
double GraphMapping::py(double y) const
{
    return size.height() - (y - window.yMin) / (window.yMax - window.yMin) * size.height();
}

// The inverse of `px`; a plot without width answers with the left edge instead of dividing by
// zero.
double GraphMapping::worldX(double canvasX) const
{
    if (!(size.width() > 0))
        return window.xMin;
    return window.xMin + (window.xMax - window.xMin) * canvasX / size.width();
}

std::optional<std::pair<QPointF, QPointF>> clipSegment(QPointF a, QPointF b, const QRectF& bounds)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y()))
        return std::nullopt;
    // Two finite ends can differ by more than a double holds, so the differences need their own
    // check.
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // The visible part runs from t0 to t1 along a + t * (b - a). The four edges can only narrow
    // it.
    double t0 = 0, t1 = 1;
    // `p` is the movement towards the outside of one edge and `q` the room left before it.
    // Negative `p` enters and raises t0, positive `p` leaves and lowers t1, and zero runs
    // parallel, inside or outside as a whole. From x = -10 to 90 with the left edge at 0, r = -10
    // / -100 = 0.1, so the part starts at x = 0.
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x() - bounds.left()) || !edge(dx, bounds.right() - a.x()) ||
        !edge(-dy, a.y() - bounds.top()) || !edge(dy, bounds.bottom() - a.y()))
        return std::nullopt;
    if (t0 > t1)
        return std::nullopt;
    return std::pair{QPointF(a.x() + t0 * dx, a.y() + t0 * dy),
                     QPointF(a.x() + t1 * dx, a.y() + t1 * dy)};
}

QPolygonF simplifyPolyline(const QPolygonF& points, double tolerance)
{
    const qsizetype n = points.size();
    if (n < 3)
        return points;
    std::vector<char> keep(std::size_t(n), 0);
    keep.front() = keep.back() = 1;
    // Index ranges still to examine, kept on an explicit stack so a long polyline cannot exhaust
    // the call stack.
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        const QPointF a = points[first];
        const QPointF b = points[last];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double length = std::hypot(dx, dy);
        double farthest = -1;
        qsizetype at = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const QPointF p = points[i];
            // Distance from the line through both ends, by cross product over length. When the
            // ends coincide there is no line, so the distance to that point is used.
            const double d = length > 0
                                 ? std::abs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / length
                                 : std::hypot(p.x() - a.x(), p.y() - a.y());
            if (d > farthest)
                farthest = d, at = i;
        }
        // `at` stays -1 when nothing lies between the ends. A split point is strictly inside its
        // span, so both halves are shorter and the loop ends.
        if (at >= 0 && farthest > tolerance) {
            keep[std::size_t(at)] = 1;
            spans.emplace_back(first, at);
            spans.emplace_back(at, last);
        }
    }
    QPolygonF out;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[std::size_t(i)])
            out.append(points[i]);
    return out;
}

namespace {

// The shortest round-trip text, in exponent form as "1e-7" and "1.5e+21".
QString shortestExponent(double value)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QChar sign = u'+';
    if (exponent.startsWith(u'-') || exponent.startsWith(u'+')) {
        sign = exponent.front();
        exponent.remove(0, 1);
    }
    // The library writes at least two exponent digits, so "1e-07" becomes "1e-7"; the last digit
    // stays even if it is zero.
    while (exponent.size() > 1 && exponent.front() == u'0')
        exponent.remove(0, 1);
    return mantissa + u'e' + sign + exponent;
}

QString shortestFixed(double value)
{
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars does not terminate its text, so the length comes from the returned pointer.
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Call it for NaN or an infinity alone: a finite value would be named an infinity by its sign.
QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

} // namespace

QString graphFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (std::abs(value) >= 1e21)
        return shortestExponent(value);
    return QString::number(value, 'f', decimals);
}

QString graphTickLabel(double value)
{
    // Adding 0.0 turns negative zero into plain zero, so the origin is never labelled "-0".
    if (std::isfinite(value) && value == std::round(value))
        return graphFixed(value + 0.0, 0);
    return graphFixed(value, 2);
}

QString graphNumberText(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    const double magnitude = std::abs(value);
    // Zero is below 1e-6 as well, but belongs to the whole numbers and must read "0".
    if (magnitude >= 1e21 || (magnitude < 1e-6 && value != 0))
        return shortestExponent(value);
    if (value == std::round(value))
        return QString::number(value + 0.0, 'f', 0);
    return shortestFixed(value);
}

std::optional<double> parseGraphNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Number words such as "inf" can convert successfully, so finiteness is tested separately.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<Point> parseGraphPoints(const QString& text)
{
    std::vector<Point> points;
    const auto isSeparator = [](QChar c) { return c == u',' || c == u'\t' || c == u' '; };
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Counts accepted points, not lines, so skipped lines do not use up the limit.
        if (int(points.size()) >= kMaxGraphPoints)
            break;
        QStringView tokens[2];
        int count = 0;
        qsizetype i = 0;
        while (i < line.size() && count < 2) {
            // A run of separators counts as one: "1,\t,2" gives 1 and 2.
            while (i < line.size() && isSeparator(line[i]))
                ++i;
            const qsizetype start = i;
            while (i < line.size() && !isSeparator(line[i]))
                ++i;
            // Trimming drops the carriage return left at the end of a line with Windows line
            // endings.
            const QStringView token = line.mid(start, i - start).trimmed();
            if (!token.isEmpty())
                tokens[count++] = token;
        }
        if (count < 2)
            continue;
        const std::optional<double> x = parseGraphNumber(tokens[0]);
        const std::optional<double> y = parseGraphNumber(tokens[1]);
        if (x && y)
            points.push_back(Point{*x, *y});
    }
    return points;
}

// Finite coordinates are written as text that reads back to an equal double. A non-finite one is
// written as a word, and `parseGraphPoints` then skips its line.
QString graphPointsText(const std::vector<Point>& points)
{
    QStringList lines;
    lines.reserve(qsizetype(points.size()));
    for (const Point& p : points)
        lines.append(graphNumberText(p.x) + QStringLiteral(", ") + graphNumberText(p.y));
    return lines.join(u'\n');
}

} // namespace tavora::notes::canvas
