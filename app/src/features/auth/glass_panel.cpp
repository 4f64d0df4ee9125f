#include "src/features/auth/glass_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavora::auth {

GlassPanel::GlassPanel(QWidget* parent, int radius) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    if (m_base.isValid())
        painter.fillPath(path, m_base);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(255, 255, 255, 64));
    fill.setColorAt(1, QColor(255, 255, 255, 20));
    painter.fillPath(path, fill);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 1));
    painter.drawPath(path);
}

} // namespace tavora::auth
