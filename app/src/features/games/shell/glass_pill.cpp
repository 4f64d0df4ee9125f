/*
 * Draws a capsule in two strengths of one tint, a faint fill under a stronger outline, around a
 * row layout that callers fill.
 */
#include "glass_pill.h"

#include <QHBoxLayout>
#include <QPainter>

#include "src/shared/widgets/theme.h"

namespace tavora::games {

GlassPill::GlassPill(const QColor& tint, QWidget* parent)
    : QWidget(parent), m_tint(tint), m_layout(new QHBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(12, 6, 12, 6);
    m_layout->setSpacing(6);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void GlassPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen width so the outline stays inside; a 30 px high pill gets radius 14.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(withAlpha(m_tint, 0.45), 1));
    painter.setBrush(withAlpha(m_tint, 0.18));
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace tavora::games
