#pragma once

// One line of the canvas: a tree line (a smooth curve leaving and entering its boxes square
// to their sides) or a free connection (straight). A long line is drawn only where it crosses
// the exposed area, so panning near a map's far-reaching lines stays cheap.

#include <QGraphicsItem>
#include <QPolygonF>
#include <QRgb>

namespace tavora::mindmaps {

struct LinkSpec {
    QPointF start, end;
    QRgb colour = 0;
    bool vertical = false; // the curve leaves and enters vertically
    bool straight = false;
    bool dashed = false;
    bool dimmed = false;
    bool operator==(const LinkSpec&) const = default;
};

// The curve as a polyline; more points for longer lines.
QPolygonF linkPolyline(const LinkSpec& spec);

class LinkItem : public QGraphicsItem {
public:
    explicit LinkItem(const LinkSpec& spec);

    const LinkSpec& spec() const { return m_spec; }
    void setSpec(const LinkSpec& spec);
    const QPolygonF& polyline() const { return m_points; }
    quint64 generation = 0;

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    LinkSpec m_spec;
    QPolygonF m_points;
    QRectF m_bounds;
};

} // namespace tavora::mindmaps
