#pragma once

// The mind-map editor's drawing surface: nodes, their handles and lines on a 5000 x 5000 plane
// that the user pans, zooms and edits with the pointer and keys. One graphics item per node and
// per line; a change of the map or of the canvas state updates only the items it touches.

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

#include "canvas_operations.h"
#include "format_toolbar_model.h"
#include "connection_visuals.h"
#include "src/core/json.h"

class QGraphicsPathItem;
class QGraphicsRectItem;

namespace tavora::mindmaps {

class CanvasCommands;
struct CanvasOpenCommand;
class ConnectionMenu;
class LabelEditorItem;
class LinkItem;
class NodeItem;
struct NodeView;
class TextBlockDialog;
class FormatToolbar;

class MindMapCanvas : public QGraphicsView {
    Q_OBJECT
public:
    explicit MindMapCanvas(mindmap::MindMapService& service, QWidget* parent = nullptr);
    ~MindMapCanvas() override;

    struct Modes {
        bool select = false, amend = false, link = false, clean = false, focus = false,
             test = false;
    };
    void setModes(Modes modes);
    void setSelectedNodeId(const QString& id); // empty: none
    void setFocusedNodeIds(std::optional<QSet<QString>> ids);
    void setTestNodeIds(std::optional<QSet<QString>> ids);
    void setFoldTargetNodeId(const QString& id);
    // Re-reads the service's map now.
    void refresh();
    std::optional<mindmap::MindMapNode> addNodeAtViewportCenter(const QString& label);
    std::optional<mindmap::MindMapNode> addFloatingTextAtViewportCenter();
    void deleteSelectedNodes();
    void showShortcutPalette();
    // Window coordinates; none while the canvas is hidden or not laid out.
    std::optional<QPointF> getNodeScreenCenter(const QString& id) const;
    void fitAllNodes();
    // Whether the canvas takes the keyboard focus when first shown (default: yes); a canvas
    // inside a document turns it off, so typing on the page goes on undisturbed.
    void setFocusOnStart(bool on) { m_focusOnStart = on; }
    bool focusOnStart() const { return m_focusOnStart; }
    // A canvas of a document block: its palette lists the map's own commands only, never the
    // App's open-commands.
    void setDocumentBlock(bool on) { m_isDocumentBlock = on; }
    bool isDocumentBlock() const { return m_isDocumentBlock; }

    void zoomBy(double factor);
    double zoom() const { return m_ops.viewport().zoom(); }
    void enterEditMode(const QString& id);
    QString editingNodeId() const { return m_ops.state().editingNodeId; }
    QSet<QString> multiSelection() const;
    const CanvasOperations& operations() const { return m_ops; }
    // A canvas-plane point in the canvas's own viewport coordinates.
    QPointF viewportPointOf(QPointF canvasPoint) const;
    // The open text-block dialog, if any.
    TextBlockDialog* textBlockDialog() const;
    int nodeItemCount() const { return int(m_nodeItems.size()); }
    // The key and node commands, the node clipboard and the style clipboard.
    CanvasCommands& commands() const { return *m_commands; }
    // The App's open-commands the palette lists after the canvas's own; read at each opening.
    void setOpenCommands(std::function<QList<CanvasOpenCommand>()> source);
    // The floating "Format" panel; null until first shown.
    FormatToolbar* formatToolbar() const { return m_formatToolbar; }
    FormatToolbarModel& formatToolbarModel() { return m_formatModel; }
    // The lines as last built, and the menu a line opens.
    const ConnectionVisuals& connections() const { return m_connections; }
    ConnectionMenu* connectionMenu() const { return m_connectionMenu; }

signals:
    void nodeSelected(const QString& id); // empty: none
    void selectionChanged(const QSet<QString>& ids);
    void linkNodeTapped(const QString& id);
    void testNodeTapped(const QString& id);
    void toggleLinkModeRequested();
    void toggleFocusModeRequested();
    void toggleTestModeRequested();
    void shortcutPaletteRequested();
    void tutorialAction(const QString& action, std::optional<QPointF> screenPosition);
    // Seams for the line menus and amend mode, which live elsewhere.
    void connectionMenuRequested(QPointF canvasPoint);
    void amendNodeTapped(const QString& id);
    void amendEmptySpaceTapped();
    // Short notices of the format panel ("Style copied").
    void messageShown(const QString& text);
    // "Error: ..." texts for a snack bar.
    void errorShown(const QString& message);
    // Command key + Shift + S and the palette: the format toolbar of the node to a corner.
    void toolbarSnapRequested(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    struct Press {
        enum class Target { none, empty, node, editor, doubleClick };
        Target target = Target::none;
        QString nodeId;
        NodeHit hit;
        QPoint startPos;
        QPoint lastPos;
        bool dragging = false;
        bool marquee = false;
    };
    void requestSync();
    void sync();
    void syncLinks(const std::vector<VisibleNode>& drawn, const std::vector<NodeItem*>& items,
                   const std::vector<bool>& lineShown);
    void removeNodeItem(NodeItem* item);
    NodeView makeView(const mindmap::MindMapNode& node, QPointF centre, int depth,
                      const std::array<bool, 4>& sidesWithChildren) const;
    void refreshNodes(const QStringList& ids);
    void syncEditor();
    void syncFormatToolbar();
    void applyViewport();
    void requestCanvasFocus(const QString& reason);
    QPointF canvasPointAt(QPoint viewportPos) const;
    // The topmost node entry under a viewport point.
    std::pair<NodeItem*, NodeHit> nodeAt(QPoint viewportPos) const;
    bool overEditor(QPoint viewportPos) const;
    void updateHover(QPoint viewportPos);
    void handleTap(const Press& press);
    void openTextBlockDialog(const QString& id);
    // Keys, clipboard, amend mode and the palette (mindmap_canvas_commands.cpp).
    void setUpCommands();
    void openPalette();
    QString sideOfParent(const QString& id) const;

    mindmap::MindMapService& m_service;
    CanvasOperations m_ops;
    QGraphicsScene* m_scene = nullptr;
    QHash<QString, NodeItem*> m_nodeItems;
    QHash<QString, LinkItem*> m_connectionLinks;
    QGraphicsRectItem* m_marquee = nullptr;
    LabelEditorItem* m_editor = nullptr;
    QPointer<TextBlockDialog> m_textBlockDialog;
    Press m_press;
    bool m_syncPending = false;
    quint64 m_generation = 0;
    bool m_farView = false; // node items paint directly instead of from their caches
    bool m_firstFocusDone = false;
    bool m_focusOnStart = true;
    bool m_isDocumentBlock = false;
    std::unique_ptr<CanvasCommands> m_commands;
    std::function<QList<CanvasOpenCommand>()> m_openCommands;
    FormatToolbarModel m_formatModel{m_ops};
    QGraphicsProxyWidget* m_formatProxy = nullptr;
    FormatToolbar* m_formatToolbar = nullptr;
    ConnectionVisuals m_connections;
    ConnectionMenu* m_connectionMenu = nullptr;
};

} // namespace tavora::mindmaps
