/*
 * Drawing helpers shared by the mock stages: shadowed windows, rounded boxes, text and icon
 * glyphs. Those that take a painter leave its state as they found it, so callers can mix them
 * without resetting pen, font or clip.
 */
#include "mock_paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QTextLayout>

#include "src/shared/widgets/icon_font.h"

namespace tavora::landing::mock {

// Scales the colour's own alpha instead of replacing it: 0.4 on a half transparent colour gives
// 0.2.
QColor tint(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(float(alpha * color.alphaF()));
    return c;
}

void window(QPainter& p, const QRectF& r, const QBrush& fill, double radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Four overlapping layers add up to a soft edge. The offsets push them down: the last reaches
    // 1 above the window but 8 below it.
    for (int i = 1; i <= 4; ++i) {
        p.setBrush(kWindowShadow);
        p.drawRoundedRect(r.adjusted(-i, -i + 3, i, i + 4), radius + i, radius + i);
    }
    p.restore();
    roundRect(p, r, fill, radius, kWindowEdge, 1.2);
}

void roundRect(QPainter& p, const QRectF& r, const QBrush& fill, double radius,
               const QColor& border, double borderWidth)
{
    p.save();
    p.setBrush(fill);
    if (border.alpha() == 0)
        p.setPen(Qt::NoPen);
    else
        p.setPen(QPen(border, borderWidth));
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

void stagePanel(QPainter& p, const QRectF& r)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, kStageTop);
    fill.setColorAt(1, kStageBottom);
    window(p, r, kPaper, 26);
    roundRect(p, r, fill, 26);
}

QFont font(double pixelSize, int weight)
{
    QFont f;
    // Sizes become whole pixels, 9.5 turning into 10, and stay at least 1 because Qt rejects a
    // pixel size of 0.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void text(QPainter& p, const QRectF& r, const QString& s, double size, const QColor& color,
          int weight, int flags, int maxLines)
{
    p.save();
    p.setFont(font(size, weight));
    p.setPen(color);
    if (maxLines <= 1) {
        const QFontMetricsF metrics(p.font());
        p.drawText(r, flags, metrics.elidedText(s, Qt::ElideRight, r.width()));
    } else {
        const QFontMetricsF metrics(p.font());
        const double allowed = metrics.lineSpacing() * maxLines;
        QRectF box = r;
        // Cutting the box to whole lines makes the clip hide any further line; this branch adds no
        // ellipsis.
        if (box.height() > allowed)
            box.setHeight(allowed);
        p.setClipRect(box);
        p.drawText(box, flags | Qt::TextWordWrap, s);
    }
    p.restore();
}

void icon(QPainter& p, const QRectF& r, const char* name, double size, const QColor& color)
{
    p.save();
    p.setFont(iconFont(std::max(1, int(std::lround(size)))));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, iconText(QString::fromLatin1(name)));
    p.restore();
}

} // namespace tavora::landing::mock
