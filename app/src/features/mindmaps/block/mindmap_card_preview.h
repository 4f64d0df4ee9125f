#pragma once

// The static picture of a map that the embedded card shows and the document exports draw:
// the root and at most two levels below it, at most three children per node, as rounded
// chips in the nodes' own colours, without lines or a ground of its own.

#include <QList>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

namespace tavora::mindmap {
class MindMapData;
class MindMapService;
} // namespace tavora::mindmap

namespace tavora::mindmaps {

struct PreviewChip {
    QString nodeId;
    int depth = 0;
    QRectF rect;
    QString emoji; // empty: none
    QString label; // as shown: plain text, cut to 20 units with "..."
    bool completed = false;
    QRgb background = 0;
    QRgb border = 0;
    QRgb text = 0;
};

// "+k more" under a row of children.
struct PreviewMoreLine {
    QRectF rect;
    QString text;
};

// The tree's pieces with its top-left corner at (0, 0).
struct PreviewLayout {
    QList<PreviewChip> chips;
    QList<PreviewMoreLine> moreLines;
    QSizeF size;
};

class MindMapPreview : public QWidget {
    Q_OBJECT
public:
    // The service must outlive the preview; its current map is read at every paint.
    explicit MindMapPreview(const mindmap::MindMapService& service, QWidget* parent = nullptr);

    static constexpr int kMaxDepth = 2;
    static constexpr int kMaxChildren = 3;
    static constexpr int kLabelLimit = 20;

    static PreviewLayout layout(const mindmap::MindMapData& map);
    // Where the tree lands in an area of `size`: centred, shrunk (never grown) to fit.
    static QRectF placement(QSizeF tree, QSizeF size);
    // The map on white, centred in (0, 0, size) of the painter's logical coordinates; what the
    // document exports draw off screen.
    static void paintOnWhite(QPainter& painter, const mindmap::MindMapData& map, QSizeF size);
    // The chips alone, centred in `size`, over whatever is below.
    static void paintTree(QPainter& painter, const mindmap::MindMapData& map, QSizeF size);

    // "#RRGGBB": the six digits after the first character, opaque; anything else is white.
    // Characters after the seventh are ignored.
    static QRgb parseColor(QStringView text);
    // The label before the rich-text marker, cut to 20 UTF-16 units followed by "...".
    static QString chipLabel(QStringView label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const mindmap::MindMapService& m_service;
};

} // namespace tavora::mindmaps
