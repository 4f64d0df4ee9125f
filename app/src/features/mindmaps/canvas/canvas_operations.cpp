/*
 * Carries out the canvas's gestures and commands: map changes go to the service, while selection,
 * hover, edit, marquee and toolbar live in one shared m_state. Methods change these first and then
 * tell the host through callbacks, each of which may be unset. Drags and resizes need their begin
 * call first, because it takes the undo step for the whole gesture. A marquee runs from
 * beginMarquee through updateMarquee to endMarquee, and the later calls do nothing without an
 * active one. Label edits are kept per node, with one node being edited at a time.
 */
#include "canvas_operations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "format_toolbar_model.h"
#include "mindmap_canvas_look.h"
#include "src/core/log.h"

namespace tavora::mindmaps {

using mindmap::MindMapNode;
using mindmap::NodeStyle;

namespace {

// The tutorial's stand-in width for a node that has gone.
constexpr double kMissingNodeWidth = 120.0;
// Upper limit that pointerUp puts on the count of pressed pointers.
constexpr int kMaxPointerCount = 10;

} // namespace

void CanvasOperations::notify()
{
    if (m_callbacks.stateChanged)
        m_callbacks.stateChanged();
}

// For changes of appearance only, such as hover: a host that listens can redraw just these nodes,
// any other gets the full notify. The list may hold empty ids, for instance when nothing was
// hovered before.
void CanvasOperations::notifyLook(const QStringList& ids)
{
    if (m_callbacks.nodesLookChanged)
        m_callbacks.nodesLookChanged(ids);
    else
        notify();
}

void CanvasOperations::reportTutorial(const QString& action, std::optional<QPointF> point)
{
    if (m_callbacks.tutorialAction)
        m_callbacks.tutorialAction(action, point);
}

// The listener gets its own set built from the ids, so later changes to the state do not reach it.
void CanvasOperations::emitSelectionChanged()
{
    if (m_callbacks.selectionChanged)
        m_callbacks.selectionChanged(
            QSet<QString>(m_state.selectedNodeIds.begin(), m_state.selectedNodeIds.end()));
}

void CanvasOperations::setModes(CanvasModes modes)
{
    // Later moves of the same gesture do no harm to the kept selection, because updateMarquee and
    // endMarquee return at once while the flag is off.
    if (m_state.modes.select && !modes.select && m_state.isMarqueeActive) {
        // Cancelled, not ended: the selection made so far stays and nobody is told again.
        m_state.isMarqueeActive = false;
        m_state.marqueeStart.reset();
        m_state.marqueeEnd.reset();
    }
    m_state.modes = modes;
    notify();
}

// Does not call nodeSelected; selectNode sets the same field and reports it as well.
void CanvasOperations::setSelectedNodeId(const QString& id)
{
    m_state.selectedNodeId = id;
    notify();
}

void CanvasOperations::setFocusedNodeIds(std::optional<QSet<QString>> ids)
{
    m_state.focusedNodeIds = std::move(ids);
    notify();
}

// With no set, tapNode treats every node normally; with one, taps on the ids in it go to
// testNodeTapped if the host listens.
void CanvasOperations::setTestNodeIds(std::optional<QSet<QString>> ids)
{
    m_state.testNodeIds = std::move(ids);
    notify();
}

void CanvasOperations::setMultiSelectKeyDown(bool down)
{
    // Repeated events for a key that is held down cause no further notifications.
    if (m_state.isMultiSelectKeyDown == down)
        return;
    m_state.isMultiSelectKeyDown = down;
    notify();
}

std::optional<MindMapNode> CanvasOperations::addNodeAtViewportCenter(const QString& label)
{
    const QPointF p = m_viewport.viewportCenterMap();
    // Placed and its line hidden within the one step of the add.
    mindmap::MindMapService::AddOptions options;
    options.position = p;
    options.hideTreeLine = true;
    const std::optional<MindMapNode> added =
        m_service.addNode(label, mindmap::kRootId, QString(), options);
    if (!added)
        return std::nullopt;
    notify();
    // Read again after notify, as a listener may have changed the node by then; if it is gone, the
    // copy from the add is returned.
    const MindMapNode* stored = m_service.getNode(added->id);
    return stored ? std::optional<MindMapNode>(*stored) : added;
}

// Makes an ordinary child of the root that merely looks free: its tree line is hidden, and fill
// and border are transparent over the map's default style. tapNode later recognises such a node by
// its style, so a change to these values must agree with isFloatingText.
std::optional<MindMapNode> CanvasOperations::addFloatingTextAtViewportCenter()
{
    const QPointF p = m_viewport.viewportCenterMap();
    const QString transparent = QString::fromLatin1(look::kTransparentText);
    const NodeStyle style =
        mindmap::toNodeStyle(m_service.data().defaultStyle)
            .copyWith({.backgroundColor = transparent,
                       .textColor = QString::fromLatin1(look::kFloatingTextColourText),
                       .borderColor = transparent,
                       .borderWidth = 0.0,
                       .width = 200.0,
                       .height = 50.0,
                       .opacity = 1.0});
    mindmap::MindMapService::AddOptions options;
    options.style = style;
    options.position = p;
    options.hideTreeLine = true;
    const std::optional<MindMapNode> added =
        m_service.addNode(kFloatingTextLabel, mindmap::kRootId, QString(), options);
    if (!added)
        return std::nullopt;
    reportTutorial(kTutorialTextNodeCreated, std::nullopt);
    notify();
    const MindMapNode* stored = m_service.getNode(added->id);
    return stored ? std::optional<MindMapNode>(*stored) : added;
}

void CanvasOperations::deleteSelectedNodes()
{
    if (m_state.selectedNodeIds.isEmpty())
        return;
    m_service.deleteNodes(m_state.selectedNodeIds.items());
    // Hover is cleared too, since it may name a node that has just been deleted.
    m_state.selectedNodeIds.clear();
    m_state.hoveredNodeId.clear();
    m_state.hoveredPlusButton.clear();
    // Asks the map, not the former selection: an edit goes on if its node is still there.
    if (!m_state.editingNodeId.isEmpty() && !m_service.getNode(m_state.editingNodeId))
        m_state.editingNodeId.clear();
    notify();
    emitSelectionChanged();
}

// Unites the boxes of all nodes in the map and lets the viewport fit the result. A position is the
// box's centre: a 150 by 50 box centred at (2800, 2500) covers 2725 to 2875 across and 2475 to
// 2525 down.
void CanvasOperations::fitAllNodes()
{
    const auto& nodes = m_service.data().nodesMap();
    if (nodes.size() == 0 || !m_viewport.isLaidOut())
        return;
    QRectF bounds;
    bool first = true;
    for (const auto& [id, node] : nodes) {
        const QPointF c = mapToCanvas(m_service.getNodeAbsolutePosition(id));
        const QSizeF box = boxSize(node.style);
        const QRectF rect(c.x() - box.width() / 2, c.y() - box.height() / 2, box.width(),
                          box.height());
        // One NaN or infinite position would spoil the united rectangle for all the others, so
        // that node is left out.
        if (!std::isfinite(rect.left()) || !std::isfinite(rect.top()))
            continue;
        bounds = first ? rect : bounds.united(rect);
        first = false;
    }
    // If first is still true, no node had a usable position and the view stays as it is.
    if (!first && m_viewport.fitCanvasRect(bounds))
        notify();
}

void CanvasOperations::zoomBy(double factor)
{
    m_viewport.zoomBy(factor);
    notify();
}

void CanvasOperations::centerOnNode(const QString& id)
{
    m_viewport.centerOn(mapToCanvas(m_service.getNodeAbsolutePosition(id)));
    notify();
}

void CanvasOperations::setFoldTargetNodeId(const QString& id)
{
    if (m_state.foldTargetNodeId == id)
        return;
    m_state.foldTargetNodeId = id;
    notify();
}

// Gives nothing when the host offers no mapping to the screen or the viewport has no layout yet;
// the tutorial reports accept that.
std::optional<QPointF> CanvasOperations::nodeScreenCenter(const QString& id) const
{
    if (!m_callbacks.canvasToScreen || !m_viewport.isLaidOut())
        return std::nullopt;
    return m_callbacks.canvasToScreen(mapToCanvas(m_service.getNodeAbsolutePosition(id)));
}

void CanvasOperations::pointerDown(QPointF canvasPoint)
{
    ++m_state.activePointerCount;
    // The second finger starts a marquee at its own point. The check for an active one keeps a
    // third finger from moving the start corner.
    if (m_state.activePointerCount >= 2 && marqueeCapable() && !m_state.isMarqueeActive)
        beginMarquee(canvasPoint);
}

void CanvasOperations::pointerUp()
{
    // A release without a counted press must not take the count below 0: from -1, two fingers
    // would only reach 1 and no marquee would start. The marquee itself is not ended here but by
    // endMarquee.
    m_state.activePointerCount = std::clamp(m_state.activePointerCount - 1, 0, kMaxPointerCount);
}

void CanvasOperations::tapDown(QPointF canvasPoint)
{
    m_state.lastTapPosition = canvasPoint;
    m_state.lastPointerPosition = canvasPoint;
}

// The modes are asked in a fixed order: test, link, amend, then plain selection. A node under test
// therefore answers as such even in link mode.
void CanvasOperations::tapNode(const QString& id)
{
    if (m_state.testNodeIds && m_state.testNodeIds->contains(id) && m_callbacks.testNodeTapped) {
        m_callbacks.testNodeTapped(id, QString());
        return;
    }
    if (m_state.modes.link && m_callbacks.linkNodeTapped) {
        m_callbacks.linkNodeTapped(id);
        return;
    }
    // Amend mode takes the tap even when nobody listens, whereas test and link mode without a
    // listener let it fall through to the steps below.
    if (m_state.modes.amend) {
        if (m_callbacks.amendNodeTapped)
            m_callbacks.amendNodeTapped(m_state, id);
        return;
    }
    const MindMapNode* node = m_service.getNode(id);
    m_state.selectedNodeId = id;
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(id);
    m_state.toolbarNodeId = id;
    // Tapping any other node clears the active text node.
    m_state.activeTextNodeId = node && isFloatingText(node->style) ? id : QString();
    notify();
    const double w = node ? boxSize(node->style).width() : kMissingNodeWidth;
    // The tutorial points at the middle of the box's right edge: half the width from the centre,
    // so 75 for a box 150 wide.
    const QPointF rightEdge =
        mapToCanvas(m_service.getNodeAbsolutePosition(id)) + QPointF(w / 2, 0);
    reportTutorial(kTutorialNodeSelected, m_callbacks.canvasToScreen
                                              ? m_callbacks.canvasToScreen(rightEdge)
                                              : std::nullopt);
}

void CanvasOperations::doubleTapNode(const QString& id)
{
    m_state.selectedNodeId = id;
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(id);
    // If this node is already being edited, the call returns at once and the text typed so far is
    // kept.
    enterEditMode(id);
    m_state.toolbarNodeId = id;
    // A zero offset puts the panel back at its opening place beside the node.
    m_state.toolbarOffset = QPointF();
    notify();
}

void CanvasOperations::tapEmpty()
{
    // In amend mode the selection and the toolbar stay as they are; only the host is told.
    if (m_state.modes.amend) {
        if (m_callbacks.amendEmptySpaceTapped)
            m_callbacks.amendEmptySpaceTapped();
        return;
    }
    m_state.selectedNodeId.clear();
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(QString());
    m_state.hoveredNodeId.clear();
    m_state.hoveredPlusButton.clear();
    m_state.selectedNodeIds.clear();
    // A pinned toolbar keeps both its node and its offset here, while clearSelection closes it and
    // keeps only the offset.
    if (!m_state.toolbarPinned) {
        m_state.toolbarNodeId.clear();
        m_state.toolbarOffset = QPointF();
    }
    notify();
    emitSelectionChanged();
}

void CanvasOperations::doubleTapEmpty(QPointF canvasPoint)
{
    m_state.lastPointerPosition = canvasPoint;
    if (m_callbacks.connectionMenuRequested)
        m_callbacks.connectionMenuRequested(canvasPoint);
}

void CanvasOperations::longPressEmpty(QPointF canvasPoint)
{
    doubleTapEmpty(canvasPoint);
}

void CanvasOperations::setHoveredNode(const QString& id)
{
    if (m_state.hoveredNodeId == id)
        return;
    // Both the node left and the node entered change their look, so the old id is kept for the
    // notice.
    const QString before = std::exchange(m_state.hoveredNodeId, id);
    notifyLook({before, id});
}

void CanvasOperations::setHoveredPlusButton(const QString& key)
{
    if (m_state.hoveredPlusButton == key)
        return;
    // Cuts at the last underscore, so ids that contain one survive: "n_7_right" gives "n_7". An
    // empty key has no underscore, and left(-1) then returns it whole, which is again empty.
    const auto nodeOf = [](const QString& k) { return k.left(k.lastIndexOf(u'_')); };
    const QString before = std::exchange(m_state.hoveredPlusButton, key);
    notifyLook({nodeOf(before), nodeOf(key)});
}

// Must come once before the first dragNode, so that undo returns to where the drag began and not
// to a point on its way.
void CanvasOperations::beginNodeDrag(const QString&)
{
    m_service.saveToUndoStack();
}

void CanvasOperations::dragNode(const QString& id, QPointF viewportDelta)
{
    // The pointer moves in screen units and the map is scaled by the zoom: 30 units at zoom 1.5
    // move the node by 20.
    const QPointF delta = viewportDelta / m_viewport.zoom();
    // The group moves only if the grabbed node belongs to it; dragging a node outside the
    // selection moves that node alone.
    if (m_state.selectedNodeIds.contains(id) && m_state.selectedNodeIds.size() >= 2) {
        for (const QString& each : m_state.selectedNodeIds.items())
            m_service.moveNodePosition(each, delta);
    } else {
        m_service.moveNodePosition(id, delta);
    }
    notify();
}

// Moves only this node, even when it is part of a multi-selection.
void CanvasOperations::dragTextNode(const QString& id, QPointF viewportDelta)
{
    m_service.moveNodePosition(id, viewportDelta / m_viewport.zoom());
    notify();
}

void CanvasOperations::endTextDrag()
{
    m_state.activeTextNodeId.clear();
    notify();
}

void CanvasOperations::beginResize(const QString&)
{
    m_service.saveToUndoStack();
}

void CanvasOperations::resizeNode(const QString& id, Corner corner, QPointF viewportDelta)
{
    const MindMapNode* node = m_service.getNode(id);
    if (!node)
        return;
    const NodeStyle style = node->style;
    // A node's position is its centre, so resizing at a corner yields a shift as well as a size:
    // if the left edge stays and the box grows by 20, the centre moves by 10.
    const ResizeResult result = resizeBy(corner, boxSize(style), viewportDelta / m_viewport.zoom());
    // The gesture's one undo step was taken when it began.
    m_service.resizeNodeBox(id, result.size, result.centreShift);
    notify();
}

void CanvasOperations::toggleFold(const QString& id, Side side)
{
    const MindMapNode* node = m_service.getNode(id);
    if (!node)
        return;
    // Works on a copy and writes all of it back, so the flags of the other sides are kept.
    OrderedMap<QString, bool> folded = node->foldedDirections;
    const QString word = sideWord(side);
    const bool* current = folded.find(word);
    // A side without an entry counts as open, so its first toggle folds it.
    folded.insert(word, !(current && *current));
    m_service.updateNode(id, {.foldedDirections = folded});
    notify();
    reportTutorial(kTutorialFoldToggled, std::nullopt);
}

void CanvasOperations::setToolbarPanelHeight(double height)
{
    // NaN, infinite and negative heights are ignored. A height of 0 is accepted and means
    // unmeasured: toolbarOffsetClearOfNodes then uses the snap height.
    if (std::isfinite(height) && height >= 0)
        m_state.toolbarPanelHeight = height;
}

// Looks for a place for the format panel and returns it as an offset from the panel's opening
// place beside the parent. It searches within the view first, then without that limit, and in the
// end settles for simply lifting the panel.
QPointF CanvasOperations::toolbarOffsetClearOfNodes(const QString& parentId) const
{
    const MindMapNode* parent = m_service.getNode(parentId);
    const QSizeF box = parent ? boxSize(parent->style) : QSizeF(150, 50);
    // Above the parent, clear of its row where the new child appears.
    const QPointF lift(0, -(box.height() + 80));
    const QPointF c = mapToCanvas(m_service.getNodeAbsolutePosition(parentId));
    const QPointF beside(c.x() + box.width() / 2 + kFormatToolbarGap, c.y() - box.height() / 2);
    const QSizeF panel(kFormatToolbarWidth, m_state.toolbarPanelHeight > 0
                                                ? m_state.toolbarPanelHeight
                                                : kFormatToolbarSnapHeight);
    // Every drawn box with its "+" buttons and a gap: the panel covers none of the neighbours
    // the new child joined (its siblings move apart to make room for it).
    const std::vector<QRectF> boxes = boxesAroundNodes(m_service.data(), QRectF());
    QRectF visible;
    if (m_viewport.isLaidOut())
        visible = QRectF(m_viewport.toCanvas(QPointF()),
                         m_viewport.toCanvas(QPointF(m_viewport.viewportSize().width(),
                                                     m_viewport.viewportSize().height())));
    // Right of the parent, as the panel opens, or on its left; in a crowded view also beside
    // any box in it.
    const QPointF start = beside + lift;
    // Left edges of the panel: the right column begins a gap past the parent's right edge, the
    // left one lies a panel width and a gap before its left edge.
    const std::vector<double> columns = {start.x(), c.x() - box.width() / 2 - kFormatToolbarGap -
                                                        panel.width()};
    std::vector<QRectF> inView;
    // Without a layout the rectangle stays invalid and the search within the view is skipped.
    if (visible.isValid()) {
        inView = boxesAroundNodes(m_service.data(), visible);
        if (const std::optional<QPointF> place =
                nearestPanelPlace(start, panel, columns, inView, inView, visible))
            return *place - beside;
    }
    // Here the boxes of the whole map are given, since the panel may now land outside the view,
    // where the boxes in view would not be enough.
    if (const std::optional<QPointF> place =
            nearestPanelPlace(start, panel, columns, inView, boxes, QRectF()))
        return *place - beside;
    return lift;
}

void CanvasOperations::addNodeInDirection(const QString& parentId, Side side)
{
    mindmap::MindMapService::AddOptions options;
    options.direction = sideWord(side);
    const std::optional<MindMapNode> added =
        m_service.addNode(kNewNodeLabel, parentId, QString(), options);
    if (!added) {
        // Read straight after the failed add, before another service call can replace the reason.
        const QString error = m_service.lastError();
        logPlain(QStringLiteral("Error adding node: ") + error);
        if (m_callbacks.errorShown)
            m_callbacks.errorShown(QStringLiteral("Error: ") + error);
        return;
    }
    // The panel is moved only while it stands where it opened or where the last add put it. An
    // offset that matches neither, as after the user dragged the panel, is left alone.
    if (m_state.toolbarNodeId == parentId && !m_state.toolbarPinned &&
        (m_state.toolbarOffset.isNull() || m_state.toolbarOffset == m_state.toolbarAddedOffset)) {
        m_state.toolbarOffset = toolbarOffsetClearOfNodes(parentId);
        // Remembered so that the next add from the same parent may move the panel again.
        m_state.toolbarAddedOffset = m_state.toolbarOffset;
    }
    m_state.selectedNodeId = added->id;
    notify();
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(added->id);
    reportTutorial(kTutorialNodeCreated, nodeScreenCenter(added->id));
}

// Starts with both corners on one point and leaves the existing selection alone; only the first
// updateMarquee replaces it.
bool CanvasOperations::beginMarquee(QPointF canvasPoint)
{
    if (!marqueeCapable())
        return false;
    m_state.isMarqueeActive = true;
    m_state.marqueeStart = canvasPoint;
    m_state.marqueeEnd = canvasPoint;
    notify();
    return true;
}

void CanvasOperations::updateSelectedNodes()
{
    // Rebuilt from nothing on every move, so nodes drop out again when the marquee shrinks.
    m_state.selectedNodeIds.clear();
    if (!m_state.marqueeStart || !m_state.marqueeEnd)
        return;
    // A drag up or to the left gives negative sizes. From (200, 200) to (50, 100) normalizing
    // makes it start at (50, 100), 150 wide and 100 high.
    const QRectF area = QRectF(*m_state.marqueeStart, *m_state.marqueeEnd).normalized();
    for (const VisibleNode& each : walkWholeTree(m_service.data())) {
        const QSizeF box = boxSize(each.node->style);
        const QRectF rect(each.centre.x() - box.width() / 2, each.centre.y() - box.height() / 2,
                          box.width(), box.height());
        const QRectF overlap = rect.intersected(area);
        // Touching an edge is not enough, and a marquee without width or height selects nothing.
        if (overlap.width() > 0 && overlap.height() > 0)
            m_state.selectedNodeIds.insert(each.node->id);
    }
    emitSelectionChanged();
}

void CanvasOperations::updateMarquee(QPointF canvasPoint)
{
    if (!m_state.isMarqueeActive)
        return;
    m_state.marqueeEnd = canvasPoint;
    updateSelectedNodes();
    notify();
}

void CanvasOperations::endMarquee()
{
    if (!m_state.isMarqueeActive)
        return;
    // The selection stays and is reported once more as the final one, even if the last move
    // already reported it.
    m_state.isMarqueeActive = false;
    m_state.marqueeStart.reset();
    m_state.marqueeEnd.reset();
    notify();
    emitSelectionChanged();
}

void CanvasOperations::clearSelection()
{
    m_state.toolbarNodeId.clear();
    m_state.selectedNodeIds.clear();
    if (!m_state.toolbarPinned)
        m_state.toolbarOffset = QPointF();
    m_state.selectedNodeId.clear();
    notify();
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(QString());
    emitSelectionChanged();
}

void CanvasOperations::enterEditMode(const QString& id)
{
    // Entering again must not refill the edit state, as that would discard unsaved typing.
    if (m_state.editingNodeId == id)
        return;
    const MindMapNode* node = m_service.getNode(id);
    if (!node)
        return;
    // Stores the other node's label first, so moving from one node to the next loses no text.
    if (!m_state.editingNodeId.isEmpty())
        exitEditMode(m_state.editingNodeId);
    const QString text = displayTextOf(node->label);
    TextSpans spans = parseSpans(node->label);
    auto it = m_state.labelEdits.find(id);
    // A node edited before still has its state here; it is refilled from the stored label, so
    // leftovers of the earlier edit do not return.
    if (it == m_state.labelEdits.end()) {
        m_state.labelEdits.insert(id, RichLabelEditState(text, std::move(spans)));
    } else {
        it->resetTo(text);
        it->setSpans(std::move(spans));
        it->setCollapseSelectAll(false);
    }
    m_state.editingNodeId = id;
    notify();
    reportTutorial(kTutorialEditStarted, std::nullopt);
}

// Writes the edited label back to the map and ends the edit. Without an edit state for the id
// nothing happens, and if the node has left the map the text is not stored.
void CanvasOperations::exitEditMode(const QString& id)
{
    const auto it = m_state.labelEdits.constFind(id);
    if (it == m_state.labelEdits.constEnd())
        return;
    const QString label = it->storedLabel();
    // An edit that changed nothing leaves no undo step.
    const MindMapNode* node = m_service.getNode(id);
    if (node && node->label != label)
        m_service.updateNode(id, {.label = label});
    m_state.editingNodeId.clear();
    notify();
    reportTutorial(kTutorialEditEnded, nodeScreenCenter(id));
}

// Discards the text of an edit whose node is gone. It does not notify, so the caller has to. The
// entry is removed first, because the id that finds it is cleared next.
void CanvasOperations::dropMissingEdit()
{
    if (!m_state.editingNodeId.isEmpty() && !m_service.getNode(m_state.editingNodeId)) {
        m_state.labelEdits.remove(m_state.editingNodeId);
        m_state.editingNodeId.clear();
    }
}

// The pointer leads into labelEdits and is null for a node never edited; do not keep it across a
// call that adds or removes edits.
RichLabelEditState* CanvasOperations::editState(const QString& id)
{
    const auto it = m_state.labelEdits.find(id);
    return it == m_state.labelEdits.end() ? nullptr : &*it;
}

// Picks the narrowest target: the text selected in the label being edited, else the
// multi-selection, else the node given. A caret without selected text therefore formats the whole
// node.
void CanvasOperations::applyFormat(const QString& id, const QString& attr)
{
    if (id == m_state.editingNodeId) {
        if (RichLabelEditState* edit = editState(id); edit && edit->hasSelection()) {
            edit->toggleOnSelection(attr);
            notify();
            return;
        }
    }
    // A multi-selection of one does not count; then the given id is formatted, even if it is a
    // different node.
    const QStringList targets =
        m_state.selectedNodeIds.size() >= 2 ? m_state.selectedNodeIds.items() : QStringList{id};
    for (const QString& target : targets) {
        const MindMapNode* node = m_service.getNode(target);
        if (!node)
            continue;
        // Each node flips its own flag, so a bold and a plain node swap looks and do not become
        // alike.
        const NodeStyle& s = node->style;
        NodeStyle::Changes changes;
        if (attr == kSpanBold)
            changes.isBold = !s.isBold;
        else if (attr == kSpanItalic)
            changes.isItalic = !s.isItalic;
        else if (attr == kSpanUnderline)
            changes.isUnderline = !s.isUnderline;
        else if (attr == kSpanStrike)
            changes.isStrikethrough = !s.isStrikethrough;
        else
            continue;
        m_service.updateNode(target, {.style = s.copyWith(changes)});
    }
    notify();
}

void CanvasOperations::openTextBlock(const QString& id)
{
    if (m_service.getNode(id) && m_callbacks.textBlockRequested)
        m_callbacks.textBlockRequested(id);
}

void CanvasOperations::saveTextBlock(const QString& id, const QString& text)
{
    m_service.updateNode(id, {.textBlock = text});
    notify();
}

// Takes the id without looking it up and leaves the toolbar and the multi-selection alone.
void CanvasOperations::selectNode(const QString& id)
{
    m_state.selectedNodeId = id;
    notify();
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(id);
}

void CanvasOperations::toggleToolbar(const QString& id)
{
    // Asking for the node that already has the toolbar closes it; any other node takes it over.
    m_state.toolbarNodeId = m_state.toolbarNodeId == id ? QString() : id;
    notify();
}

void CanvasOperations::clearSelectionAfterDelete()
{
    m_state.selectedNodeIds.clear();
    m_state.toolbarNodeId.clear();
    m_state.selectedNodeId.clear();
    // Comes before notify, so that listeners do not find an edit open on a deleted node.
    dropMissingEdit();
    notify();
    if (m_callbacks.nodeSelected)
        m_callbacks.nodeSelected(QString());
    emitSelectionChanged();
}

} // namespace tavora::mindmaps
