/*
 * Computes where a node's box and handles lie, which handles show, and what a point hits, all as
 * functions without shared state. Drawing starts from walkDrawnTree, which lists the unfolded
 * nodes with their centres and the sides that hold children; nodeDecor turns those sides and the
 * canvas state into the visible entries, and hitTestNode tests a point against them using the same
 * rectangle functions. Child sides come from one helper, so the walk and groupChildrenBySide
 * agree. The walks return pointers into the map, so their lists are valid only while its nodes
 * stay in place.
 */
#include "node_box_geometry.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "canvas_viewport.h"
#include "mindmap_canvas_look.h"

namespace tavora::mindmaps {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::NodeMap;
using mindmap::NodeStyle;

// These words are also the keys of a node's foldedDirections and the values looked for in a
// child's notes, so changing one would lose the folds and sides stored under it. A value outside
// the enum gives an empty string.
QString sideWord(Side side)
{
    switch (side) {
    case Side::top:
        return QStringLiteral("top");
    case Side::right:
        return QStringLiteral("right");
    case Side::bottom:
        return QStringLiteral("bottom");
    case Side::left:
        return QStringLiteral("left");
    }
    return {};
}

// Compares against sideWord itself, so the two directions cannot drift apart. The comparison is
// case-sensitive: "left" is a side, "Left" is not.
std::optional<Side> sideFromWord(QStringView word)
{
    for (Side side : kSides)
        if (word == sideWord(side))
            return side;
    return std::nullopt;
}

QRgb parseColor(QStringView text)
{
    if (text.compare(QLatin1String(look::kTransparentText), Qt::CaseInsensitive) == 0)
        return 0x00000000;
    // toUInt would also take a sign or blanks: every digit must be a hexadecimal one.
    const auto hex = [](QStringView digits, QRgb& out) {
        const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
        bool ok = false;
        out = QRgb(digits.toUInt(&ok, 16));
        return allHex && ok;
    };
    // The length picks the form. Exactly nine characters are read as eight digits with alpha first
    // and are not tried again as six, so "#1E88E5zz" is unreadable while "#00ff00 and more" is
    // green. The shorter form gets full alpha: "#FF0000" becomes 0xFFFF0000.
    QRgb value = 0;
    if (text.size() == 9)
        return hex(text.mid(1, 8), value) ? value : look::kUnreadableColour;
    if (text.size() >= 7 && hex(text.mid(1, 6), value))
        return value | (255u << 24);
    return look::kUnreadableColour;
}

// All three conditions must hold. The colours are compared as text, so a colour with zero alpha
// written as "#00000000" does not make a node floating.
bool isFloatingText(const NodeStyle& style)
{
    const QLatin1String transparent(look::kTransparentText);
    return style.backgroundColor.compare(transparent, Qt::CaseInsensitive) == 0 &&
           style.borderColor.compare(transparent, Qt::CaseInsensitive) == 0 &&
           style.borderWidth == 0;
}

QSizeF boxSize(const NodeStyle& style)
{
    // Width and height are judged separately: NaN, infinity, zero or a negative value in one takes
    // the default for that one and leaves the other as given.
    const NodeStyle defaults;
    // A box larger than the plane is drawn at the plane's size.
    const auto usable = [](double v, double fallback) {
        return std::isfinite(v) && v > 0 ? std::min(v, kCanvasSize) : fallback;
    };
    return {usable(style.width, defaults.width), usable(style.height, defaults.height)};
}

double optimalFontSize(int textLength, double width, double height)
{
    // Starts from 40% of the height left after 24 units of padding, then shrinks if the text, at
    // half the size per character, is wider than the padded width. For 25 characters in 150 x 50
    // the size is 10.4 and the estimate 130 against 126, so it becomes 10.4 * 126 / 130 * 0.9,
    // about 9.07, and is raised to 10.
    double size = (height - 24) * 0.4;
    if (textLength > 0) {
        const double estimate = textLength * size * 0.5;
        // A height of 24 or less makes the size, and so the estimate, zero or negative; the second
        // condition keeps it out of the division.
        if (width - 24 < estimate && estimate > 0)
            size = size * ((width - 24) / estimate) * 0.9;
    }
    // std::clamp hands NaN back unchanged, so values that are not finite have to be replaced
    // before it.
    if (!std::isfinite(size))
        size = 10;
    return std::clamp(size, 10.0, 32.0);
}

namespace {

using ChildNodesBySide = std::array<std::vector<const MindMapNode*>, 4>;

ChildNodesBySide childNodesBySide(const MindMapNode& node, const NodeMap& nodes)
{
    ChildNodesBySide groups;
    // Child lists are repaired to hold each id once; repeats are still found (by record, which
    // hashes cheaply) so that a list made by hand cannot make this quadratic.
    const QStringList& ids = node.childrenIds;
    // Up to eight ids are compared pairwise, 28 comparisons at worst, which avoids filling a hash
    // for common short lists. Both branches must yield the same `first`, or a node's sides would
    // change with the length of its list.
    const bool longList = ids.size() > 8;
    QHash<const MindMapNode*, int> firstIndex;
    for (int index = 0; index < ids.size(); ++index) {
        // A missing id is skipped but still uses up its index, so the children after it stay on
        // their sides: with the first id missing, the second child still goes to the right.
        const MindMapNode* child = nodes.find(ids[index]);
        if (!child)
            continue;
        // The first occurrence decides a repeated id's side.
        int first = index;
        if (longList) {
            const auto seen = firstIndex.constFind(child);
            if (seen != firstIndex.constEnd())
                first = *seen;
            else
                firstIndex.insert(child, index);
        } else {
            for (int earlier = 0; earlier < index; ++earlier)
                if (ids[earlier] == ids[index]) {
                    first = earlier;
                    break;
                }
        }
        // A side word in the notes wins over the index. Otherwise the index mod 4 picks the side
        // in enum order, so index 5 gives 1, the right. The groups are indexed by the enum's
        // values, which therefore must stay 0 to 3 in the order of kSides.
        const std::optional<Side> side = sideFromWord(child->notes);
        groups[size_t(side ? int(*side) : first % 4)].push_back(child);
    }
    return groups;
}

} // namespace

// Keeps the list order within each side. Missing ids are gone from the result, while an id listed
// twice appears twice, both times on the side of its first place.
ChildrenBySide groupChildrenBySide(const MindMapNode& node, const NodeMap& nodes)
{
    ChildrenBySide groups;
    const ChildNodesBySide children = childNodesBySide(node, nodes);
    for (size_t k = 0; k < children.size(); ++k)
        for (const MindMapNode* child : children[k])
            groups[k].append(child->id);
    return groups;
}

// The square is centred on the middle of the side's edge, so half of it lies outside the box. For
// a 150 x 50 box at (2500, 2500) the right handle starts at (2565, 2490).
QRectF sideHandleRect(Side side, QPointF c, QSizeF box)
{
    const double w = box.width();
    const double h = box.height();
    const double half = kHandleSize / 2;
    QPointF topLeft;
    switch (side) {
    case Side::top:
        topLeft = {c.x() - half, c.y() - h / 2 - half};
        break;
    case Side::right:
        topLeft = {c.x() + w / 2 - half, c.y() - half};
        break;
    case Side::bottom:
        topLeft = {c.x() - half, c.y() + h / 2 - half};
        break;
    case Side::left:
        topLeft = {c.x() - w / 2 - half, c.y() - half};
        break;
    }
    return {topLeft, QSizeF(kHandleSize, kHandleSize)};
}

// Starts 14 units inside the bottom right corner and is 18 wide, so it reaches 4 units past the
// box on both axes.
QRectF textBlockMarkerRect(QPointF c, QSizeF box)
{
    return {QPointF(c.x() + box.width() / 2 - 14, c.y() + box.height() / 2 - 14),
            QSizeF(kMarkerSize, kMarkerSize)};
}

// Hangs 2 units below the bottom edge, centred. For a box 50 high at y 2500 it covers y from 2527
// to 2555.
QRectF dragHandleRect(QPointF c, QSizeF box)
{
    return {QPointF(c.x() - kDragHandleSize / 2, c.y() + box.height() / 2 + 2),
            QSizeF(kDragHandleSize, kDragHandleSize)};
}

// Centred on the corner itself, so just a quarter of the square overlaps the box.
QRectF resizeHandleRect(Corner corner, QPointF c, QSizeF box)
{
    const QPointF boxTopLeft(c.x() - box.width() / 2, c.y() - box.height() / 2);
    const double half = kResizeHandleSize / 2;
    const bool right = corner == Corner::topRight || corner == Corner::bottomRight;
    const bool bottom = corner == Corner::bottomLeft || corner == Corner::bottomRight;
    const QPointF at =
        boxTopLeft + QPointF((right ? box.width() : 0) - half, (bottom ? box.height() : 0) - half);
    return {at, QSizeF(kResizeHandleSize, kResizeHandleSize)};
}

ResizeResult resizeBy(Corner corner, QSizeF box, QPointF delta)
{
    const double w = box.width();
    const double h = box.height();
    // NaN would pass through the clamps below and spoil the size, so a delta that is not finite
    // counts as no movement on that axis.
    const double dx = std::isfinite(delta.x()) ? delta.x() : 0;
    const double dy = std::isfinite(delta.y()) ? delta.y() : 0;
    const bool right = corner == Corner::topRight || corner == Corner::bottomRight;
    const bool bottom = corner == Corner::bottomLeft || corner == Corner::bottomRight;
    // A handle on the left or top moves against the size: dragging it right or down makes the box
    // smaller.
    const double w2 = std::clamp(right ? w + dx : w - dx, kMinBoxWidth, kMaxBoxWidth);
    const double h2 = std::clamp(bottom ? h + dy : h - dy, kMinBoxHeight, kMaxBoxHeight);
    // The centre moves by half of the change that remains after clamping, not half of the drag;
    // otherwise the opposite corner would slide once a limit is reached. Dragging topLeft of 150 x
    // 50 by (30, 20) gives 120 x 40, since 30 is below the minimum height, and a shift of (15, 5).
    const QPointF shift(right ? (w2 - w) / 2 : (w - w2) / 2, bottom ? (h2 - h) / 2 : (h - h2) / 2);
    return {QSizeF(w2, h2), shift};
}

NodeDecor nodeDecor(const MindMapNode& node, const ChildrenBySide& children,
                    const NodeDecorInput& in)
{
    std::array<bool, 4> sides{};
    for (size_t k = 0; k < sides.size(); ++k)
        sides[k] = !children[k].isEmpty();
    return nodeDecor(node, sides, in);
}

NodeDecor nodeDecor(const MindMapNode& node, const std::array<bool, 4>& sidesWithChildren,
                    const NodeDecorInput& in)
{
    NodeDecor decor;
    decor.floating = isFloatingText(node.style);
    decor.resizeHandles = in.selected;
    // Filled in before the floating return, so a floating node reports its folded sides too. A
    // side without an entry counts as open.
    for (Side side : kSides) {
        const bool* folded = node.foldedDirections.find(sideWord(side));
        decor.folded[size_t(side)] = folded && *folded;
    }
    // A floating node can show the drag handle and, when selected, the resize handles set above;
    // everything further down belongs to nodes with a box.
    if (decor.floating) {
        decor.dragHandle = in.hovered || in.selected || in.toolbarNode || in.activeTextNode;
        return decor;
    }
    for (Side side : kSides) {
        const size_t k = size_t(side);
        // A side without children gets no handle even if marked folded. A folded side with
        // children keeps its handle with no hover or selection, since it would otherwise give no
        // sign of the hidden branch.
        if (sidesWithChildren[k])
            decor.foldHandles[k] =
                in.selected || in.hovered || in.toolbarNode || in.foldTarget || decor.folded[k];
    }
    decor.textBlockMarker = !node.textBlock.isEmpty();
    decor.plusButtons = in.depth == 0 || in.selected || in.toolbarNode;
    return decor;
}

namespace {

// The handles are drawn as circles: a press in the corners of their squares misses them.
bool withinCircle(const QRectF& square, QPointF point)
{
    // Compares squared distances, edge included. With radius 10, an offset of (7, 7) gives 98
    // against 100 and hits, while (8, 8) gives 128 and misses.
    const QPointF d = point - square.center();
    const double r = square.width() / 2;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

} // namespace

NodeHit hitTestNode(const NodeDecor& decor, QPointF c, QSizeF box, QPointF point)
{
    // Plus buttons and fold handles share the same rectangles, so this order is what decides
    // between them: while the buttons show, a press there is never a fold.
    if (decor.plusButtons)
        for (Side side : kSides)
            if (withinCircle(sideHandleRect(side, c, box), point))
                return {HitKind::plusButton, side};
    if (decor.textBlockMarker && withinCircle(textBlockMarkerRect(c, box), point))
        return {HitKind::textBlockMarker};
    for (Side side : kSides)
        if (decor.foldHandles[size_t(side)] && withinCircle(sideHandleRect(side, c, box), point))
            return {HitKind::foldHandle, side};
    if (decor.dragHandle && withinCircle(dragHandleRect(c, box), point))
        return {HitKind::dragHandle};
    const QRectF boxRect(c.x() - box.width() / 2, c.y() - box.height() / 2, box.width(),
                         box.height());
    // Leaving here for points outside the box is what limits the resize handles to the part that
    // overlaps it. The entries tested above reach beyond the box and so must come first.
    if (!boxRect.contains(point))
        return {};
    if (decor.resizeHandles)
        for (Corner corner : kCorners)
            if (withinCircle(resizeHandleRect(corner, c, box), point))
                return {HitKind::resizeHandle, Side::top, corner};
    return {HitKind::box};
}

QRectF nodeEntriesBounds(QPointF c, QSizeF box)
{
    // Side handles stick out 10 units and the drag handle reaches 30 below; the marker and resize
    // handles stay within that. A 150 x 50 box at (2500, 2500) gives x 2415 to 2585 and y 2465 to
    // 2555. The min and max matter for boxes narrower than 8 units, where the drag handle is wider
    // than the box with its side handles.
    const double w = box.width();
    const double h = box.height();
    const double left = c.x() - w / 2 - kHandleSize / 2;
    const double top = c.y() - h / 2 - kHandleSize / 2;
    const double right = c.x() + w / 2 + kHandleSize / 2;
    const double bottom = c.y() + h / 2 + 2 + kDragHandleSize;
    return QRectF(QPointF(std::min(left, c.x() - kDragHandleSize / 2), top),
                  QPointF(std::max(right, c.x() + kDragHandleSize / 2), bottom));
}

namespace {

// Both coordinates must be present and finite; half a position is ignored. Own positions are in
// map units and get converted, while the parent's centre is already on the canvas plane and must
// not be converted again.
QPointF ownOrInherited(const MindMapNode& node, QPointF parentCentre)
{
    if (node.xPosition && node.yPosition && std::isfinite(*node.xPosition) &&
        std::isfinite(*node.yPosition))
        return mapToCanvas(QPointF(*node.xPosition, *node.yPosition));
    return parentCentre;
}

} // namespace

std::vector<VisibleNode> walkDrawnTree(const MindMapData& map)
{
    std::vector<VisibleNode> out;
    const size_t limit = size_t(map.nodeCount());
    out.reserve(limit);
    const NodeMap& nodes = map.nodesMap();
    // The map's tree is repaired when read, so each node is met once; the limit still ends
    // the walk should a list name a node twice.
    std::vector<VisibleNode> stack;
    const MindMapNode& root = map.rootNode();
    // The root has no parent, hence index -1; its side is just a filler. If it has no position it
    // stands at the map's origin.
    stack.push_back({&root, {}, -1, Side::right, {}, 0, ownOrInherited(root, mapToCanvas({0, 0}))});
    std::vector<VisibleNode> children;
    while (!stack.empty() && out.size() < limit) {
        VisibleNode current = stack.back();
        stack.pop_back();
        // The sides are recorded before folding is looked at, so a folded side still counts as
        // holding children and nodeDecor can give it a handle.
        const ChildNodesBySide groups = childNodesBySide(*current.node, nodes);
        for (size_t k = 0; k < groups.size(); ++k)
            current.sidesWithChildren[k] = !groups[k].empty();
        // The place is taken before the node is appended, and children are pushed later, so a
        // parentIndex points to an earlier entry of the list.
        const int index = int(out.size());
        out.push_back(current);
        children.clear();
        for (Side side : kSides) {
            // Skipping the side keeps its children off the stack, which hides their whole subtrees
            // as well.
            const bool* folded = current.node->foldedDirections.find(sideWord(side));
            if (folded && *folded)
                continue;
            for (const MindMapNode* child : groups[size_t(side)])
                children.push_back({child,
                                    current.node->id,
                                    index,
                                    side,
                                    {},
                                    current.depth + 1,
                                    ownOrInherited(*child, current.centre)});
        }
        // Pushed in reverse so that the first child is popped first and its branch is finished
        // before the next child starts.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// Uses a set of visited ids where the drawn walk uses a count, so a repeated id is listed once and
// a cycle ends. Folds are not consulted, and sidesWithChildren stays all false.
std::vector<VisibleNode> walkWholeTree(const MindMapData& map)
{
    std::vector<VisibleNode> out;
    out.reserve(size_t(map.nodeCount()));
    const NodeMap& nodes = map.nodesMap();
    QSet<QString> seen;
    seen.reserve(map.nodeCount());
    std::vector<VisibleNode> stack;
    const MindMapNode& root = map.rootNode();
    stack.push_back({&root, {}, -1, Side::right, {}, 0, ownOrInherited(root, mapToCanvas({0, 0}))});
    while (!stack.empty()) {
        VisibleNode current = stack.back();
        stack.pop_back();
        // Checked when popped, not when pushed: an id may wait on the stack several times, and the
        // entry reached first in depth-first order decides its parent and depth.
        if (seen.contains(current.node->id))
            continue;
        seen.insert(current.node->id);
        const int index = int(out.size());
        out.push_back(current);
        const QStringList& ids = current.node->childrenIds;
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (const MindMapNode* child = nodes.find(*it))
                stack.push_back({child,
                                 current.node->id,
                                 index,
                                 Side::right,
                                 {},
                                 current.depth + 1,
                                 ownOrInherited(*child, current.centre)});
    }
    return out;
}

} // namespace tavora::mindmaps
