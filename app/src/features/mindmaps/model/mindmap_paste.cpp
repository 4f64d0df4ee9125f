/*
 * Two edits of the mind map: setting a node's box size, with a shift of its centre, and inserting
 * a flat list of copied nodes below an existing parent. Both stamp the change times and end with
 * markChanged(). A paste checks the whole list, calls record(), then links and inserts entry by
 * entry, so earlier entries can be parents of later ones.
 */
#include <cmath>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmap {

namespace {

bool finitePoint(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

} // namespace

// A finite shift pins the node: one that inherited its place gets coordinates of its own, even for
// a zero shift. If the shift or the sum is not finite, the position stays but the size is still
// applied.
void MindMapService::resizeNodeBox(const QString& id, QSizeF size, QPointF centreShift)
{
    MindMapNode* node = mutableNode(id);
    if (!node || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    if (finitePoint(centreShift)) {
        const QPointF base = node->xPosition && node->yPosition
                                 ? QPointF(*node->xPosition, *node->yPosition)
                                 : getNodeAbsolutePosition(id);
        const QPointF moved = base + centreShift;
        if (finitePoint(moved)) {
            node->xPosition = moved.x();
            node->yPosition = moved.y();
        }
    }
    node->style = node->style.copyWith({.width = size.width(), .height = size.height()});
    const Timestamp stamp = Timestamp::systemNow();
    node->modifiedAt = stamp;
    m_data.modifiedAt = stamp;
    markChanged();
}

std::optional<QStringList> MindMapService::pasteNodes(const QString& parentId, QPointF at,
                                                      const QList<PasteNode>& nodes)
{
    m_lastError.clear();
    // Everything is checked before the map is touched, so a refusal leaves no half paste.
    if (!m_data.contains(parentId)) {
        m_lastError = QStringLiteral("Parent node not found: ") + parentId;
        return std::nullopt;
    }
    if (nodes.size() > kMaxNodes - m_data.nodeCount()) {
        m_lastError = QStringLiteral("The map cannot hold that many nodes");
        return std::nullopt;
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        // A parent index must name an earlier entry, or be -1 for the paste target. This rules out
        // loops and means ids[each.parent] exists below: entry 2 may name 0 or 1, not 2.
        if (nodes[i].parent < -1 || nodes[i].parent >= i) {
            m_lastError = QStringLiteral("The pasted nodes do not form a tree");
            return std::nullopt;
        }
    }
    if (!finitePoint(at))
        at = QPointF();
    record();
    const Timestamp stamp = Timestamp::systemNow();
    QStringList ids;
    ids.reserve(nodes.size());
    for (const PasteNode& each : nodes) {
        MindMapNode node;
        node.label = each.label;
        node.emoji = each.emoji;
        node.style = each.style ? *each.style : toNodeStyle(m_data.defaultStyle);
        const QPointF p = finitePoint(each.offset) ? at + each.offset : at;
        node.xPosition = p.x();
        node.yPosition = p.y();
        const QString parent = each.parent < 0 ? parentId : ids[each.parent];
        node.parentId = parent;
        node.createdAt = stamp;
        node.modifiedAt = stamp;
        ids.append(node.id);
        // Looked up afresh for each entry, since the parent may itself have been inserted a moment
        // ago.
        mutableNode(parent)->childrenIds.append(node.id);
        m_data.insertNode(std::move(node));
    }
    mutableNode(parentId)->modifiedAt = stamp;
    m_data.modifiedAt = stamp;
    markChanged();
    return ids;
}

} // namespace tavora::mindmap
