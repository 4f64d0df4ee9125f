#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

namespace tavora {

// A round glow: a circle filled with its colours from the centre outwards.
class Blob {
public:
    Blob(double diameter, QList<QColor> colors);

    double diameter() const { return m_diameter; }
    const QList<QColor>& colors() const { return m_colors; }

    // Paints the circle in the square whose top left corner is `topLeft`.
    void paint(QPainter& painter, QPointF topLeft) const;

private:
    double m_diameter;
    QList<QColor> m_colors;
};

} // namespace tavora
