#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <optional>

#include "geo_data.h"

namespace tavora::games {

// The world map's equirectangular projection over a drawing area of the given size.
QPointF projectToMap(double longitude, double latitude, const QSizeF& area);
// The point under a tap at a local position; none when the area is empty.
std::optional<QPointF> mapPointAt(const QPointF& position, const QSizeF& area);
// The country under a tap, or null (the sea, an empty area).
const GeoCountry* countryAtTap(const GeoData& data, const QPointF& position, const QSizeF& area);

// All rings of a country in one path. A country reaching past +180° (unwrapped across the
// antimeridian) is drawn a second time one map width to the left, so its eastern tip shows
// at the map's western edge instead of spanning the map.
QPainterPath countryMapPath(const GeoCountry& country, const QSizeF& area);

// The single-country view: degrees as plane coordinates, one scale, north up, a margin of
// 20 on every side. Empty when the country is flat in either direction or the box too small.
struct ShapeFit {
    double scale = 0;
    double offsetX = 0;
    double offsetY = 0;
    double minX = 0;
    double maxY = 0;
    QPointF map(const QPointF& p) const
    {
        return {offsetX + (p.x() - minX) * scale, offsetY + (maxY - p.y()) * scale};
    }
};
std::optional<ShapeFit> fitShape(const std::vector<GeoRing>& rings, const QSizeF& box);

} // namespace tavora::games
