/*
 * Edits the shapes of a diagram in place and remembers the selection as an id, looked up again on
 * each use. Moves and resizes name their shape, while colouring, deleting and the current swatch
 * work on the selection, which addShape sets to the new shape. The editor holds a pointer to the
 * content, so the content must outlive it. Don't keep a shape pointer or reference across an add
 * or a delete.
 */
#include "diagram_editing.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace tavora::notes::canvas {

namespace {

constexpr double kDiagramKeepInside = 24;
constexpr double kDiagramMaxX = 10000;
constexpr double kDiagramMinExtent = 8;
// Fills are the chosen colour at about 8 % opacity.
constexpr int kDiagramTintAlpha = 0x14;

Argb diagramWithAlpha(Argb colour, int alpha)
{
    // The cast comes before the shift because 0xFF << 24 doesn't fit an int. 0xFF2563EB with alpha
    // 0x14 becomes 0x142563EB.
    return (colour & RGB_MASK) | (Argb(alpha) << 24);
}

bool isDiagramBox(ShapeType type)
{
    return type == ShapeType::rectangle || type == ShapeType::ellipse;
}

bool isDiagramSegment(ShapeType type)
{
    return type == ShapeType::line || type == ShapeType::arrow;
}

double diagramExtent(double value)
{
    // The sign survives, so a flipped shape stays flipped: -3 becomes -8, and 0 becomes 8.
    if (std::abs(value) >= kDiagramMinExtent)
        return value;
    return value < 0 ? -kDiagramMinExtent : kDiagramMinExtent;
}

} // namespace

DiagramEditor::DiagramEditor(DiagramContent& content, QString blockId, Clock now)
    : m_content(&content), m_blockId(std::move(blockId)), m_now(std::move(now))
{
    // This clock moves in steps of 1000 microseconds, so shapes added within one millisecond read
    // the same time and rely on the counting in newShapeId.
    if (!m_now)
        m_now = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
}

DiagramShape* DiagramEditor::shape(const QString& id) const
{
    for (DiagramShape& s : m_content->shapes)
        if (s.id == id)
            return &s;
    return nullptr;
}

DiagramShape* DiagramEditor::selected() const
{
    return m_selectedId ? shape(*m_selectedId) : nullptr;
}

QString DiagramEditor::newShapeId() const
{
    // Two shapes added within one clock tick would share an id; later ones count on.
    std::int64_t micros = m_now();
    QString id = m_blockId + QStringLiteral("-shape-") + QString::number(micros);
    while (shape(id))
        id = m_blockId + QStringLiteral("-shape-") + QString::number(++micros);
    return id;
}

DiagramShape& DiagramEditor::addShape(ShapeType type)
{
    // Offsets run 0, 16, 32, 48, 64 and then start over, so a sixth shape is placed without offset
    // again.
    const double d = 16.0 * double(m_content->shapes.size() % 5);
    DiagramShape s;
    s.id = newShapeId();
    s.type = type;
    s.x = 70 + d;
    if (isDiagramBox(type)) {
        s.y = 60 + d;
        s.width = 150;
        s.height = 90;
        s.fill = kDiagramBoxFill;
        s.stroke = kDiagramBlue;
        s.strokeWidth = 2;
    } else if (isDiagramSegment(type)) {
        s.y = 90 + d;
        s.width = 170;
        s.height = 0;
        s.stroke = kDiagramInk;
        s.strokeWidth = 2.5;
    } else {
        s.y = 60 + d;
        s.width = 130;
        s.height = 40;
        s.stroke = kDiagramInk;
        s.strokeWidth = 2;
        s.text = QStringLiteral("Text");
    }
    m_content->shapes.push_back(std::move(s));
    // `s` has been moved from, so the id is read from the stored shape.
    m_selectedId = m_content->shapes.back().id;
    return m_content->shapes.back();
}

bool DiagramEditor::moveBy(const QString& id, QPointF delta)
{
    DiagramShape* s = shape(id);
    // std::clamp would let a NaN through, and it would then stay in the stored position.
    if (!s || !std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return false;
    s->x = std::clamp(s->x + delta.x(), kDiagramKeepInside - std::abs(s->width), kDiagramMaxX);
    // A stored area too low for both bounds keeps the origin below the top bound.
    const double top = kDiagramKeepInside - std::abs(s->height);
    // std::clamp needs its low bound not to exceed its high one, which the max guarantees.
    const double bottom = std::max(top, m_content->height - kDiagramKeepInside);
    s->y = std::clamp(s->y + delta.y(), top, bottom);
    return true;
}

bool DiagramEditor::resizeBy(const QString& id, QPointF delta)
{
    DiagramShape* s = shape(id);
    if (!s || !std::isfinite(delta.x()) || !std::isfinite(delta.y()))
        return false;
    // Dragging past the origin flips the shape: a width of 10 changed by -15 gives -5, stored as
    // -8.
    s->width = diagramExtent(s->width + delta.x());
    s->height += delta.y();
    // Lines and arrows may keep a height of 0, or they could not be horizontal.
    if (!isDiagramSegment(s->type))
        s->height = diagramExtent(s->height);
    return true;
}

bool DiagramEditor::applyColor(std::optional<Argb> colour)
{
    DiagramShape* s = selected();
    if (!s)
        return false;
    if (isDiagramBox(s->type)) {
        if (!colour) {
            s->fill.reset();
        } else {
            // One choice sets both a faint fill and an opaque stroke; currentSwatch later
            // recognises the colour by the stroke.
            s->fill = diagramWithAlpha(*colour, kDiagramTintAlpha);
            s->stroke = diagramWithAlpha(*colour, 0xFF);
        }
    } else if (colour) {
        s->stroke = *colour;
    }
    return true;
}

bool DiagramEditor::deleteSelected()
{
    if (!m_selectedId)
        return false;
    const QString id = *m_selectedId;
    // Removes every shape with this id, whereas shape() finds just the first.
    std::erase_if(m_content->shapes, [&](const DiagramShape& s) { return s.id == id; });
    m_selectedId.reset();
    return true;
}

std::optional<int> DiagramEditor::currentSwatch() const
{
    const DiagramShape* s = selected();
    if (!s)
        return std::nullopt;
    // Tested before the strokes, since an unfilled box may still have a stroke that matches a
    // swatch.
    if (isDiagramBox(s->type) && !s->fill)
        return 0;
    // Alpha is ignored in the match, and the index is shifted by one because 0 means no fill.
    for (std::size_t i = 0; i < kDiagramColours.size(); ++i)
        if ((kDiagramColours[i] & RGB_MASK) == (s->stroke & RGB_MASK))
            return int(i) + 1;
    return std::nullopt;
}

QRectF DiagramEditor::bbox(const DiagramShape& shape)
{
    // A negative extent reaches back from the origin: x 100 with width -30 gives a box from 70, 30
    // wide.
    return QRectF(shape.x + std::min(shape.width, 0.0), shape.y + std::min(shape.height, 0.0),
                  std::abs(shape.width), std::abs(shape.height));
}

} // namespace tavora::notes::canvas
