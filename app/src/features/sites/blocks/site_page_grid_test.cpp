/*
 * Checks sitePageGrid against a table of layouts, block counts and widths, each with the columns,
 * block width and gap expected for it.
 */
#include "site_page_grid.h"

#include <gtest/gtest.h>
#include <limits>

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;
using studysite::StudySitePageLayout;

TEST(SitePageGrid, ColumnsAndWidthsByLayout)
{
    struct Case {
        const char* name;
        std::optional<StudySitePageLayout> layout;
        int blocks;
        double width;
        bool narrow;
        SitePageGrid expected;
    };
    // Expected widths are the width less the gaps, divided by the columns: (1000 - 16) / 2 = 492
    // and (1032 - 32) / 3 = 333.33. At 500, three columns would share 156 each and are raised to
    // 190; at 150, that minimum is cut back to the page width.
    const Case cases[] = {
        {"two columns", StudySitePageLayout::twoColumn, 4, 1000, false, {2, 492, 16}},
        {"two columns narrow", StudySitePageLayout::twoColumn, 4, 1000, true, {1, 1000, 16}},
        {"three columns",
         StudySitePageLayout::threeColumn,
         4,
         1032,
         false,
         {3, 333.3333333333333, 16}},
        {"card grid places like three columns",
         StudySitePageLayout::grid,
         4,
         1032,
         false,
         {3, 333.3333333333333, 16}},
        {"no entry is flow", std::nullopt, 4, 1000, false, {1, 1000, 16}},
        {"no blocks stack", StudySitePageLayout::threeColumn, 0, 1000, false, {1, 1000, 16}},
        {"raised to the minimum", StudySitePageLayout::threeColumn, 4, 500, false, {3, 190, 16}},
        {"never beyond the width", StudySitePageLayout::twoColumn, 4, 150, false, {2, 150, 16}},
        {"width not a number",
         StudySitePageLayout::twoColumn,
         4,
         std::numeric_limits<double>::quiet_NaN(),
         false,
         {2, 0, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        studysite::StudySiteConfig config;
        // Without a layout the page stays out of the map, so the case tests what layoutFor falls
        // back to.
        if (c.layout)
            config.pageLayouts.insert(u"p"_s, *c.layout);
        const SitePageGrid grid = sitePageGrid(config, u"p"_s, c.blocks, c.width, c.narrow);
        EXPECT_EQ(grid.columns, c.expected.columns);
        // The share comes from a division, so it is compared with the tolerance gtest gives
        // doubles.
        EXPECT_DOUBLE_EQ(grid.blockWidth, c.expected.blockWidth);
        EXPECT_DOUBLE_EQ(grid.gap, c.expected.gap);
    }
}

} // namespace
} // namespace tavora::sites
