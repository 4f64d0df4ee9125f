#pragma once

// The canvas's behaviour without widgets: its state, the page's operations, the pointer
// gestures on nodes, handles and empty space, the marquee, label editing and text blocks.
// Every change of the map goes through the service; the widget draws what this holds.

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "canvas_viewport.h"
#include "node_box_geometry.h"
#include "rich_label.h"
#include "src/core/ordered_map.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

// Tutorial actions the canvas reports.
inline const QString kTutorialNodeSelected = QStringLiteral("nodeSelected");
inline const QString kTutorialFoldToggled = QStringLiteral("foldToggled");
inline const QString kTutorialTextNodeCreated = QStringLiteral("textNodeCreated");
inline const QString kTutorialEditStarted = QStringLiteral("editStarted");
inline const QString kTutorialEditEnded = QStringLiteral("editEnded");
inline const QString kTutorialNodeCreated = QStringLiteral("nodeCreated");

inline const QString kNewNodeLabel = QStringLiteral("New Node");
inline const QString kFloatingTextLabel = QStringLiteral("type to enter text");

struct CanvasModes {
    bool select = false;
    bool amend = false;
    bool link = false;
    bool clean = false;
    bool focus = false;
    bool test = false;
    bool operator==(const CanvasModes&) const = default;
};

struct MindMapCanvasState {
    QString selectedNodeId; // the page's; empty: none
    CanvasModes modes;
    std::optional<QSet<QString>> focusedNodeIds;
    std::optional<QSet<QString>> testNodeIds;

    QString hoveredNodeId;
    QString hoveredPlusButton; // node id, "_", side word
    bool isMultiSelectKeyDown = false;
    int activePointerCount = 0;
    QString editingNodeId;
    QString toolbarNodeId;
    QString activeTextNodeId;
    QPointF toolbarOffset;
    bool toolbarPinned = false;
    std::optional<QPointF> toolbarPinnedPosition;
    // The format panel's height on the canvas as last shown; 0 before it first shows.
    double toolbarPanelHeight = 0;
    // The offset an added child gave the panel; while it stands there, the next child moves it
    // again. A drag of the panel makes it the user's place.
    std::optional<QPointF> toolbarAddedOffset;
    OrderedSet<QString> selectedNodeIds;
    std::optional<QPointF> marqueeStart;
    std::optional<QPointF> marqueeEnd;
    bool isMarqueeActive = false;
    std::optional<QPointF> lastTapPosition;
    std::optional<QPointF> lastPointerPosition;
    QHash<QString, RichLabelEditState> labelEdits;
    std::optional<mindmap::NodeStyle> copiedStyle; // the style clipboard
    QString foldTargetNodeId;                      // the tutorial's
};

class CanvasOperations {
public:
    // What the canvas tells its host; each may be left empty.
    struct Callbacks {
        std::function<void(const QString&)> nodeSelected;
        std::function<void(const QSet<QString>&)> selectionChanged;
        std::function<void(const QString&)> linkNodeTapped;
        std::function<void(const QString&, const QString&)> testNodeTapped; // id, answer
        std::function<void(const QString&, std::optional<QPointF>)> tutorialAction;
        std::function<void(const MindMapCanvasState&, const QString&)> amendNodeTapped;
        std::function<void()> amendEmptySpaceTapped;
        std::function<void(QPointF)> connectionMenuRequested; // canvas point
        std::function<void(const QString&)> textBlockRequested;
        std::function<void(const QString&)> errorShown; // "Error: ..." notices
        std::function<void()> stateChanged;             // redraw
        // Only these nodes' looks changed (hover); without it stateChanged is used.
        std::function<void(const QStringList&)> nodesLookChanged;
        // Canvas point -> window point; none when not shown.
        std::function<std::optional<QPointF>(QPointF)> canvasToScreen;
    };

    explicit CanvasOperations(mindmap::MindMapService& service) : m_service(service) {}

    mindmap::MindMapService& service() { return m_service; }
    const mindmap::MindMapService& service() const { return m_service; }
    const MindMapCanvasState& state() const { return m_state; }
    const CanvasViewport& viewport() const { return m_viewport; }
    CanvasViewport& viewport() { return m_viewport; }
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // For the canvas's own panels (the format toolbar), which keep their fields here.
    MindMapCanvasState& mutableState() { return m_state; }
    void redraw() { notify(); }

    // From the page.
    void setModes(CanvasModes modes);
    void setSelectedNodeId(const QString& id);
    void setFocusedNodeIds(std::optional<QSet<QString>> ids);
    void setTestNodeIds(std::optional<QSet<QString>> ids);
    // The tutorial's fold step keeps this node's fold handles shown; empty: none.
    void setFoldTargetNodeId(const QString& id);
    void setMultiSelectKeyDown(bool down);
    void setToolbarPanelHeight(double height);
    std::optional<mindmap::MindMapNode> addNodeAtViewportCenter(const QString& label);
    std::optional<mindmap::MindMapNode> addFloatingTextAtViewportCenter();
    // The whole multi-selection as one undo step.
    void deleteSelectedNodes();
    void fitAllNodes();
    void zoomBy(double factor);
    void centerOnNode(const QString& id);
    std::optional<QPointF> nodeScreenCenter(const QString& id) const;

    // Pointer gestures; points on the canvas plane.
    void pointerDown(QPointF canvasPoint);
    void pointerUp();
    void tapDown(QPointF canvasPoint);
    void tapNode(const QString& id);
    void doubleTapNode(const QString& id);
    void tapEmpty();
    void doubleTapEmpty(QPointF canvasPoint);
    void longPressEmpty(QPointF canvasPoint);
    void setHoveredNode(const QString& id);
    void setHoveredPlusButton(const QString& key);
    // Drags carry the pointer's movement in viewport pixels.
    void beginNodeDrag(const QString& id);
    void dragNode(const QString& id, QPointF viewportDelta);
    void beginTextDrag(const QString& id) { beginNodeDrag(id); }
    void dragTextNode(const QString& id, QPointF viewportDelta);
    void endTextDrag();
    void beginResize(const QString& id);
    void resizeNode(const QString& id, Corner corner, QPointF viewportDelta);
    void toggleFold(const QString& id, Side side);
    void addNodeInDirection(const QString& parentId, Side side);

    // Marquee, on the canvas plane. Returns whether it started.
    bool marqueeCapable() const { return m_state.modes.select || m_state.isMultiSelectKeyDown; }
    bool beginMarquee(QPointF canvasPoint);
    void updateMarquee(QPointF canvasPoint);
    void endMarquee();

    // Escape: no node selected, no multi-selection, the toolbar closed.
    void clearSelection();

    // Forgets the edit of a node that has left the map (deleted, or undone away).
    void dropMissingEdit();

    // Label editing.
    void enterEditMode(const QString& id);
    void exitEditMode(const QString& id);
    RichLabelEditState* editState(const QString& id);
    // Span toggle on the edited label's selection, else the node's own style flag.
    void applyFormat(const QString& id, const QString& attr);
    // Text blocks.
    void openTextBlock(const QString& id);
    void saveTextBlock(const QString& id, const QString& text);

    // Keyboard and palette commands.
    // Makes `id` the selected node and tells the page (empty: none).
    void selectNode(const QString& id);
    // The format toolbar of `id` shown, or hidden when it was shown.
    void toggleToolbar(const QString& id);
    // After a delete from the keys: no selection, no multi-selection, the toolbar closed
    // where it stood.
    void clearSelectionAfterDelete();

private:
    void notify();
    void notifyLook(const QStringList& ids);
    // The format panel's offset from the parent of a new child: clear of the drawn nodes.
    QPointF toolbarOffsetClearOfNodes(const QString& parentId) const;
    void reportTutorial(const QString& action, std::optional<QPointF> point);
    void emitSelectionChanged();
    void updateSelectedNodes();

    mindmap::MindMapService& m_service;
    MindMapCanvasState m_state;
    CanvasViewport m_viewport;
    Callbacks m_callbacks;
};

} // namespace tavora::mindmaps
