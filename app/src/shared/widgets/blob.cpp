/*
 * Paints a circle with a radial gradient whose last colour falls on the rim; without colours
 * nothing is drawn.
 */
#include "src/shared/widgets/blob.h"

#include <QPainter>
#include <QRadialGradient>

namespace tavora {

Blob::Blob(double diameter, QList<QColor> colors)
    : m_diameter(diameter), m_colors(std::move(colors))
{
}

void Blob::paint(QPainter& painter, QPointF topLeft) const
{
    if (m_colors.isEmpty())
        return;
    const double radius = m_diameter / 2;
    const QPointF centre = topLeft + QPointF(radius, radius);
    QRadialGradient gradient(centre, radius);
    const qsizetype last = m_colors.size() - 1;
    // Four colours land at 0, 1/3, 2/3 and 1; a single one is put at 0 to avoid dividing by zero.
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0.0 : double(i) / double(last), m_colors[i]);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen left over from the caller would draw a ring around the glow.
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

} // namespace tavora
