#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>

#include "src/core/json.h"

class QPainter;
class QRectF;

namespace tavora::mindmap {
class MindMapData;
}

namespace tavora::mindmaps {

// What a map's tile cover shows: its placed nodes as dots and their links as lines, scaled
// into the cover with a 12-point margin.
struct MindmapPreview {
    struct Dot {
        QPointF centre;
        double radius = 4;
        QRgb color = 0;
    };
    QList<QLineF> lines;
    QList<Dot> dots;
};

// What a cover is drawn from: the map's placed nodes in its node order (centre, box and colour)
// and the links between them, as indexes into the nodes.
struct MindmapSketch {
    struct Node {
        QPointF centre;
        QSizeF box;
        QRgb color = 0;
        bool operator==(const Node&) const = default;
    };
    QList<Node> nodes;
    QList<std::pair<int, int>> links;
    bool operator==(const MindmapSketch&) const = default;
};

// The node colour text ("#RRGGBB" or "#AARRGGBB", the first "#" dropped); anything else gives
// the fallback indigo.
QRgb previewNodeColor(const QString& text);

// Only nodes with both positions count.
MindmapSketch mindmapSketch(const mindmap::MindMapData& map);

// A map whose placed nodes span less than one point in either direction shows no dots or lines
// (the background only).
MindmapPreview mindmapPreview(const MindmapSketch& sketch, QSizeF cover);
MindmapPreview mindmapPreview(const mindmap::MindMapData& map, QSizeF cover);

// The map of a record's stored content, when it is a non-empty object that reads as a map
// with at least one node; none otherwise.
std::optional<mindmap::MindMapData> previewMap(const Json* content);

// The background, then the lines, then the dots (each with a faint white ring).
void paintMindmapPreview(QPainter& painter, const QRectF& cover, const MindmapPreview& preview);

} // namespace tavora::mindmaps
