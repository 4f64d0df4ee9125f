/*
 * Keeps the zoom and translation that turn canvas points into viewport points, as canvas * scale +
 * translation. The first non-empty size sets both, so a pan, zoom or transform made before it does
 * not last. Non-finite input is refused before it reaches the state, because a NaN once stored
 * would carry over into later results.
 */
#include "canvas_viewport.h"

#include "finite_point.h"

#include <algorithm>
#include <cmath>

namespace tavora::mindmaps {

void CanvasViewport::setViewportSize(QSizeF size)
{
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    // A resize keeps the point at the middle of the view where it was: the window's first
    // sizes come before its final one, and the map should stay centred through them.
    if (m_initialCentringDone && !size.isEmpty() && !m_viewportSize.isEmpty())
        m_translation += QPointF(size.width() - m_viewportSize.width(),
                                 size.height() - m_viewportSize.height()) /
                         2;
    // Stored only now, because the shift above needs the old size.
    m_viewportSize = size;
    if (!m_initialCentringDone && !size.isEmpty()) {
        m_initialCentringDone = true;
        m_scale = 1.0;
        m_translation =
            QPointF((size.width() - kCanvasSize) / 2, (size.height() - kCanvasSize) / 2);
    }
}

QPointF CanvasViewport::viewportCenterMap() const
{
    const QPointF centre(m_viewportSize.width() / 2, m_viewportSize.height() / 2);
    return canvasToMap(toCanvas(centre));
}

void CanvasViewport::zoomBy(double factor)
{
    zoomAt(QPointF(m_viewportSize.width() / 2, m_viewportSize.height() / 2), factor);
}

void CanvasViewport::zoomAt(QPointF viewportPoint, double factor)
{
    if (!std::isfinite(factor) || factor <= 0 || !finitePoint(viewportPoint))
        return;
    // The ratio comes from the clamped zoom, not from factor: from 4.5 with factor 1.25 the
    // product 5.625 becomes 5, and moving by 1.25 would let the point slip.
    const double next = std::clamp(factor * m_scale, kMinZoom, kMaxZoom);
    const double ratio = next / m_scale;
    // Translate to the point, scale, translate back: the point keeps its canvas point.
    m_translation = viewportPoint + (m_translation - viewportPoint) * ratio;
    m_scale = next;
}

void CanvasViewport::panBy(QPointF viewportDelta)
{
    if (finitePoint(viewportDelta))
        m_translation += viewportDelta;
}

bool CanvasViewport::fitCanvasRect(const QRectF& bounds)
{
    // A NaN width passes the comparison with 0, so the corners are tested too.
    if (!isLaidOut() || bounds.width() < 0 || bounds.height() < 0 ||
        !finitePoint(bounds.topLeft()) || !finitePoint(bounds.bottomRight()))
        return false;
    const double w = m_viewportSize.width();
    const double h = m_viewportSize.height();
    double s = std::min(w / (bounds.width() * kFitMargin), h / (bounds.height() * kFitMargin));
    // An empty box divides by zero in both directions and gives infinity; a box that only lacks
    // height still gets its zoom from the width.
    if (!std::isfinite(s))
        s = kMaxFitZoom;
    s = std::clamp(s, kMinZoom, kMaxFitZoom);
    const QPointF centre = bounds.center();
    m_scale = s;
    m_translation = QPointF(w / 2 - centre.x() * s, h / 2 - centre.y() * s);
    return true;
}

void CanvasViewport::centerOn(QPointF canvasPoint)
{
    if (!finitePoint(canvasPoint))
        return;
    m_translation =
        QPointF(m_viewportSize.width() / 2, m_viewportSize.height() / 2) - canvasPoint * m_scale;
}

void CanvasViewport::setTransform(double scale, QPointF translation)
{
    if (!std::isfinite(scale) || scale <= 0 || !finitePoint(translation))
        return;
    // Not clamped to the zoom limits; the next zoomAt brings the scale back into them.
    m_scale = scale;
    m_translation = translation;
}

} // namespace tavora::mindmaps
