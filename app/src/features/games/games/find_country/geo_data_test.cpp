/*
 * Checks map parsing, hit testing, antimeridian handling, projection and name tables of the
 * country game. The GeoDataTest cases parse a small hand-written fixture, whose coordinates
 * explain the expected numbers, or call functions that need no map. The ShippedMapTest cases share
 * one GeoData built from the compiled-in asset and only read it, so they do not depend on each
 * other's order. They check that the fixed tables agree with the asset and that real places are
 * found after a trip through the projection and back.
 */
#include "geo_data.h"
#include "world_map_projection.h"

#include <gtest/gtest.h>

namespace tavora::games {
namespace {

// A square country with a lake, a country of two overlapping squares, a point and a line
// (both dropped), and a country whose ring crosses the antimeridian.
constexpr const char* kFixture = R"({"type":"FeatureCollection","features":[
 {"properties":{"name":"Lakeland"},"geometry":{"type":"Polygon","coordinates":[
   [[0,0],[10,0],[10,10],[0,10],[0,0]], [[4,4],[6,4],[6,6],[4,6],[4,4]]]}},
 {"properties":{"name":"Twins"},"geometry":{"type":"MultiPolygon","coordinates":[
   [[[20,0],[30,0],[30,10],[20,10],[20,0]]], [[[25,0],[35,0],[35,10],[25,10],[25,0]]]]}},
 {"properties":{"name":"Dot"},"geometry":{"type":"Point","coordinates":[50,50]}},
 {"properties":{"name":"Stroke"},"geometry":{"type":"LineString","coordinates":[[1,1],[2,2]]}},
 {"properties":{"name":"Dateline"},"geometry":{"type":"Polygon","coordinates":[
   [[170,60],[180,60],[-170,60],[-170,70],[180,70],[170,70],[170,60]]]}},
 {"properties":{"name":"Greenland"},"geometry":{"type":"Polygon","coordinates":[
   [[1,1],[3,1],[3,3],[1,1]]]}}
]})";

// Six features go in and four countries come out, in asset order. The point and the line leave no
// entry behind, so byName gives null for Dot.
TEST(GeoDataTest, ParsesPolygonsAndDropsOtherGeometries)
{
    const GeoData data{QByteArrayView(kFixture)};
    ASSERT_EQ(data.countries().size(), 4u);
    EXPECT_EQ(data.countries()[0].rings().size(), 2u);
    EXPECT_EQ(data.countries()[1].name(), QStringLiteral("Twins"));
    EXPECT_EQ(data.countries()[1].rings().size(), 2u);
    EXPECT_EQ(data.byName(QStringLiteral("Dot")), nullptr);
    const QRectF bounds = data.countries()[0].bounds();
    EXPECT_EQ(bounds, QRectF(0, 0, 10, 10));
    // Excluded territories are drawn and found, never asked.
    EXPECT_NE(data.byName(QStringLiteral("Greenland")), nullptr);
    // The names must come back sorted, not in the asset order Lakeland, Twins, Dateline.
    EXPECT_EQ(data.sovereignNames(),
              QStringList({QStringLiteral("Dateline"), QStringLiteral("Lakeland"), QStringLiteral("Twins")}));
}

// The rings of a country are judged together: a point inside one ring is in, a point inside two is
// out. That makes the lake a hole, and it also empties the strip from 25 to 30 where the squares
// of Twins overlap.
TEST(GeoDataTest, HitTestsFollowTheEvenOddRule)
{
    const GeoData data{QByteArrayView(kFixture)};
    const GeoCountry& lakeland = data.countries()[0];
    const GeoCountry& twins = data.countries()[1];
    struct Case {
        const GeoCountry* country;
        double lon, lat;
        bool inside;
    };
    const Case cases[] = {
        {&lakeland, 2, 2, true},
        {&lakeland, 5, 5, false},  // in the lake
        {&lakeland, 11, 5, false}, // outside the bounds
        {&lakeland, 0, 5, true},   // on the bounds' left edge: decided by the ring test
        {&lakeland, 10, 5, false}, // on the right edge: the ring test says outside
        {&twins, 22, 5, true},
        {&twins, 27, 5, false}, // inside both squares
        {&twins, 33, 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.country->contains(c.lon, c.lat), c.inside)
            << c.country->name().toStdString() << " " << c.lon << "," << c.lat;
    // The first country in asset order wins; the sea answers nothing.
    EXPECT_TRUE(data.byName(QStringLiteral("Greenland"))->contains(2.5, 1.5));
    // The point 2.5, 1.5 lies in both Lakeland's square and Greenland's triangle, and Lakeland
    // stands earlier in the fixture.
    EXPECT_EQ(data.countryAt(2.5, 1.5)->name(), QStringLiteral("Lakeland"));
    EXPECT_EQ(data.countryAt(5, 5), nullptr);
    EXPECT_EQ(data.countryAt(-40, -40), nullptr);
}

// The raw longitudes run from -170 to 180 and the ring crosses the antimeridian twice, so the two
// points at -170 are stored as 190.
TEST(GeoDataTest, ACountryAcrossTheAntimeridianIsOnePieceFoundOnBothSides)
{
    const GeoData data{QByteArrayView(kFixture)};
    const GeoCountry* dateline = data.byName(QStringLiteral("Dateline"));
    ASSERT_NE(dateline, nullptr);
    EXPECT_DOUBLE_EQ(dateline->bounds().left(), 170);
    EXPECT_DOUBLE_EQ(dateline->bounds().right(), 190);
    EXPECT_TRUE(dateline->contains(175, 65));
    // Callers still ask with longitudes from -180 to 180. -175 has to match the stored ring at
    // 185, while -165 corresponds to 195 and lies outside.
    EXPECT_TRUE(dateline->contains(-175, 65));
    EXPECT_FALSE(dateline->contains(-165, 65));
    EXPECT_FALSE(dateline->contains(0, 65)); // the strip it used to span

    // Drawn as two pieces near the map's edges, never one spanning the map.
    const QSizeF area(720, 360);
    // At 2 pixels per degree the first piece runs from x 700 to 740 and its copy, one map width to
    // the left, from -20 to 20. Each is 40 wide, well under the limit of 360.
    const auto pieces = countryMapPath(*dateline, area).toSubpathPolygons();
    ASSERT_EQ(pieces.size(), 2);
    for (const QPolygonF& piece : pieces)
        EXPECT_LT(piece.boundingRect().width(), area.width() / 2);
    // A ring around a pole crosses the antimeridian once and stays as it is.
    GeoRing polar{{-180, -80}, {-90, -85}, {0, -80}, {90, -85}, {180, -80}, {180, -90}, {-180, -90}};
    const GeoRing before = polar;
    // The single crossing is the step from 180 to -180 along the pole. Shifting the negative
    // longitudes would tear this ring apart, so its span of 360° alone must not trigger the shift.
    GeoCountry::unwrapAntimeridian(polar);
    EXPECT_EQ(polar, before);
}

// mapPointAt has to invert projectToMap, or a tap would pick a different country from the one
// drawn there.
TEST(GeoDataTest, ProjectionAndTapsAgree)
{
    const QSizeF area(800, 400);
    EXPECT_EQ(projectToMap(-180, 90, area), QPointF(0, 0));
    EXPECT_EQ(projectToMap(0, 0, area), QPointF(400, 200));
    const auto edge = mapPointAt(QPointF(0, 200), area);
    ASSERT_TRUE(edge);
    EXPECT_DOUBLE_EQ(edge->x(), -180);
    EXPECT_DOUBLE_EQ(edge->y(), 0);
    EXPECT_FALSE(mapPointAt(QPointF(0, 0), QSizeF(0, 400)));
    EXPECT_FALSE(mapPointAt(QPointF(0, 0), QSizeF(10, 0)));
    EXPECT_FALSE(fitShape({{{1, 5}, {3, 5}, {2, 5}}}, QSizeF(200, 180))); // flat: no shape
    EXPECT_FALSE(fitShape({{{0, 0}, {1, 0}, {1, 1}}}, QSizeF(30, 180)));  // no room
    // The margins leave 200 by 140. The scale is the smaller of 200 / 10 = 20 and 140 / 5 = 28, so
    // the shape becomes 200 by 100. The 40 left over in height is split, which gives the offsets
    // 20 and 40.
    const auto fit = fitShape({{{0, 0}, {10, 0}, {10, 5}}}, QSizeF(240, 180));
    ASSERT_TRUE(fit);
    EXPECT_DOUBLE_EQ(fit->scale, 20);
    EXPECT_EQ(fit->map(QPointF(0, 5)), QPointF(20, 40)); // centred vertically, north up
}

// The tables are keyed by the asset's names, which can differ from the ones shown. displayName
// hands back a name unchanged when it has no other, and capitalOf gives nullopt for a name without
// a capital.
TEST(GeoDataTest, TablesAnswerByAssetName)
{
    EXPECT_EQ(GeoData::displayName(QStringLiteral("Swaziland")), QStringLiteral("Eswatini"));
    EXPECT_EQ(GeoData::displayName(QStringLiteral("France")), QStringLiteral("France"));
    EXPECT_FALSE(GeoData::capitalOf(QStringLiteral("Greenland")));
    EXPECT_EQ(GeoData::capitalOf(QStringLiteral("Moldova")), QStringLiteral("Chișinău"));
    // Adding or removing a capital means updating this count.
    EXPECT_EQ(GeoData::capitalNames().size(), 166);
}

// The asset is parsed once for the whole suite, so tests must leave s_data unchanged.
class ShippedMapTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_data = new GeoData(GeoData::readAsset()); }
    static void TearDownTestSuite() { delete s_data; }
    static GeoData* s_data;
};
GeoData* ShippedMapTest::s_data = nullptr;

// Tables and asset are linked by spelling alone, so a key that the asset spells differently would
// find no country.
TEST_F(ShippedMapTest, EveryNameOfTheTablesIsACountryOfTheMap)
{
    for (const QString& name : GeoData::capitalNames())
        EXPECT_NE(s_data->byName(name), nullptr) << name.toStdString();
    for (const char* name : {"United States of America", "Democratic Republic of the Congo",
                             "Republic of Serbia", "United Republic of Tanzania", "The Bahamas",
                             "Swaziland", "Macedonia", "East Timor", "Guinea Bissau",
                             "Czech Republic", "Greenland", "Taiwan", "Western Sahara"})
        EXPECT_NE(s_data->byName(QString::fromUtf8(name)), nullptr) << name;
    const QStringList sovereign = s_data->sovereignNames();
    EXPECT_FALSE(sovereign.contains(QStringLiteral("Greenland")));
    EXPECT_FALSE(sovereign.contains(QStringLiteral("Taiwan")));
    // value(0) gives an empty string for an empty list, so missing capitals show up as a mismatch
    // instead of an out-of-range access.
    EXPECT_EQ(s_data->allCapitals().value(0), QStringLiteral("Kabul"));
    // No ring of the shipped map spans more than half the world.
    for (const GeoCountry& country : s_data->countries()) {
        // A ring around the pole is left unshifted at its full width.
        if (country.name() == QStringLiteral("Antarctica"))
            continue;
        // Measured ring by ring, since a country with distant parts may be wide as a whole while
        // each ring is narrow.
        for (const GeoRing& ring : country.rings())
            EXPECT_LT(GeoCountry::computeBounds({ring}).width(), 180) << country.name().toStdString();
    }
}

// Each place goes from degrees to pixels and back through countryAtTap, as a player's tap would.
// The point -175, 66.5 lands at about x 13.9, near the western edge, and must find the same Russia
// as 37.6, 55.75.
TEST_F(ShippedMapTest, TapsFindTheCountryUnderThem)
{
    struct Case {
        double lon, lat;
        const char* country; // null: the sea
    };
    const Case cases[] = {
        {2.35, 48.86, "France"},    {13.4, 52.5, "Germany"},        {-100, 40, "United States of America"},
        {37.6, 55.75, "Russia"},    {-175, 66.5, "Russia"},         {178.2, -17.8, "Fiji"},
        {28.2, -29.5, "Lesotho"},   {-30, 0, nullptr},              {0, 0, nullptr},
        {31.4, 30.0, "Egypt"},      {-58.4, -34.6, "Argentina"},    {151.2, -33.9, "Australia"},
    };
    const QSizeF area(1000, 500);
    for (const Case& c : cases) {
        // hit is null at sea, so the comparisons below check it before reading a name and use the
        // text "sea" for a miss.
        const GeoCountry* hit = countryAtTap(*s_data, projectToMap(c.lon, c.lat, area), area);
        if (!c.country)
            EXPECT_EQ(hit, nullptr) << c.lon << "," << c.lat << " " << (hit ? hit->name().toStdString() : "");
        else
            EXPECT_EQ(hit ? hit->name().toStdString() : std::string("sea"), c.country);
    }
    const GeoCountry* southAfrica = s_data->byName(QStringLiteral("South Africa"));
    ASSERT_NE(southAfrica, nullptr);
    // Without the hole both countries would contain this point, and countryAt would return
    // whichever comes first in the asset.
    EXPECT_FALSE(southAfrica->contains(28.2, -29.5)); // Lesotho is a hole in it
}

} // namespace
} // namespace tavora::games
