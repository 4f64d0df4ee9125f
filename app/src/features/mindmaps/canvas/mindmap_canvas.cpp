/*
 * Turns the mind map and the canvas state in m_ops into scene items, and turns mouse, wheel and
 * key input into calls on m_ops. Changes come back through callbacks and the service's signal to
 * requestSync(), which queues one sync(); that pass brings nodes, links, marquee, editor and
 * format panel in line with the data. When only the look of some nodes changed, refreshNodes()
 * does less. A mouse gesture lives in m_press from press to release and ends as a drag or a tap.
 * Pan and zoom belong to m_ops.viewport(), and applyViewport() carries them to the view.
 */
#include "mindmap_canvas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

#include "canvas_commands.h"
#include "format_toolbar.h"
#include "connection_menu.h"
#include "label_editor_item.h"
#include "link_item.h"
#include "mindmap_canvas_look.h"
#include "node_item.h"
#include "src/core/log.h"
#include "text_block_dialog.h"

namespace tavora::mindmaps {

using mindmap::MindMapNode;

namespace {

// Pan reaches this far past the plane on every side; far beyond any map a user can make.
constexpr double kSceneReach = 100'000.0;
// Stacking from the bottom: tree lines, free connections, then nodes from 0 upwards in draw order,
// the format panel just under the editor, the editor, and the marquee on top.
constexpr double kLinkZ = -2.0;
constexpr double kConnectionZ = -1.0;
constexpr double kMarqueeZ = 1e9;
constexpr double kEditorZ = 1e9 - 1;
constexpr double kWheelZoomStep = 1.1;

bool commandHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

MindMapCanvas::MindMapCanvas(mindmap::MindMapService& service, QWidget* parent)
    : QGraphicsView(parent), m_service(service), m_ops(service)
{
    m_scene = new QGraphicsScene(this);
    // The scroll bars are hidden but still hold the pan position, and their range comes from this
    // rect. A smaller rect would stop panning earlier.
    m_scene->setSceneRect(-kSceneReach, -kSceneReach, 2 * kSceneReach + kCanvasSize,
                          2 * kSceneReach + kCanvasSize);
    setScene(m_scene);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // applyViewport() sets the scroll position itself. With an anchor, the view would shift the
    // scene on its own at a zoom or resize, and the two would disagree.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::Antialiasing);
    setOptimizationFlags(QGraphicsView::DontAdjustForAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setCacheMode(QGraphicsView::CacheBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Moves are needed with no button down too, as hover highlights and cursor shapes depend on
    // them.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    CanvasOperations::Callbacks callbacks;
    callbacks.nodeSelected = [this](const QString& id) { emit nodeSelected(id); };
    callbacks.selectionChanged = [this](const QSet<QString>& ids) { emit selectionChanged(ids); };
    callbacks.linkNodeTapped = [this](const QString& id) { emit linkNodeTapped(id); };
    callbacks.testNodeTapped = [this](const QString& id, const QString&) {
        emit testNodeTapped(id);
    };
    callbacks.tutorialAction = [this](const QString& action, std::optional<QPointF> point) {
        emit tutorialAction(action, point);
    };
    callbacks.amendNodeTapped = [this](const MindMapCanvasState&, const QString& id) {
        emit amendNodeTapped(id);
    };
    callbacks.amendEmptySpaceTapped = [this] { emit amendEmptySpaceTapped(); };
    callbacks.connectionMenuRequested = [this](QPointF p) { emit connectionMenuRequested(p); };
    callbacks.textBlockRequested = [this](const QString& id) { openTextBlockDialog(id); };
    callbacks.errorShown = [this](const QString& message) { emit errorShown(message); };
    // Deferred, because one action can change the state several times and callbacks may arrive
    // while an event handler still holds item pointers that a sync could delete.
    callbacks.stateChanged = [this] { requestSync(); };
    callbacks.nodesLookChanged = [this](const QStringList& ids) { refreshNodes(ids); };
    callbacks.canvasToScreen = [this](QPointF canvas) -> std::optional<QPointF> {
        // Before the first resize there is no valid mapping to the screen, so the caller gets no
        // point rather than a wrong one.
        if (!isVisible() || !m_ops.viewport().isLaidOut())
            return std::nullopt;
        return viewport()->mapTo(window(), m_ops.viewport().toViewport(canvas));
    };
    m_ops.setCallbacks(std::move(callbacks));
    setUpCommands();
    connect(&m_service, &mindmap::MindMapService::changed, this, &MindMapCanvas::requestSync);
    m_connectionMenu = new ConnectionMenu(
        m_service, [this](QPointF p) { return m_connections.hitTest(p); }, this);
    connect(this, &MindMapCanvas::connectionMenuRequested, this, [this](QPointF canvasPoint) {
        // The menu looks up the line under the point in m_connections, which is rebuilt only by a
        // sync. With one still pending it would search the old lines.
        if (m_syncPending)
            sync();
        m_connectionMenu->showAt(canvasPoint, viewport()->mapToGlobal(mapFromScene(canvasPoint)));
    });
    connect(m_connectionMenu, &ConnectionMenu::applied, this, &MindMapCanvas::refresh);
    // Builds the items before the first paint. The pan and zoom follow from the first resize,
    // since applyViewport() does nothing until the viewport has a size.
    sync();
}

MindMapCanvas::~MindMapCanvas()
{
    // Items reach into m_ops; they go before it.
    m_scene->clear();
    // clear() has deleted the editor, and the proxy together with the toolbar inside it. Empty
    // pointers keep the null checks in the event handlers truthful if an event still arrives
    // during teardown.
    m_editor = nullptr;
    m_formatProxy = nullptr;
    m_formatToolbar = nullptr;
}

void MindMapCanvas::setModes(Modes modes)
{
    m_ops.setModes({.select = modes.select,
                    .amend = modes.amend,
                    .link = modes.link,
                    .clean = modes.clean,
                    .focus = modes.focus,
                    .test = modes.test});
}

void MindMapCanvas::setSelectedNodeId(const QString& id)
{
    m_ops.setSelectedNodeId(id);
}

void MindMapCanvas::setFocusedNodeIds(std::optional<QSet<QString>> ids)
{
    m_ops.setFocusedNodeIds(std::move(ids));
}

void MindMapCanvas::setTestNodeIds(std::optional<QSet<QString>> ids)
{
    m_ops.setTestNodeIds(std::move(ids));
}

void MindMapCanvas::setFoldTargetNodeId(const QString& id)
{
    m_ops.setFoldTargetNodeId(id);
}

void MindMapCanvas::refresh()
{
    // Runs at once instead of queueing, so the items are current when the caller continues. The
    // pending flag is cleared on the way, which turns an already queued pass into a no-op.
    sync();
}

std::optional<MindMapNode> MindMapCanvas::addNodeAtViewportCenter(const QString& label)
{
    auto node = m_ops.addNodeAtViewportCenter(label);
    sync();
    return node;
}

std::optional<MindMapNode> MindMapCanvas::addFloatingTextAtViewportCenter()
{
    auto node = m_ops.addFloatingTextAtViewportCenter();
    sync();
    return node;
}

void MindMapCanvas::deleteSelectedNodes()
{
    m_ops.deleteSelectedNodes();
    sync();
}

void MindMapCanvas::showShortcutPalette()
{
    emit shortcutPaletteRequested();
    openPalette();
}

std::optional<QPointF> MindMapCanvas::getNodeScreenCenter(const QString& id) const
{
    return m_ops.nodeScreenCenter(id);
}

void MindMapCanvas::fitAllNodes()
{
    m_ops.fitAllNodes();
    applyViewport();
}

void MindMapCanvas::zoomBy(double factor)
{
    m_ops.zoomBy(factor);
    applyViewport();
}

void MindMapCanvas::enterEditMode(const QString& id)
{
    m_ops.enterEditMode(id);
    sync();
}

QSet<QString> MindMapCanvas::multiSelection() const
{
    const auto& ids = m_ops.state().selectedNodeIds;
    return QSet<QString>(ids.begin(), ids.end());
}

QPointF MindMapCanvas::viewportPointOf(QPointF canvasPoint) const
{
    return mapFromScene(canvasPoint);
}

TextBlockDialog* MindMapCanvas::textBlockDialog() const
{
    return m_textBlockDialog;
}

void MindMapCanvas::requestSync()
{
    // Requests made in the same turn of the event loop share one pass. If sync() is called
    // directly before the timer fires, the flag is down by then and the timer does nothing.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_syncPending)
            sync();
    });
}

void MindMapCanvas::sync()
{
    // Lowered first, so that a change reported during this pass queues another one instead of
    // being lost.
    m_syncPending = false;
    m_ops.dropMissingEdit();
    // Each item found in this pass is stamped with the new number. Whatever still carries an older
    // number afterwards belongs to a node or connection that is no longer drawn and is deleted.
    const quint64 generation = ++m_generation;
    const MindMapCanvasState& st = m_ops.state();
    const mindmap::MindMapData& map = m_service.data();
    const std::vector<VisibleNode> drawn = walkDrawnTree(map);
    const QStringList hiddenList = m_service.getHiddenTreeConnections();
    const QSet<QString> hidden(hiddenList.begin(), hiddenList.end());

    std::vector<NodeItem*> items(drawn.size(), nullptr);
    std::vector<bool> linesBlocked(drawn.size(), false);
    std::vector<bool> lineShown(drawn.size(), false);
    double z = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        const VisibleNode& v = drawn[i];
        const MindMapNode& node = *v.node;
        NodeView view = makeView(node, v.centre, v.depth, v.sidesWithChildren);
        NodeItem* item = m_nodeItems.value(node.id);
        if (!item) {
            item = new NodeItem(std::move(view));
            // applyViewport() switches the cache mode only when the zoom crosses the threshold, so
            // an item made while far out has to be given the current mode here.
            if (m_farView)
                item->setCacheMode(QGraphicsItem::NoCache);
            m_scene->addItem(item);
            m_nodeItems.insert(node.id, item);
        } else {
            item->setView(std::move(view));
        }
        item->generation = generation;
        items[i] = item;
        // Nodes stack in draw order: the third one gets z = 2 and covers the first two where they
        // overlap.
        if (item->zValue() != z)
            item->setZValue(z);
        z += 1;
        if (v.parentIndex >= 0) {
            const bool blocked =
                linesBlocked[size_t(v.parentIndex)] ||
                (!hidden.isEmpty() && hidden.contains(mindmap::treeLinkKey(v.parentId, node.id)));
            linesBlocked[i] = blocked;
            lineShown[i] = !blocked;
        }
    }
    // erase() hands back the next iterator, so the loop steps forward itself only for items that
    // stay.
    for (auto it = m_nodeItems.begin(); it != m_nodeItems.end();) {
        if (it.value()->generation == generation) {
            ++it;
            continue;
        }
        removeNodeItem(it.value());
        it = m_nodeItems.erase(it);
    }
    // Comes after the node loop because each tree line is kept on its child's item, which must
    // exist by now.
    syncLinks(drawn, items, lineShown);

    if (st.isMarqueeActive && st.marqueeStart && st.marqueeEnd) {
        if (!m_marquee) {
            m_marquee = m_scene->addRect(QRectF());
            m_marquee->setZValue(kMarqueeZ);
            QColor fill = QColor::fromRgba(look::kMarqueeGrey);
            fill.setAlphaF(0.3f);
            m_marquee->setBrush(fill);
            m_marquee->setPen(QPen(QColor::fromRgba(look::kMarqueeGrey), 1));
        }
        // The corners are where the drag began and where it is now, in either order. Dragging from
        // (50, 50) to (20, 10) gives a negative size, and normalized() makes it a rect at (20,
        // 10), 30 by 40.
        m_marquee->setRect(QRectF(*st.marqueeStart, *st.marqueeEnd).normalized());
    } else if (m_marquee) {
        delete m_marquee;
        m_marquee = nullptr;
    }
    // The editor takes its box and centre from the node's view, so it follows the node loop.
    syncEditor();
    syncFormatToolbar();
    applyViewport();
}

void MindMapCanvas::syncFormatToolbar()
{
    const QString id = m_formatModel.shownNodeId();
    NodeItem* item = id.isEmpty() ? nullptr : m_nodeItems.value(id);
    // Without a position the panel is only hidden. The toolbar and its proxy are made once, on
    // first use, and then kept.
    const std::optional<QPointF> at = item ? m_formatModel.position(id) : std::nullopt;
    if (!at) {
        if (m_formatProxy)
            m_formatProxy->hide();
        return;
    }
    if (!m_formatProxy) {
        m_formatToolbar = new FormatToolbar(m_formatModel);
        connect(m_formatToolbar, &FormatToolbar::messageShown, this, &MindMapCanvas::messageShown);
        m_formatProxy = m_scene->addWidget(m_formatToolbar);
        // Keys stay with the edit field while its panel is used: a press on the panel must
        // not clear the scene's focus (only presses on the edit field and the panel reach
        // the scene).
        m_formatProxy->setFlag(QGraphicsItem::ItemIsFocusable, false);
        m_scene->setStickyFocus(true);
    }
    // The panel is switched to the node before its size is read, since both the height reported to
    // m_ops and the placement depend on that size.
    m_formatToolbar->showFor(id);
    m_ops.setToolbarPanelHeight(m_formatProxy->size().height());
    // The visible area in scene units, which the panel's position is in as well. A viewport 800
    // pixels wide shows 400 units at zoom 2.
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    m_formatProxy->setPos(
        m_formatModel.positionInView(id, m_formatProxy->size(), visible).value_or(*at));
    // Above every box, so that neighbours never cover the panel; the label editor and the
    // marquee stay on top.
    m_formatProxy->setZValue(kEditorZ - 1);
    m_formatProxy->show();
}

// Gathers what a node's item needs to draw itself from the node and the canvas state. Centre,
// depth and sides come from the caller, because only the tree walk knows them.
NodeView MindMapCanvas::makeView(const MindMapNode& node, QPointF centre, int depth,
                                 const std::array<bool, 4>& sidesWithChildren) const
{
    const MindMapCanvasState& st = m_ops.state();
    NodeView view(node);
    view.centre = centre;
    view.box = boxSize(node.style);
    view.depth = depth;
    view.sidesWithChildren = sidesWithChildren;
    view.selected = st.selectedNodeId == node.id;
    view.hovered = st.hoveredNodeId == node.id;
    view.multiSelected = !st.selectedNodeIds.isEmpty() && st.selectedNodeIds.contains(node.id);
    view.testHidden = st.testNodeIds && st.testNodeIds->contains(node.id);
    view.editing = st.editingNodeId == node.id;
    // The root keeps its normal box in clean mode.
    view.cleanLook = st.modes.clean && node.id != mindmap::kRootId;
    view.dimmed = st.focusedNodeIds && !st.focusedNodeIds->contains(node.id);
    view.decor = nodeDecor(node, sidesWithChildren,
                           {.depth = depth,
                            .selected = view.selected,
                            .hovered = view.hovered,
                            .toolbarNode = st.toolbarNodeId == node.id,
                            .activeTextNode = st.activeTextNodeId == node.id,
                            .foldTarget = st.foldTargetNodeId == node.id});
    // The key is the node's id, an underscore and a side word, as updateHover() writes it.
    // Matching with the underscore keeps node "n1" from answering to "n12_left"; for "n1_left" the
    // part after it is "left".
    if (!st.hoveredPlusButton.isEmpty() && st.hoveredPlusButton.startsWith(node.id + u'_'))
        if (auto side = sideFromWord(QStringView(st.hoveredPlusButton).mid(node.id.size() + 1)))
            view.hoveredPlusSide = int(*side);
    return view;
}

void MindMapCanvas::refreshNodes(const QStringList& ids)
{
    // Only the look of these nodes changed; a pass over the whole map is already due otherwise.
    if (m_syncPending)
        return;
    for (const QString& id : ids) {
        // Ids that are empty or have no item are passed over, so callers may name nodes that are
        // not drawn, such as those in a folded branch.
        NodeItem* item = id.isEmpty() ? nullptr : m_nodeItems.value(id);
        const MindMapNode* node = item ? m_service.getNode(id) : nullptr;
        if (!node)
            continue;
        const NodeView& old = item->view();
        // Place, depth and sides are taken over from the last full pass, as a change of look does
        // not move anything. The new view is complete before setView() replaces the one that `old`
        // refers to.
        item->setView(makeView(*node, old.centre, old.depth, old.sidesWithChildren));
    }
}

void MindMapCanvas::removeNodeItem(NodeItem* item)
{
    // The line is a scene item of its own, not a child of the node's item, so it would stay on the
    // canvas if only the node were deleted. A null link is fine to delete.
    delete item->parentLink;
    delete item;
}

void MindMapCanvas::syncLinks(const std::vector<VisibleNode>& drawn,
                              const std::vector<NodeItem*>& items,
                              const std::vector<bool>& lineShown)
{
    Q_UNUSED(lineShown);
    const MindMapCanvasState& st = m_ops.state();
    m_connections.rebuild(m_service, drawn,
                          {.clean = st.modes.clean, .focusedNodeIds = &st.focusedNodeIds});
    const std::vector<ConnectionVisual>& treeLines = m_connections.treeLineVisuals();
    const std::vector<int>& lineOf = m_connections.treeLineOfDrawn();
    for (size_t index = 0; index < drawn.size(); ++index) {
        NodeItem* childItem = items[index];
        // A negative index means that no line is drawn to this node. The pointer has to be cleared
        // along with the item, because removeNodeItem() and later passes use it again.
        if (lineOf[index] < 0) {
            delete childItem->parentLink;
            childItem->parentLink = nullptr;
            continue;
        }
        const ConnectionVisual& visual = treeLines[size_t(lineOf[index])];
        if (!childItem->parentLink) {
            childItem->parentLink = new LinkItem(visual);
            childItem->parentLink->setZValue(kLinkZ);
            m_scene->addItem(childItem->parentLink);
        } else {
            childItem->parentLink->setVisual(visual);
        }
    }
    // Free connections are drawn over the tree lines.
    for (const ConnectionVisual& visual : m_connections.connectionVisuals()) {
        // For a new connection the lookup inserts a null entry, and the reference lets the new
        // item be stored straight into it. Visuals in this list must carry a connection id.
        LinkItem*& link = m_connectionLinks[*visual.connectionId];
        if (!link) {
            link = new LinkItem(visual);
            link->setZValue(kConnectionZ);
            m_scene->addItem(link);
        } else {
            link->setVisual(visual);
        }
        link->generation = m_generation;
    }
    // Removes lines of connections that this pass did not draw, by the same stamp that the nodes
    // use.
    for (auto it = m_connectionLinks.begin(); it != m_connectionLinks.end();) {
        if (it.value()->generation == m_generation) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_connectionLinks.erase(it);
    }
}

void MindMapCanvas::syncEditor()
{
    const QString& editing = m_ops.state().editingNodeId;
    NodeItem* item = editing.isEmpty() ? nullptr : m_nodeItems.value(editing);
    if (!item) {
        if (m_editor) {
            // Deleting a focused item would leave the following keys without a target, so the
            // canvas takes them over. If focus was elsewhere, in a dialog for example, it is left
            // there.
            const bool hadFocus = m_editor->hasFocus();
            delete m_editor;
            m_editor = nullptr;
            if (hadFocus)
                setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    // Editing has moved straight to another node. An editor is bound to one node id for life, so a
    // new one is made below.
    if (m_editor && m_editor->nodeId() != editing) {
        delete m_editor;
        m_editor = nullptr;
    }
    const NodeView& view = item->view();
    const bool compact = view.decor.floating || view.cleanLook;
    if (!m_editor) {
        m_editor = new LabelEditorItem(m_ops, editing);
        m_editor->setZValue(kEditorZ);
        m_scene->addItem(m_editor);
        // The first place() gives the editor its base format, which load() needs to lay the spans.
        // The text is still empty at that point, so place() runs again at the end to centre the
        // field by its real height.
        m_editor->place(view.node, view.centre, view.box, compact);
        m_editor->load();
        if (RichLabelEditState* edit = m_ops.editState(editing))
            edit->setCollapseSelectAll(true);
        // An item gets keys only while the view itself has keyboard focus, so the view is focused
        // before the item.
        setFocus(Qt::OtherFocusReason);
        m_scene->setFocusItem(m_editor);
    }
    m_editor->place(view.node, view.centre, view.box, compact);
}

void MindMapCanvas::applyViewport()
{
    const CanvasViewport& vp = m_ops.viewport();
    if (!vp.isLaidOut())
        return;
    const double s = vp.zoom();
    if (transform().m11() != s || transform().m22() != s)
        setTransform(QTransform::fromScale(s, s));
    // Cached pixmaps are dropped when zooming out past the threshold and used again when coming
    // back. Only the crossing matters, so panning and small zoom steps do not touch the items.
    if (const bool far = s < kFarDetail; far != m_farView) {
        m_farView = far;
        for (NodeItem* item : std::as_const(m_nodeItems))
            item->setCacheMode(far ? QGraphicsItem::NoCache : QGraphicsItem::DeviceCoordinateCache);
    }
    // The translation is where the canvas origin sits in the viewport, and scrolling moves the
    // content the other way: a translation of (-300, -120) is a scroll position of (300, 120).
    horizontalScrollBar()->setValue(int(std::lround(-vp.translation().x())));
    verticalScrollBar()->setValue(int(std::lround(-vp.translation().y())));
    // Keep the model on the whole pixels the view can show.
    const QPointF shown = mapFromScene(QPointF(0, 0));
    // A translation of -300.4 scrolls to 300 and is read back as -300, so points converted by the
    // model match what is on screen.
    m_ops.viewport().setTransform(s, shown);
}

void MindMapCanvas::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The model must know the size first, since applyViewport() returns early while it is not laid
    // out.
    m_ops.viewport().setViewportSize(QSizeF(viewport()->size()));
    applyViewport();
    // Focus is taken once, at the first resize while visible, so later resizes do not pull it away
    // from other widgets.
    if (!m_firstFocusDone && m_focusOnStart && isVisible()) {
        m_firstFocusDone = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void MindMapCanvas::requestCanvasFocus(const QString& reason)
{
    // Focus that is already on the canvas or in the label editor stays put; moving it would
    // interrupt typing.
    if (hasFocus() || (m_editor && m_editor->hasFocus()))
        return;
    setFocus(Qt::MouseFocusReason);
    logPlain(QStringLiteral("[FOCUS] Canvas requested focus (") + reason + u')');
}

QPointF MindMapCanvas::canvasPointAt(QPoint viewportPos) const
{
    return mapToScene(viewportPos);
}

std::pair<NodeItem*, NodeHit> MindMapCanvas::nodeAt(QPoint viewportPos) const
{
    const QPointF point = mapToScene(viewportPos);
    // The bounding rect test is only a coarse filter, topmost first. hit() then decides, so a
    // press on an empty part of an item's rect reaches the node below it. Links are skipped by the
    // cast. The returned item belongs to the scene and may be gone after the next sync.
    const QList<QGraphicsItem*> under =
        m_scene->items(point, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    for (QGraphicsItem* item : under) {
        auto* node = dynamic_cast<NodeItem*>(item);
        if (!node)
            continue;
        const NodeHit hit = node->hit(point);
        if (hit.kind != HitKind::none)
            return {node, hit};
    }
    return {nullptr, {}};
}

bool MindMapCanvas::overEditor(QPoint viewportPos) const
{
    // The format panel belongs with the edit field: presses on it reach its buttons and do
    // not end editing.
    if (m_formatProxy && m_formatProxy->isVisible() &&
        m_formatProxy->sceneBoundingRect().contains(mapToScene(viewportPos)))
        return true;
    return m_editor && m_editor->sceneBoundingRect().contains(mapToScene(viewportPos));
}

void MindMapCanvas::updateHover(QPoint viewportPos)
{
    const auto [item, hit] = nodeAt(viewportPos);
    // Both hover values are set on each move, with empty strings over empty space, so leaving a
    // node or its plus button clears the old highlight.
    m_ops.setHoveredNode(item ? item->nodeId() : QString());
    m_ops.setHoveredPlusButton(item && hit.kind == HitKind::plusButton
                                   ? item->nodeId() + u'_' + sideWord(hit.side)
                                   : QString());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Opposite corners share a diagonal: top left and bottom right resize along one, the other two
    // corners along the other.
    if (hit.kind == HitKind::resizeHandle)
        shape = hit.corner == Corner::topLeft || hit.corner == Corner::bottomRight
                    ? Qt::SizeFDiagCursor
                    : Qt::SizeBDiagCursor;
    else if (hit.kind == HitKind::plusButton || hit.kind == HitKind::foldHandle ||
             hit.kind == HitKind::textBlockMarker)
        shape = Qt::PointingHandCursor;
    else if (hit.kind == HitKind::dragHandle)
        shape = Qt::OpenHandCursor;
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void MindMapCanvas::mousePressEvent(QMouseEvent* event)
{
    // Hits are taken from the items: bring them up to date with the state first.
    if (m_syncPending)
        sync();
    const QPoint pos = event->position().toPoint();
    if (overEditor(pos)) {
        // The press belongs to the text field, and the moves and the release that follow are
        // forwarded to it as well, even outside its rect, so that selecting text by dragging
        // works.
        m_press = {Press::Target::editor};
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A press anywhere else ends label editing, which stores the label.
    if (!m_ops.state().editingNodeId.isEmpty())
        m_ops.exitEditMode(m_ops.state().editingNodeId);
    const QPointF canvas = canvasPointAt(pos);
    m_ops.setMultiSelectKeyDown(commandHeld(event->modifiers()));
    m_ops.pointerDown(canvas);
    m_ops.tapDown(canvas);
    requestCanvasFocus(QStringLiteral("tapDown"));
    const auto [item, hit] = nodeAt(pos);
    // Only the node's id is kept, not its item, because a sync between press and release may
    // delete the item. The part that was hit is kept too, so a drag goes on with what was grabbed
    // wherever the pointer moves.
    m_press = {};
    m_press.target = item ? Press::Target::node : Press::Target::empty;
    if (item)
        m_press.nodeId = item->nodeId();
    m_press.hit = hit;
    m_press.startPos = m_press.lastPos = pos;
    event->accept();
}

void MindMapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_press.target == Press::Target::editor) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // No drag is under way: no left button, no press seen here, or the second press of a double
    // click. Such moves only update the hover.
    if (!(event->buttons() & Qt::LeftButton) || m_press.target == Press::Target::none ||
        m_press.target == Press::Target::doubleClick) {
        updateHover(pos);
        return;
    }
    if (!m_press.dragging) {
        // Small movements still count as a tap. With Qt's usual distance of 10, a move of 3 right
        // and 4 down adds up to 7 and starts nothing.
        if ((pos - m_press.startPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_press.dragging = true;
        if (m_press.target == Press::Target::empty) {
            // A drag on empty space becomes a marquee when one is already active or m_ops agrees
            // to begin one; otherwise it pans. The marquee starts at the press point, not where
            // the drag distance was passed.
            requestCanvasFocus(QStringLiteral("panStart"));
            if (m_ops.state().isMarqueeActive ||
                m_ops.beginMarquee(canvasPointAt(m_press.startPos)))
                m_press.marquee = true;
        } else if (m_press.hit.kind == HitKind::resizeHandle) {
            m_ops.beginResize(m_press.nodeId);
        } else if (m_press.hit.kind == HitKind::dragHandle) {
            m_ops.beginTextDrag(m_press.nodeId);
        } else if (m_press.hit.kind == HitKind::box) {
            m_ops.beginNodeDrag(m_press.nodeId);
        }
    }
    // In viewport pixels since the last handled move. lastPos does not advance during the
    // threshold phase, so the first step includes the distance covered there and the node does not
    // lag behind the pointer.
    const QPointF delta = pos - m_press.lastPos;
    m_press.lastPos = pos;
    if (m_press.target == Press::Target::empty) {
        if (m_press.marquee) {
            m_ops.updateMarquee(canvasPointAt(pos));
        } else if (!m_ops.state().isMarqueeActive) {
            m_ops.viewport().panBy(delta);
            applyViewport();
        }
        return;
    }
    switch (m_press.hit.kind) {
    case HitKind::resizeHandle:
        m_ops.resizeNode(m_press.nodeId, m_press.hit.corner, delta);
        break;
    case HitKind::dragHandle:
        m_ops.dragTextNode(m_press.nodeId, delta);
        break;
    case HitKind::box:
        m_ops.dragNode(m_press.nodeId, delta);
        break;
    default:
        break;
    }
}

void MindMapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_press.target == Press::Target::editor) {
        QGraphicsView::mouseReleaseEvent(event);
        m_press = {};
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const Press press = m_press;
    // Reset before anything is called, so no later move can continue a gesture that has ended. The
    // rest works on the copy.
    m_press = {};
    m_ops.pointerUp();
    if (press.target == Press::Target::none || press.target == Press::Target::doubleClick)
        return;
    // A marquee and a text drag have closing calls of their own. The other drags were applied step
    // by step and need only a fresh pass.
    if (press.dragging) {
        if (press.marquee)
            m_ops.endMarquee();
        else if (press.hit.kind == HitKind::dragHandle)
            m_ops.endTextDrag();
        else
            requestSync();
        return;
    }
    handleTap(press);
}

// Acts on the part hit at press time. A resize handle that was not dragged counts as the box, so a
// tap near a corner still selects the node, while a tap on the drag handle does nothing.
void MindMapCanvas::handleTap(const Press& press)
{
    if (press.target == Press::Target::empty) {
        m_ops.tapEmpty();
        return;
    }
    switch (press.hit.kind) {
    case HitKind::plusButton:
        m_ops.addNodeInDirection(press.nodeId, press.hit.side);
        break;
    case HitKind::foldHandle:
        m_ops.toggleFold(press.nodeId, press.hit.side);
        break;
    case HitKind::textBlockMarker:
        m_ops.openTextBlock(press.nodeId);
        break;
    case HitKind::box:
    case HitKind::resizeHandle:
        m_ops.tapNode(press.nodeId);
        break;
    default:
        break;
    }
}

void MindMapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_syncPending)
        sync();
    const QPoint pos = event->position().toPoint();
    if (overEditor(pos)) {
        m_press = {Press::Target::editor};
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_ops.pointerDown(canvasPointAt(pos));
    // Qt sends this event in place of the second press, after the first tap has already been
    // handled. The marker makes the coming release do nothing, so it is not taken for another tap.
    m_press = {Press::Target::doubleClick};
    const auto [item, hit] = nodeAt(pos);
    if (item && (hit.kind == HitKind::box || hit.kind == HitKind::resizeHandle)) {
        m_ops.doubleTapNode(item->nodeId());
        // Done at once, so that if the double tap starts editing, the editor is there for the next
        // key.
        sync();
    } else if (!item) {
        m_ops.doubleTapEmpty(canvasPointAt(pos));
    }
    event->accept();
}

void MindMapCanvas::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // The marquee's corners are in canvas units, so a zoom or pan in mid-drag would move the
    // pointer away from its corner.
    if (m_ops.state().isMarqueeActive)
        return;
    if (commandHeld(event->modifiers())) {
        // One notch of a usual wheel is 120. Two notches up give 1.1 squared, a factor of 1.21,
        // and one down gives 1 / 1.1; finer wheels give fractions. The point under the pointer is
        // the centre of the zoom.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            m_ops.viewport().zoomAt(event->position(), std::pow(kWheelZoomStep, steps));
    } else {
        const QPoint pixels = event->pixelDelta();
        // Touchpads may report exact pixels, which are used as they are. Otherwise half the angle
        // is taken, so a notch of 120 pans by 60 pixels.
        const QPointF delta = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) / 2;
        // Shift turns vertical scrolling sideways, but only when the event has no horizontal part
        // of its own.
        m_ops.viewport().panBy(event->modifiers() & Qt::ShiftModifier && delta.x() == 0
                                   ? QPointF(delta.y(), 0)
                                   : delta);
    }
    applyViewport();
}

// Tells on which side of its parent a node lies, so that Tab can add the next node further out. A
// node at x = 100 under a parent at 300 is on the left; equal positions and nodes without a parent
// count as right.
QString MindMapCanvas::sideOfParent(const QString& id) const
{
    const MindMapNode* node = m_service.getNode(id);
    if (!node || !node->parentId)
        return QStringLiteral("right");
    const double x = m_service.getNodeAbsolutePosition(id).x();
    const double px = m_service.getNodeAbsolutePosition(*node->parentId).x();
    return x < px ? QStringLiteral("left") : QStringLiteral("right");
}

bool MindMapCanvas::event(QEvent* event)
{
    // The canvas's own keys (Ctrl+K, Ctrl+C, ...) win over the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && !(m_editor && m_editor->hasFocus())) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString selected = m_ops.state().selectedNodeId;
        // Accepting the override makes Qt deliver the key to keyPressEvent() instead of firing a
        // shortcut. The arguments must match the lookup there, or a key could be claimed here and
        // then not handled. While the label editor has focus, nothing is claimed.
        if (keyCommandFor(key->key(), key->modifiers(), !selected.isEmpty(),
                          !m_ops.state().toolbarNodeId.isEmpty()) != KeyCommand::none) {
            event->accept();
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void MindMapCanvas::keyPressEvent(QKeyEvent* event)
{
    // An edit that has just ended must not take this key.
    if (m_syncPending)
        sync();
    if (m_editor && m_editor->hasFocus()) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    const bool command = commandHeld(event->modifiers());
    // The press of Ctrl or Meta itself counts as well, since its own modifier may not be in the
    // event yet.
    m_ops.setMultiSelectKeyDown(command || event->key() == Qt::Key_Control ||
                                event->key() == Qt::Key_Meta);
    const QString selected = m_ops.state().selectedNodeId;
    // The selected id may name a node that no longer exists, so the keys that act on a node check
    // the service too.
    const bool hasSelected = !selected.isEmpty() && m_service.getNode(selected);
    // The command table comes first and the switch below sees only what it did not handle. A
    // command may have changed the map, hence the direct sync.
    if (m_commands->run(keyCommandFor(event->key(), event->modifiers(), !selected.isEmpty(),
                                      !m_ops.state().toolbarNodeId.isEmpty()))) {
        sync();
        return event->accept();
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        m_ops.clearSelection();
        return event->accept();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!command && hasSelected) {
            enterEditMode(selected);
            return event->accept();
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!command && hasSelected) {
            // sideOfParent() returns only "left" or "right", and the dereference relies on
            // sideFromWord() accepting both.
            m_ops.addNodeInDirection(selected, *sideFromWord(sideOfParent(selected)));
            return event->accept();
        }
        break;
    // On many layouts plus is Shift with the equals key, so both are taken and Shift is not
    // needed. The steps 1.25 and 0.8 are reciprocal: one in and one out multiply to 1.
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (command) {
            zoomBy(1.25);
            return event->accept();
        }
        break;
    case Qt::Key_Minus:
        if (command) {
            zoomBy(0.8);
            return event->accept();
        }
        break;
    case Qt::Key_K:
        if (command) {
            showShortcutPalette();
            return event->accept();
        }
        break;
    case Qt::Key_B:
    case Qt::Key_I:
    case Qt::Key_U:
        if (command && hasSelected) {
            m_ops.applyFormat(selected, event->key() == Qt::Key_B   ? kSpanBold
                                        : event->key() == Qt::Key_I ? kSpanItalic
                                                                    : kSpanUnderline);
            return event->accept();
        }
        break;
    default:
        break;
    }
    QGraphicsView::keyPressEvent(event);
}

bool MindMapCanvas::focusNextPrevChild(bool next)
{
    // Tab adds a node here; it never moves the keyboard focus away.
    Q_UNUSED(next);
    // With false, Qt goes on to pass Tab to keyPressEvent() as an ordinary key.
    return false;
}

void MindMapCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Meta)
        m_ops.setMultiSelectKeyDown(false);
    QGraphicsView::keyReleaseEvent(event);
}

void MindMapCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    const auto [item, hit] = nodeAt(event->pos());
    Q_UNUSED(hit);
    // A right click on empty space does what a long press does there. On a node the event is
    // accepted without any action, so it does not travel on to a parent widget.
    if (!item)
        m_ops.longPressEmpty(canvasPointAt(event->pos()));
    event->accept();
}

void MindMapCanvas::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer is outside, so the last hovered node and plus button
    // would otherwise stay lit.
    m_ops.setHoveredNode(QString());
    m_ops.setHoveredPlusButton(QString());
    QGraphicsView::leaveEvent(event);
}

void MindMapCanvas::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The outside colour goes down first and the plane over it. Cutting the plane to the exposed
    // rect keeps the second fill small.
    painter->fillRect(rect, QColor::fromRgba(look::kOutsidePlane));
    painter->fillRect(QRectF(0, 0, kCanvasSize, kCanvasSize).intersected(rect),
                      QColor::fromRgba(look::kCanvasBackground));
}

void MindMapCanvas::openTextBlockDialog(const QString& id)
{
    const MindMapNode* node = m_service.getNode(id);
    if (!node)
        return;
    // Only one text block dialog is open at a time; a new request closes the earlier one.
    if (m_textBlockDialog)
        m_textBlockDialog->close();
    auto* dialog = new TextBlockDialog(displayTextOf(node->label), node->textBlock, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and saving happens later, so the handler keeps a copy of the id
    // rather than the node pointer, which may not be valid by then.
    connect(dialog, &TextBlockDialog::saved, this,
            [this, id](const QString& text) { m_ops.saveTextBlock(id, text); });
    m_textBlockDialog = dialog;
    dialog->open();
}

} // namespace tavora::mindmaps
