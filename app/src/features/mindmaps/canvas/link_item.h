#pragma once

// One line of the canvas: a tree line or a free connection, drawn as its curve with its
// pattern, arrow heads and label. A long line is drawn only where it crosses the exposed area,
// so panning near a map's far-reaching lines stays cheap.

#include <QGraphicsItem>
#include <QPolygonF>
#include <optional>
#include <vector>

#include "connection_geometry.h"

namespace tavora::mindmaps {

class LinkItem : public QGraphicsItem {
public:
    explicit LinkItem(const ConnectionVisual& visual);

    const ConnectionVisual& visual() const { return m_visual; }
    void setVisual(const ConnectionVisual& visual);
    quint64 generation = 0;

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void drawStroke(QPainter* painter, const QRectF& exposed, double scale);
    void drawLabel(QPainter* painter, bool withText) const;

    ConnectionVisual m_visual;
    FlatCurve m_curve{ConnectionPath{}};
    std::vector<QPolygonF> m_heads;
    std::optional<LabelPlacement> m_labelAt;
    QString m_labelText; // cut to the label's width
    QSizeF m_labelSize;
    // Dash or dot pieces, made on first paint: most lines are never patterned or never seen.
    std::vector<QPolygonF> m_pieces;
    bool m_piecesMade = false;
    QRectF m_bounds;
};

} // namespace tavora::mindmaps
