/*
 * Decides where nodes stand, both when one is added and when the whole map is laid out again.
 * Adding links the node first, places it on the requested side of its parent, then spreads the
 * siblings on that side around the parent, moving whole branches along. Organising groups the
 * root's children by side, measures each branch from the leaves up and assigns coordinates from
 * the root down. Positions are absolute box centres; a node lacking either coordinate stands where
 * its nearest fully placed ancestor does.
 */
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmap {

namespace {

constexpr double kRecentreTolerance = 0.01;
// Boxes beyond this would only make positions overflow; a real node is far smaller.
constexpr double kMaxBoxSize = 1e6;

const QString kTop = QStringLiteral("top");
const QString kRight = QStringLiteral("right");
const QString kBottom = QStringLiteral("bottom");
const QString kLeft = QStringLiteral("left");

bool stacksVertically(const QString& side)
{
    return side == kRight || side == kLeft;
}

// NaN and infinity give the fallback, anything else is clamped: -5 becomes 0 and 1e300 becomes
// 1e6.
double boxSize(double value, double fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, 0.0, kMaxBoxSize);
}
double widthOf(const MindMapNode& node)
{
    return boxSize(node.style.width, 150.0);
}
double heightOf(const MindMapNode& node)
{
    return boxSize(node.style.height, 50.0);
}
double stackSizeOf(const MindMapNode& node, const QString& side)
{
    return stacksVertically(side) ? heightOf(node) : widthOf(node);
}

// The side that children of `parentId` without a direction word of their own take. For a
// child of the root it depends on the child's index, so the root answers none here.
std::optional<QString> inheritedSide(const MindMapData& map, const QString& parentId)
{
    const MindMapNode* current = map.node(parentId);
    if (!current || !current->parentId)
        return std::nullopt;
    // Bounded by the node count: a parent chain that loops still ends.
    for (int steps = map.nodeCount(); steps > 0; --steps) {
        // Stops at the first-level ancestor, the node whose parent is the root. Its word decides
        // for the branch; words on the nodes in between are not consulted.
        if (!current->parentId || *current->parentId == kRootId)
            break;
        const MindMapNode* up = map.node(*current->parentId);
        if (!up)
            break;
        current = up;
    }
    return isDirectionWord(current->notes) ? current->notes : kRight;
}

// Index 0 is top, 1 right, 2 bottom and 3 left, then it repeats, so index 5 is right again.
const QString& rootFallbackSide(qsizetype index)
{
    static const std::array<const QString*, 4> order{&kTop, &kRight, &kBottom, &kLeft};
    return *order[size_t(index % 4)];
}

// The parent's children on one side, in their order.
QStringList childrenOnSide(const MindMapData& map, const QString& parentId, const QString& side)
{
    QStringList out;
    const MindMapNode* parent = map.node(parentId);
    if (!parent)
        return out;
    const std::optional<QString> inherited = inheritedSide(map, parentId);
    // The index runs over the raw child list, so an id without a node still uses up a turn in the
    // root's fallback order.
    for (qsizetype i = 0; i < parent->childrenIds.size(); ++i) {
        const QString& id = parent->childrenIds[i];
        const MindMapNode* child = map.node(id);
        if (!child)
            continue;
        const QString& childSide = isDirectionWord(child->notes) ? child->notes
                                   : inherited                   ? *inherited
                                                                 : rootFallbackSide(i);
        if (childSide == side)
            out.append(id);
    }
    return out;
}

// Climbs until a node has both coordinates; one alone is ignored. The step bound ends a looping
// parent chain, and an unknown id or a chain with nothing placed gives the origin.
QPointF absolutePosition(const MindMapData& map, const QString& id)
{
    const MindMapNode* node = map.node(id);
    for (int steps = map.nodeCount(); node && steps > 0; --steps) {
        if (node->xPosition && node->yPosition)
            return {*node->xPosition, *node->yPosition};
        if (!node->parentId)
            break;
        node = map.node(*node->parentId);
    }
    return {0.0, 0.0};
}

void shiftSubtree(MindMapData& map, const QString& id, double dx, double dy)
{
    QSet<QString> seen{id};
    QStringList stack{id};
    while (!stack.isEmpty()) {
        MindMapNode* node = map.node(stack.takeLast());
        if (!node)
            continue;
        // Just the axis that moves is written. recentreSide passes one non-zero delta, so a node
        // without a position gains a single coordinate from the call and goes on inheriting its
        // ancestor's place.
        if (dx != 0.0)
            node->xPosition = node->xPosition.value_or(0.0) + dx;
        if (dy != 0.0)
            node->yPosition = node->yPosition.value_or(0.0) + dy;
        for (const QString& child : node->childrenIds) {
            if (!seen.contains(child)) {
                seen.insert(child);
                stack.append(child);
            }
        }
    }
}

// The node must already be in the map and in its parent's child list: the sibling lookup needs the
// link and the final write needs the node. A first child stands in line with the parent, a later
// one a fixed step past the previous sibling. An unknown side matches neither branch and leaves
// the node on the parent.
void positionOnSide(MindMapData& map, const QString& nodeId, const QString& parentId,
                    const QString& side)
{
    const QPointF parentAt = absolutePosition(map, parentId);
    const QStringList siblings = childrenOnSide(map, parentId, side);
    const qsizetype at = siblings.lastIndexOf(nodeId);
    const MindMapNode* previous = at >= 1 ? map.node(siblings[at - 1]) : nullptr;
    double x = parentAt.x();
    double y = parentAt.y();
    if (side == kRight || side == kLeft) {
        x += side == kRight ? kFirstChildDistance : -kFirstChildDistance;
        if (previous)
            y = previous->yPosition.value_or(0.0) + kSiblingStepSide;
    } else if (side == kTop || side == kBottom) {
        y += side == kBottom ? kFirstChildDistance : -kFirstChildDistance;
        if (previous)
            x = previous->xPosition.value_or(0.0) + kSiblingStepTopBottom;
    }
    MindMapNode* node = map.node(nodeId);
    node->xPosition = x;
    node->yPosition = y;
}

// Spreads the side's children evenly along its stacking axis, centred on the parent. The
// parent's coordinate is where it stands, inherited or its own, as for placing.
void recentreSide(MindMapData& map, const QString& parentId, const QString& side)
{
    if (!isDirectionWord(side))
        return;
    const QStringList siblings = childrenOnSide(map, parentId, side);
    // A lone child stays where it is, even if that is off the parent's axis.
    if (siblings.size() < 2)
        return;
    const bool vertical = stacksVertically(side);
    // Gaps lie between the boxes, not outside them. With two boxes 50 high, a gap of 20 and the
    // parent at 0, the total is 120 and the start -60, which puts the centres at -35 and 35.
    double total = kSiblingGap * double(siblings.size() - 1);
    for (const QString& id : siblings)
        total += stackSizeOf(*map.node(id), side);
    const QPointF parentAt = absolutePosition(map, parentId);
    double start = (vertical ? parentAt.y() : parentAt.x()) - total / 2;
    for (const QString& id : siblings) {
        const MindMapNode& child = *map.node(id);
        const double size = stackSizeOf(child, side);
        // A missing coordinate counts as 0 here and in shiftSubtree alike, so shifting by delta
        // lands the child on its slot.
        const double own = (vertical ? child.yPosition : child.xPosition).value_or(0.0);
        const double delta = start + size / 2 - own;
        if (std::abs(delta) > kRecentreTolerance)
            shiftSubtree(map, id, vertical ? 0.0 : delta, vertical ? delta : 0.0);
        start += size + kSiblingGap;
    }
}

// The Organise layout over the tree as the child lists give it, each node taken once.
class Organiser {
public:
    // With the root marked as seen, a child list that names it cannot pull it into a branch.
    explicit Organiser(MindMapData& map) : m_map(map) { m_seen.insert(kRootId); }

    // The seen set lasts across calls, so a node reachable from two sides belongs to the one laid
    // out first. This side's ids are all claimed before the first is measured; otherwise a branch
    // listing one of them as a child could take it over.
    void layOutSide(const QStringList& ids, const QString& side)
    {
        QStringList taken;
        for (const QString& id : ids) {
            if (m_map.contains(id) && !m_seen.contains(id)) {
                m_seen.insert(id);
                taken.append(id);
            }
        }
        for (const QString& id : std::as_const(taken))
            measure(id, side);
        // Replaces the root's list from the previous side, so branch() sees this side's children
        // alone.
        m_children.insert(kRootId, taken);
        branch(kRootId, side);
    }

private:
    // Span of every node below `top`, children before parents, without recursion.
    void measure(const QString& top, const QString& side)
    {
        struct Frame {
            QString id;
            bool expanded = false;
        };
        QList<Frame> stack{{top, false}};
        while (!stack.isEmpty()) {
            // A frame is handled twice: first to claim and push its children, then, once they are
            // gone from the stack, to add up their spans.
            Frame& frame = stack.last();
            const MindMapNode& node = *m_map.node(frame.id);
            if (!frame.expanded) {
                frame.expanded = true;
                QStringList kids;
                for (const QString& child : node.childrenIds) {
                    if (m_map.contains(child) && !m_seen.contains(child)) {
                        m_seen.insert(child);
                        kids.append(child);
                    }
                }
                const QString id = frame.id; // the append below may move the frame
                for (qsizetype i = kids.size() - 1; i >= 0; --i)
                    stack.append({kids[i], false});
                m_children.insert(id, std::move(kids));
                continue;
            }
            const double own = stackSizeOf(node, side) + kSiblingGap;
            double sum = 0.0;
            const QStringList& kids = m_children[frame.id];
            for (const QString& child : kids)
                sum += m_span.value(child);
            // A branch takes at least the room of its own box, and more if its children need it.
            // Two leaves 50 high with a gap of 20 have spans of 70, so their equally high parent
            // gets 140.
            m_span.insert(frame.id, kids.isEmpty() ? own : std::max(own, sum));
            stack.removeLast();
        }
    }

    // Works from the root outward, since children are placed from their parent's finished
    // coordinates. One side holds for the whole branch, so direction words on deeper nodes have no
    // effect here.
    void branch(const QString& top, const QString& side)
    {
        const bool vertical = stacksVertically(side);
        const double sign = side == kRight || side == kBottom ? 1.0 : -1.0;
        QStringList parents{top};
        while (!parents.isEmpty()) {
            const QString parentId = parents.takeLast();
            const QStringList& ids = m_children[parentId];
            const MindMapNode parent = *m_map.node(parentId);
            double total = 0.0;
            for (const QString& id : ids)
                total += m_span.value(id);
            double start =
                (vertical ? parent.yPosition : parent.xPosition).value_or(0.0) - total / 2;
            for (const QString& id : ids) {
                MindMapNode& node = *m_map.node(id);
                const double span = m_span.value(id);
                if (vertical) {
                    node.xPosition =
                        parent.xPosition.value_or(0.0) +
                        sign * (widthOf(parent) / 2 + kOrganiseMargin + widthOf(node) / 2);
                    // The node stands in the middle of its span: spans of 140 and 70 around 0
                    // start at -105 and 35 and give centres at -35 and 70.
                    node.yPosition = start + span / 2;
                } else {
                    node.xPosition = start + span / 2;
                    node.yPosition =
                        parent.yPosition.value_or(0.0) +
                        sign * (heightOf(parent) / 2 + kOrganiseMargin + heightOf(node) / 2);
                }
                if (!m_children.value(id).isEmpty())
                    parents.append(id);
                start += span;
            }
        }
    }

    MindMapData& m_map;
    QSet<QString> m_seen;
    QHash<QString, QStringList> m_children;
    QHash<QString, double> m_span;
};

} // namespace

NodeStyle toNodeStyle(const MindMapStyle& theme)
{
    NodeStyle style;
    style.backgroundColor = theme.backgroundColor;
    style.textColor = theme.textColor;
    style.borderColor = theme.primaryColor;
    style.borderWidth = 2.0;
    style.fontSize = 14.0;
    style.fontFamily = QStringLiteral("Roboto");
    style.shape = NodeShape::roundedRectangle;
    style.width = 150.0;
    style.height = 50.0;
    style.opacity = 1.0;
    return style;
}

std::optional<MindMapNode> MindMapService::addNode(const QString& label, const QString& parentId,
                                                   const QString& emoji, const AddOptions& options)
{
    m_lastError.clear();
    record();
    MindMapNode* parent = mutableNode(parentId);
    if (!parent) {
        m_lastError = QStringLiteral("Parent node not found: ") + parentId;
        return std::nullopt;
    }
    MindMapNode node;
    node.label = label;
    node.emoji = emoji;
    node.parentId = parentId;
    node.style = options.style ? *options.style : toNodeStyle(m_data.defaultStyle);
    node.tags = options.tags;
    if (options.direction)
        node.notes = *options.direction;
    // Kept because the node is moved into the map below; from then on it is looked up by this id.
    const QString id = node.id;
    const Timestamp stamp = Timestamp::systemNow();
    parent->childrenIds.append(id);
    parent->modifiedAt = stamp;
    m_data.insertNode(std::move(node));
    if (options.direction) {
        positionOnSide(m_data, id, parentId, *options.direction);
        recentreSide(m_data, parentId, *options.direction);
    }
    // An explicit position overrides the side's placement for this node, while its siblings keep
    // the room made for it. It is ignored as a whole if either coordinate is not finite.
    if (options.position && std::isfinite(options.position->x()) &&
        std::isfinite(options.position->y())) {
        MindMapNode* added = m_data.node(id);
        added->xPosition = options.position->x();
        added->yPosition = options.position->y();
    }
    m_data.modifiedAt = stamp;
    markChanged();
    if (options.hideTreeLine.value_or(false)) {
        // Part of this one step, not a step of its own.
        const UndoRecording was = std::exchange(m_recording, UndoRecording::off);
        hideTreeConnection(parentId, id);
        m_recording = was;
    }
    return *m_data.node(id);
}

QPointF MindMapService::getNodeAbsolutePosition(const QString& id) const
{
    return absolutePosition(m_data, id);
}

void MindMapService::organiseLayout()
{
    m_lastError.clear();
    record();
    MindMapNode* root = mutableNode(kRootId);
    if (!root)
        return;
    root->xPosition = 0.0;
    root->yPosition = 0.0;

    // Organise's own order of fallback sides, unlike placement's, starts on the right.
    static const std::array<const QString*, 4> order{&kRight, &kLeft, &kTop, &kBottom};
    std::array<QStringList, 4> groups;
    const QStringList children = root->childrenIds;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const MindMapNode* child = m_data.node(children[i]);
        if (!child)
            continue;
        // The index decides unless the notes hold one of the four words: child 4 goes right
        // without a word, but to the top if its notes say so.
        size_t side = size_t(i % 4);
        for (size_t s = 0; s < order.size(); ++s)
            if (child->notes == *order[s])
                side = s;
        groups[side].append(children[i]);
    }
    // One organiser serves all sides, as its seen set must span them. Nodes that the child lists
    // do not reach keep their positions.
    Organiser organiser(m_data);
    for (size_t s = 0; s < order.size(); ++s)
        if (!groups[s].isEmpty())
            organiser.layOutSide(groups[s], *order[s]);
    m_data.modifiedAt = Timestamp::systemNow();
    markChanged();
}

} // namespace tavora::mindmap
