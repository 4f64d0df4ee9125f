#pragma once

// Which node the arrow keys reach from a node, which side Tab adds on, and what Space does to
// a node's folds: plain reads of the map, so the key handler only wires them up.

#include <QString>
#include <optional>

#include "src/core/ordered_map.h"
#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmaps {

enum class NavDirection { up, down, left, right };

// The node an arrow moves to from `id`; empty when there is none (the selection stays).
// Candidates are the children added in that direction; without one, the parent (up, left) or
// the parent's other children (down, right). The nearest on the right side wins, the distance
// across the direction counting half; of equal ones the earlier. When none lies that way, the
// parent does if it lies that way.
QString adjacentNode(const mindmap::MindMapService& service, const QString& id,
                     NavDirection direction);

// "left" when the node stands left of its parent, else "right" (also for the root or a
// missing node).
QString sideOfParent(const mindmap::MindMapService& service, const QString& id);

// The node's fold entries after Space: every side that holds children folded, unless all of
// them already are, then all unfolded. None for a missing node or one without children.
std::optional<OrderedMap<QString, bool>> toggledFolds(const mindmap::MindMapService& service,
                                                      const QString& id);

} // namespace tavora::mindmaps
