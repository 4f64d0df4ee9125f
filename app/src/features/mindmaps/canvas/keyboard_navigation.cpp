/*
 * Works out arrow moves, the side of a node relative to its parent and fold toggles by reading the
 * map through MindMapService; nothing here changes it or keeps state between calls. An arrow move
 * first gathers candidates by their notes and family ties, then lets their positions decide
 * through navigationScore. A fold toggle returns a complete new set of entries, which takes effect
 * only once the caller stores it.
 */
#include "keyboard_navigation.h"

#include <QStringList>

#include "node_box_geometry.h"

namespace tavora::mindmaps {

using mindmap::MindMapNode;

namespace {

// The word for a direction as a place, "top" for up and "bottom" for down. Left and right read the
// same as in navWord, so the two differ only vertically.
QString navPlacementWord(NavDirection d)
{
    switch (d) {
    case NavDirection::up:
        return QStringLiteral("top");
    case NavDirection::down:
        return QStringLiteral("bottom");
    case NavDirection::left:
        return QStringLiteral("left");
    case NavDirection::right:
        break;
    }
    return QStringLiteral("right");
}

QString navWord(NavDirection d)
{
    switch (d) {
    case NavDirection::up:
        return QStringLiteral("up");
    case NavDirection::down:
        return QStringLiteral("down");
    case NavDirection::left:
        return QStringLiteral("left");
    case NavDirection::right:
        break;
    }
    return QStringLiteral("right");
}

// Along the direction in full, across it at half weight; none on the wrong side or level.
std::optional<double> navigationScore(NavDirection d, QPointF delta)
{
    // y grows downwards, so up means a negative dy. The squares are only compared with each other,
    // so no root is needed. Going right, a node 300 away and level scores 90000, while one also
    // 200 lower scores 110000 and loses. A zero difference along the direction gives none.
    const double dx = delta.x();
    const double dy = delta.y();
    switch (d) {
    case NavDirection::right:
        return dx > 0 ? std::optional(dx * dx + 0.5 * dy * dy) : std::nullopt;
    case NavDirection::left:
        return dx < 0 ? std::optional(dx * dx + 0.5 * dy * dy) : std::nullopt;
    case NavDirection::up:
        return dy < 0 ? std::optional(dy * dy + 0.5 * dx * dx) : std::nullopt;
    case NavDirection::down:
        return dy > 0 ? std::optional(dy * dy + 0.5 * dx * dx) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString adjacentNode(const mindmap::MindMapService& service, const QString& id,
                     NavDirection direction)
{
    const MindMapNode* node = service.getNode(id);
    if (!node)
        return {};
    const QString place = navPlacementWord(direction);
    const QString word = navWord(direction);
    QStringList candidates;
    for (const QString& child : node->childrenIds) {
        const MindMapNode* c = service.getNode(child);
        // The notes word alone makes a child a candidate, wherever it lies; its position is tested
        // later. One match is enough to keep the siblings out, even if the score then rejects that
        // child.
        if (c && (c->notes == place || c->notes == word))
            candidates.append(child);
    }
    if (candidates.isEmpty() && node->parentId && !node->parentId->isEmpty()) {
        if (direction == NavDirection::up || direction == NavDirection::left) {
            // For up and left the parent is the sole candidate, so siblings on that side are not
            // considered.
            candidates.append(*node->parentId);
        } else if (const MindMapNode* parent = service.getNode(*node->parentId)) {
            for (const QString& sibling : parent->childrenIds)
                if (sibling != id && service.getNode(sibling))
                    candidates.append(sibling);
        }
    }
    const QPointF from = service.getNodeAbsolutePosition(id);
    QString best;
    double bestScore = 0;
    for (const QString& candidate : candidates) {
        const std::optional<double> s =
            navigationScore(direction, service.getNodeAbsolutePosition(candidate) - from);
        // The strict comparison keeps the earlier of equals: two children 300 to the left, one 100
        // higher and one 100 lower, both score 95000, and the first listed stays. An empty `best`
        // means nothing is chosen yet, so the initial zero score is never compared.
        if (s && (best.isEmpty() || *s < bestScore)) {
            best = candidate;
            bestScore = *s;
        }
    }
    // Nothing that way: the parent when it lies that way, so that the keys lead back from the
    // left side and from above or below a node, not only from its right.
    if (best.isEmpty() && node->parentId && service.getNode(*node->parentId) &&
        navigationScore(direction, service.getNodeAbsolutePosition(*node->parentId) - from))
        best = *node->parentId;
    return best;
}

QString sideOfParent(const mindmap::MindMapService& service, const QString& id)
{
    const MindMapNode* node = service.getNode(id);
    if (!node || !node->parentId)
        return QStringLiteral("right");
    const double x = service.getNodeAbsolutePosition(id).x();
    const double px = service.getNodeAbsolutePosition(*node->parentId).x();
    // A node exactly level with its parent in x counts as right.
    return x < px ? QStringLiteral("left") : QStringLiteral("right");
}

std::optional<OrderedMap<QString, bool>> toggledFolds(const mindmap::MindMapService& service,
                                                      const QString& id)
{
    const MindMapNode* node = service.getNode(id);
    if (!node || node->childrenIds.isEmpty())
        return std::nullopt;
    const ChildrenBySide groups = groupChildrenBySide(*node, service.data().nodesMap());
    QStringList sides;
    for (Side side : {Side::top, Side::right, Side::bottom, Side::left})
        if (!groups[size_t(side)].isEmpty())
            sides.append(sideWord(side));
    // Child ids may be listed while no group holds any; without this exit the unchanged entries
    // would be returned as if something had been toggled.
    if (sides.isEmpty())
        return std::nullopt;
    bool anyUnfolded = false;
    for (const QString& side : sides) {
        const bool* folded = node->foldedDirections.find(side);
        // A side without an entry counts as unfolded. With right folded and left absent, the first
        // press folds both, and the next finds both folded and unfolds them.
        anyUnfolded = anyUnfolded || !(folded && *folded);
    }
    // Starting from a copy keeps the entries of sides that hold no children.
    OrderedMap<QString, bool> result = node->foldedDirections;
    for (const QString& side : sides)
        result.insert(side, anyUnfolded);
    return result;
}

} // namespace tavora::mindmaps
