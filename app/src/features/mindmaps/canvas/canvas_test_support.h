#pragma once

// What the canvas's widget tests share: a wait for a state and a small map to draw.

#include <QDeadlineTimer>
#include <QGuiApplication>

#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps::test {

// Runs the event loop until the state holds; false when the generous deadline passes first.
template <typename Predicate>
bool waitUntil(Predicate holds, int deadlineMs = 60'000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!holds()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The root at (0, 0) with one child "a" labelled "Alpha" at (childX, 0).
inline mindmap::MindMapData mapWithOneChild(double childX, const QString& notes = {},
                                            const QString& textBlock = {})
{
    mindmap::MindMapData map = mindmap::MindMapData::withTitle(QStringLiteral("Plan"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    mindmap::MindMapNode child;
    child.id = QStringLiteral("a");
    child.parentId = mindmap::kRootId;
    child.label = QStringLiteral("Alpha");
    child.notes = notes;
    child.xPosition = childX;
    child.yPosition = 0;
    child.textBlock = textBlock;
    map.rootNode().childrenIds.append(child.id);
    map.insertNode(child);
    return map;
}

// The root at (0, 0) with children "a" (300, 0), "b" (300, 200) and "c" (-300, 0), labelled
// with their ids.
inline mindmap::MindMapData mapWithThreeChildren()
{
    mindmap::MindMapData map = mindmap::MindMapData::withTitle(QStringLiteral("Plan"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    const struct {
        const char* id;
        double x, y;
    } children[] = {{"a", 300, 0}, {"b", 300, 200}, {"c", -300, 0}};
    for (const auto& c : children) {
        mindmap::MindMapNode node;
        node.id = QString::fromLatin1(c.id);
        node.parentId = mindmap::kRootId;
        node.label = node.id;
        node.xPosition = c.x;
        node.yPosition = c.y;
        map.rootNode().childrenIds.append(node.id);
        map.insertNode(node);
    }
    return map;
}

} // namespace tavora::mindmaps::test
