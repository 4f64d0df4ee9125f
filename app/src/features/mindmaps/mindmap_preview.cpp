/*
 * Turns a mind map into a small picture in stages. Stored JSON is parsed into a map, the map is
 * reduced to a sketch of its placed nodes and their links in the map's own coordinates, and the
 * sketch is scaled to a cover's size and painted. The sketch knows nothing of the cover, so one
 * sketch serves a tile of any size and can be kept in place of the content. The functions share no
 * state; each works on what the stage before returned.
 */
#include "mindmap_preview.h"

#include <QHash>
#include <QPainter>
#include <QRectF>
#include <algorithm>

#include "mindmaps_look.h"
#include "src/features/mindmaps/model/mindmap_model.h"

namespace tavora::mindmaps {

QRgb previewNodeColor(const QString& text)
{
    QString hex = text;
    if (const qsizetype hash = hex.indexOf(u'#'); hash >= 0)
        hex.remove(hash, 1);
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    // toUInt takes a sign and a "0x"; only bare digits are a colour.
    const bool digits = std::all_of(hex.cbegin(), hex.cend(), [](QChar c) {
        return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
    });
    // An empty text passes all_of, which holds for an empty range, and is refused by ok instead.
    if (!ok || !digits)
        return kPreviewNodeFallback;
    // Six digits leave the alpha byte at 0, which would draw nothing, so it is set to opaque:
    // "112233" gives 0xFF112233.
    if (hex.size() == 6)
        return qRgba(qRed(value), qGreen(value), qBlue(value), 255);
    if (hex.size() == 8)
        return value;
    return kPreviewNodeFallback;
}

MindmapSketch mindmapSketch(const mindmap::MindMapData& map)
{
    MindmapSketch out;
    // Maps a node's key to its index in out.nodes; unplaced nodes are skipped, so that index can
    // differ from the node's place in the map.
    QHash<QString, int> placed;
    for (const auto& [key, node] : map.nodesMap()) {
        if (!node.xPosition || !node.yPosition)
            continue;
        placed.insert(key, int(out.nodes.size()));
        out.nodes << MindmapSketch::Node{QPointF(*node.xPosition, *node.yPosition),
                                         QSizeF(node.style.width, node.style.height),
                                         previewNodeColor(node.style.backgroundColor)};
    }
    for (const mindmap::NodeConnection& link : map.connections) {
        // A link with an unplaced or unknown end is dropped, as it has no index to point at.
        const auto from = placed.constFind(link.sourceNodeId);
        const auto to = placed.constFind(link.targetNodeId);
        if (from != placed.cend() && to != placed.cend())
            out.links << std::pair(*from, *to);
    }
    return out;
}

MindmapPreview mindmapPreview(const MindmapSketch& sketch, QSizeF cover)
{
    MindmapPreview out;
    if (sketch.nodes.isEmpty())
        return out;
    const QPointF first = sketch.nodes.first().centre;
    double left = first.x(), right = first.x(), top = first.y(), bottom = first.y();
    // The bounds take in half of each box around its centre: boxes 100 by 20 at (0, 0) and (200,
    // 0) span 300 by 20.
    for (const MindmapSketch::Node& p : sketch.nodes) {
        left = std::min(left, p.centre.x() - p.box.width() / 2);
        right = std::max(right, p.centre.x() + p.box.width() / 2);
        top = std::min(top, p.centre.y() - p.box.height() / 2);
        bottom = std::max(bottom, p.centre.y() + p.box.height() / 2);
    }
    const double spanW = right - left;
    const double spanH = bottom - top;
    // Written as a negated >= so that a NaN span is refused too; it also keeps the divisions below
    // away from zero.
    if (!(spanW >= 1) || !(spanH >= 1))
        return out;
    const double innerW = cover.width() - 24;
    const double innerH = cover.height() - 24;
    // One scale for both axes keeps the map's proportions. A 300 by 20 span in a 324 by 100 cover
    // gives 0.9 * min(300 / 300, 76 / 20) = 0.9.
    const double s = 0.9 * std::min(innerW / spanW, innerH / spanH);
    const double ox = (innerW - spanW * s) / 2 + 12;
    const double oy = (innerH - spanH * s) / 2 + 12;
    const auto toCanvas = [&](QPointF p) {
        return QPointF((p.x() - left) * s + ox, (p.y() - top) * s + oy);
    };
    for (const auto& [from, to] : sketch.links)
        if (from >= 0 && to >= 0 && from < sketch.nodes.size() && to < sketch.nodes.size())
            out.lines << QLineF(toCanvas(sketch.nodes[from].centre),
                                toCanvas(sketch.nodes[to].centre));
    // The radius is half the box's shorter side after scaling: 20 * 0.9 / 2 = 9.
    for (const MindmapSketch::Node& p : sketch.nodes)
        out.dots << MindmapPreview::Dot{
            toCanvas(p.centre),
            std::clamp(std::min(p.box.width(), p.box.height()) * s / 2, 4.0, 14.0), p.color};
    return out;
}

MindmapPreview mindmapPreview(const mindmap::MindMapData& map, QSizeF cover)
{
    return mindmapPreview(mindmapSketch(map), cover);
}

std::optional<mindmap::MindMapData> previewMap(const Json* content)
{
    if (!content || !content->is_object() || content->empty())
        return std::nullopt;
    try {
        mindmap::MindMapData map = mindmap::MindMapData::fromJson(*content);
        if (map.nodeCount() < 1)
            return std::nullopt;
        return map;
    } catch (...) {
        // Content that cannot be read gives the tile its default cover.
        return std::nullopt;
    }
}

void paintMindmapPreview(QPainter& painter, const QRectF& cover, const MindmapPreview& preview)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(cover, QColor::fromRgba(kPreviewBackground));
    // The background is filled in the caller's coordinates; lines and dots are relative to the
    // cover's corner, so the shift has to come after the fill.
    painter.translate(cover.topLeft());
    painter.setPen(QPen(QColor::fromRgba(kPreviewLine), 1));
    for (const QLineF& line : preview.lines)
        painter.drawLine(line);
    QColor ring(Qt::white);
    ring.setAlphaF(0.3f);
    for (const MindmapPreview::Dot& dot : preview.dots) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(dot.color));
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.centre, dot.radius, dot.radius);
    }
    painter.restore();
}

} // namespace tavora::mindmaps
