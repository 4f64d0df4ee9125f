/*
 * Works out the lines between mind map boxes: where a line leaves and enters, the cubic between
 * those ends, and what is drawn or hit along it. treeLineEnds picks the ends and
 * buildConnectionPath bends a curve between them, which FlatCurve turns into a polyline with a
 * running length. Dash pieces, arrow heads, labels and hit tests then work in distances along that
 * polyline rather than in the cubic's own parameter. No state is kept between calls, and
 * hitTestConnections flattens the curves it needs afresh each time.
 */
#include "connection_geometry.h"

#include "finite_point.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavora::mindmaps {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;

namespace {

// Flattening: about one point per 24 units between the ends, within these bounds; the curve
// bends once, so arc lengths stay within a fraction of a unit.
constexpr double kUnitsPerSegment = 24.0;
constexpr int kMinSegments = 4;
// The cap is reached at 512 * 24 = 12288 units; longer curves get longer segments, not more of
// them.
constexpr int kMaxSegments = 512;

double finiteOr(const Json& value, double fallback)
{
    if (!value.is_number())
        return fallback;
    const double v = value.get<double>();
    return std::isfinite(v) ? v : fallback;
}

// The result points into the object, so it holds only while that object lives unchanged. Null
// covers both a missing key and a value that is no object.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Only a missing or non-string value gives the fallback; a stored empty string is returned as it
// is.
QString stringOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = member(object, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                       : fallback;
}

} // namespace

QPainterPath ConnectionPath::toPainterPath() const
{
    QPainterPath path(start);
    path.cubicTo(control1, control2, end);
    return path;
}

ConnectionPath buildConnectionPath(QPointF a, QPointF b)
{
    const double dx = std::abs(b.x() - a.x());
    const double dy = std::abs(b.y() - a.y());
    // Equal width and height count as horizontal. From (0, 0) to (100, 40) the controls are (50,
    // 0) and (50, 40), so the curve is level at both ends. Coinciding ends give four equal points,
    // which FlatCurve treats as no contour.
    if (dx >= dy) {
        const double mx = (a.x() + b.x()) / 2;
        return {a, {mx, a.y()}, {mx, b.y()}, b};
    }
    const double my = (a.y() + b.y()) / 2;
    return {a, {a.x(), my}, {b.x(), my}, b};
}

QPointF nodeEdgePoint(QPointF centre, QPointF toward, double halfWidth, double halfHeight)
{
    const QPointF d = toward - centre;
    if (d.x() == 0 && d.y() == 0)
        return centre;
    // Infinity stands for an axis the ray never crosses, so the minimum below takes the other one.
    // At least one is finite, since d is not (0, 0) here.
    const double inf = std::numeric_limits<double>::infinity();
    const double tx = d.x() != 0 ? std::abs(halfWidth / d.x()) : inf;
    const double ty = d.y() != 0 ? std::abs(halfHeight / d.y()) : inf;
    // The smaller factor is the side met first. With half sizes 40 and 30 and d = (100, 50), tx is
    // 0.4 and ty is 0.6, so the point lies at centre + (40, 20).
    return centre + d * std::min(tx, ty);
}

namespace {

// The start slides along the parent's side to the child's coordinate, held within the side; the
// end is the middle of the child's opposite side. For a 100 x 40 parent at (0, 0) and an 80 x 30
// child at (200, 50) on the right, that is (50, 20) to (160, 50). Box sizes must not be negative,
// or std::clamp gets its bounds in the wrong order.
LineEnds sideEnds(Side side, QPointF p, QSizeF parentBox, QPointF c, QSizeF childBox)
{
    const double pw = parentBox.width(), ph = parentBox.height();
    const double cw = childBox.width(), ch = childBox.height();
    switch (side) {
    case Side::right:
        return {{p.x() + pw / 2, std::clamp(c.y(), p.y() - ph / 2, p.y() + ph / 2)},
                {c.x() - cw / 2, c.y()}};
    case Side::left:
        return {{p.x() - pw / 2, std::clamp(c.y(), p.y() - ph / 2, p.y() + ph / 2)},
                {c.x() + cw / 2, c.y()}};
    case Side::bottom:
        return {{std::clamp(c.x(), p.x() - pw / 2, p.x() + pw / 2), p.y() + ph / 2},
                {c.x(), c.y() - ch / 2}};
    // Leaves the switch for the return below it, so the function returns a value on every path.
    case Side::top:
        break;
    }
    return {{std::clamp(c.x(), p.x() - pw / 2, p.x() + pw / 2), p.y() - ph / 2},
            {c.x(), c.y() + ch / 2}};
}

// Whether the curve between the ends runs through the box or along its edge, where the box
// hides half its stroke; sampled, as the curve bends once. The line may start on the edge.
bool runsThrough(const LineEnds& ends, QPointF centre, QSizeF box)
{
    const double half = kConnectionStrokeWidth / 2;
    // The box grows by half a stroke, 1.25, on each side, so a curve just outside the edge still
    // counts when its stroke would overlap the box.
    const QRectF area = QRectF(centre - QPointF(box.width(), box.height()) / 2, box)
                            .adjusted(-half, -half, half, half);
    const ConnectionPath path = buildConnectionPath(ends.start, ends.end);
    constexpr int kSamples = 32;
    // Both ends are left out: only the 31 points between them are tested.
    for (int i = 1; i < kSamples; ++i) {
        const double t = double(i) / kSamples;
        const double u = 1 - t;
        const QPointF at = u * u * u * path.start + 3 * u * u * t * path.control1 +
                           3 * u * t * t * path.control2 + t * t * t * path.end;
        const QPointF fromStart = at - path.start;
        // Points within one stroke width of the start are ignored, because a line that starts on
        // the parent's edge is inside the grown box there and would otherwise always be reported.
        if (area.contains(at) && std::hypot(fromStart.x(), fromStart.y()) > kConnectionStrokeWidth)
            return true;
    }
    return false;
}

} // namespace

LineEnds treeLineEnds(Side side, QPointF p, QSizeF parentBox, QPointF c, QSizeF childBox,
                      bool clean, bool parentIsRoot)
{
    const double pw = parentBox.width(), ph = parentBox.height();
    const double cw = childBox.width(), ch = childBox.height();
    const auto endsFrom = [&](Side from) {
        LineEnds ends = sideEnds(from, p, parentBox, c, childBox);
        if (!clean)
            return ends;
        // Underlined nodes: the line runs along their bottom edges, just outside the boxes.
        const bool horizontal = std::abs(c.x() - p.x()) >= std::abs(c.y() - p.y());
        const bool right = p.x() <= c.x();
        const bool below = p.y() <= c.y();
        if (horizontal) {
            // The 2 units sideways clear the 1.25 by which runsThrough grows the box. The 1.25
            // upward is half the stroke, so the stroke's lower edge is level with the box's
            // bottom. A root parent keeps the start from sideEnds.
            if (!parentIsRoot)
                ends.start = {right ? p.x() + pw / 2 + 2 : p.x() - pw / 2 - 2,
                              p.y() + ph / 2 - 1.25};
            ends.end = {right ? c.x() - cw / 2 - 2 : c.x() + cw / 2 + 2, c.y() + ch / 2 - 1.25};
        } else {
            ends.end = {c.x(), below ? c.y() - ch / 2 - 2 : c.y() + ch / 2 + 2};
        }
        return ends;
    };
    // The requested side wins whenever its curve stays clear of the parent; other sides are tried
    // only after that fails.
    const LineEnds ends = endsFrom(side);
    if (!runsThrough(ends, p, parentBox))
        return ends;
    // A child moved round to another side of its parent: the line leaves a side that faces
    // it, the one along the larger distance first, instead of running under the parent's box.
    const double dx = c.x() - p.x(), dy = c.y() - p.y();
    const Side across = dx >= 0 ? Side::right : Side::left;
    const Side along = dy >= 0 ? Side::bottom : Side::top;
    const bool wide = std::abs(dx) >= std::abs(dy);
    // With the child at dx = 300 and dy = 50 the right side is tried first, then the bottom. If
    // neither is clear, the ends for the requested side are returned after all.
    for (const Side facing : {wide ? across : along, wide ? along : across})
        if (const LineEnds faced = endsFrom(facing); !runsThrough(faced, p, parentBox))
            return faced;
    return ends;
}

// An early return leaves the points empty and the length 0, which is what hasContour reports as no
// contour.
FlatCurve::FlatCurve(const ConnectionPath& path)
{
    const QPointF a = path.start, b = path.control1, c = path.control2, d = path.end;
    if (!finitePoint(a) || !finitePoint(b) || !finitePoint(c) || !finitePoint(d))
        return;
    const double span = std::hypot(d.x() - a.x(), d.y() - a.y());
    // A curve that ends where it starts can still have length, so its size is then taken from the
    // first two legs of its control polygon.
    const double chord = span > 0 ? span
                                  : std::hypot(b.x() - a.x(), b.y() - a.y()) +
                                        std::hypot(c.x() - b.x(), c.y() - b.y());
    if (!std::isfinite(chord) || chord <= 0)
        return;
    // A chord of 240 gives 10 segments and 11 points; a chord of 50 gives 2, raised to 4.
    const int segments = std::clamp(int(chord / kUnitsPerSegment), kMinSegments, kMaxSegments);
    m_points.reserve(segments + 1);
    m_along.reserve(size_t(segments) + 1);
    double along = 0;
    for (int i = 0; i <= segments; ++i) {
        const double t = double(i) / segments;
        const double u = 1 - t;
        const QPointF q =
            a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
        if (i > 0) {
            const QPointF prev = m_points.back();
            along += std::hypot(q.x() - prev.x(), q.y() - prev.y());
        }
        m_points << q;
        // Both arrays grow together: entry i is the distance of point i, starting at 0 and never
        // falling. The binary search in segmentAt depends on that order.
        m_along.push_back(along);
    }
    // A sum that overflowed is treated as no length, and the arrays are emptied so that points()
    // and bounds() agree with hasContour.
    m_length = std::isfinite(along) ? along : 0;
    if (m_length <= 0) {
        m_points.clear();
        m_along.clear();
        m_length = 0;
    }
}

// Needs at least two points, so callers check hasContour first. With distances {0, 10, 20}, 10
// gives segment 1, as a shared point belongs to the later segment; 20 would give 2 and is clamped
// back to 1.
int FlatCurve::segmentAt(double distance) const
{
    // The segment [i, i + 1] holding the distance.
    const auto it = std::upper_bound(m_along.begin(), m_along.end(), distance);
    const int i = int(it - m_along.begin()) - 1;
    return std::clamp(i, 0, int(m_points.size()) - 2);
}

QPointF FlatCurve::pointAt(double distance) const
{
    if (!hasContour())
        return {};
    distance = std::clamp(distance, 0.0, m_length);
    const int i = segmentAt(distance);
    const double span = m_along[size_t(i) + 1] - m_along[size_t(i)];
    // Two points in the same place make a segment of no length; its start is used instead of
    // dividing by zero.
    const double f = span > 0 ? (distance - m_along[size_t(i)]) / span : 0;
    return m_points[i] + (m_points[i + 1] - m_points[i]) * f;
}

QPointF FlatCurve::tangentAt(double distance) const
{
    if (!hasContour())
        return {};
    int i = segmentAt(std::clamp(distance, 0.0, m_length));
    // A flat segment has no direction: take the nearest one that has.
    for (int step = 0; step < int(m_points.size()); ++step) {
        // The offsets run 0, -1, 1, -2, 2 and so on, held to valid segments, so the earlier
        // neighbour wins when both are equally near.
        const int k =
            std::clamp(i + (step % 2 ? -(step + 1) / 2 : step / 2), 0, int(m_points.size()) - 2);
        const QPointF v = m_points[k + 1] - m_points[k];
        const double n = std::hypot(v.x(), v.y());
        if (n > 0)
            return v / n;
    }
    return {};
}

QPolygonF FlatCurve::piece(double from, double to) const
{
    QPolygonF out;
    if (!hasContour())
        return out;
    from = std::clamp(from, 0.0, m_length);
    // A `to` before `from` is raised to it, giving two equal points rather than a reversed
    // stretch.
    to = std::clamp(to, from, m_length);
    out << pointAt(from);
    // Only points strictly between the two distances are copied. With points at 0, 10, 20 and 30,
    // the piece from 5 to 20 is 5, 10, 20; the test against `to` keeps 20 from appearing twice.
    for (int i = segmentAt(from) + 1; i < int(m_points.size()) && m_along[size_t(i)] < to; ++i)
        out << m_points[i];
    out << pointAt(to);
    return out;
}

std::vector<PatternPiece> patternPieces(double length, ConnectionLinePattern pattern)
{
    std::vector<PatternPiece> pieces;
    if (pattern == ConnectionLinePattern::solid || !std::isfinite(length) || length <= 0)
        return pieces;
    const double on = pattern == ConnectionLinePattern::dashed ? kDashLength : kDotLength;
    const double period = on + kPatternGap;
    // The cap is applied while the value is still a double, so a huge length never reaches the
    // integer conversion. A dashed line of 40 has a period of 16 and gives 3 pieces: 0 to 10, 16
    // to 26 and 32 to 40.
    const auto count = size_t(std::min(std::ceil(length / period), double(kMaxPatternPieces)));
    pieces.reserve(count);
    // Each start is computed from its index, so the pieces never drift on a long line.
    for (size_t k = 0; k < count; ++k) {
        const double from = double(k) * period;
        if (from >= length)
            break;
        pieces.push_back({from, std::min(from + on, length)});
    }
    // True only when the cap cut the count, past 16384 * 16 = 262144 units for dashes; the last
    // piece then runs on to the end.
    if (!pieces.empty() && double(count) * period < length)
        pieces.back().to = length;
    return pieces;
}

QPolygonF arrowHead(QPointF tip, double angle)
{
    constexpr double kSpread = std::numbers::pi / 6;
    QPolygonF head;
    // The back corners lie 12 behind the tip. At angle 0 with the tip at (0, 0) they are about
    // (-10.4, 6) and (-10.4, -6).
    head << tip
         << tip - QPointF(std::cos(angle - kSpread), std::sin(angle - kSpread)) * kArrowLength
         << tip - QPointF(std::cos(angle + kSpread), std::sin(angle + kSpread)) * kArrowLength;
    return head;
}

std::vector<QPolygonF> arrowHeads(const FlatCurve& curve, ConnectionArrowStyle style)
{
    std::vector<QPolygonF> heads;
    if (style == ConnectionArrowStyle::none || !curve.hasContour())
        return heads;
    const double length = curve.length();
    // The tangent follows the travel from start to end, so the backward head adds half a turn to
    // point at the start.
    const auto head = [&](double distance, double turn) {
        const QPointF v = curve.tangentAt(distance);
        heads.push_back(arrowHead(curve.pointAt(distance), std::atan2(v.y(), v.x()) + turn));
    };
    // On a curve shorter than the inset the clamp keeps the tip on the line: at length 10 the
    // forward tip sits at 0 and the backward one at 10.
    if (style == ConnectionArrowStyle::forward || style == ConnectionArrowStyle::both)
        head(std::clamp(length - kArrowInset, 0.0, length), 0);
    if (style == ConnectionArrowStyle::backward || style == ConnectionArrowStyle::both)
        head(std::clamp(kArrowInset, 0.0, length), std::numbers::pi);
    return heads;
}

std::optional<LabelPlacement> labelPlacement(const FlatCurve& curve, double position, double offset)
{
    if (!curve.hasContour())
        return std::nullopt;
    const double t = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.5;
    const double shift =
        std::isfinite(offset) ? std::clamp(offset, -kMaxLabelOffset, kMaxLabelOffset) : 0.0;
    const double distance = curve.length() * t;
    const QPointF v = curve.tangentAt(distance);
    // With y down, a line running right has the normal (0, 1), so a positive offset moves the
    // label below it. On a straight run from (0, 0) to (100, 0), position 0.25 and offset 10 give
    // the anchor (25, 10).
    const QPointF normal(-v.y(), v.x()); // the tangent is a unit vector or (0, 0)
    return LabelPlacement{curve.pointAt(distance) + normal * shift, std::atan2(v.y(), v.x())};
}

QString labelLine(const QString& label)
{
    // Cutting first bounds the loop below. Each character is replaced one for one, so a carriage
    // return with a line feed becomes two spaces.
    QString line = label.left(kMaxLabelChars);
    for (QChar& ch : line)
        if (ch == u'\n' || ch == u'\r' || ch == QChar::LineSeparator ||
            ch == QChar::ParagraphSeparator || ch == u'\t')
            ch = u' ';
    return line;
}

double distanceToPath(const FlatCurve& curve, QPointF point)
{
    if (!curve.hasContour())
        return std::numeric_limits<double>::infinity();
    const double length = curve.length();
    // Steps stay at 5 units up to a length of 8192 * 5 = 40960 and grow beyond that.
    const double step = std::max(kHitSampleStep, length / kMaxHitSamples);
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0;; ++k) {
        const double at = k * step;
        // Sampling stops at the last whole step: a length of 12 is sampled at 0, 5 and 10. The
        // result can therefore be larger than the distance to the polyline, but not smaller beyond
        // rounding.
        if (at > length || k > kMaxHitSamples)
            break;
        const QPointF q = curve.pointAt(at);
        best = std::min(best, std::hypot(q.x() - point.x(), q.y() - point.y()));
    }
    return best;
}

// Leaves the path, the ids and `dimmed` as they were. A style that is no JSON object has no
// members, so every field read from it takes its fallback.
void applyTreeLinkStyle(ConnectionVisual& visual, const Json& style, bool clean,
                        const QString& childBorderColor)
{
    const QString pattern = stringOr(style, "linePattern", {});
    visual.linePattern =
        mindmap::linePatternFromName(pattern).value_or(ConnectionLinePattern::solid);
    const QString arrow = stringOr(style, "arrowStyle", {});
    visual.arrowStyle = mindmap::arrowStyleFromName(arrow).value_or(ConnectionArrowStyle::forward);
    visual.labelMode = mindmap::labelModeFromName(stringOr(style, "labelMode", {}))
                           .value_or(mindmap::ConnectionLabelMode::box);
    const Json* position = member(style, "labelPosition");
    // Only non-finite or non-number values are replaced here; labelPlacement does the clamping to
    // its range.
    visual.labelPosition = position ? finiteOr(*position, 0.5) : 0.5;
    const Json* offset = member(style, "labelOffset");
    visual.labelOffset = offset ? finiteOr(*offset, 0.0) : 0.0;
    visual.labelTextColor = parseColor(
        stringOr(style, "labelTextColor", QString::fromLatin1(look::kDefaultLinkLabelTextText)));
    visual.labelBackgroundColor = parseColor(stringOr(
        style, "labelBackgroundColor", QString::fromLatin1(look::kDefaultLinkLabelBackgroundText)));
    visual.label = stringOr(style, "label", {});
    visual.color = clean ? parseColor(childBorderColor)
                         : parseColor(stringOr(style, "color",
                                               QString::fromLatin1(look::kDefaultLinkColourText)));
    visual.isTree = true;
}

// The result points into one of the two vectors, so it must not be used after that vector changes.
const ConnectionVisual* hitTestConnections(const std::vector<ConnectionVisual>& treeLines,
                                           const std::vector<ConnectionVisual>& connections,
                                           QPointF point)
{
    const ConnectionVisual* kept = nullptr;
    double keptDistance = std::numeric_limits<double>::infinity();
    const auto consider = [&](const ConnectionVisual& visual) {
        // The curve lies within its control points' box: one far from the point is skipped
        // before it is flattened.
        const ConnectionPath& p = visual.path;
        // Two corners in any order can make a rectangle of negative size, so both are normalized
        // before they are united.
        QRectF box =
            QRectF(p.start, p.end).normalized() | QRectF(p.control1, p.control2).normalized();
        // The reach starts at 10 and shrinks with each nearer hit, as a curve farther away than
        // the one kept can't win.
        const double reach = std::min(keptDistance, kHitDistance);
        if (!box.adjusted(-reach, -reach, reach, reach).contains(point))
            return;
        const double d = distanceToPath(FlatCurve(p), point);
        // The strict comparison keeps the earlier line on a tie. A curve without contour has
        // infinite distance and is never kept.
        if (d < keptDistance) {
            keptDistance = d;
            kept = &visual;
        }
    };
    for (const ConnectionVisual& visual : treeLines)
        consider(visual);
    for (const ConnectionVisual& visual : connections)
        consider(visual);
    // A distance of exactly 10 still counts as a hit.
    return keptDistance <= kHitDistance ? kept : nullptr;
}

} // namespace tavora::mindmaps
