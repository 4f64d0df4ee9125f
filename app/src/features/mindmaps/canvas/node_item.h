#pragma once

// One node's entries on the canvas: its box with the label, and the handles around it. The item
// repaints only when what it shows changes; hit tests go through hitTestNode.

#include <QGraphicsItem>

#include "node_box_geometry.h"
#include "rich_label.h"
#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps {

// Below this scale a node is drawn as a plain box, cheaper to paint than to cache.
inline constexpr double kFarDetail = 0.35;

// Everything the item draws; two equal views draw the same pixels.
struct NodeView {
    // From a record: a default node would make a new id and read the clock.
    explicit NodeView(const mindmap::MindMapNode& record) : node(record) {}

    mindmap::MindMapNode node;
    QPointF centre; // canvas plane
    QSizeF box;
    int depth = 0;
    std::array<bool, 4> sidesWithChildren{};
    NodeDecor decor;
    bool selected = false;
    bool hovered = false;
    bool multiSelected = false;
    bool testHidden = false;
    bool editing = false;
    bool cleanLook = false;
    bool dimmed = false;
    int hoveredPlusSide = -1; // a Side, or -1
    bool operator==(const NodeView&) const = default;
};

class NodeItem : public QGraphicsItem {
public:
    explicit NodeItem(NodeView view);

    const NodeView& view() const { return m_view; }
    const QString& nodeId() const { return m_view.node.id; }
    // Moves, resizes and repaints only as far as the new view needs.
    void setView(NodeView view);
    // A canvas point, hit as the drawn entries are.
    NodeHit hit(QPointF canvasPoint) const;

    // The canvas's last pass that met this node; older items are gone from the map.
    quint64 generation = 0;
    // The line from the parent, owned by the scene; none while it is hidden.
    class LinkItem* parentLink = nullptr;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void paintBox(QPainter* painter) const;
    void paintHandles(QPainter* painter) const;
    void paintFar(QPainter* painter) const;

    NodeView m_view;
    QRectF m_bounds;
};

} // namespace tavora::mindmaps
