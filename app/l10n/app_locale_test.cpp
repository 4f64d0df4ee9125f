/*
 * Checks AppLocale through tables of tags and through QLocale values, comparing the three codes
 * and the joined text. The cases cover missing parts, numeric regions, extensions, withdrawn codes
 * and the empty tag.
 */
#include "l10n/app_locale.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

struct Parts {
    const char* language;
    const char* script;
    const char* country;
};

// An absent code is written as "" in the tables; QString treats a null and an empty string as
// equal, so either form passes. `where` names the failing case.
void expectParts(const AppLocale& locale, const Parts& parts, const std::string& where)
{
    EXPECT_EQ(locale.languageCode(), QString(parts.language)) << where;
    EXPECT_EQ(locale.scriptCode(), QString(parts.script)) << where;
    EXPECT_EQ(locale.countryCode(), QString(parts.country)) << where;
}

TEST(AppLocaleTest, ReadsLanguageTags)
{
    // `text` is the expected toString(), which joins with underscores even when the tag used
    // hyphens.
    struct Case {
        const char* tag;
        Parts parts;
        const char* text;
    };
    const Case cases[] = {
        {"de", {"de", "", ""}, "de"},
        {"pt-BR", {"pt", "", "BR"}, "pt_BR"},
        {"en_GB", {"en", "", "GB"}, "en_GB"},
        {"zh-Hant-TW", {"zh", "Hant", "TW"}, "zh_Hant_TW"},
        {"sr-Latn", {"sr", "Latn", ""}, "sr_Latn"},
        {"es-419", {"es", "", "419"}, "es_419"},
        {"fil-PH", {"fil", "", "PH"}, "fil_PH"},
        {"de-DE-u-co-phonebk", {"de", "", "DE"}, "de_DE"},
        {"en-US-x-twain", {"en", "", "US"}, "en_US"},
        {"in-ID", {"id", "", "ID"}, "id_ID"},
        {"iw", {"he", "", ""}, "he"},
        {"tl", {"tl", "", ""}, "tl"},
        {"", {"", "", ""}, ""},
    };
    for (const Case& c : cases) {
        const AppLocale locale = AppLocale::fromTag(QString(c.tag));
        expectParts(locale, c.parts, c.tag);
        EXPECT_EQ(locale.toString(), QString(c.text)) << c.tag;
    }
}

TEST(AppLocaleTest, LegacyLanguageCodesReadAsCurrent)
{
    EXPECT_EQ(AppLocale("in"), AppLocale("id"));
    EXPECT_EQ(AppLocale("in", "ID"), AppLocale("id", "ID"));
    EXPECT_EQ(AppLocale::fromSubtags("in", "Latn", "ID"),
              AppLocale::fromSubtags("id", "Latn", "ID"));
    // "tl" is not among the replaced codes, so it stays a language of its own.
    EXPECT_NE(AppLocale("tl"), AppLocale("fil"));
}

TEST(AppLocaleTest, TakesTheCodesOfAQtLocale)
{
    // QLocale fills in a script even though none was given, so "Latn" appears here, while the tag
    // "pt-BR" above leaves it empty.
    expectParts(AppLocale::fromQLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)),
                {"pt", "Latn", "BR"}, "pt");
    expectParts(AppLocale::fromQLocale(QLocale(QLocale::Filipino, QLocale::Philippines)),
                {"fil", "Latn", "PH"}, "fil");
    expectParts(AppLocale::fromQLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia)),
                {"id", "Latn", "ID"}, "id");
}

} // namespace
} // namespace tavora
