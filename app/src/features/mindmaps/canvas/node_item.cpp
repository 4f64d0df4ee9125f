/*
 * Draws one node of the canvas and keeps the work for a changed view small. A NodeView snapshot is
 * the input: setView compares the new one with the stored one, then updates bounds, opacity and
 * position, and asks for a repaint only when more than the place or modification stamp differs.
 * paint picks paintFar at small scales, else paintBox and then paintHandles, so the handles lie
 * over the box. Drawing and shape() use item coordinates with the box centred on the origin, while
 * hit() takes canvas points. The paint helpers leave their pen and brush set, so each step sets
 * its own before drawing.
 */
#include "node_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <cmath>

#include "label_painter.h"
#include "mindmap_canvas_look.h"

namespace tavora::mindmaps {

namespace {

// Room for shadows and glows around the entries.
constexpr double kGlowMargin = 12.0;
constexpr double kCornerRadius = 12.0;

// Scales the alpha the colour already has instead of replacing it: alpha 0.5 with opacity 0.6 ends
// at 0.3.
QColor rgba(QRgb value, double opacity = 1.0)
{
    QColor c = QColor::fromRgba(value);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// The item's position is the node's centre, so a 100 by 40 box runs from (-50, -20) to (50, 20).
QRectF localBox(QSizeF box)
{
    return QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height());
}

// A soft edge drawn as a few widening outlines, lighter outwards.
void paintGlow(QPainter* p, const QRectF& rect, double radius, QColor colour, double spread,
               double blur)
{
    // With spread 3 and blur 8 there are 4 steps: i = 4 grows by 7 at a fifth of the alpha, i = 1
    // by 4 at four fifths. The lower limit of 1 keeps the divisions below valid when blur is 0.
    const int steps = std::max(1, int(std::ceil(blur / 2)));
    p->setBrush(Qt::NoBrush);
    for (int i = steps; i >= 1; --i) {
        const double grow = spread + blur * i / steps / 2;
        QColor c = colour;
        c.setAlphaF(float(colour.alphaF() / (steps + 1) * (steps - i + 1)));
        // Neighbouring outlines lie blur / steps / 2 apart, 1 unit for blur 8, while the pen is 3
        // wide, so they overlap and leave no gaps.
        p->setPen(QPen(c, blur / steps + 1));
        p->drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    // Without blur the loop has drawn just one thin outline, so a solid ring as wide as the spread
    // is filled here. Subtracting the inner shape keeps the colour off the box itself.
    if (spread > 0 && blur == 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        QPainterPath ring;
        ring.addRoundedRect(rect.adjusted(-spread, -spread, spread, spread), radius + spread,
                            radius + spread);
        QPainterPath inner;
        inner.addRoundedRect(rect, radius, radius);
        p->drawPath(ring.subtracted(inner));
    }
}

void paintShadow(QPainter* p, const QRectF& rect, double radius, double opacity, double blur)
{
    const QRectF shifted = rect.translated(2, 2);
    // Blur 8 gives steps = 4 and so five layers, grown by 4, 3, 2, 1 and 0, each with a fifth of
    // the opacity. Where all overlap they come close to the full opacity; towards the edge fewer
    // layers remain and the shadow fades.
    const int steps = std::max(1, int(blur / 2));
    p->setPen(Qt::NoPen);
    for (int i = steps; i >= 0; --i) {
        const double grow = blur * i / steps / 2;
        p->setBrush(rgba(look::kShadowBlack, opacity / (steps + 1)));
        p->drawRoundedRect(shifted.adjusted(-grow, -grow, grow, grow), radius + grow,
                           radius + grow);
    }
}

void paintCircle(QPainter* p, const QRectF& r, QColor fill, QColor border, double borderWidth)
{
    p->setBrush(fill);
    // Qt draws a pen of width 0 as a hairline, so no border has to mean NoPen. The inset by half
    // the width keeps the outline inside `r`.
    p->setPen(borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p->drawEllipse(
        r.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2));
}

// Simple line icons, drawn in a square of `size` centred in `r`.
void paintPlus(QPainter* p, const QRectF& r, double size, QColor colour)
{
    // For size 16 each arm reaches 5 units from the centre, which leaves room for the round caps
    // inside the square.
    p->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    p->drawLine(c - QPointF(size / 2 - 3, 0), c + QPointF(size / 2 - 3, 0));
    p->drawLine(c - QPointF(0, size / 2 - 3), c + QPointF(0, size / 2 - 3));
}

void paintChevron(QPainter* p, const QRectF& r, Side side, QColor colour)
{
    p->setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    // Half the chevron's width across; its depth is k from back to tip, and the tip points towards
    // `side`.
    const double k = 3.5;
    QPolygonF chevron;
    switch (side) {
    case Side::right:
        chevron << c + QPointF(-k / 2, -k) << c + QPointF(k / 2, 0) << c + QPointF(-k / 2, k);
        break;
    case Side::left:
        chevron << c + QPointF(k / 2, -k) << c + QPointF(-k / 2, 0) << c + QPointF(k / 2, k);
        break;
    case Side::top:
        chevron << c + QPointF(-k, k / 2) << c + QPointF(0, -k / 2) << c + QPointF(k, k / 2);
        break;
    case Side::bottom:
        chevron << c + QPointF(-k, -k / 2) << c + QPointF(0, k / 2) << c + QPointF(k, -k / 2);
        break;
    }
    p->drawPolyline(chevron);
}

} // namespace

NodeItem::NodeItem(NodeView view) : m_view(std::move(view))
{
    // Painted pixels are kept and reused when the item moves, so a change to what is drawn shows
    // only after update().
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setPos(m_view.centre);
    setOpacity(m_view.dimmed ? 0.15 : 1.0);
    // The margin has to hold the widest effect, or its edge is cut off. The selection glow reaches
    // 3 + 8 / 2 plus half of its 3 wide pen, 8.5 units, which fits in 12.
    m_bounds = nodeEntriesBounds(QPointF(), m_view.box)
                   .adjusted(-kGlowMargin, -kGlowMargin, kGlowMargin, kGlowMargin);
}

void NodeItem::setView(NodeView view)
{
    if (view == m_view)
        return;
    // Takes over the fields that paint nothing and compares the rest. A field added to this list
    // must not affect the pixels, or the cached ones would go stale; one left out costs just an
    // extra repaint.
    const bool onlyMoved = [&] {
        NodeView moved = m_view;
        moved.centre = view.centre;
        moved.node.xPosition = view.node.xPosition;
        moved.node.yPosition = view.node.yPosition;
        moved.node.modifiedAt = view.node.modifiedAt;
        return moved == view;
    }();
    if (view.box != m_view.box) {
        // Qt has to hear of the change while boundingRect() still returns the old bounds, so that
        // the old area is redrawn too.
        prepareGeometryChange();
        m_bounds = nodeEntriesBounds(QPointF(), view.box)
                       .adjusted(-kGlowMargin, -kGlowMargin, kGlowMargin, kGlowMargin);
    }
    if (view.dimmed != m_view.dimmed)
        setOpacity(view.dimmed ? 0.15 : 1.0);
    // Copied first, because `view` is moved from on the next line.
    const QPointF centre = view.centre;
    m_view = std::move(view);
    setPos(centre);
    // A move reuses the cached pixels.
    if (!onlyMoved)
        update();
}

NodeHit NodeItem::hit(QPointF canvasPoint) const
{
    return hitTestNode(m_view.decor, m_view.centre, m_view.box, canvasPoint);
}

QRectF NodeItem::boundingRect() const
{
    return m_bounds;
}

QPainterPath NodeItem::shape() const
{
    QPainterPath path;
    const QPointF c;
    path.addRect(localBox(m_view.box));
    // Plus buttons appear on all four sides, so they add every side rect; fold handles add only
    // their own. Resize handles need no rect, since paintHandles clips them to the box.
    for (Side side : kSides)
        if (m_view.decor.plusButtons || m_view.decor.foldHandles[size_t(side)])
            path.addRect(sideHandleRect(side, c, m_view.box));
    if (m_view.decor.textBlockMarker)
        path.addRect(textBlockMarkerRect(c, m_view.box));
    if (m_view.decor.dragHandle)
        path.addRect(dragHandleRect(c, m_view.box));
    return path;
}

void NodeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Scale of the painter's transform, 1.0 at full size. It picks the drawing by zoom, not by the
    // size of the box.
    const double detail =
        QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    if (detail < kFarDetail) {
        paintFar(painter);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    paintBox(painter);
    paintHandles(painter);
}

void NodeItem::paintFar(QPainter* p) const
{
    // Zoomed far out a box is a few pixels: its colours, no text, shadows or handles.
    p->setRenderHint(QPainter::Antialiasing, false);
    const mindmap::NodeStyle& style = m_view.node.style;
    const QRectF box = localBox(m_view.box);
    // These nodes have no filled box, so a half opaque strip stands for the text: the middle third
    // of the height, 4 units in from each side.
    if (m_view.testHidden || m_view.decor.floating) {
        p->fillRect(
            box.adjusted(4, box.height() / 3, -4, -box.height() / 3),
            rgba(m_view.testHidden ? look::kTestHiddenGrey : parseColor(style.textColor), 0.5));
        return;
    }
    // Widths are in item units and shrink with the zoom: at scale 0.3 the selected 6 is about 1.8
    // pixels, the plain 3 about 0.9.
    p->setPen(QPen(rgba(m_view.selected ? look::kSelectionBlue : parseColor(style.borderColor)),
                   m_view.selected ? 6 : 3));
    p->setBrush(rgba(parseColor(style.backgroundColor)));
    p->drawRect(box);
}

void NodeItem::paintBox(QPainter* p) const
{
    const mindmap::NodeStyle& style = m_view.node.style;
    const QRectF box = localBox(m_view.box);
    if (m_view.testHidden) {
        QPen dashed(rgba(look::kTestHiddenGrey), 1.5);
        // Qt counts dashes in pen widths, so dividing by 1.5 gives dashes of 6 units and gaps of
        // 4.
        dashed.setDashPattern({6 / 1.5, 4 / 1.5});
        p->setPen(dashed);
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), kCornerRadius, kCornerRadius);
        QFont font;
        font.setPixelSize(20);
        font.setItalic(true);
        p->setFont(font);
        p->setPen(rgba(look::kTestHiddenGrey));
        p->drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        return;
    }
    QMarginsF padding(12, 12, 12, 12);
    // A floating node gets neither box, shadow nor glow, only its label, and this is tested before
    // the clean look.
    if (m_view.decor.floating) {
        padding = QMarginsF(4, 2, 4, 2);
    } else if (m_view.cleanLook) {
        padding = QMarginsF(4, 2, 4, 2);
        if (m_view.selected)
            paintGlow(p, box, 0, rgba(look::kSelectionBlue, 0.5), 2, 6);
        p->setPen(Qt::NoPen);
        p->setBrush(rgba(parseColor(style.backgroundColor)));
        p->drawRect(box);
        // The border is a single line along the bottom edge. Raised by 1.25, half its width, it
        // stays within the box.
        p->setPen(QPen(rgba(parseColor(style.borderColor)), 2.5, Qt::SolidLine, Qt::FlatCap));
        p->drawLine(QPointF(box.left(), box.bottom() - 1.25),
                    QPointF(box.right(), box.bottom() - 1.25));
    } else {
        const bool raised = m_view.hovered || m_view.selected;
        // Shadow and glows come before the fill, which then covers the part of them under the box.
        paintShadow(p, box, kCornerRadius, raised ? 0.2 : 0.1, raised ? 8 : 4);
        if (m_view.selected)
            paintGlow(p, box, kCornerRadius, rgba(look::kSelectionBlue, 0.6), 3, 8);
        if (m_view.multiSelected)
            paintGlow(p, box, kCornerRadius, rgba(look::kMultiSelectGrey, 0.8), 4, 0);
        const double border = m_view.hovered ? 3 : 2;
        p->setBrush(rgba(parseColor(style.backgroundColor)));
        p->setPen(QPen(rgba(parseColor(style.borderColor)), border));
        p->drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                           kCornerRadius, kCornerRadius);
    }
    if (m_view.editing)
        return; // the editor lies over the box
    const QString text = displayTextOf(m_view.node.label);
    // The size follows the displayed text without the span suffix, and the full box rather than
    // the padded one.
    const double size = optimalFontSize(int(text.size()), m_view.box.width(), m_view.box.height());
    paintRichLabel(p, box.marginsRemoved(padding), text, parseSpans(m_view.node.label),
                   labelFont(style, size), rgba(parseColor(style.textColor)));
}

void NodeItem::paintHandles(QPainter* p) const
{
    const QPointF c;
    const QSizeF box = m_view.box;
    const NodeDecor& d = m_view.decor;
    const QColor white = rgba(look::kWhite);
    if (d.resizeHandles) {
        // The saved state confines the clip to the resize handles; without the restore the handles
        // below would be cut at the box edge as well.
        p->save();
        p->setClipRect(localBox(box));
        for (Corner corner : kCorners)
            paintCircle(p, resizeHandleRect(corner, c, box), rgba(look::kSelectionBlue), white, 2);
        p->restore();
    }
    if (d.dragHandle) {
        const QRectF r = dragHandleRect(c, box);
        paintCircle(p, r, rgba(look::kDragHandle), white, 0);
        p->setPen(Qt::NoPen);
        p->setBrush(white);
        // Two columns of three dots, 6 units apart across and 4.5 down, form the grip.
        for (int row = -1; row <= 1; ++row)
            for (int col : {-1, 1})
                p->drawEllipse(r.center() + QPointF(col * 3, row * 4.5), 1.6, 1.6);
    }
    for (Side side : kSides) {
        if (!d.foldHandles[size_t(side)])
            continue;
        const QRectF r = sideHandleRect(side, c, box);
        const bool folded = d.folded[size_t(side)];
        // A folded side is fully opaque with a chevron pointing outwards, an open one is paler
        // with a minus.
        paintCircle(p, r, rgba(look::kFoldOrange, folded ? 1.0 : 0.7), white, 1.5);
        if (folded) {
            paintChevron(p, r, side, white);
        } else {
            p->setPen(QPen(white, 2, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(r.center() - QPointF(4, 0), r.center() + QPointF(4, 0));
        }
    }
    if (d.textBlockMarker) {
        const QRectF r = textBlockMarkerRect(c, box);
        paintCircle(p, r, rgba(look::kTextBlockMarker), white, 0);
        const QRectF page = QRectF(0, 0, 7, 9).translated(r.center() - QPointF(3.5, 4.5));
        p->setPen(QPen(white, 1.2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(page);
        p->drawLine(page.topLeft() + QPointF(1.5, 3), page.topRight() + QPointF(-1.5, 3));
        p->drawLine(page.topLeft() + QPointF(1.5, 5.5), page.topRight() + QPointF(-1.5, 5.5));
    }
    // Drawn last and in the same rects as the fold handles, so a plus button covers a fold handle
    // on its side.
    if (d.plusButtons) {
        for (Side side : kSides) {
            const QRectF r = sideHandleRect(side, c, box);
            // The value -1 matches no side, so then no button is highlighted.
            const bool hovered = m_view.hoveredPlusSide == int(side);
            p->setPen(Qt::NoPen);
            p->setBrush(rgba(look::kPlusShadow));
            p->drawEllipse(r.translated(2, 2));
            if (hovered)
                paintCircle(p, r, rgba(look::kSelectionBlue), rgba(look::kSelectionBlue), 2);
            else
                paintCircle(p, r, white, rgba(look::kPlusBorder), 2);
            paintPlus(p, r, 16, hovered ? white : rgba(look::kPlusIcon));
        }
    }
}

} // namespace tavora::mindmaps
