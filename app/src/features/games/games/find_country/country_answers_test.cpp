/*
 * Checks the loose comparison of typed answers with two tables of cases, one for the normalised
 * text itself and one for the country and capital matches built on it.
 */
#include "country_answers.h"

#include <gtest/gtest.h>

namespace tavora::games {
namespace {

// Covers both ways a letter is reduced: accents removed after decomposition, as in "Bogotá", and
// letters replaced from the table, as in "Łódź". The two spellings of Chișinău use different marks
// under the s and must give the same result.
TEST(CountryAnswersTest, NormalisingFoldsAccentsAndLetters)
{
    struct Case {
        const char* typed;
        const char* normal;
    };
    const Case cases[] = {
        {"  United-States ", "unitedstates"}, {"Chișinău", "chisinau"}, {"Chişinău", "chisinau"},
        {"Bogotá", "bogota"},                 {"Reykjavík", "reykjavik"}, {"Łódź", "lodz"},
        {"Tromsø", "tromso"},                 {"Ærø", "aero"},           {"Straße", "strasse"},
        {"Győr", "gyor"},                     {"Ţara", "tara"},           {"İstanbul", "istanbul"},
        {"N'Djamena", "ndjamena"},            {"Washington, D.C.", "washingtondc"},
        {"Đakovo", "dakovo"},                 {"...", ""},
    };
    // EXPECT_EQ lets the loop go on after a failure, and the typed text in the message tells which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(normalizeAnswer(QString::fromUtf8(c.typed)), QString::fromUtf8(c.normal)) << c.typed;
}

// Wrong pairs and empty answers stand beside the right ones, so a comparison that accepts too much
// fails as well.
TEST(CountryAnswersTest, CountriesAndCapitalsMatchLoosely)
{
    struct Case {
        const char* typed;
        const char* country;
        // Selects the function under test: true for matchesCapital(), false for matchesCountry().
        bool capital;
        bool right;
    };
    const Case cases[] = {
        {"united states of america", "United States of America", false, true},
        {"United States", "United States of America", false, true},
        {"  UNITED-STATES  ", "United States of America", false, true},
        {"Eswatini", "Swaziland", false, true},
        {"Swaziland", "Swaziland", false, true},
        {"France", "Germany", false, false},
        {"", "France", false, false},
        {"?!", "France", true, false},
        {"Chisinau", "Moldova", true, true},
        {"Bogota", "Colombia", true, true},
        {"Washington DC", "United States of America", true, true},
        {"Cape Town", "South Africa", true, true},
        {"La Paz", "Bolivia", true, true},
        {"Lobamba", "Swaziland", true, true},
        {"Paris", "Germany", true, false},
        {"Nuuk", "Greenland", true, false}, // no capital in the table
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const QString country = QString::fromUtf8(c.country);
        EXPECT_EQ(c.capital ? matchesCapital(typed, country) : matchesCountry(typed, country), c.right)
            << c.typed << " / " << c.country;
    }
}

} // namespace
} // namespace tavora::games
