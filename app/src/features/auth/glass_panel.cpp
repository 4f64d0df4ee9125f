/*
 * Paints a rounded, translucent card from the widget's current size and leaves the corners outside
 * the curve unpainted.
 */
#include "src/features/auth/glass_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "src/features/auth/auth_look.h"

namespace tavora::auth {

GlassPanel::GlassPanel(QWidget* parent, int radius) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel edge on pixel middles: at width 100 the box runs
    // from 0.5 to 99.5, and the stroke covers 0 to 1 and 99 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    if (m_base.isValid())
        painter.fillPath(path, m_base);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, authlook::glassSheenTop());
    fill.setColorAt(1, authlook::glassSheenBottom());
    painter.fillPath(path, fill);
    painter.setPen(QPen(authlook::glassEdge(), 1));
    painter.drawPath(path);
}

} // namespace tavora::auth
