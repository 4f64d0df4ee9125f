/*
 * Paints a rounded, rotated box with a vertical gradient, working in coordinates centred on the
 * box and restoring the painter afterwards.
 */
#include "src/shared/widgets/aurora_ribbon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tavora {

AuroraRibbon::AuroraRibbon(double width, double height, double angle, QList<QColor> colors)
    : m_width(width), m_height(height), m_angle(angle), m_colors(std::move(colors))
{
}

void AuroraRibbon::paint(QPainter& painter, QPointF topLeft) const
{
    if (m_colors.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre, the rotation turns the ribbon in place instead of swinging it
    // around its corner.
    painter.translate(topLeft + QPointF(m_width / 2, m_height / 2));
    painter.rotate(qRadiansToDegrees(m_angle));
    const QRectF box(-m_width / 2, -m_height / 2, m_width, m_height);
    QLinearGradient gradient(0, box.top(), 0, box.bottom());
    const qsizetype last = m_colors.size() - 1;
    // Stops are spread evenly: three colours land at 0, 0.5 and 1. A single colour would divide
    // zero by zero, hence the fixed 0.0.
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 0.0 : double(i) / double(last), m_colors[i]);
    // A radius of the full width: Qt clamps it to half the shorter side, which is a pill.
    QPainterPath path;
    path.addRoundedRect(box, m_width / 2, m_width / 2);
    painter.fillPath(path, gradient);
    painter.restore();
}

} // namespace tavora
