/*
 * Checks the theme colours, the fixed design tables and the scaling rules against values written
 * out by hand. The theme tests go through both lookups, by id and by stored name, and expect
 * aurora whenever neither matches. The scale tests build a StudySiteScale from a config and a
 * width and concentrate on the edges: the 760 limit, NaN, infinities and spacing outside the
 * permitted range.
 */
#include "site_theme.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavora::sites {
namespace {

using studysite::StudySiteCardStyle;
using studysite::StudySiteConfig;
using studysite::StudySiteContentWidth;
using studysite::StudySiteFontId;
using studysite::StudySiteNavStyle;
using studysite::StudySiteThemeId;

struct ThemeCase {
    StudySiteThemeId id;
    const char* name;
    StudySiteThemeSpec colours;
};

// The colours are repeated here rather than read from studySiteTheme, so an accidental change
// there fails the test. A deliberate change has to be made in both places.
const ThemeCase kThemeCases[] = {
    {StudySiteThemeId::aurora,
     "aurora",
     {0xFFF4F6FF, 0xFFFFFFFF, 0xFFE9EDFF, 0xFF121A35, 0xFF526081, 0xFF4D5FE8, 0xFFDCE1FF,
      0xFF17213F, 0xFF4D5FE8}},
    {StudySiteThemeId::paper,
     "paper",
     {0xFFF8F5EF, 0xFFFFFCF8, 0xFFF0EAE0, 0xFF25201A, 0xFF74695C, 0xFFB85C38, 0xFFF3D3C5,
      0xFF3C2A25, 0xFFB85C38}},
    {StudySiteThemeId::ocean,
     "ocean",
     {0xFFF1F7FA, 0xFFFFFFFF, 0xFFE1F0F5, 0xFF113242, 0xFF5A7480, 0xFF087E8B, 0xFFCDEBED,
      0xFF0B3954, 0xFF087E8B}},
    {StudySiteThemeId::midnight,
     "midnight",
     {0xFF0E152B, 0xFF17213F, 0xFF202B4B, 0xFFF4F6FF, 0xFFB9C4E6, 0xFFA7B5FF, 0xFF303A66,
      0xFF10183A, 0xFF4D5FE8}},
};

TEST(SiteTheme, EachThemeHasItsNineColoursByIdAndByStoredName)
{
    for (const ThemeCase& c : kThemeCases) {
        SCOPED_TRACE(c.name);
        const StudySiteThemeSpec byId = studySiteTheme(c.id);
        // Comparing field by field makes a failure name the colour that differs; the lookup by
        // name is then compared as a whole.
        EXPECT_EQ(byId.background, c.colours.background);
        EXPECT_EQ(byId.surface, c.colours.surface);
        EXPECT_EQ(byId.surfaceTint, c.colours.surfaceTint);
        EXPECT_EQ(byId.text, c.colours.text);
        EXPECT_EQ(byId.mutedText, c.colours.mutedText);
        EXPECT_EQ(byId.accent, c.colours.accent);
        EXPECT_EQ(byId.outline, c.colours.outline);
        EXPECT_EQ(byId.heroStart, c.colours.heroStart);
        EXPECT_EQ(byId.heroEnd, c.colours.heroEnd);
        EXPECT_EQ(studySiteThemeNamed(QString::fromLatin1(c.name)), c.colours);
    }
}

TEST(SiteTheme, UnknownThemesGetTheDefault)
{
    const StudySiteThemeSpec aurora = studySiteTheme(StudySiteThemeId::aurora);
    // Near misses must fail as well: names are matched exactly, with no trimming of spaces or line
    // ends and no folding of case.
    for (const char* name : {"", "Ocean", "neon", " paper", "midnight\n"})
        EXPECT_EQ(studySiteThemeNamed(QString::fromLatin1(name)), aurora) << name;
    // An id that matches no case runs past the switch to the shared return.
    EXPECT_EQ(studySiteTheme(static_cast<StudySiteThemeId>(99)), aurora);
    EXPECT_EQ(studySiteTheme(StudySiteConfig().theme), aurora);
}

TEST(SiteTheme, FixedTablesOfTheDesign)
{
    EXPECT_DOUBLE_EQ(cardStyleRadiusFactor(StudySiteCardStyle::soft), 1.0);
    EXPECT_DOUBLE_EQ(cardStyleRadiusFactor(StudySiteCardStyle::outlined), 0.78);
    EXPECT_DOUBLE_EQ(cardStyleRadiusFactor(StudySiteCardStyle::flat), 0.45);
    EXPECT_DOUBLE_EQ(contentMaxWidth(StudySiteContentWidth::compact), 860);
    EXPECT_DOUBLE_EQ(contentMaxWidth(StudySiteContentWidth::standard), 1120);
    EXPECT_DOUBLE_EQ(contentMaxWidth(StudySiteContentWidth::wide), 1320);
    // An empty optional, not a generic family name, stands for the system font, so the caller can
    // leave the host's font alone.
    EXPECT_EQ(studySiteFontFamily(StudySiteFontId::system), std::nullopt);
    EXPECT_EQ(studySiteFontFamily(StudySiteFontId::serif), QStringLiteral("serif"));
    EXPECT_EQ(studySiteFontFamily(StudySiteFontId::mono), QStringLiteral("monospace"));
}

TEST(SiteScale, NarrowBelow760AndSidebarOnlyWhenWide)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double width;
        bool narrow;
    };
    // The limit itself is wide: 759.99 is narrow and 760 is not. NaN counts as narrow, while
    // positive infinity passes the comparison and is wide.
    const Case cases[] = {{-100, true},   {0, true},    {320, true},    {759, true},
                          {759.99, true}, {760, false}, {760.5, false}, {1440, false},
                          {nan, true},    {inf, false}, {-inf, true}};
    StudySiteConfig sidebar;
    sidebar.navStyle = StudySiteNavStyle::sidebar;
    // An untouched config does not ask for the sidebar, so it must stay off at every width tested.
    const StudySiteConfig top;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(StudySiteScale(top, c.width).narrow(), c.narrow);
        EXPECT_FALSE(StudySiteScale(top, c.width).sidebar());
        EXPECT_EQ(StudySiteScale(sidebar, c.width).sidebar(), !c.narrow);
    }
}

TEST(SiteScale, SpacingIsClampedAndRadiusFollowsTheCardStyle)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double spacingScale;
        StudySiteCardStyle style;
        double space10;
        double radius10;
    };
    // Spacing is held between 0.8 and 1.35: 0.5 and -1 become 0.8, giving 8 for an input of 10,
    // and 3.0 becomes 1.35, giving 13.5. NaN falls back to 1.0. The radius depends on the card
    // style alone, so 10 becomes 7.8 for outlined whatever the spacing.
    const Case cases[] = {
        {1.0, StudySiteCardStyle::soft, 10, 10},  {0.5, StudySiteCardStyle::outlined, 8, 7.8},
        {1.2, StudySiteCardStyle::flat, 12, 4.5}, {3.0, StudySiteCardStyle::soft, 13.5, 10},
        {nan, StudySiteCardStyle::soft, 10, 10},  {-1, StudySiteCardStyle::flat, 8, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacingScale);
        StudySiteConfig config;
        config.spacingScale = c.spacingScale;
        config.cardStyle = c.style;
        // One width on each side of 760 shows that neither factor changes with the layout.
        for (double width : {400.0, 1200.0}) {
            const StudySiteScale scale(config, width);
            EXPECT_DOUBLE_EQ(scale.space(10), c.space10);
            EXPECT_DOUBLE_EQ(scale.radius(10), c.radius10);
        }
    }
}

} // namespace
} // namespace tavora::sites
