#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "diagram_look.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes::canvas {

// Widget-free edits of a diagram's shapes, in place, and the selected shape. Every method that
// returns true changed the content; the caller rebuilds and reports the edit.
class DiagramEditor {
public:
    // Microseconds since the epoch, for the ids of new shapes.
    using Clock = std::function<std::int64_t()>;

    DiagramEditor(DiagramContent& content, QString blockId, Clock now = {});

    DiagramContent& content() const { return *m_content; }
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    // The shape whose id is selected; null when none is or it was removed by other means.
    DiagramShape* selected() const;
    DiagramShape* shape(const QString& id) const;
    void select(const QString& id) { m_selectedId = id; }
    void clearSelection() { m_selectedId.reset(); }

    // Appends a shape of `type` with its defaults, staggered by the count of shapes, selects it.
    DiagramShape& addShape(ShapeType type);
    // Moves the shape, keeping 24 pixels of it inside the left and top edges and its origin
    // 24 pixels above the bottom.
    bool moveBy(const QString& id, QPointF delta);
    // Grows the far corner; magnitudes under 8 become 8 (heights of lines and arrows excepted).
    bool resizeBy(const QString& id, QPointF delta);
    // Colours the selected shape; none removes a fill and leaves strokes alone.
    bool applyColor(std::optional<Argb> colour);
    bool deleteSelected();

    // The swatch shown as current for the selected shape: 0 for none, 1.. for kDiagramColours,
    // nothing when none matches or no shape is selected.
    std::optional<int> currentSwatch() const;

    // The shape's box with its extents made positive.
    static QRectF bbox(const DiagramShape& shape);

private:
    QString newShapeId() const;

    DiagramContent* m_content;
    QString m_blockId;
    Clock m_now;
    std::optional<QString> m_selectedId;
};

} // namespace tavora::notes::canvas
