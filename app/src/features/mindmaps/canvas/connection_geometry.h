#pragma once

// The shapes of the canvas's lines without widgets: the curve between two points, where a
// line leaves and enters its boxes, the pieces of a dashed or dotted stroke, arrow heads,
// where a label sits, and which line lies under a point. Lengths are canvas units along the
// curve. Every walk along a curve is bounded, so a line across the whole plane stays cheap.

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "mindmap_canvas_look.h"
#include "node_box_geometry.h"
#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps {

inline constexpr double kConnectionStrokeWidth = 2.5;
inline constexpr double kDashLength = 10.0;
inline constexpr double kDotLength = 2.5;
inline constexpr double kPatternGap = 6.0;
inline constexpr double kArrowInset = 14.0;
inline constexpr double kArrowLength = 12.0;
inline constexpr double kHitSampleStep = 5.0;
inline constexpr double kHitDistance = 10.0;
inline constexpr double kDimmedLineAlpha = 0.12;
inline constexpr double kLabelFontSize = 12.0;
inline constexpr double kLabelMaxWidth = 240.0;
inline constexpr double kLabelBoxPadX = 10.0;
inline constexpr double kLabelBoxPadY = 6.0;
inline constexpr double kLabelBoxRadius = 6.0;
inline constexpr double kLabelBoxAlpha = 0.9;
// A stored offset is only ever a small shift; a hostile one must not send the label away.
inline constexpr double kMaxLabelOffset = 2000.0;
// Past this many pieces the rest of a patterned line is drawn as one stroke.
inline constexpr int kMaxPatternPieces = 16384;
// At most this many samples per curve in a hit test; longer curves are sampled more sparsely.
inline constexpr int kMaxHitSamples = 8192;

// One cubic curve, kept by its points so that lines compare cheaply between builds.
struct ConnectionPath {
    QPointF start, control1, control2, end;
    QPainterPath toPainterPath() const;
    bool operator==(const ConnectionPath&) const = default;
};

// Leaves A and enters B horizontally when the run is at least as wide as it is tall, else
// vertically, bending halfway.
ConnectionPath buildConnectionPath(QPointF start, QPointF end);

// Where the ray from a box centre toward a point leaves the box (beyond the point when the
// point lies inside the box); the centre itself when both coincide.
QPointF nodeEdgePoint(QPointF centre, QPointF toward, double halfWidth, double halfHeight);

// A tree line's ends for a child on `side` of its parent; with `clean` the ends move to the
// underlined nodes' lower edges (never on the root, which `parentIsRoot` names).
struct LineEnds {
    QPointF start, end;
    bool operator==(const LineEnds&) const = default;
};
LineEnds treeLineEnds(Side side, QPointF parentCentre, QSizeF parentBox, QPointF childCentre,
                      QSizeF childBox, bool clean, bool parentIsRoot);

// The curve flattened and measured: positions and directions by distance from the start.
// A curve with a non-finite point, or of no length, has no contour: nothing of it is drawn or
// hit.
class FlatCurve {
public:
    explicit FlatCurve(const ConnectionPath& path);
    bool hasContour() const { return m_length > 0; }
    double length() const { return m_length; }
    const QPolygonF& points() const { return m_points; }
    QPointF pointAt(double distance) const;
    // Unit direction of travel; (0, 0) for a curve without contour.
    QPointF tangentAt(double distance) const;
    // The stretch of the curve between two distances, as a polyline.
    QPolygonF piece(double from, double to) const;
    QRectF bounds() const { return m_points.boundingRect(); }

private:
    int segmentAt(double distance) const;
    QPolygonF m_points;
    std::vector<double> m_along; // distance of each point from the start
    double m_length = 0;
};

struct PatternPiece {
    double from = 0, to = 0;
    bool operator==(const PatternPiece&) const = default;
};
// The drawn pieces of a dashed or dotted line of this length (none for solid): 10 on and 6 off,
// or 2.5 on and 6 off, from the start; the last piece stops at the end.
std::vector<PatternPiece> patternPieces(double length, mindmap::ConnectionLinePattern pattern);

// A filled triangle 12 long, 30 degrees to either side, its tip at `tip` pointing along
// `angle` (radians, y down).
QPolygonF arrowHead(QPointF tip, double angle);
// The heads an arrow style puts on a curve, 14 units inside its ends.
std::vector<QPolygonF> arrowHeads(const FlatCurve& curve, mindmap::ConnectionArrowStyle style);

// Where a label's centre sits and which way its baseline runs (radians).
struct LabelPlacement {
    QPointF anchor;
    double angle = 0;
};
std::optional<LabelPlacement> labelPlacement(const FlatCurve& curve, double position,
                                             double offset);
// The label as one line, with line breaks as spaces and far more text than a line shows cut
// away before it is measured.
// Far more text than 240 units can show at size 12; the rest is never measured or stored.
inline constexpr qsizetype kMaxLabelChars = 400;
QString labelLine(const QString& label);

// Smallest distance from the point to samples every 5 units along the curve; +inf without
// contour.
double distanceToPath(const FlatCurve& curve, QPointF point);

// One prepared line of the canvas.
struct ConnectionVisual {
    ConnectionPath path;
    std::optional<QString> connectionId; // free connections
    std::optional<QString> parentId;     // tree lines
    std::optional<QString> childId;      // tree lines
    QRgb color = look::kDefaultLinkColour;
    mindmap::ConnectionLinePattern linePattern = mindmap::ConnectionLinePattern::solid;
    mindmap::ConnectionArrowStyle arrowStyle = mindmap::ConnectionArrowStyle::none;
    QString label;
    mindmap::ConnectionLabelMode labelMode = mindmap::ConnectionLabelMode::box;
    double labelPosition = 0.5;
    double labelOffset = 0.0;
    QRgb labelTextColor = look::kDefaultLinkLabelText;
    QRgb labelBackgroundColor = look::kDefaultLinkLabelBackground;
    bool isTree = false;
    bool dimmed = false;
    // Everything but the path and the ids.
    void copyStyleFrom(const ConnectionVisual& other)
    {
        color = other.color;
        linePattern = other.linePattern;
        arrowStyle = other.arrowStyle;
        label = other.label;
        labelMode = other.labelMode;
        labelPosition = other.labelPosition;
        labelOffset = other.labelOffset;
        labelTextColor = other.labelTextColor;
        labelBackgroundColor = other.labelBackgroundColor;
        isTree = other.isTree;
    }
    bool operator==(const ConnectionVisual&) const = default;
};

// Reads a tree line's stored style; values of the wrong kind or names of no value take the
// defaults (an unknown or missing arrow name in a stored style: forward). With `clean` the
// line takes the child's border colour.
void applyTreeLinkStyle(ConnectionVisual& visual, const Json& style, bool clean,
                        const QString& childBorderColor);

// The line nearest the point within 10 units, tree lines first; on a tie the earlier wins.
const ConnectionVisual* hitTestConnections(const std::vector<ConnectionVisual>& treeLines,
                                           const std::vector<ConnectionVisual>& connections,
                                           QPointF point);

} // namespace tavora::mindmaps
