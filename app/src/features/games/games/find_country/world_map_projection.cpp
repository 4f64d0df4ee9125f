/*
 * Converts between degrees and pixels on a map where both axes are linear, and builds the drawing
 * paths from that. Taps run the other way: the position becomes degrees, and GeoData is asked for
 * the country there. fitShape stands apart and works out a scale of its own for a single country.
 */
#include "world_map_projection.h"

#include <algorithm>
#include <cmath>

namespace tavora::games {

QPointF projectToMap(double lon, double lat, const QSizeF& area)
{
    // Latitude is subtracted from 90 because y grows downward.
    return {(lon + 180.0) / 360.0 * area.width(), (90.0 - lat) / 180.0 * area.height()};
}

std::optional<QPointF> mapPointAt(const QPointF& position, const QSizeF& area)
{
    // The negated tests refuse NaN as well as the zero sizes that would divide by zero below.
    if (!(area.width() > 0) || !(area.height() > 0))
        return std::nullopt;
    return QPointF(position.x() / area.width() * 360.0 - 180.0,
                   90.0 - position.y() / area.height() * 180.0);
}

const GeoCountry* countryAtTap(const GeoData& data, const QPointF& position, const QSizeF& area)
{
    const auto point = mapPointAt(position, area);
    if (!point)
        return nullptr;
    return data.countryAt(point->x(), point->y());
}

QPainterPath countryMapPath(const GeoCountry& country, const QSizeF& area)
{
    QPainterPath path;
    auto addRings = [&](double shift) {
        for (const GeoRing& ring : country.rings()) {
            // front() must not be called on an empty ring.
            if (ring.empty())
                continue;
            path.moveTo(projectToMap(ring.front().x() + shift, ring.front().y(), area));
            for (std::size_t i = 1; i < ring.size(); ++i)
                path.lineTo(projectToMap(ring[i].x() + shift, ring[i].y(), area));
            path.closeSubpath();
        }
    };
    addRings(0);
    if (country.bounds().right() > 180)
        addRings(-360);
    return path;
}

std::optional<ShapeFit> fitShape(const std::vector<GeoRing>& rings, const QSizeF& box)
{
    // Without any points these infinities make w and h negative, so the check below returns
    // nothing.
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const GeoRing& ring : rings)
        for (const QPointF& p : ring) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
    const double w = maxX - minX, h = maxY - minY;
    const double availW = box.width() - 40, availH = box.height() - 40;
    if (!(w > 0) || !(h > 0) || !(availW > 0) || !(availH > 0))
        return std::nullopt;
    ShapeFit fit;
    fit.scale = std::min(availW / w, availH / h);
    // Half of the unused room goes on each side; it is zero in the direction that limited the
    // scale.
    fit.offsetX = 20 + (availW - w * fit.scale) / 2;
    fit.offsetY = 20 + (availH - h * fit.scale) / 2;
    fit.minX = minX;
    fit.maxY = maxY;
    return fit;
}

} // namespace tavora::games
