#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace tavora {

// A soft pill of light: a rectangle rounded by its own width, filled top to bottom with its
// colours and turned about its centre.
class AuroraRibbon {
public:
    AuroraRibbon(double width, double height, double angle, QList<QColor> colors);

    QSizeF size() const { return {m_width, m_height}; }
    double angle() const { return m_angle; }
    const QList<QColor>& colors() const { return m_colors; }

    // Paints the ribbon in the box whose unturned top left corner is `topLeft`.
    void paint(QPainter& painter, QPointF topLeft) const;

private:
    double m_width;
    double m_height;
    double m_angle; // radians
    QList<QColor> m_colors;
};

} // namespace tavora
