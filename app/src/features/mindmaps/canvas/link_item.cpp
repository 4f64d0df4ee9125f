#include "link_item.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace tavora::mindmaps {

namespace {

constexpr double kLineWidth = 2.0;
constexpr double kUnitsPerSegment = 24.0;
constexpr int kMaxSegments = 256;
constexpr double kSmoothScale = 0.35;

} // namespace

QPolygonF linkPolyline(const LinkSpec& spec)
{
    QPolygonF points;
    if (spec.straight) {
        points << spec.start << spec.end;
        return points;
    }
    const QPointF a = spec.start;
    const QPointF d = spec.end;
    QPointF b, c;
    if (spec.vertical) {
        const double midY = (a.y() + d.y()) / 2;
        b = {a.x(), midY};
        c = {d.x(), midY};
    } else {
        const double midX = (a.x() + d.x()) / 2;
        b = {midX, a.y()};
        c = {midX, d.y()};
    }
    const double length = std::hypot(d.x() - a.x(), d.y() - a.y());
    const int segments =
        std::isfinite(length) ? std::clamp(int(length / kUnitsPerSegment), 4, kMaxSegments) : 4;
    points.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const double t = double(i) / segments;
        const double u = 1 - t;
        points << a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
    }
    return points;
}

LinkItem::LinkItem(const LinkSpec& spec)
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    setSpec(spec);
}

void LinkItem::setSpec(const LinkSpec& spec)
{
    if (spec == m_spec && !m_points.isEmpty())
        return;
    prepareGeometryChange();
    m_spec = spec;
    m_points = linkPolyline(spec);
    m_bounds = m_points.boundingRect().adjusted(-kLineWidth, -kLineWidth, kLineWidth, kLineWidth);
    setOpacity(spec.dimmed ? 0.15 : 1.0);
    update();
}

void LinkItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const double scale = std::abs(painter->worldTransform().m11());
    // Far out the lines are a few pixels long: smoothing them buys nothing.
    painter->setRenderHint(QPainter::Antialiasing, scale >= kSmoothScale);
    // The raster engine strokes one-pixel cosmetic lines several times faster than wide ones,
    // so a wide line is drawn as one-pixel lines side by side.
    QPen pen(QColor::fromRgba(m_spec.colour), 1, m_spec.dashed ? Qt::DashLine : Qt::SolidLine,
             Qt::FlatCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const int strands = std::clamp(int(std::lround(kLineWidth * scale)), 1, 4);
    const QPointF across =
        (m_spec.vertical && !m_spec.straight) ||
                (m_spec.straight && std::abs(m_spec.end.x() - m_spec.start.x()) <
                                        std::abs(m_spec.end.y() - m_spec.start.y()))
            ? QPointF(1 / std::max(scale, 1e-6), 0)
            : QPointF(0, 1 / std::max(scale, 1e-6));
    const QRectF exposed =
        option->exposedRect.adjusted(-kLineWidth, -kLineWidth, kLineWidth, kLineWidth);
    // Runs of consecutive segments that touch the exposed area, each drawn as one polyline.
    int runStart = -1;
    const auto flush = [&](int end) {
        if (runStart >= 0 && end > runStart) {
            for (int k = 0; k < strands; ++k) {
                const QPointF shift = across * (k - (strands - 1) / 2.0);
                if (shift.isNull()) {
                    painter->drawPolyline(m_points.constData() + runStart, end - runStart + 1);
                } else {
                    painter->save();
                    painter->translate(shift);
                    painter->drawPolyline(m_points.constData() + runStart, end - runStart + 1);
                    painter->restore();
                }
            }
        }
        runStart = -1;
    };
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        const QRectF segment = QRectF(m_points[i], m_points[i + 1]).normalized();
        const bool visible = segment.adjusted(-1, -1, 1, 1).intersects(exposed);
        if (visible && runStart < 0)
            runStart = i;
        else if (!visible)
            flush(i);
    }
    flush(int(m_points.size()) - 1);
}

} // namespace tavora::mindmaps
