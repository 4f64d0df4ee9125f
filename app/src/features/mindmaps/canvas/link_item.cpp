#include "link_item.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavora::mindmaps {

namespace {

constexpr double kSmoothScale = 0.35;
// Below this many screen pixels per dash period the pattern is drawn by the pen.
constexpr double kPiecewisePatternPixels = 4.0;
// Below this many the pattern is shown as a lighter plain line.
constexpr double kPenPatternPixels = 1.5;
// Label text smaller than this many screen pixels is not drawn; its box still is.
constexpr double kLegibleTextPixels = 3.0;
// Arrow heads and label boxes smaller than this many screen pixels are left out.
constexpr double kVisiblePixels = 2.5;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(int(kLabelFontSize));
    return font;
}

QColor withAlpha(QRgb rgb, double alpha)
{
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

LinkItem::LinkItem(const ConnectionVisual& visual)
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    m_visual.color = ~visual.color; // differs, so the first set is never skipped
    setVisual(visual);
}

void LinkItem::setVisual(const ConnectionVisual& visual)
{
    if (visual == m_visual)
        return;
    prepareGeometryChange();
    const bool sameShape = visual.path == m_visual.path;
    const bool samePattern = sameShape && visual.linePattern == m_visual.linePattern;
    m_visual = visual;
    if (!sameShape)
        m_curve = FlatCurve(visual.path);
    if (!samePattern) {
        m_pieces.clear();
        m_piecesMade = false;
    }
    m_heads = arrowHeads(m_curve, visual.arrowStyle);
    m_labelAt.reset();
    m_labelText.clear();
    m_bounds = m_curve.bounds();
    for (const QPolygonF& head : m_heads)
        m_bounds |= head.boundingRect();
    if (!visual.label.isEmpty())
        m_labelAt = labelPlacement(m_curve, visual.labelPosition, visual.labelOffset);
    if (m_labelAt) {
        const QFontMetricsF metrics(labelFont());
        m_labelText = metrics.elidedText(labelLine(visual.label), Qt::ElideRight, kLabelMaxWidth);
        m_labelSize = {metrics.horizontalAdvance(m_labelText), metrics.height()};
        // Turned or not, the label stays within its half-diagonal of the anchor.
        const double reach =
            std::hypot(m_labelSize.width() + kLabelBoxPadX, m_labelSize.height() + kLabelBoxPadY) /
            2;
        m_bounds |= QRectF(m_labelAt->anchor - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    }
    const double pad = kConnectionStrokeWidth;
    m_bounds = m_bounds.adjusted(-pad, -pad, pad, pad);
    update();
}

void LinkItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!m_curve.hasContour())
        return;
    const double scale = std::abs(painter->worldTransform().m11());
    // Far out the lines are a few pixels long: smoothing them buys nothing.
    painter->setRenderHint(QPainter::Antialiasing, scale >= kSmoothScale);
    const QRectF exposed =
        option->exposedRect.adjusted(-kConnectionStrokeWidth, -kConnectionStrokeWidth,
                                     kConnectionStrokeWidth, kConnectionStrokeWidth);
    drawStroke(painter, exposed, scale);
    // Heads and labels of a few pixels are left out: they would only be specks on the line.
    if (!m_heads.empty() && kArrowLength * scale >= kVisiblePixels) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(m_visual.color));
        for (const QPolygonF& head : m_heads)
            if (head.boundingRect().intersects(exposed))
                painter->drawPolygon(head);
    }
    if (m_labelAt && (m_labelSize.height() + kLabelBoxPadY) * scale >= kVisiblePixels)
        drawLabel(painter, kLabelFontSize * scale >= kLegibleTextPixels);
}

void LinkItem::drawStroke(QPainter* painter, const QRectF& exposed, double scale)
{
    const QColor colour = m_visual.dimmed ? withAlpha(m_visual.color, kDimmedLineAlpha)
                                          : QColor::fromRgba(m_visual.color);
    // The raster engine strokes one-pixel cosmetic lines several times faster than wide ones,
    // so a wide line is drawn as one-pixel lines side by side, across its main direction.
    QPen pen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const int strands = std::clamp(int(std::lround(kConnectionStrokeWidth * scale)), 1, 4);
    const ConnectionPath& p = m_visual.path;
    const bool mostlyVertical =
        std::abs(p.end.x() - p.start.x()) < std::abs(p.end.y() - p.start.y());
    const double pixel = 1 / std::max(scale, 1e-6);
    const QPointF across = mostlyVertical ? QPointF(pixel, 0) : QPointF(0, pixel);
    const auto strokeRun = [&](const QPointF* points, int count) {
        for (int k = 0; k < strands; ++k) {
            const QPointF shift = across * (k - (strands - 1) / 2.0);
            if (shift.isNull()) {
                painter->drawPolyline(points, count);
            } else {
                painter->save();
                painter->translate(shift);
                painter->drawPolyline(points, count);
                painter->restore();
            }
        }
    };
    const bool patterned = m_visual.linePattern != mindmap::ConnectionLinePattern::solid;
    // Far out a dash is under a pixel: the pattern is drawn in screen pixels over the whole
    // curve instead of piece by piece, which reads the same and costs one stroke.
    const double periodPixels = (kDashLength + kPatternGap) * scale;
    if (patterned && periodPixels < kPenPatternPixels) {
        // Closer than that the pattern cannot be told apart: a plain line as light as the
        // pattern's share of ink.
        const double share = m_visual.linePattern == mindmap::ConnectionLinePattern::dashed
                                 ? kDashLength / (kDashLength + kPatternGap)
                                 : kDotLength / (kDotLength + kPatternGap);
        QColor light = colour;
        light.setAlphaF(float(colour.alphaF() * share));
        pen.setColor(light);
        painter->setPen(pen);
    } else if (patterned && periodPixels < kPiecewisePatternPixels) {
        pen.setStyle(m_visual.linePattern == mindmap::ConnectionLinePattern::dashed ? Qt::DashLine
                                                                                    : Qt::DotLine);
        painter->setPen(pen);
    } else if (patterned) {
        if (!m_piecesMade) {
            m_piecesMade = true;
            for (const PatternPiece& piece : patternPieces(m_curve.length(), m_visual.linePattern))
                m_pieces.push_back(m_curve.piece(piece.from, piece.to));
        }
        // Dots are drawn with round ends so that they read as dots at any zoom.
        if (m_visual.linePattern == mindmap::ConnectionLinePattern::dotted) {
            QPen dot(colour, kConnectionStrokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            painter->setPen(dot);
            for (const QPolygonF& piece : m_pieces)
                if (piece.boundingRect().adjusted(-1, -1, 1, 1).intersects(exposed))
                    painter->drawPolyline(piece);
            return;
        }
        for (const QPolygonF& piece : m_pieces)
            if (piece.boundingRect().adjusted(-1, -1, 1, 1).intersects(exposed))
                strokeRun(piece.constData(), int(piece.size()));
        return;
    }
    // Runs of consecutive segments that touch the exposed area, each drawn as one polyline.
    const QPolygonF& points = m_curve.points();
    int runStart = -1;
    const auto flush = [&](int end) {
        if (runStart >= 0 && end > runStart)
            strokeRun(points.constData() + runStart, end - runStart + 1);
        runStart = -1;
    };
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QRectF segment = QRectF(points[i], points[i + 1]).normalized();
        const bool visible = segment.adjusted(-1, -1, 1, 1).intersects(exposed);
        if (visible && runStart < 0)
            runStart = i;
        else if (!visible)
            flush(i);
    }
    flush(int(points.size()) - 1);
}

void LinkItem::drawLabel(QPainter* painter, bool withText) const
{
    const double w = m_labelSize.width();
    const double h = m_labelSize.height();
    painter->save();
    painter->setFont(labelFont());
    if (m_visual.labelMode == mindmap::ConnectionLabelMode::box) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(m_visual.labelBackgroundColor, kLabelBoxAlpha));
        const QRectF box(m_labelAt->anchor -
                             QPointF((w + kLabelBoxPadX) / 2, (h + kLabelBoxPadY) / 2),
                         QSizeF(w + kLabelBoxPadX, h + kLabelBoxPadY));
        painter->drawRoundedRect(box, kLabelBoxRadius, kLabelBoxRadius);
        if (!withText) {
            painter->restore();
            return;
        }
        painter->setPen(QColor::fromRgba(m_visual.labelTextColor));
        painter->drawText(QRectF(m_labelAt->anchor - QPointF(w / 2, h / 2), QSizeF(w, h)),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_labelText);
    } else if (withText) {
        painter->translate(m_labelAt->anchor);
        painter->rotate(m_labelAt->angle * 180 / std::numbers::pi);
        painter->setPen(QColor::fromRgba(m_visual.labelTextColor));
        painter->drawText(QRectF(-w / 2, -h / 2, w, h),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_labelText);
    }
    painter->restore();
}

} // namespace tavora::mindmaps
