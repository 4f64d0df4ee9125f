/*
 * Checks the rules of a round on a five-country map built in memory, and the daily draw on the
 * real map asset. The small map has fewer than ten candidates, so every one of them is asked and
 * totals can be stated exactly, while the tests stay independent of the order in which they come.
 * The round object is reused within a test: changing the view or kind and calling setup() again
 * starts afresh with a score of zero.
 */
#include "find_country_round.h"

#include <gtest/gtest.h>

#include "src/features/games/model/daily_seed.h"

namespace tavora::games {
namespace {

// Five small squares: three countries with capitals, one without, one excluded territory.
QByteArray roundFixture()
{
    // Square i covers longitudes 10i to 10i + 5 and latitudes 0 to 5, so Peru (i = 2) spans 20 to
    // 25. The rings do not repeat their first point.
    QByteArray json = R"({"features":[)";
    const char* names[] = {"France", "Germany", "Peru", "Nowhereland", "Greenland"};
    for (int i = 0; i < 5; ++i) {
        const int x = i * 10;
        json += QByteArray(i ? "," : "") + R"({"properties":{"name":")" + names[i] +
                R"("},"geometry":{"type":"Polygon","coordinates":[[[)" + QByteArray::number(x) +
                ",0],[" + QByteArray::number(x + 5) + ",0],[" + QByteArray::number(x + 5) +
                ",5],[" + QByteArray::number(x) + ",5]]]}}";
    }
    return json + "]}";
}

TEST(FindCountryRoundTest, ARoundAsksEveryCandidateWhenFewerThanTen)
{
    const GeoData data(roundFixture());
    FindCountryRound round(data, 1234);
    round.setup(1234);
    EXPECT_EQ(round.total(), 4); // Greenland is never asked
    round.setKind(QuestionKind::Capital);
    round.setup(1234);
    EXPECT_EQ(round.total(), 3); // only countries with a capital
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(round.current()->name(), QStringLiteral("Nowhereland"));
        // Dereferencing is fine because setup() kept only countries that have a capital.
        EXPECT_EQ(round.submit(*GeoData::capitalOf(round.current()->name())),
                  FindCountryRound::Outcome::Correct);
        // A question takes one answer; this second one must not touch the score.
        EXPECT_EQ(round.submit(QStringLiteral("again")), FindCountryRound::Outcome::Ignored);
        EXPECT_EQ(round.next(), i == 2);
    }
    EXPECT_TRUE(round.finished());
    EXPECT_EQ(round.score(), 3);
    // In the find view every question is about the country itself.
    round.setView(MapView::MapFind);
    // The kind is still Capital, but the find view overrides it, so Nowhereland is a candidate
    // again.
    round.setup(1234);
    EXPECT_EQ(round.total(), 4);
    EXPECT_FALSE(round.isCapitalQuestion());
}

TEST(FindCountryRoundTest, OptionsHoldTheAnswerAndKeepTheirOrder)
{
    const GeoData data(roundFixture());
    FindCountryRound round(data, 99);
    round.setup(99);
    const QStringList options = round.choices();
    // Four candidates make exactly one right answer and three others.
    EXPECT_EQ(options.size(), 4);
    EXPECT_TRUE(options.contains(round.currentDisplay()));
    // Each call seeds its generators anew, so asking again does not reshuffle.
    EXPECT_EQ(round.choices(), options);
    EXPECT_FALSE(options.contains(QStringLiteral("Greenland")));
    round.setKind(QuestionKind::Capital);
    round.setup(99);
    EXPECT_EQ(round.choices().size(), 3); // a pool of three capitals
}

TEST(FindCountryRoundTest, AnswersTapsAndReveals)
{
    const GeoData data(roundFixture());
    FindCountryRound round(data, 7);
    round.setup(7);
    // A punctuation-only entry is wrong and reveals the answer.
    EXPECT_EQ(round.submit(QStringLiteral(" - ")), FindCountryRound::Outcome::Wrong);
    EXPECT_EQ(round.answerText(), round.currentDisplay());
    EXPECT_EQ(round.score(), 0);
    round.next();
    round.reveal();
    EXPECT_TRUE(round.answered());
    EXPECT_FALSE(round.lastCorrect());
    EXPECT_EQ(round.score(), 0);

    round.setView(MapView::MapFind);
    round.setup(7);
    EXPECT_TRUE(round.mapMarks().isEmpty()); // nothing shown before the answer
    EXPECT_EQ(round.mapTap(nullptr), FindCountryRound::Outcome::Wrong); // the sea
    EXPECT_EQ(round.mapMarks().size(), 1);
    EXPECT_EQ(round.mapMarks().value(round.current()->name()), MapMark::Right);
    round.next();
    // Excluded territories are never asked but remain on the map, so they can be tapped.
    const GeoCountry* greenland = data.byName(QStringLiteral("Greenland"));
    EXPECT_EQ(round.mapTap(greenland), FindCountryRound::Outcome::Wrong);
    EXPECT_EQ(round.mapMarks().value(QStringLiteral("Greenland")), MapMark::Wrong);
    round.next();
    EXPECT_EQ(round.mapTap(round.current()), FindCountryRound::Outcome::Correct);
    // Only the third tap scored; the earlier part of the test was wiped by setup().
    EXPECT_EQ(round.score(), 1);

    // A capital question without a capital is skipped without a point.
    round.setView(MapView::Shape);
    round.setKind(QuestionKind::Country);
    // Drawn as a country round, so all four candidates are in the list, including the one without
    // a capital.
    round.setup(7);
    round.setKind(QuestionKind::Capital); // changed without a new round: Nowhereland may come
    int skipped = 0;
    while (!round.finished()) {
        if (round.current()->name() == QStringLiteral("Nowhereland")) {
            // Skipping has already moved to the next question; a next() here would pass over a
            // country.
            EXPECT_EQ(round.submit(QStringLiteral("x")), FindCountryRound::Outcome::Skipped);
            ++skipped;
        } else {
            round.reveal();
            round.next();
        }
    }
    // All four candidates are asked once, so Nowhereland comes up exactly once.
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(round.score(), 0);
}

TEST(FindCountryRoundTest, TheDailyCountriesAreFixedForEachDay)
{
    const GeoData data(GeoData::readAsset());
    struct Case {
        int day;
        const char* first;
        const char* second;
    };
    // The names are those of the map asset, not display names. Changing the asset's names, the
    // exclusion list, the sort order or the random generator can shift these draws.
    const Case cases[] = {
        {20802, "Burkina Faso", "Syria"},
        {20803, "Liberia", "Botswana"},
        {20804, "Republic of the Congo", "Cameroon"},
    };
    for (const Case& c : cases) {
        const int seed = DailySeed::seedFor(u"country_map", c.day);
        FindCountryRound round(data, seed);
        round.setup(seed);
        // Stops the test here if the draw is short, before current() could be null below.
        ASSERT_EQ(round.total(), 10);
        // Copied now, since next() makes current() point at another country.
        const QString first = round.current()->name();
        round.reveal();
        round.next();
        EXPECT_EQ(first.toStdString(), c.first);
        EXPECT_EQ(round.current()->name().toStdString(), c.second);
    }
}

} // namespace
} // namespace tavora::games
