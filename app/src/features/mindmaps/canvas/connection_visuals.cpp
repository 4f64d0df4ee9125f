/*
 * Turns the map and the walk of its drawn tree into lines ready to paint, replacing the results of
 * the build before. Tree links come first: each drawn node with a parent gets a line unless its
 * link, or one above it, is hidden. The free connections follow, with their ends taken from the
 * same walk where a node is drawn and from the service otherwise. Path, colours and dimming are
 * settled together for each line.
 */
#include "connection_visuals.h"

#include "canvas_viewport.h"

namespace tavora::mindmaps {

using mindmap::MindMapNode;

void ConnectionVisuals::rebuild(const mindmap::MindMapService& service,
                                const std::vector<VisibleNode>& drawn,
                                ConnectionVisualOptions options)
{
    const mindmap::MindMapData& map = service.data();
    const QStringList hiddenList = service.getHiddenTreeConnections();
    m_hiddenTreeConnections = QSet<QString>(hiddenList.begin(), hiddenList.end());
    const std::optional<QSet<QString>>* focused = options.focusedNodeIds;
    // A null pointer or an empty optional means no focus, so nothing is dimmed. With a focus set,
    // a line stays undimmed only when both its ends are in it; an empty set dims every line.
    const auto dimmed = [&](const QString& a, const QString& b) {
        return focused && *focused && !((*focused)->contains(a) && (*focused)->contains(b));
    };

    // Styles are looked up only when the map stores any: most maps have none.
    const Json* styles =
        map.metadata.is_object() ? optObject(map.metadata, "treeLinkStyles") : nullptr;
    const bool anyStyle = styles && styles->is_object() && !styles->empty();
    // Static, so the first call builds it and later calls share it. It is made with clean off and
    // no border colour, which is why clean mode has to set the colour for each line further down.
    static const ConnectionVisual defaultLook = [] {
        ConnectionVisual look;
        applyTreeLinkStyle(look, mindmap::MindMapService::defaultTreeLinkStyle(), false, {});
        return look;
    }();

    m_treeLineVisuals.clear();
    m_treeLineOfDrawn.assign(drawn.size(), -1);
    // A hidden link hides every line below its child: blocked passes down the walk.
    std::vector<bool> blocked(drawn.size(), false);
    // Sized up front because a box serves the line to its own node and again the lines to that
    // node's children.
    std::vector<QSizeF> boxes(drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        boxes[i] = boxSize(drawn[i].node->style);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const VisibleNode& child = drawn[i];
        if (child.parentIndex < 0)
            continue;
        const VisibleNode& parent = drawn[size_t(child.parentIndex)];
        const QString& parentId = parent.node->id;
        const QString& childId = child.node->id;
        // The parent's entry is read here, so `drawn` must list parents before their children. If
        // the link from A to B is hidden, B is blocked, and the line from B to C is left out even
        // though its own link is not in the set.
        const bool hidden =
            blocked[size_t(child.parentIndex)] ||
            (!m_hiddenTreeConnections.isEmpty() &&
             m_hiddenTreeConnections.contains(mindmap::treeLinkKey(parentId, childId)));
        blocked[i] = hidden;
        if (hidden)
            continue;
        const LineEnds ends =
            treeLineEnds(child.side, parent.centre, boxes[size_t(child.parentIndex)], child.centre,
                         boxes[i], options.clean, parentId == mindmap::kRootId);
        ConnectionVisual visual;
        visual.path = buildConnectionPath(ends.start, ends.end);
        visual.parentId = parentId;
        visual.childId = childId;
        const Json* style = nullptr;
        if (anyStyle) {
            const auto found = styles->find(mindmap::treeLinkKey(parentId, childId).toStdString());
            if (found != styles->end() && found->is_object())
                style = &*found;
        }
        if (style) {
            applyTreeLinkStyle(visual, *style, options.clean, child.node->style.borderColor);
        } else {
            // Most lines have no style of their own: the default is read once per build.
            visual.copyStyleFrom(defaultLook);
            if (options.clean)
                visual.color = parseColor(child.node->style.borderColor);
        }
        visual.dimmed = dimmed(parentId, childId);
        // Taken before the push, so the size is the index the new line will get. With root, A and
        // B drawn, both under root, and only A's link hidden, the entries end as -1, -1, 0.
        m_treeLineOfDrawn[i] = int(m_treeLineVisuals.size());
        m_treeLineVisuals.push_back(std::move(visual));
    }

    m_connectionVisuals.clear();
    QHash<QString, const VisibleNode*> drawnById;
    if (!map.connections.isEmpty()) {
        drawnById.reserve(qsizetype(drawn.size()));
        for (const VisibleNode& v : drawn)
            drawnById.insert(v.node->id, &v);
    }
    for (const mindmap::NodeConnection& k : map.connections) {
        const MindMapNode* source = map.node(k.sourceNodeId);
        const MindMapNode* target = map.node(k.targetNodeId);
        // A line to a node that is gone would point at nothing.
        if (!source || !target)
            continue;
        // A node can exist in the map and yet be absent from the walk. Its place then comes from
        // the service, so the connection still gets a line.
        const auto centreOf = [&](const QString& id) {
            const VisibleNode* v = drawnById.value(id);
            return v ? v->centre : mapToCanvas(service.getNodeAbsolutePosition(id));
        };
        const QPointF s0 = centreOf(k.sourceNodeId);
        const QPointF t0 = centreOf(k.targetNodeId);
        const QSizeF sBox = boxSize(source->style);
        const QSizeF tBox = boxSize(target->style);
        ConnectionVisual visual;
        visual.path =
            buildConnectionPath(nodeEdgePoint(s0, t0, sBox.width() / 2, sBox.height() / 2),
                                nodeEdgePoint(t0, s0, tBox.width() / 2, tBox.height() / 2));
        visual.connectionId = k.id;
        visual.color = parseColor(k.color);
        visual.linePattern = k.linePattern;
        visual.arrowStyle = k.arrowStyle;
        visual.label = k.label;
        visual.labelMode = k.labelMode;
        visual.labelPosition = k.labelPosition;
        visual.labelOffset = k.labelOffset;
        visual.labelTextColor = parseColor(k.labelTextColor);
        visual.labelBackgroundColor = parseColor(k.labelBackgroundColor);
        visual.isTree = false;
        visual.dimmed = dimmed(k.sourceNodeId, k.targetNodeId);
        m_connectionVisuals.push_back(std::move(visual));
    }
}

} // namespace tavora::mindmaps
