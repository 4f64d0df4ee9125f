/*
 * Turns a GeoJSON world map into countries with outlines, and answers which country has a name or
 * lies at a longitude and latitude. The constructor checks and parses each feature, shifts rings
 * that cross the antimeridian, and only then builds a GeoCountry, whose bounds are taken from the
 * shifted rings. Malformed input throws, so no half-read map is ever available. The fixed tables
 * for display names, capitals and exclusions are keyed by the names in the map asset, which
 * therefore serve as the identity of a country throughout.
 */
#include "geo_data.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

#include "src/core/json.h"
#include "src/core/text.h"

namespace tavora::games {
namespace {

// The asset name is the lookup key and the text is what it maps to: a display name in one table, a
// capital in the other.
struct NamePair {
    const char16_t* asset;
    const char16_t* text;
};

// Lists only names shown differently from the asset; displayName() returns others unchanged. The
// left side must match the asset exactly, older names included.
constexpr NamePair kDisplayNames[] = {
    {u"United States of America", u"United States"},
    {u"Democratic Republic of the Congo", u"DR Congo"},
    {u"Republic of Serbia", u"Serbia"},
    {u"United Republic of Tanzania", u"Tanzania"},
    {u"The Bahamas", u"Bahamas"},
    {u"Swaziland", u"Eswatini"},
    {u"Macedonia", u"North Macedonia"},
    {u"East Timor", u"Timor-Leste"},
    {u"Guinea Bissau", u"Guinea-Bissau"},
    {u"Czech Republic", u"Czechia"},
};

// Left out of the questions and of the options, yet still parsed into the map, so byName() and
// countryAt() can return them.
constexpr const char16_t* kExcluded[] = {
    u"Antarctica",   u"Bermuda",        u"Falkland Islands", u"French Guiana",
    u"French Southern and Antarctic Lands", u"Greenland", u"New Caledonia", u"Northern Cyprus",
    u"Puerto Rico",  u"Somaliland",     u"West Bank",        u"Western Sahara",
    u"Kosovo",       u"Taiwan",
};

// Keyed by asset name, so Eswatini's capital is found under "Swaziland". A country with no row
// here gets no capital question when a round is drawn.
constexpr NamePair kCapitals[] = {
    {u"Afghanistan", u"Kabul"}, {u"Albania", u"Tirana"}, {u"Algeria", u"Algiers"},
    {u"Angola", u"Luanda"}, {u"Argentina", u"Buenos Aires"}, {u"Armenia", u"Yerevan"},
    {u"Australia", u"Canberra"}, {u"Austria", u"Vienna"}, {u"Azerbaijan", u"Baku"},
    {u"Bangladesh", u"Dhaka"}, {u"Belarus", u"Minsk"}, {u"Belgium", u"Brussels"},
    {u"Belize", u"Belmopan"}, {u"Benin", u"Porto-Novo"}, {u"Bhutan", u"Thimphu"},
    {u"Bolivia", u"Sucre"}, {u"Bosnia and Herzegovina", u"Sarajevo"},
    {u"Botswana", u"Gaborone"}, {u"Brazil", u"Brasília"}, {u"Brunei", u"Bandar Seri Begawan"},
    {u"Bulgaria", u"Sofia"}, {u"Burkina Faso", u"Ouagadougou"}, {u"Burundi", u"Gitega"},
    {u"Cambodia", u"Phnom Penh"}, {u"Cameroon", u"Yaoundé"}, {u"Canada", u"Ottawa"},
    {u"Central African Republic", u"Bangui"}, {u"Chad", u"N'Djamena"}, {u"Chile", u"Santiago"},
    {u"China", u"Beijing"}, {u"Colombia", u"Bogotá"}, {u"Costa Rica", u"San José"},
    {u"Croatia", u"Zagreb"}, {u"Cuba", u"Havana"}, {u"Cyprus", u"Nicosia"},
    {u"Czech Republic", u"Prague"}, {u"Democratic Republic of the Congo", u"Kinshasa"},
    {u"Denmark", u"Copenhagen"}, {u"Djibouti", u"Djibouti"},
    {u"Dominican Republic", u"Santo Domingo"}, {u"East Timor", u"Dili"}, {u"Ecuador", u"Quito"},
    {u"Egypt", u"Cairo"}, {u"El Salvador", u"San Salvador"}, {u"Equatorial Guinea", u"Malabo"},
    {u"Eritrea", u"Asmara"}, {u"Estonia", u"Tallinn"}, {u"Ethiopia", u"Addis Ababa"},
    {u"Fiji", u"Suva"}, {u"Finland", u"Helsinki"}, {u"France", u"Paris"},
    {u"Gabon", u"Libreville"}, {u"Gambia", u"Banjul"}, {u"Georgia", u"Tbilisi"},
    {u"Germany", u"Berlin"}, {u"Ghana", u"Accra"}, {u"Greece", u"Athens"},
    {u"Guatemala", u"Guatemala City"}, {u"Guinea", u"Conakry"}, {u"Guinea Bissau", u"Bissau"},
    {u"Guyana", u"Georgetown"}, {u"Haiti", u"Port-au-Prince"}, {u"Honduras", u"Tegucigalpa"},
    {u"Hungary", u"Budapest"}, {u"Iceland", u"Reykjavík"}, {u"India", u"New Delhi"},
    {u"Indonesia", u"Jakarta"}, {u"Iran", u"Tehran"}, {u"Iraq", u"Baghdad"},
    {u"Ireland", u"Dublin"}, {u"Israel", u"Jerusalem"}, {u"Italy", u"Rome"},
    {u"Ivory Coast", u"Yamoussoukro"}, {u"Jamaica", u"Kingston"}, {u"Japan", u"Tokyo"},
    {u"Jordan", u"Amman"}, {u"Kazakhstan", u"Astana"}, {u"Kenya", u"Nairobi"},
    {u"Kuwait", u"Kuwait City"}, {u"Kyrgyzstan", u"Bishkek"}, {u"Laos", u"Vientiane"},
    {u"Latvia", u"Riga"}, {u"Lebanon", u"Beirut"}, {u"Lesotho", u"Maseru"},
    {u"Liberia", u"Monrovia"}, {u"Libya", u"Tripoli"}, {u"Lithuania", u"Vilnius"},
    {u"Luxembourg", u"Luxembourg"}, {u"Macedonia", u"Skopje"}, {u"Madagascar", u"Antananarivo"},
    {u"Malawi", u"Lilongwe"}, {u"Malaysia", u"Kuala Lumpur"}, {u"Mali", u"Bamako"},
    {u"Malta", u"Valletta"}, {u"Mauritania", u"Nouakchott"}, {u"Mexico", u"Mexico City"},
    {u"Moldova", u"Chișinău"}, {u"Mongolia", u"Ulaanbaatar"}, {u"Montenegro", u"Podgorica"},
    {u"Morocco", u"Rabat"}, {u"Mozambique", u"Maputo"}, {u"Myanmar", u"Naypyidaw"},
    {u"Namibia", u"Windhoek"}, {u"Nepal", u"Kathmandu"}, {u"Netherlands", u"Amsterdam"},
    {u"New Zealand", u"Wellington"}, {u"Nicaragua", u"Managua"}, {u"Niger", u"Niamey"},
    {u"Nigeria", u"Abuja"}, {u"North Korea", u"Pyongyang"}, {u"Norway", u"Oslo"},
    {u"Oman", u"Muscat"}, {u"Pakistan", u"Islamabad"}, {u"Panama", u"Panama City"},
    {u"Papua New Guinea", u"Port Moresby"}, {u"Paraguay", u"Asunción"}, {u"Peru", u"Lima"},
    {u"Philippines", u"Manila"}, {u"Poland", u"Warsaw"}, {u"Portugal", u"Lisbon"},
    {u"Qatar", u"Doha"}, {u"Republic of Serbia", u"Belgrade"},
    {u"Republic of the Congo", u"Brazzaville"}, {u"Romania", u"Bucharest"},
    {u"Russia", u"Moscow"}, {u"Rwanda", u"Kigali"}, {u"Saudi Arabia", u"Riyadh"},
    {u"Senegal", u"Dakar"}, {u"Sierra Leone", u"Freetown"}, {u"Slovakia", u"Bratislava"},
    {u"Slovenia", u"Ljubljana"}, {u"Solomon Islands", u"Honiara"}, {u"Somalia", u"Mogadishu"},
    {u"South Africa", u"Pretoria"}, {u"South Korea", u"Seoul"}, {u"South Sudan", u"Juba"},
    {u"Spain", u"Madrid"}, {u"Sri Lanka", u"Colombo"}, {u"Sudan", u"Khartoum"},
    {u"Suriname", u"Paramaribo"}, {u"Swaziland", u"Mbabane"}, {u"Sweden", u"Stockholm"},
    {u"Switzerland", u"Bern"}, {u"Syria", u"Damascus"}, {u"Tajikistan", u"Dushanbe"},
    {u"Thailand", u"Bangkok"}, {u"The Bahamas", u"Nassau"}, {u"Togo", u"Lomé"},
    {u"Trinidad and Tobago", u"Port of Spain"}, {u"Tunisia", u"Tunis"}, {u"Turkey", u"Ankara"},
    {u"Turkmenistan", u"Ashgabat"}, {u"Uganda", u"Kampala"}, {u"Ukraine", u"Kyiv"},
    {u"United Arab Emirates", u"Abu Dhabi"}, {u"United Kingdom", u"London"},
    {u"United Republic of Tanzania", u"Dodoma"}, {u"United States of America", u"Washington, D.C."},
    {u"Uruguay", u"Montevideo"}, {u"Uzbekistan", u"Tashkent"}, {u"Vanuatu", u"Port Vila"},
    {u"Venezuela", u"Caracas"}, {u"Vietnam", u"Hanoi"}, {u"Yemen", u"Sana'a"},
    {u"Zambia", u"Lusaka"}, {u"Zimbabwe", u"Harare"},
};

// The map asset is ours, but it is still read with caps so a broken build cannot hang it.
constexpr std::size_t kMaxFeatures = 1000;
// A longer ring is refused with an exception, not shortened.
constexpr std::size_t kMaxPointsPerRing = 200000;

// Looks up a required key and names it in the error when it is absent. The result is a reference
// into the parsed document, so it must not be used after that document is gone.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* key)
{
    if (!object.is_object() || !object.contains(key))
        throw std::runtime_error(std::string("country map: missing \"") + key + "\"");
    return object.at(key);
}

// Reads positions as longitude then latitude, stored as x and y. Further numbers in a position,
// such as an altitude, are ignored. An empty list gives an empty ring, which the GeoData
// constructor removes.
GeoRing parseRing(const nlohmann::ordered_json& ring)
{
    if (!ring.is_array() || ring.size() > kMaxPointsPerRing)
        throw std::runtime_error("country map: a ring is not a list of positions");
    GeoRing points;
    points.reserve(ring.size());
    for (const auto& position : ring) {
        // The size is tested before the indexing, because reading past the end of a const JSON
        // array is undefined.
        if (!position.is_array() || position.size() < 2 || !position[0].is_number() ||
            !position[1].is_number())
            throw std::runtime_error("country map: a position is not two numbers");
        const double lon = position[0].get<double>();
        const double lat = position[1].get<double>();
        // A value that is not finite would spoil the bounds and the span comparisons made from
        // these points.
        if (!std::isfinite(lon) || !std::isfinite(lat))
            throw std::runtime_error("country map: a position is not finite");
        points.emplace_back(lon, lat);
    }
    return points;
}

// Outer rings and holes go into the same flat list without a flag; containsPoint() tells them
// apart by counting crossings.
void appendPolygon(const nlohmann::ordered_json& polygon, std::vector<GeoRing>& rings)
{
    if (!polygon.is_array())
        throw std::runtime_error("country map: a polygon is not a list of rings");
    for (const auto& ring : polygon)
        rings.push_back(parseRing(ring));
}

// Collects the rings of all polygons of a country. Another geometry type yields no rings and no
// error, and the constructor then leaves that feature out.
std::vector<GeoRing> parseGeometry(const nlohmann::ordered_json& geometry)
{
    const auto& type = member(geometry, "type");
    if (!type.is_string())
        throw std::runtime_error("country map: a geometry type is not a text");
    std::vector<GeoRing> rings;
    const std::string kind = type.get<std::string>();
    if (kind == "Polygon") {
        appendPolygon(member(geometry, "coordinates"), rings);
    } else if (kind == "MultiPolygon") {
        const auto& polygons = member(geometry, "coordinates");
        if (!polygons.is_array())
            throw std::runtime_error("country map: a multipolygon is not a list");
        for (const auto& polygon : polygons)
            appendPolygon(polygon, rings);
    }
    // Each ring is judged on its own, so of a country with several islands only those that cross
    // the antimeridian are shifted.
    for (GeoRing& ring : rings)
        GeoCountry::unwrapAntimeridian(ring);
    return rings;
}

// Reads up to the terminating zero, so table entries must be zero-terminated, as the literals are.
QString fromTable(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

// The bounds are computed from the member because the parameter has been moved from by then. This
// relies on m_rings being declared before m_bounds in the class.
GeoCountry::GeoCountry(QString name, std::vector<GeoRing> rings)
    : m_name(std::move(name)), m_rings(std::move(rings)), m_bounds(computeBounds(m_rings))
{
}

// Starts from inverted limits so that the first point replaces them. Since y is latitude, top() is
// the southern edge and bottom() the northern one. Without any points the rectangle stays
// inverted, and containsPoint() rejects every position.
QRectF GeoCountry::computeBounds(const std::vector<GeoRing>& rings)
{
    double left = 180, right = -180, top = 90, bottom = -90;
    for (const GeoRing& ring : rings)
        for (const QPointF& p : ring) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Makes a ring that crosses the 180° line continuous by moving its western part east. For
// longitudes 170, -170, -170, 170 the span is 340 and there are two jumps, so -170 becomes 190 and
// the ring runs from 170 to 190.
void GeoCountry::unwrapAntimeridian(GeoRing& ring)
{
    if (ring.size() < 3)
        return;
    double smallest = ring.front().x(), largest = smallest;
    int jumps = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        smallest = std::min(smallest, ring[i].x());
        largest = std::max(largest, ring[i].x());
        // The first point is compared with the last, so a jump on the closing edge counts too. If
        // the ring repeats its first point, that comparison adds nothing.
        const QPointF& previous = ring[i == 0 ? ring.size() - 1 : i - 1];
        if (std::abs(ring[i].x() - previous.x()) > 180)
            ++jumps;
    }
    // A ring around a pole crosses once and is drawn right as it is.
    if (largest - smallest <= 180 || jumps == 0 || jumps % 2 != 0)
        return;
    for (QPointF& p : ring)
        if (p.x() < 0)
            p.setX(p.x() + 360);
}

// Even-odd test: counts the edges met by a line going east from the point, after a cheap check
// against the bounds. For a square of longitudes 20 to 25 and latitudes 0 to 5, the point (22, 2)
// meets only the edge at 25, an odd count, so it is inside.
bool GeoCountry::containsPoint(double lon, double lat) const
{
    if (lon < m_bounds.left() || lon > m_bounds.right() || lat < m_bounds.top() ||
        lat > m_bounds.bottom())
        return false;
    // Shared by all rings on purpose: a point in a hole is flipped by the outer ring and again by
    // the hole, ending outside.
    bool inside = false;
    for (const GeoRing& ring : m_rings) {
        const std::size_t n = ring.size();
        // i trails j and starts at the last point, so the closing edge is tested even when the
        // ring does not repeat its first point.
        for (std::size_t j = 0, i = n - 1; j < n; i = j++) {
            const double xj = ring[j].x(), yj = ring[j].y();
            const double xi = ring[i].x(), yi = ring[i].y();
            // Strict on both ends, so a vertex at exactly this latitude is not counted twice where
            // the line passes through it. It also skips horizontal edges, which keeps the division
            // below from having a zero divisor.
            if ((yj > lat) != (yi > lat)) {
                const double cross = (xi - xj) * (lat - yj) / (yi - yj) + xj;
                if (lon < cross)
                    inside = !inside;
            }
        }
    }
    return inside;
}

// For a country spanning 170 to 190, longitude -175 fails the first test and is tried again as
// 185.
bool GeoCountry::contains(double lon, double lat) const
{
    // Unwrapped rings lie beyond +180°: a point west of the antimeridian is tried there too.
    return containsPoint(lon, lat) || (lon < 0 && m_bounds.right() > 180 &&
                                       containsPoint(lon + 360, lat));
}

// Any malformed feature throws and abandons the whole map; one whose geometry has no points is
// merely skipped. Countries keep the order of the file.
GeoData::GeoData(QByteArrayView geoJson)
{
    const nlohmann::ordered_json root = parseJson(geoJson);
    const auto& features = member(root, "features");
    if (!features.is_array() || features.size() > kMaxFeatures)
        throw std::runtime_error("country map: \"features\" is not a list");
    for (const auto& feature : features) {
        const auto& name = member(member(feature, "properties"), "name");
        if (!name.is_string())
            throw std::runtime_error("country map: a name is not a text");
        std::vector<GeoRing> rings = parseGeometry(member(feature, "geometry"));
        // Leaves every stored ring with at least one point.
        std::erase_if(rings, [](const GeoRing& ring) { return ring.empty(); });
        if (rings.empty())
            continue;
        m_countries.emplace_back(toQString(name), std::move(rings));
    }
}

// Reads the map from the Qt resources built into the program, as raw bytes for the constructor to
// parse.
QByteArray GeoData::readAsset()
{
    QFile file(QStringLiteral(":/lib/assets/mindgames/geo/countries.geo.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("country map: the asset is missing");
    return file.readAll();
}

QStringList GeoData::sovereignNames() const
{
    QStringList names;
    for (const GeoCountry& country : m_countries)
        if (!isExcluded(country.name()))
            names.append(country.name());
    // Seeded draws pick from this list, so its order is part of the result: sorting differently
    // would give other countries for the same seed.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return lessCodeUnits(a, b);
    });
    return names;
}

// Ordered by country name, not by capital. Countries without a known capital are passed over, so
// the list can be shorter than sovereignNames().
QStringList GeoData::allCapitals() const
{
    QStringList capitals;
    for (const QString& name : sovereignNames())
        if (auto capital = capitalOf(name))
            capitals.append(*capital);
    return capitals;
}

// Needs the exact asset name: "Serbia" does not find "Republic of Serbia". The pointer leads into
// this object's own list and must not outlive it.
const GeoCountry* GeoData::byName(const QString& name) const
{
    for (const GeoCountry& country : m_countries)
        if (country.name() == name)
            return &country;
    return nullptr;
}

// Where outlines overlap, the country earlier in the file wins. Null means that no outline holds
// the point, as at sea.
const GeoCountry* GeoData::countryAt(double lon, double lat) const
{
    for (const GeoCountry& country : m_countries)
        if (country.contains(lon, lat))
            return &country;
    return nullptr;
}

QString GeoData::displayName(const QString& name)
{
    for (const NamePair& pair : kDisplayNames)
        if (name == QStringView(pair.asset))
            return fromTable(pair.text);
    return name;
}

// Takes the asset name, not the display name: "Czech Republic" gives Prague, while "Czechia" gives
// nothing.
std::optional<QString> GeoData::capitalOf(const QString& name)
{
    for (const NamePair& pair : kCapitals)
        if (name == QStringView(pair.asset))
            return fromTable(pair.text);
    return std::nullopt;
}

bool GeoData::isExcluded(const QString& name)
{
    return std::any_of(std::begin(kExcluded), std::end(kExcluded),
                       [&name](const char16_t* excluded) { return name == QStringView(excluded); });
}

// Returns the countries that have a capital in the table, by asset name, not the capitals
// themselves.
QStringList GeoData::capitalNames()
{
    QStringList names;
    for (const NamePair& pair : kCapitals)
        names.append(fromTable(pair.asset));
    return names;
}

} // namespace tavora::games
