#pragma once

// Where a node's box and the handles around it stand on the canvas plane, which of them a node
// shows, what a point hits, and the few rules that read a node's style: colour texts, floating
// text nodes, label size, children by side, resizing. Widget-free.

#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps {

enum class Side { top, right, bottom, left }; // always handled in this order
inline constexpr std::array<Side, 4> kSides{Side::top, Side::right, Side::bottom, Side::left};
QString sideWord(Side side);
std::optional<Side> sideFromWord(QStringView word); // exact words only

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
inline constexpr std::array<Corner, 4> kCorners{Corner::topLeft, Corner::topRight,
                                                Corner::bottomLeft, Corner::bottomRight};

inline constexpr double kHandleSize = 20.0;
inline constexpr double kMarkerSize = 18.0;
inline constexpr double kDragHandleSize = 28.0;
inline constexpr double kResizeHandleSize = 12.0;
inline constexpr double kMinBoxWidth = 80.0;
inline constexpr double kMaxBoxWidth = 1200.0;
inline constexpr double kMinBoxHeight = 40.0;
inline constexpr double kMaxBoxHeight = 800.0;

// "transparent" in any case, "#AARRGGBB", "#RRGGBB..." (further characters ignored); anything
// else is light grey.
QRgb parseColor(QStringView text);

// No fill, no border: drawn as bare text.
bool isFloatingText(const mindmap::NodeStyle& style);

// A style's box size, with the default size for sizes a document got wrong.
QSizeF boxSize(const mindmap::NodeStyle& style);

// The label's point size from the box alone, 10..32.
double optimalFontSize(int textLength, double width, double height);

// Existing children by side: the child's direction word, else its index in the list mod 4.
using ChildrenBySide = std::array<QStringList, 4>;
ChildrenBySide groupChildrenBySide(const mindmap::MindMapNode& node, const mindmap::NodeMap& nodes);

// Top-left corners in canvas units, (cx, cy) the box centre.
QRectF sideHandleRect(Side side, QPointF centre, QSizeF box); // fold handles and "+" buttons
QRectF textBlockMarkerRect(QPointF centre, QSizeF box);
QRectF dragHandleRect(QPointF centre, QSizeF box);
QRectF resizeHandleRect(Corner corner, QPointF centre, QSizeF box);

struct ResizeResult {
    QSizeF size;
    QPointF centreShift; // keeps the opposite corner in place
};
// (dx, dy) in canvas units from the handle's drag; sizes kept within the box limits.
ResizeResult resizeBy(Corner corner, QSizeF box, QPointF delta);

// What a node shows around its box, from the canvas state.
struct NodeDecor {
    bool floating = false;
    bool resizeHandles = false;
    bool dragHandle = false;
    std::array<bool, 4> foldHandles{}; // by side
    std::array<bool, 4> folded{};      // by side
    bool textBlockMarker = false;
    bool plusButtons = false;
    bool operator==(const NodeDecor&) const = default;
};
struct NodeDecorInput {
    int depth = 0;
    bool selected = false;
    bool hovered = false;
    bool toolbarNode = false;
    bool activeTextNode = false;
    bool foldTarget = false;
};
NodeDecor nodeDecor(const mindmap::MindMapNode& node, const ChildrenBySide& children,
                    const NodeDecorInput& input);
// The same from which sides hold children.
NodeDecor nodeDecor(const mindmap::MindMapNode& node, const std::array<bool, 4>& sidesWithChildren,
                    const NodeDecorInput& input);

enum class HitKind { none, box, resizeHandle, dragHandle, foldHandle, textBlockMarker, plusButton };
struct NodeHit {
    HitKind kind = HitKind::none;
    Side side = Side::top;
    Corner corner = Corner::topLeft;
    bool operator==(const NodeHit&) const = default;
};
// The topmost entry of one node under a canvas point: "+" buttons, the marker, fold handles,
// the drag handle, then the box (its resize handles only where they overlap it).
NodeHit hitTestNode(const NodeDecor& decor, QPointF centre, QSizeF box, QPointF point);

// Everything a node's entries may cover, for the scene's index.
QRectF nodeEntriesBounds(QPointF centre, QSizeF box);

// One node of the drawn tree: root first, depth first, sides in order, folded sides and missing
// ids left out. `centre` is on the canvas plane.
struct VisibleNode {
    const mindmap::MindMapNode* node = nullptr;
    QString parentId;
    int parentIndex = -1;    // the parent's place in the walk's list
    Side side = Side::right; // its side of the parent
    std::array<bool, 4> sidesWithChildren{};
    int depth = 0;
    QPointF centre;
};
std::vector<VisibleNode> walkDrawnTree(const mindmap::MindMapData& map);
// Every node reachable from the root, folded ones too, each before its children and children
// in list order (the marquee's order); `side` is left at its default.
std::vector<VisibleNode> walkWholeTree(const mindmap::MindMapData& map);

} // namespace tavora::mindmaps
