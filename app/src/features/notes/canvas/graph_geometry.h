#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::canvas {

// The world rectangle a graph shows. World y grows upward.
struct GraphWindow {
    double xMin = -10, xMax = 10;
    double yMin = -7, yMax = 7;
    bool operator==(const GraphWindow&) const = default;
};

inline constexpr GraphWindow kDefaultGraphWindow{};

// Zoom and pan stay where doubles still tell the window's edges apart.
inline constexpr double kMinGraphSpan = 1e-9;
inline constexpr double kMaxGraphSpan = 1e9;
inline constexpr double kMaxGraphCentre = 1e9;
// A degenerate window must not make a paint draw millions of lines.
inline constexpr int kMaxGridLines = 200;

// One axis kept to the limits: the span within [kMinGraphSpan (or a part in 1e9 of the centre
// when that is larger), kMaxGraphSpan] about a centre within ±kMaxGraphCentre. A non-finite or
// empty (or reversed) axis becomes the default axis.
void clampGraphAxis(double& lo, double& hi, double defaultLo, double defaultHi);
// The window to show or edit: each axis as `clampGraphAxis` leaves it.
GraphWindow usableWindow(const GraphWindow& window);
GraphWindow windowOf(const GraphContent& content);
void storeWindow(GraphContent& content, const GraphWindow& window);

// Both axes scaled about the centre by `factor` (0.8 zooms in, 1.25 out), then clamped.
GraphWindow zoomedWindow(const GraphWindow& window, double factor);
// The window moved with a drag of `delta` logical pixels over a plot of `size`: the content
// follows the pointer (canvas y points down).
GraphWindow pannedWindow(const GraphWindow& window, QPointF delta, QSizeF size);
// The y range that shows every defined value of `functions` over 201 samples of the x range,
// padded by a tenth plus 0.5; none when nothing is defined or every value is the same.
std::optional<std::pair<double, double>>
fittedYRange(const GraphWindow& window,
             const std::vector<std::function<std::optional<double>(double)>>& functions);

// About ten grid steps on the 1, 2, 5 sequence for an axis range; 1 for a range that is not
// positive or not finite.
double niceGridStep(double range);
// The grid positions k * step within [lo, hi], computed by index so they never drift, at
// most kMaxGridLines of them.
std::vector<double> gridLines(double lo, double hi, double step);

// World to canvas for a plot of `size`; no clamping.
struct GraphMapping {
    GraphWindow window;
    QSizeF size;
    double px(double x) const;
    double py(double y) const;
    // The world x under canvas x.
    double worldX(double canvasX) const;
};

// The part of the segment a-b inside `bounds` (Liang-Barsky); none when it misses. Keeps far-off
// lines (steep tangents, stored points) to coordinates the rasteriser takes.
std::optional<std::pair<QPointF, QPointF>> clipSegment(QPointF a, QPointF b, const QRectF& bounds);

// The polyline with the points dropped that lie within `tolerance` of the simplified line
// (Ramer-Douglas-Peucker); the ends are kept.
QPolygonF simplifyPolyline(const QPolygonF& points, double tolerance);

// "-4", "0", "0.50": whole values without decimals, others with two.
QString graphTickLabel(double value);
// Fixed-point with `decimals`; "NaN" for not a number, exponent form from 1e21 on.
QString graphFixed(double value, int decimals);
// Whole values as integers, others as the shortest text that reads back the same (exponent
// form below 1e-6 and from 1e21 on).
QString graphNumberText(double value);
// A finite decimal number from trimmed text; words for infinity or not-a-number are refused.
std::optional<double> parseGraphNumber(QStringView text);

// One point per line, "x, y" (commas, tabs and spaces separate); lines without two numbers
// are skipped; at most kMaxGraphPoints points.
inline constexpr int kMaxGraphPoints = 10000;
std::vector<Point> parseGraphPoints(const QString& text);
QString graphPointsText(const std::vector<Point>& points);

} // namespace tavora::notes::canvas
