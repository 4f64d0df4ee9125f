#pragma once

// Pictures of drawings, diagrams and page ink for the document exports: the painters over a
// canvas just large enough to hold them (12 logical pixels of margin) and the rasters made
// from them at 3 pixels per logical pixel on white.

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "export_look.h"
#include "src/features/notes/model/document_model.h"

class QPainter;

namespace tavora::notes::exporting {

// One line to paint, in logical pixels.
struct ExportStroke {
    std::vector<Point> points;
    Argb color = kExportDrawingInk;
    double width = 2.5;
};

// The canvas for a set of points: its size and the shift that moves the points into it.
// Points with a coordinate that is not finite are left out.
struct ExportBounds {
    static constexpr double kMargin = 12;

    QSizeF size;
    QPointF offset;

    // No points: 300 x 200 with the offset (12, 12). Line widths and labels do not count.
    static ExportBounds fromPoints(const std::vector<Point>& points);
};

// Strokes in list order with round caps and joins, in straight segments; a stroke of one point
// is a dot as wide as the stroke.
class StrokesExportPainter {
public:
    StrokesExportPainter(std::vector<ExportStroke> strokes, QPointF offset);
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    const std::vector<ExportStroke> m_strokes;
    const QPointF m_offset;
};

// Diagram shapes in list order: fill (when set) under the outline, then the label.
class DiagramExportPainter {
public:
    static constexpr double kLabelPixelSize = 13;
    static constexpr double kArrowBarb = 12;
    // Longer labels are cut here; a hostile label must not take the layout's time.
    static constexpr int kMaxLabelLength = 4000;

    DiagramExportPainter(std::vector<DiagramShape> shapes, QPointF offset);
    void paint(QPainter& painter, const QSizeF& size) const;

    // The laid-out size of a shape's label: wrapped within |width| when that exceeds 10, else
    // within 200; empty for a blank label.
    static QSizeF labelSize(const DiagramShape& shape);

private:
    const std::vector<DiagramShape> m_shapes;
    const QPointF m_offset;
};

// The stroke raster: none when no stroke has a point.
std::optional<QImage> rasterStrokes(const std::vector<ExportStroke>& strokes);
// A drawing block's strokes, near black and 2.5 wide.
std::optional<QImage> rasterDrawing(const DrawingContent& drawing);
// None without shapes.
std::optional<QImage> rasterDiagram(const DiagramContent& diagram);
// The page's ink, each stroke in its own colour and width; highlighter strokes are drawn like
// pen strokes.
std::optional<QImage> rasterInk(const DocumentPageData& page);

} // namespace tavora::notes::exporting
