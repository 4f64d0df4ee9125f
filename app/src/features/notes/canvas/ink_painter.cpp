/*
 * Draws ink with a QPainter owned by the caller. paintInk() sets the stacking order for a whole
 * picture and leaves each stroke to drawInkStroke(), which saves and restores the painter so that
 * no pen or brush carries over.
 */
#include "ink_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tavora::notes::canvas {

namespace {
constexpr double kHighlightAlpha = 0.32;
} // namespace

void drawInkStroke(QPainter& painter, const std::vector<Point>& points, Argb color, double width,
                   bool highlight)
{
    if (points.empty())
        return;
    QColor ink = QColor::fromRgba(color);
    // Replaces the colour's own alpha instead of scaling it, so 0x80FF0000 and 0xFFFF0000 look
    // alike.
    if (highlight)
        ink.setAlphaF(float(kHighlightAlpha));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(points[0].x, points[0].y), width / 2, width / 2);
        painter.restore();
        return;
    }
    QPen pen(ink, width, Qt::SolidLine, highlight ? Qt::SquareCap : Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(points[0].x, points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    // The stroke is drawn as one path, so a translucent highlighter does not darken where its
    // segments meet or cross.
    painter.drawPath(path);
    painter.restore();
}

void paintInk(QPainter& painter, const InkPicture& picture)
{
    if (picture.strokes) {
        const std::vector<InkStroke>& strokes = *picture.strokes;
        for (const InkStroke& stroke : strokes)
            if (stroke.highlight)
                drawInkStroke(painter, stroke.points, stroke.color, stroke.width, true);
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            const InkStroke& stroke = strokes[i];
            if (!stroke.highlight)
                drawInkStroke(painter, stroke.points, stroke.color, stroke.width, false);
            // Selection entries are indexes into strokes; one past the end is never looked up. The
            // halo goes over the stroke, highlighters included, and reaches 4 past each side: a
            // width of 3 gives 11.
            if (picture.selected && picture.selected->contains(int(i)))
                drawInkStroke(painter, stroke.points, kInkSelectionHalo, stroke.width + 8, false);
        }
    }
    if (picture.current)
        drawInkStroke(painter, *picture.current, picture.color, picture.width, picture.highlight);
    // drawPolygon() closes the outline back to its first point, so an unfinished lasso already
    // shows as an area.
    if (picture.lasso && picture.lasso->size() >= 2) {
        QPolygonF polygon;
        for (const Point& p : *picture.lasso)
            polygon << QPointF(p.x, p.y);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(kInkLassoLine), 1.5));
        painter.setBrush(QColor::fromRgba(kInkLassoFill));
        painter.drawPolygon(polygon);
        painter.restore();
    }
}

} // namespace tavora::notes::canvas
