/*
 * Turns freehand strokes and diagram shapes into pictures for the exports. Each picture is made in
 * two passes: the finite coordinates are measured by ExportBounds::fromPoints(), then a painter
 * shifts everything by the offset found there and draws through WidgetRasterService. Drawings and
 * page ink both become ExportStroke lists and share rasterStrokes(), while diagrams have their own
 * painter. Both passes filter out infinite and NaN coordinates, and content with none left gives
 * no picture.
 */
#include "export_painters.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "../canvas/ink_painter.h"
#include "widget_raster_service.h"

namespace tavora::notes::exporting {

namespace {

bool isFiniteExportPoint(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isFiniteExportShape(const DiagramShape& s)
{
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.width) &&
           std::isfinite(s.height);
}

// Widths from documents: finite, not negative, and no wider than any canvas could show.
double usableExportLineWidth(double width)
{
    // std::clamp would pass NaN through, so the finite test comes first: NaN and -3 give 0, 900
    // gives 500.
    return std::isfinite(width) ? std::clamp(width, 0.0, 500.0) : 0.0;
}

QFont exportLabelFont()
{
    QFont font;
    font.setPixelSize(int(DiagramExportPainter::kLabelPixelSize));
    return font;
}

// Shared by labelSize() and drawExportLabel(), like the font and the shortened text; if they
// differed, the text would wrap differently from the box measured for it.
constexpr int kExportLabelFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

QString exportLabelText(const DiagramShape& shape)
{
    return shape.text.left(DiagramExportPainter::kMaxLabelLength);
}

double exportLabelWrapWidth(const DiagramShape& shape)
{
    // A negative width counts by its size, and 10 or less is too narrow to wrap in: -80 wraps at
    // 80, 4 wraps at 200.
    const double width = std::abs(shape.width);
    return width > 10 ? std::min(width, 1e5) : 200.0;
}

void drawExportLabel(QPainter& painter, const DiagramShape& shape, QPointF at, bool topLeft)
{
    const QSizeF size = DiagramExportPainter::labelSize(shape);
    if (size.isEmpty())
        return;
    // `at` is the label's corner or its centre: a 40 by 20 label centred on (100, 50) starts at
    // (80, 40).
    const QPointF origin = topLeft ? at : at - QPointF(size.width() / 2, size.height() / 2);
    painter.save();
    painter.setFont(exportLabelFont());
    painter.setPen(QColor::fromRgba(shape.stroke));
    // Plain text only: a label from a document is never read as markup.
    painter.drawText(QRectF(origin, size), kExportLabelFlags, exportLabelText(shape));
    painter.restore();
}

void drawExportArrowHead(QPainter& painter, QPointF from, QPointF to)
{
    // Each barb runs back from the tip, turned half a radian to one side of the line. An arrow of
    // no length has angle 0 and gets a head pointing right.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double barb = DiagramExportPainter::kArrowBarb;
    for (const double side : {-0.5, 0.5}) {
        const QPointF end =
            to - QPointF(barb * std::cos(angle + side), barb * std::sin(angle + side));
        painter.drawLine(to, end);
    }
}

std::optional<QImage> rasterExportCanvas(const ExportBounds& bounds,
                                         std::function<void(QPainter&, const QSizeF&)> paint)
{
    return WidgetRasterService::toImage(PaintedView{{}, std::move(paint)},
                                        {.logicalSize = bounds.size, .background = Qt::white});
}

} // namespace

ExportBounds ExportBounds::fromPoints(const std::vector<Point>& points)
{
    // The limits start inverted, so the first finite point sets all four, and minX > maxX
    // afterwards means that there was none.
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Point& p : points) {
        if (!isFiniteExportPoint(p))
            continue;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (minX > maxX)
        return {QSizeF(300, 200), QPointF(kMargin, kMargin)};
    // Points (10, 20) and (110, 70) give 100 by 50 plus a margin on each side, and the offset
    // moves (10, 20) to (kMargin, kMargin).
    return {
        QSizeF(std::max(1.0, maxX - minX + 2 * kMargin), std::max(1.0, maxY - minY + 2 * kMargin)),
        QPointF(kMargin - minX, kMargin - minY)};
}

StrokesExportPainter::StrokesExportPainter(std::vector<ExportStroke> strokes, QPointF offset)
    : m_strokes(std::move(strokes)), m_offset(offset)
{
}

void StrokesExportPainter::paint(QPainter& painter, const QSizeF&) const
{
    painter.save();
    painter.translate(m_offset);
    std::vector<Point> finite;
    for (const ExportStroke& stroke : m_strokes) {
        // The buffer is reused for each stroke and must be emptied, or the points of earlier
        // strokes would be drawn again.
        finite.clear();
        std::copy_if(stroke.points.begin(), stroke.points.end(), std::back_inserter(finite),
                     isFiniteExportPoint);
        canvas::drawInkStroke(painter, finite, stroke.color, usableExportLineWidth(stroke.width),
                              false);
    }
    painter.restore();
}

DiagramExportPainter::DiagramExportPainter(std::vector<DiagramShape> shapes, QPointF offset)
    : m_shapes(std::move(shapes)), m_offset(offset)
{
}

QSizeF DiagramExportPainter::labelSize(const DiagramShape& shape)
{
    // The empty size tells drawExportLabel() to draw nothing.
    if (shape.text.trimmed().isEmpty())
        return {};
    const QFontMetricsF metrics(exportLabelFont());
    return metrics
        .boundingRect(QRectF(0, 0, exportLabelWrapWidth(shape), 1e6), kExportLabelFlags,
                      exportLabelText(shape))
        .size();
}

void DiagramExportPainter::paint(QPainter& painter, const QSizeF&) const
{
    painter.save();
    painter.translate(m_offset);
    for (const DiagramShape& shape : m_shapes) {
        if (!isFiniteExportShape(shape))
            continue;
        const QPointF start(shape.x, shape.y);
        const QPointF end(shape.x + shape.width, shape.y + shape.height);
        // Width and height may be negative: a shape at (50, 50) with width -20 and height 10 gets
        // a box from (30, 50) to (50, 60). Lines and arrows use start and end as they are, because
        // the arrow head needs the direction.
        const QRectF box = QRectF(start, end).normalized();
        QPen outline(QColor::fromRgba(shape.stroke), usableExportLineWidth(shape.strokeWidth),
                     Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(outline);
        const QBrush fill =
            shape.fill ? QBrush(QColor::fromRgba(*shape.fill)) : QBrush(Qt::NoBrush);
        switch (shape.type) {
        case ShapeType::rectangle:
        case ShapeType::ellipse: {
            const bool ellipse = shape.type == ShapeType::ellipse;
            if (shape.fill) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                ellipse ? painter.drawEllipse(box) : painter.drawRect(box);
                // Without the pen put back, the outline pass below would draw no border.
                painter.setPen(outline);
            }
            painter.setBrush(Qt::NoBrush);
            ellipse ? painter.drawEllipse(box) : painter.drawRect(box);
            drawExportLabel(painter, shape, box.center(), false);
            break;
        }
        case ShapeType::line:
            painter.drawLine(start, end);
            break;
        case ShapeType::arrow:
            painter.drawLine(start, end);
            drawExportArrowHead(painter, start, end);
            break;
        case ShapeType::text:
            drawExportLabel(painter, shape, start, true);
            break;
        }
    }
    painter.restore();
}

std::optional<QImage> rasterStrokes(const std::vector<ExportStroke>& strokes)
{
    std::vector<Point> all;
    for (const ExportStroke& stroke : strokes)
        std::copy_if(stroke.points.begin(), stroke.points.end(), std::back_inserter(all),
                     isFiniteExportPoint);
    // Returns before fromPoints() could answer with its 300 by 200 default, which would give a
    // blank picture.
    if (all.empty())
        return std::nullopt;
    const ExportBounds bounds = ExportBounds::fromPoints(all);
    const StrokesExportPainter painter(strokes, bounds.offset);
    // The lambda holds `painter` by reference, so it must run before this function returns and
    // must not be kept for later.
    return rasterExportCanvas(
        bounds, [&painter](QPainter& p, const QSizeF& size) { painter.paint(p, size); });
}

std::optional<QImage> rasterDrawing(const DrawingContent& drawing)
{
    std::vector<ExportStroke> strokes;
    strokes.reserve(drawing.strokes.size());
    for (const std::vector<Point>& points : drawing.strokes)
        strokes.push_back({points, kExportDrawingInk, 2.5});
    return rasterStrokes(strokes);
}

std::optional<QImage> rasterDiagram(const DiagramContent& diagram)
{
    std::vector<Point> corners;
    corners.reserve(diagram.shapes.size() * 2);
    // Two opposite corners per shape are enough, whatever the sign of its size, as fromPoints()
    // takes minima and maxima. Shapes that paint() skips are skipped here too, so they do not
    // stretch the canvas.
    for (const DiagramShape& shape : diagram.shapes) {
        if (!isFiniteExportShape(shape))
            continue;
        corners.push_back({shape.x, shape.y});
        corners.push_back({shape.x + shape.width, shape.y + shape.height});
    }
    if (corners.empty())
        return std::nullopt;
    const ExportBounds bounds = ExportBounds::fromPoints(corners);
    const DiagramExportPainter painter(diagram.shapes, bounds.offset);
    return rasterExportCanvas(
        bounds, [&painter](QPainter& p, const QSizeF& size) { painter.paint(p, size); });
}

std::optional<QImage> rasterInk(const DocumentPageData& page)
{
    std::vector<ExportStroke> strokes;
    strokes.reserve(page.inkStrokes.size());
    for (const InkStroke& stroke : page.inkStrokes)
        strokes.push_back({stroke.points, stroke.color, stroke.width});
    return rasterStrokes(strokes);
}

} // namespace tavora::notes::exporting
