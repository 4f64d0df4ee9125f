/*
 * Paints a translucent rounded card from back to front: shadow, solid base, diagonal gradient,
 * then the edge line. Both constructors end in the same GlassLook, which paintEvent reads afresh
 * each time.
 */
#include "src/shared/widgets/glass_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavora {

GlassPanel::GlassPanel(QWidget* parent, int radius)
    : GlassPanel(GlassLook{.radius = qreal(radius)}, parent)
{
}

GlassPanel::GlassPanel(GlassLook look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(m_look.inset);
    if (m_look.shadow.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.shadow);
        // The shadow is the full card shape moved down, not just a rim, so it also shows through
        // the glass where no base covers it.
        painter.drawRoundedRect(box.translated(0, m_look.shadowDrop), m_look.radius, m_look.radius);
    }
    QPainterPath path;
    path.addRoundedRect(box, m_look.radius, m_look.radius);
    // An invalid colour skips this layer, leaving whatever lies behind visible through the
    // gradient.
    if (m_look.base.isValid())
        painter.fillPath(path, m_look.base);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, m_look.top);
    fill.setColorAt(1, m_look.bottom);
    painter.fillPath(path, fill);
    painter.setPen(QPen(m_look.edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace tavora
