#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavora::games {

using GeoRing = std::vector<QPointF>; // x = longitude, y = latitude, degrees

// One country of the map, immutable once loaded.
class GeoCountry {
public:
    GeoCountry(QString name, std::vector<GeoRing> rings);

    const QString& name() const { return m_name; }
    // Rings that cross the antimeridian have their western points moved past +180°, so no
    // ring spans the whole map; `bounds` may therefore reach beyond 180° east.
    const std::vector<GeoRing>& rings() const { return m_rings; }
    // left = smallest longitude, right = largest, top = smallest latitude, bottom = largest.
    const QRectF& bounds() const { return m_bounds; }

    // Even-odd over all rings together, so holes cut out their area.
    bool contains(double longitude, double latitude) const;

    static QRectF computeBounds(const std::vector<GeoRing>& rings);
    // A ring crossing the antimeridian an even number of times (not one around a pole) whose
    // longitudes span more than 180° gets its negative longitudes shifted by 360°.
    static void unwrapAntimeridian(GeoRing& ring);

private:
    bool containsPoint(double longitude, double latitude) const;

    QString m_name;
    std::vector<GeoRing> m_rings;
    QRectF m_bounds;
};

// The world's countries of the map asset with the game's fixed tables.
class GeoData {
public:
    GeoData() = default;
    // Parses a GeoJSON feature collection; throws std::runtime_error on malformed input.
    explicit GeoData(QByteArrayView geoJson);

    // The compiled-in asset.
    static QByteArray readAsset();

    const std::vector<GeoCountry>& countries() const { return m_countries; }

    // Loaded countries that are no excluded territory, by UTF-16 code units.
    QStringList sovereignNames() const;
    QStringList allCapitals() const;
    const GeoCountry* byName(const QString& name) const;
    const GeoCountry* countryAt(double longitude, double latitude) const;

    static QString displayName(const QString& name);
    static std::optional<QString> capitalOf(const QString& name);
    static bool isExcluded(const QString& name);
    // Every asset name the tables key (for checking an asset against them).
    static QStringList capitalNames();


private:
    std::vector<GeoCountry> m_countries;
};

} // namespace tavora::games
