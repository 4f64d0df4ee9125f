#pragma once

// The canvas plane and its view: a 5000 x 5000 plane whose centre is map (0, 0), shown through
// a uniform zoom and a translation that only the viewport's owner changes. Widget-free.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tavora::mindmaps {

inline constexpr double kCanvasSize = 5000.0;
inline constexpr double kCanvasHalf = kCanvasSize / 2;
inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 5.0;
inline constexpr double kMaxFitZoom = 3.0;
// The fitted box is given this much room around it.
inline constexpr double kFitMargin = 1.15;

inline QPointF mapToCanvas(QPointF map)
{
    return map + QPointF(kCanvasHalf, kCanvasHalf);
}
inline QPointF canvasToMap(QPointF canvas)
{
    return canvas - QPointF(kCanvasHalf, kCanvasHalf);
}

class CanvasViewport {
public:
    double zoom() const { return m_scale; }
    QPointF translation() const { return m_translation; }
    QSizeF viewportSize() const { return m_viewportSize; }
    bool isLaidOut() const { return !m_viewportSize.isEmpty(); }

    // Stores the size; the first non-empty one centres the plane at zoom 1.
    void setViewportSize(QSizeF size);
    // Canvas point -> viewport point and back.
    QPointF toViewport(QPointF canvas) const { return canvas * m_scale + m_translation; }
    QPointF toCanvas(QPointF viewport) const { return (viewport - m_translation) / m_scale; }
    // The map point under the viewport's centre; with no layout the plane's top-left corner.
    QPointF viewportCenterMap() const;

    // Zooms about the viewport centre, within kMinZoom..kMaxZoom.
    void zoomBy(double factor);
    // Zooms about a viewport point (the wheel's place), within the same limits.
    void zoomAt(QPointF viewportPoint, double factor);
    // Moves the plane by a viewport distance; unbounded.
    void panBy(QPointF viewportDelta);
    // Every box in view, zoom at most kMaxFitZoom; nothing for an empty box or before layout.
    bool fitCanvasRect(const QRectF& canvasBounds);
    // Keeps the zoom and puts the canvas point at the viewport centre.
    void centerOn(QPointF canvasPoint);
    // Non-finite or non-positive scales are refused.
    void setTransform(double scale, QPointF translation);

private:
    QSizeF m_viewportSize{0, 0};
    double m_scale = 1.0;
    QPointF m_translation{0, 0};
    bool m_initialCentringDone = false;
};

} // namespace tavora::mindmaps
