#include "site_painters.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "src/features/notes/model/expression_eval.h"

namespace tavora::sites {

namespace {

// Shared content may hold any number; beyond this a coordinate is not drawn, which keeps the
// rasterizer in its exact range.
constexpr double kSitePaintFar = 1e6;

bool sitePaintUsableArea(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

bool sitePaintFinitePoint(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y) && std::abs(x) <= kSitePaintFar &&
           std::abs(y) <= kSitePaintFar;
}

// Starts the painter on the area: its origin at the area's corner, clipped to it.
void sitePaintEnterArea(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(0, 0, rect.width(), rect.height()), Qt::IntersectClip);
}

template <typename T>
auto sitePaintCapped(const std::vector<T>& items, int cap)
{
    return std::min<std::size_t>(items.size(), static_cast<std::size_t>(cap));
}

} // namespace

// ----- graph -----

StudySiteGraphPainter::StudySiteGraphPainter(const notes::GraphContent& graph,
                                             const StudySiteThemeSpec& theme)
    : m_xMin(graph.xMin), m_xMax(graph.xMax), m_yMin(graph.yMin), m_yMax(graph.yMax),
      m_degrees(graph.degrees), m_functions(graph.functions), m_series(graph.dataSeries),
      m_parameters(graph.parameters), m_theme(theme)
{
}

double StudySiteGraphPainter::mapX(double width, double x) const
{
    if (m_xMax == m_xMin)
        return width / 2;
    return width * (x - m_xMin) / (m_xMax - m_xMin);
}

double StudySiteGraphPainter::mapY(double height, double y) const
{
    if (m_yMax == m_yMin)
        return height / 2;
    return height - height * (y - m_yMin) / (m_yMax - m_yMin);
}

void StudySiteGraphPainter::paint(QPainter& painter, const QRectF& rect) const
{
    if (!sitePaintUsableArea(rect))
        return;
    const double w = rect.width();
    const double h = rect.height();
    sitePaintEnterArea(painter, rect);
    painter.fillRect(QRectF(0, 0, w, h), QColor::fromRgba(m_theme.surfaceTint));

    painter.setPen(QPen(QColor::fromRgba(m_theme.outline), 1.0));
    for (int i = 1; i <= 9; ++i) {
        painter.drawLine(QPointF(w * i / 10, 0), QPointF(w * i / 10, h));
        painter.drawLine(QPointF(0, h * i / 10), QPointF(w, h * i / 10));
    }

    // Ranges that are not numbers (or whose span is not) leave the picture at its grid.
    const double xSpan = m_xMax - m_xMin;
    const double ySpan = m_yMax - m_yMin;
    if (!std::isfinite(xSpan) || !std::isfinite(ySpan)) {
        painter.restore();
        return;
    }

    painter.setPen(QPen(QColor::fromRgba(m_theme.mutedText), 1.4));
    const double axisX = mapX(w, 0);
    if (axisX >= 0 && axisX <= w)
        painter.drawLine(QPointF(axisX, 0), QPointF(axisX, h));
    const double axisY = mapY(h, 0);
    if (axisY >= 0 && axisY <= h)
        painter.drawLine(QPointF(0, axisY), QPointF(w, axisY));

    // The band ends taken in order, so that a range stored upside down still keeps its values.
    const double bandA = m_yMin - 2 * ySpan;
    const double bandB = m_yMax + 2 * ySpan;
    const double bandLow = std::min(bandA, bandB);
    const double bandHigh = std::max(bandA, bandB);

    const std::size_t functionCount = sitePaintCapped(m_functions, kSitePaintMaxItems);
    for (std::size_t f = 0; f < functionCount; ++f) {
        const notes::PlotFunction& function = m_functions[f];
        if (!function.visible || function.expression.trimmed().isEmpty() ||
            function.expression.size() > kSitePaintMaxExpressionLength)
            continue;
        notes::CompiledFunction compiled(function.expression, m_degrees);
        if (!compiled.isValid())
            continue;
        compiled.setParams(m_parameters);
        QPainterPath path;
        bool joined = false;
        for (int j = 0; j < kSamples; ++j) {
            const double x = m_xMin + xSpan * j / (kSamples - 1);
            const std::optional<double> y = compiled.evalAt(x);
            if (!y || !std::isfinite(*y) || *y < bandLow || *y > bandHigh) {
                joined = false;
                continue;
            }
            const QPointF point(mapX(w, x), mapY(h, *y));
            if (!sitePaintFinitePoint(point.x(), point.y())) {
                joined = false;
                continue;
            }
            if (joined)
                path.lineTo(point);
            else
                path.moveTo(point);
            joined = true;
        }
        QPen pen(QColor::fromRgba(function.color), 2.4);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

    const std::size_t seriesCount = sitePaintCapped(m_series, kSitePaintMaxItems);
    for (std::size_t s = 0; s < seriesCount; ++s) {
        const notes::GraphSeries& series = m_series[s];
        if (series.points.empty())
            continue;
        const QColor color = QColor::fromRgba(series.color);
        QPainterPath path;
        bool joined = false;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const std::size_t pointCount = sitePaintCapped(series.points, kSitePaintMaxPoints);
        for (std::size_t p = 0; p < pointCount; ++p) {
            const QPointF point(mapX(w, series.points[p].x), mapY(h, series.points[p].y));
            // A point that is not a number breaks the line instead of poisoning the path.
            if (!sitePaintFinitePoint(point.x(), point.y())) {
                joined = false;
                continue;
            }
            if (joined)
                path.lineTo(point);
            else
                path.moveTo(point);
            joined = true;
            painter.drawEllipse(point, 3.5, 3.5);
        }
        if (series.showLine) {
            QPen pen(color, 2.0);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        }
    }
    painter.restore();
}

// ----- diagram -----

namespace {

struct SiteDiagramBox {
    double left, top, right, bottom;
};

bool siteDiagramUsable(const notes::DiagramShape& shape)
{
    return sitePaintFinitePoint(shape.x, shape.y) &&
           sitePaintFinitePoint(shape.width, shape.height) &&
           sitePaintFinitePoint(shape.x + shape.width, shape.y + shape.height);
}

SiteDiagramBox siteDiagramBoxOf(const notes::DiagramShape& shape)
{
    return {std::min(shape.x, shape.x + shape.width), std::min(shape.y, shape.y + shape.height),
            std::max(shape.x, shape.x + shape.width), std::max(shape.y, shape.y + shape.height)};
}

void siteDiagramLabel(QPainter& painter, const QString& text, const QRectF& box,
                      const QColor& color)
{
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    const double wrapWidth = std::max(box.width() - 12, 20.0);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    QTextLayout layout(text.left(kSitePaintMaxLabelLength), font);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (int i = 0; i < 4; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    painter.setPen(color);
    const QPointF origin(box.center().x() - wrapWidth / 2, box.center().y() - height / 2);
    for (int i = 0; i < layout.lineCount(); ++i)
        layout.lineAt(i).draw(&painter, origin);
}

} // namespace

StudySiteDiagramPainter::StudySiteDiagramPainter(std::vector<notes::DiagramShape> shapes,
                                                 QColor labelColor)
    : m_shapes(std::move(shapes)), m_labelColor(labelColor)
{
}

void StudySiteDiagramPainter::paint(QPainter& painter, const QRectF& rect) const
{
    if (!sitePaintUsableArea(rect))
        return;
    const std::size_t count = sitePaintCapped(m_shapes, kSitePaintMaxItems);
    std::vector<const notes::DiagramShape*> shapes;
    for (std::size_t i = 0; i < count; ++i) {
        if (siteDiagramUsable(m_shapes[i]))
            shapes.push_back(&m_shapes[i]);
    }
    if (shapes.empty())
        return;

    SiteDiagramBox bounds = siteDiagramBoxOf(*shapes.front());
    for (const notes::DiagramShape* shape : shapes) {
        const SiteDiagramBox box = siteDiagramBoxOf(*shape);
        bounds.left = std::min(bounds.left, box.left);
        bounds.top = std::min(bounds.top, box.top);
        bounds.right = std::max(bounds.right, box.right);
        bounds.bottom = std::max(bounds.bottom, box.bottom);
    }
    const double w = rect.width();
    const double h = rect.height();
    const double cw = std::max(bounds.right - bounds.left, 1.0);
    const double ch = std::max(bounds.bottom - bounds.top, 1.0);
    const double scale = std::clamp(std::min((w - 24) / cw, (h - 24) / ch), 0.05, 2.0);

    sitePaintEnterArea(painter, rect);
    painter.translate((w - cw * scale) / 2, (h - ch * scale) / 2);
    painter.scale(scale, scale);
    painter.translate(-bounds.left, -bounds.top);

    for (const notes::DiagramShape* shape : shapes) {
        const SiteDiagramBox box = siteDiagramBoxOf(*shape);
        const QRectF boxRect(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
        const double strokeWidth =
            std::isfinite(shape->strokeWidth) ? std::clamp(shape->strokeWidth, 0.0, 200.0) : 2.0;
        QPen stroke(QColor::fromRgba(shape->stroke), strokeWidth);
        const QBrush fill =
            shape->fill ? QBrush(QColor::fromRgba(*shape->fill)) : QBrush(Qt::NoBrush);
        switch (shape->type) {
        case notes::ShapeType::ellipse:
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(boxRect);
            painter.setPen(stroke);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(boxRect);
            break;
        case notes::ShapeType::line:
        case notes::ShapeType::arrow: {
            const QPointF start(shape->x, shape->y);
            const QPointF end(shape->x + shape->width, shape->y + shape->height);
            painter.setPen(stroke);
            painter.drawLine(start, end);
            if (shape->type == notes::ShapeType::arrow) {
                const double angle = std::atan2(shape->height, shape->width);
                for (double turn : {-0.5, 0.5}) {
                    const QPointF back(9 * std::cos(angle + turn), 9 * std::sin(angle + turn));
                    painter.drawLine(end, end - back);
                }
            }
            break;
        }
        case notes::ShapeType::rectangle:
        case notes::ShapeType::text:
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(boxRect, 8, 8);
            painter.setPen(stroke);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(boxRect, 8, 8);
            break;
        }
        const bool isLine =
            shape->type == notes::ShapeType::line || shape->type == notes::ShapeType::arrow;
        if (!isLine && !shape->text.trimmed().isEmpty())
            siteDiagramLabel(painter, shape->text, boxRect, m_labelColor);
    }
    painter.restore();
}

// ----- drawing -----

StudySiteDrawingPainter::StudySiteDrawingPainter(std::vector<std::vector<notes::Point>> strokes,
                                                 QColor inkColor)
    : m_strokes(std::move(strokes)), m_inkColor(inkColor)
{
}

void StudySiteDrawingPainter::paint(QPainter& painter, const QRectF& rect) const
{
    if (!sitePaintUsableArea(rect))
        return;
    sitePaintEnterArea(painter, rect);
    QPen pen(m_inkColor, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const std::size_t strokeCount = sitePaintCapped(m_strokes, kSitePaintMaxStrokes);
    for (std::size_t s = 0; s < strokeCount; ++s) {
        const std::vector<notes::Point>& stroke = m_strokes[s];
        if (stroke.size() < 2)
            continue;
        QPainterPath path;
        bool joined = false;
        const std::size_t pointCount = sitePaintCapped(stroke, kSitePaintMaxPoints);
        for (std::size_t p = 0; p < pointCount; ++p) {
            if (!sitePaintFinitePoint(stroke[p].x, stroke[p].y)) {
                joined = false;
                continue;
            }
            const QPointF point(stroke[p].x, stroke[p].y);
            if (joined)
                path.lineTo(point);
            else
                path.moveTo(point);
            joined = true;
        }
        painter.drawPath(path);
    }
    painter.restore();
}

} // namespace tavora::sites
