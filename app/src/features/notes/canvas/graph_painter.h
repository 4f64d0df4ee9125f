#pragma once

#include <QRectF>
#include <functional>
#include <optional>
#include <vector>

#include "graph_geometry.h"

class QPainter;

namespace tavora::notes::canvas {

using GraphFunctionEval = std::function<std::optional<double>(double)>;

// A function ready to draw: visible and valid, with its parameters bound.
struct ResolvedGraphFunction {
    QString id;
    Argb color = 0;
    GraphFunctionEval eval;
};

struct ResolvedGraphFit {
    double slope = 0;
    double intercept = 0;
    double r2 = 0;
};

struct ResolvedGraphSeries {
    Argb color = 0;
    std::vector<Point> points;
    bool showLine = false;
    bool showDots = true;
    // Set when the fit is on and there are at least two points.
    std::optional<ResolvedGraphFit> fit;
};

struct ResolvedGraphArea {
    double from = 0;
    double to = 0;
    double integral = 0;
};

struct ResolvedGraphTangent {
    double x = 0;
    double y = 0;
    double slope = 0;
};

struct ResolvedGraphRoot {
    double x = 0;
    Argb color = 0;
};

// Everything a paint needs, computed by whoever owns the graph (the block caches the costly
// parts: roots, intersections, the integral). The overlays belong to the first function.
struct ResolvedGraph {
    GraphWindow window; // already usable (`usableWindow`)
    bool showGrid = true;
    std::vector<ResolvedGraphFunction> functions;
    std::vector<ResolvedGraphSeries> series;
    std::optional<ResolvedGraphArea> area;
    std::optional<ResolvedGraphTangent> tangent;
    std::vector<ResolvedGraphRoot> roots;
    std::vector<Point> intersections; // world points
};

// Draws the plot into `rect`: background, grid and tick labels, axes, functions, data sets
// with fits, area, tangent, roots, intersections, and the hover trace at `hoverX` (canvas x
// relative to the rect's left edge). Only reads; usable for any paint device.
void paintGraph(QPainter& painter, const QRectF& rect, const ResolvedGraph& graph,
                std::optional<double> hoverX);
// Only the hover trace and its readout, over a plot painted before (the view keeps the plot
// as a picture while the pointer moves).
void paintGraphTrace(QPainter& painter, const QRectF& rect, const ResolvedGraph& graph,
                     double hoverX);

} // namespace tavora::notes::canvas
