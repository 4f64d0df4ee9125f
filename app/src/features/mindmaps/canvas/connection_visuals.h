#pragma once

// The canvas's lines prepared from the map at every build: the tree lines of the drawn tree
// (hidden links and everything below them left out) and the free connections between nodes
// that exist. The painter items and the line menus read these lists.

#include <QSet>
#include <optional>
#include <vector>

#include "connection_geometry.h"
#include "node_box_geometry.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

struct ConnectionVisualOptions {
    bool clean = false;
    const std::optional<QSet<QString>>* focusedNodeIds = nullptr;
};

class ConnectionVisuals {
public:
    // `drawn` is the canvas's walk of the drawn tree (walkDrawnTree).
    void rebuild(const mindmap::MindMapService& service, const std::vector<VisibleNode>& drawn,
                 ConnectionVisualOptions options);

    const QSet<QString>& hiddenTreeConnections() const { return m_hiddenTreeConnections; }
    const std::vector<ConnectionVisual>& treeLineVisuals() const { return m_treeLineVisuals; }
    const std::vector<ConnectionVisual>& connectionVisuals() const { return m_connectionVisuals; }
    // Per entry of `drawn`: the index of the line to it in treeLineVisuals, or -1.
    const std::vector<int>& treeLineOfDrawn() const { return m_treeLineOfDrawn; }

    // The line under a canvas point, or nullptr; valid until the next rebuild.
    const ConnectionVisual* hitTest(QPointF canvasPoint) const
    {
        return hitTestConnections(m_treeLineVisuals, m_connectionVisuals, canvasPoint);
    }

private:
    QSet<QString> m_hiddenTreeConnections;
    std::vector<ConnectionVisual> m_treeLineVisuals;
    std::vector<ConnectionVisual> m_connectionVisuals;
    std::vector<int> m_treeLineOfDrawn;
};

} // namespace tavora::mindmaps
