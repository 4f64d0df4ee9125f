#pragma once

// The floating "Format" panel beside a node, without widgets: where it stands, pinning,
// dragging and corner snapping, and its commands (style flags, colours, the style clipboard),
// which act on the multi-selection when it holds two or more nodes, else on the panel's node.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "canvas_operations.h"
#include "mindmap_canvas_look.h"

namespace tavora::mindmaps {

inline const QString kFormatToolbarTitle = QStringLiteral("Format");
inline const QString kNodeFillRow = QStringLiteral("Node Fill");
inline const QString kOutlineRow = QStringLiteral("Outline");
inline const QString kNodeStyleRow = QStringLiteral("Node Style");
inline const QString kCopyStyleLabel = QStringLiteral("Copy Style");
inline const QString kPasteStyleLabel = QStringLiteral("Paste Style");

using look::kFillPalette;
using look::kOutlinePalette;

// Canvas units: the panel scales with the zoom.
inline constexpr double kFormatToolbarWidth = 360.0;
inline constexpr double kFormatToolbarSnapHeight = 280.0;
inline constexpr double kFormatToolbarCornerMargin = 12.0;
inline constexpr double kFormatToolbarGap = 8.0;
// Beyond this many boxes in view the panel only looks for room beside its own node.
inline constexpr size_t kMaxBoxesBesideThePanel = 400;

// The top-left corner nearest `start` where a panel of `panel` size covers none of `boxes`,
// moving it only straight up or down (up on a tie), and keeping it inside `visible` when that
// is valid; none when no such place lies inside it.
std::optional<QPointF> panelPlaceClearOf(QPointF start, QSizeF panel,
                                         const std::vector<QRectF>& boxes, const QRectF& visible);

// The place nearest `start` clear of `boxes` and inside `visible` (when valid), in one of
// `columns` or beside any of `beside` (unless there are too many of them); none when there is
// no such place.
std::optional<QPointF> nearestPanelPlace(QPointF start, QSizeF panel, std::vector<double> columns,
                                         const std::vector<QRectF>& beside,
                                         const std::vector<QRectF>& boxes, const QRectF& visible);

// The drawn boxes of `map` but `except`'s that meet `visible` (all of them when it is not
// valid), each grown by its "+" buttons and a gap.
std::vector<QRectF> boxesAroundNodes(const mindmap::MindMapData& map, const QRectF& visible,
                                     const QString& except = QString());

class FormatToolbarModel {
public:
    explicit FormatToolbarModel(CanvasOperations& ops) : m_ops(ops) {}

    const mindmap::MindMapNode* node(const QString& nodeId) const
    {
        return m_ops.service().getNode(nodeId);
    }
    bool pinned() const { return m_ops.state().toolbarPinned; }
    void openTextBlock(const QString& nodeId) { m_ops.openTextBlock(nodeId); }

    // The node whose panel shows: the edited node first, else the toolbar's; empty: none.
    QString shownNodeId() const;
    // The nodes a command changes, in the multi-selection's order; missing ids left out.
    QStringList targets(const QString& nodeId) const;

    // Top-left corner of the panel on the canvas plane; none when the node is gone.
    std::optional<QPointF> position(const QString& nodeId) const;
    // The same, kept inside the visible part of the canvas: a panel beside a node near the
    // right edge opens on the node's left instead, and it slides up from the bottom edge; where
    // it would cover a node it moves up or down, on either side, to the nearest clear place. A
    // pinned or moved panel stays where it was put.
    std::optional<QPointF> positionInView(const QString& nodeId, QSizeF panel,
                                          const QRectF& visible) const;

    // Bold, italic, underline or strike ("b", "i", "u", "s").
    void applyFormat(const QString& nodeId, const QString& attr);
    // Either colour or both; one undo step per target whose style changes.
    void updateNodeStyle(const QString& nodeId, std::optional<QString> backgroundColor,
                         std::optional<QString> borderColor);
    // The message to show.
    QString copyStyle(const QString& nodeId);
    QString pasteStyle(const QString& nodeId);

    void togglePin(const QString& nodeId);
    void close();
    // The pointer's movement in viewport pixels.
    void drag(QPointF viewportDelta);
    // Pins the panel inside the visible corner farthest from the node.
    void snapToCorner(const QString& nodeId);

private:
    std::optional<QPointF> besideNode(const QString& nodeId) const;

    CanvasOperations& m_ops;
};

} // namespace tavora::mindmaps
