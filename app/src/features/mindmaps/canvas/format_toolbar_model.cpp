/*
 * Decides where the format panel goes and carries out its commands on the map and the canvas
 * state. A place starts beside the node, or at the pinned spot, and is then fitted into the view
 * and moved off other nodes by the free functions at the top. Those work on plain rectangles in
 * canvas units and know nothing of the map, apart from the one that collects the boxes. Style
 * commands act on the whole selection when it has two or more nodes. Commands that change
 * something end with a redraw.
 */
#include "format_toolbar_model.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavora::mindmaps {

using mindmap::MindMapNode;
using mindmap::NodeStyle;

namespace {

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Slides the panel from `top` in one direction until it meets no box; each step passes every
// box it met, so it ends after as many steps as there are boxes at most.
double slideClear(double left, double top, QSizeF panel, const std::vector<QRectF>& boxes, bool up)
{
    // One pass more than there are boxes, so the place reached by the last possible step is still
    // checked. Boxes that only touch the panel do not intersect it, so a place flush with a box
    // ends the search.
    for (size_t step = 0; step <= boxes.size(); ++step) {
        const QRectF at(QPointF(left, top), panel);
        std::optional<double> next;
        for (const QRectF& box : boxes) {
            if (!at.intersects(box))
                continue;
            // The farthest way past the boxes met is taken. A panel 100 high at top 0 that meets
            // boxes at 50 to 80 and 90 to 120 goes up to -50 or down to 120.
            const double past = up ? box.top() - panel.height() : box.bottom();
            next = next ? (up ? std::min(*next, past) : std::max(*next, past)) : past;
        }
        if (!next)
            return top;
        top = *next;
    }
    return top;
}

} // namespace

std::optional<QPointF> panelPlaceClearOf(QPointF start, QSizeF panel,
                                         const std::vector<QRectF>& boxes, const QRectF& visible)
{
    // Written as "not greater than zero" so that a NaN size is refused too.
    if (!finite(start) || !(panel.width() > 0) || !(panel.height() > 0))
        return std::nullopt;
    // The panel only slides up and down, so boxes wholly to its left or right, or just touching
    // its side, can never be met.
    std::vector<QRectF> inColumn;
    for (const QRectF& box : boxes)
        if (box.right() > start.x() && box.left() < start.x() + panel.width())
            inColumn.push_back(box);
    const auto inView = [&](double top) {
        return !visible.isValid() || visible.contains(QRectF(QPointF(start.x(), top), panel));
    };
    const double up = slideClear(start.x(), start.y(), panel, inColumn, true);
    const double down = slideClear(start.x(), start.y(), panel, inColumn, false);
    std::optional<double> best;
    // A start that is already clear comes back unchanged. With the start at 100, up at 40 and down
    // at 150, down wins by 50 to 60; on a tie up wins, as it is tried first. A place where the
    // panel would stick out of the view is not considered.
    for (const double top : {up, down})
        if (inView(top) && (!best || std::abs(top - start.y()) < std::abs(*best - start.y())))
            best = top;
    if (!best)
        return std::nullopt;
    return QPointF(start.x(), *best);
}

std::optional<QPointF> nearestPanelPlace(QPointF start, QSizeF panel, std::vector<double> columns,
                                         const std::vector<QRectF>& beside,
                                         const std::vector<QRectF>& boxes, const QRectF& visible)
{
    // Each box adds two columns, and each column is checked against all boxes, so the work grows
    // with the square of their number. Above the limit only the columns passed in are tried.
    if (beside.size() <= kMaxBoxesBesideThePanel)
        for (const QRectF& each : beside)
            columns.insert(columns.end(), {each.right(), each.left() - panel.width()});
    std::optional<QPointF> best;
    // Squared distances are enough for comparing: an offset of (30, 40) gives 2500 and beats (60,
    // 0) with 3600.
    const auto distance = [&](QPointF at) {
        const QPointF d = at - start;
        return d.x() * d.x() + d.y() * d.y();
    };
    for (const double x : columns)
        if (const std::optional<QPointF> place =
                panelPlaceClearOf(QPointF(x, start.y()), panel, boxes, visible);
            place && (!best || distance(*place) < distance(*best)))
            best = place;
    return best;
}

std::vector<QRectF> boxesAroundNodes(const mindmap::MindMapData& map, const QRectF& visible,
                                     const QString& except)
{
    // The boxes are widened on each side by half a handle and the gap, so a panel flush with a
    // widened box still keeps its distance from the node.
    const double margin = kHandleSize / 2 + kFormatToolbarGap;
    std::vector<QRectF> boxes;
    for (const VisibleNode& each : walkDrawnTree(map)) {
        if (each.node->id == except)
            continue;
        const QSizeF size = boxSize(each.node->style);
        const QRectF box = QRectF(each.centre - QPointF(size.width() / 2, size.height() / 2), size)
                               .adjusted(-margin, -margin, margin, margin);
        if (!visible.isValid() || box.intersects(visible))
            boxes.push_back(box);
    }
    return boxes;
}

QString FormatToolbarModel::shownNodeId() const
{
    const MindMapCanvasState& st = m_ops.state();
    // The node being edited goes before the one the toolbar was opened for. An id whose node no
    // longer exists is passed over, and an empty string means that no panel is due.
    for (const QString& id : {st.editingNodeId, st.toolbarNodeId})
        if (!id.isEmpty() && m_ops.service().getNode(id))
            return id;
    return QString();
}

QStringList FormatToolbarModel::targets(const QString& nodeId) const
{
    const MindMapCanvasState& st = m_ops.state();
    // A selection of two or more replaces the given node, even if that node is not part of it. A
    // single selected node is not used.
    const QStringList ids =
        st.selectedNodeIds.size() >= 2 ? st.selectedNodeIds.items() : QStringList{nodeId};
    QStringList out;
    // Missing nodes are dropped here, and updateNodeStyle relies on that when it reads a target's
    // style without a check.
    for (const QString& id : ids)
        if (m_ops.service().getNode(id))
            out.append(id);
    return out;
}

std::optional<QPointF> FormatToolbarModel::besideNode(const QString& nodeId) const
{
    const MindMapNode* node = m_ops.service().getNode(nodeId);
    if (!node)
        return std::nullopt;
    const QPointF c = mapToCanvas(m_ops.service().getNodeAbsolutePosition(nodeId));
    const QSizeF box = boxSize(node->style);
    const QPointF offset = m_ops.state().toolbarOffset;
    // The panel's left edge lies a gap to the right of the node, its top level with the node's
    // top. For a centre of (100, 50), a box of 80 by 40 and no offset, that is x = 140 plus the
    // gap and y = 30.
    return QPointF(c.x() + box.width() / 2 + kFormatToolbarGap + offset.x(),
                   c.y() - box.height() / 2 + offset.y());
}

std::optional<QPointF> FormatToolbarModel::position(const QString& nodeId) const
{
    if (!m_ops.service().getNode(nodeId))
        return std::nullopt;
    const MindMapCanvasState& st = m_ops.state();
    // A pinned panel keeps its place whichever node it serves, but the node must still exist.
    if (st.toolbarPinned && st.toolbarPinnedPosition)
        return *st.toolbarPinnedPosition;
    return besideNode(nodeId);
}

std::optional<QPointF> FormatToolbarModel::positionInView(const QString& nodeId, QSizeF panel,
                                                          const QRectF& visible) const
{
    std::optional<QPointF> at = position(nodeId);
    if (!at || pinned() || !visible.isValid())
        return at;
    const QSizeF box = boxSize(node(nodeId)->style);
    // The mirrored place on the node's other side. With the centre at 500, a box 100 wide and no
    // offset, at->x() is 550 plus the gap, and this gives 450 minus the gap and the panel's width.
    // It is used only when the right side overflows and the left side fits.
    const double left = at->x() - box.width() - 2 * kFormatToolbarGap - panel.width();
    if (at->x() + panel.width() > visible.right() && left >= visible.left())
        at->setX(left);
    // The top limit is applied last, so a panel taller than the view keeps its header visible: in
    // a view from 0 to 300, a height of 400 gives min(y, -100), then max(0, -100) = 0.
    at->setY(std::max(visible.top(), std::min(at->y(), visible.bottom() - panel.height())));
    // A panel the user moved stays put, even over a node.
    const MindMapCanvasState& st = m_ops.state();
    // An offset equal to toolbarAddedOffset does not count as moved by the user, so such a panel
    // may still be shifted off other nodes.
    if (!st.toolbarOffset.isNull() && st.toolbarOffset != st.toolbarAddedOffset)
        return at;
    // Beside its own node the panel may touch that node's "+" buttons, as it opens.
    const mindmap::MindMapData& map = m_ops.service().data();
    const std::vector<QRectF> others = boxesAroundNodes(map, visible, nodeId);
    if (others.size() > kMaxBoxesBesideThePanel)
        return at;
    const QRectF shown(*at, panel);
    if (std::none_of(others.begin(), others.end(),
                     [&](const QRectF& each) { return shown.intersects(each); }))
        return at;
    // Moved, it keeps clear of every box, its own node's too; in a crowded view it may also
    // go beside any box in it.
    const std::vector<QRectF> boxes = boxesAroundNodes(map, visible);
    const double margin = kHandleSize / 2 + kFormatToolbarGap;
    const QPointF c = mapToCanvas(m_ops.service().getNodeAbsolutePosition(nodeId));
    // The two columns right and left of the node's own widened box come first, so they win when a
    // later column is equally near. If no column has room in the view, the panel stays at the
    // fitted place, over a node if need be.
    const std::vector<double> columns = {c.x() + box.width() / 2 + margin,
                                         c.x() - box.width() / 2 - margin - panel.width()};
    if (const std::optional<QPointF> place =
            nearestPanelPlace(*at, panel, columns, boxes, boxes, visible))
        return place;
    return at;
}

void FormatToolbarModel::applyFormat(const QString& nodeId, const QString& attr)
{
    m_ops.applyFormat(nodeId, attr);
}

void FormatToolbarModel::updateNodeStyle(const QString& nodeId,
                                         std::optional<QString> backgroundColor,
                                         std::optional<QString> borderColor)
{
    for (const QString& id : targets(nodeId)) {
        const NodeStyle& style = m_ops.service().getNode(id)->style;
        const NodeStyle next =
            style.copyWith({.backgroundColor = backgroundColor, .borderColor = borderColor});
        // A swatch already in place is no edit: it must not use up an undo step.
        if (next != style)
            m_ops.service().updateNode(id, {.style = next});
    }
    m_ops.redraw();
}

QString FormatToolbarModel::copyStyle(const QString& nodeId)
{
    const MindMapNode* node = m_ops.service().getNode(nodeId);
    if (!node)
        return QString();
    // Only the given node is copied, whatever is selected, while pasting goes to all targets.
    m_ops.mutableState().copiedStyle = node->style;
    m_ops.redraw();
    return QStringLiteral("Style copied");
}

QString FormatToolbarModel::pasteStyle(const QString& nodeId)
{
    const std::optional<NodeStyle> copied = m_ops.state().copiedStyle;
    if (!copied)
        return QStringLiteral("No style copied yet");
    const QStringList ids = targets(nodeId);
    for (const QString& id : ids)
        m_ops.service().updateNode(id, {.style = *copied});
    m_ops.redraw();
    if (ids.size() > 1)
        return QStringLiteral("Style pasted to %1 nodes").arg(ids.size());
    return QStringLiteral("Style pasted");
}

void FormatToolbarModel::togglePin(const QString& nodeId)
{
    MindMapCanvasState& st = m_ops.mutableState();
    if (st.toolbarPinned) {
        // Unpinning drops the offset too, so the panel returns to its plain place beside the node.
        st.toolbarOffset = QPointF();
        st.toolbarPinnedPosition.reset();
        st.toolbarPinned = false;
    } else {
        // Pins at the place beside the node with the offset included, but without the view fitting
        // of positionInView. If the node is gone, nothing changes.
        const std::optional<QPointF> here = besideNode(nodeId);
        if (!here)
            return;
        st.toolbarPinnedPosition = *here;
        st.toolbarPinned = true;
    }
    m_ops.redraw();
}

void FormatToolbarModel::close()
{
    // Editing has to end first: shownNodeId prefers the edited node, so clearing toolbarNodeId
    // alone would leave the panel open. A pin and its position outlast the closing.
    if (!m_ops.state().editingNodeId.isEmpty())
        m_ops.exitEditMode(m_ops.state().editingNodeId);
    MindMapCanvasState& st = m_ops.mutableState();
    st.toolbarNodeId.clear();
    if (!st.toolbarPinned)
        st.toolbarOffset = QPointF();
    m_ops.redraw();
}

void FormatToolbarModel::drag(QPointF viewportDelta)
{
    const double zoom = m_ops.viewport().zoom();
    // Screen pixels become canvas units: at zoom 2, a move of 10 pixels shifts the panel by 5. A
    // delta that is not finite is dropped, because adding it would spoil the stored position for
    // every later drag.
    const QPointF delta = viewportDelta / zoom;
    if (!finite(delta) || zoom <= 0)
        return;
    MindMapCanvasState& st = m_ops.mutableState();
    if (st.toolbarPinned && st.toolbarPinnedPosition)
        *st.toolbarPinnedPosition += delta;
    else
        st.toolbarOffset += delta;
    m_ops.redraw();
}

void FormatToolbarModel::snapToCorner(const QString& nodeId)
{
    const CanvasViewport& vp = m_ops.viewport();
    if (!m_ops.service().getNode(nodeId) || !vp.isLaidOut())
        return;
    const QPointF p = mapToCanvas(m_ops.service().getNodeAbsolutePosition(nodeId));
    const double s = vp.zoom();
    const QPointF t = vp.translation();
    const QSizeF v = vp.viewportSize();
    // The view's corners in canvas units, found by undoing the shift and then the zoom. With
    // translation (-200, -100), zoom 2 and a viewport of 800 by 600, the top left is (100, 50) and
    // the bottom right (500, 350).
    const std::array<QPointF, 4> corners = {
        QPointF(-t.x() / s, -t.y() / s), QPointF((v.width() - t.x()) / s, -t.y() / s),
        QPointF(-t.x() / s, (v.height() - t.y()) / s),
        QPointF((v.width() - t.x()) / s, (v.height() - t.y()) / s)};
    QPointF far = corners[0];
    // Below any squared distance, so the first corner is always taken. For a node at (200, 100) in
    // that view, the bottom right wins with 300² + 250² = 152500.
    double best = -1;
    for (const QPointF& c : corners) {
        const QPointF d = c - p;
        const double dist = d.x() * d.x() + d.y() * d.y();
        if (dist > best) { // strictly: the earlier corner wins a tie
            best = dist;
            far = c;
        }
    }
    // The stored position is the panel's top left, so at a right or bottom corner its size is
    // taken off as well as the margin. The height is a constant because this method is not given
    // the panel's real size.
    const double x = far.x() >= p.x() ? far.x() - kFormatToolbarWidth - kFormatToolbarCornerMargin
                                      : far.x() + kFormatToolbarCornerMargin;
    const double y = far.y() >= p.y()
                         ? far.y() - kFormatToolbarSnapHeight - kFormatToolbarCornerMargin
                         : far.y() + kFormatToolbarCornerMargin;
    MindMapCanvasState& st = m_ops.mutableState();
    st.toolbarPinnedPosition = QPointF(x, y);
    st.toolbarPinned = true;
    m_ops.redraw();
}

} // namespace tavora::mindmaps
