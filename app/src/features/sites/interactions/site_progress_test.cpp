#include "site_progress.h"

#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

TEST(SiteProgress, CountsOnlyPagesTheSiteStillHas)
{
    const struct {
        const char* name;
        QStringList pages;
        QStringList visited;
        int explored;
        int total;
        double fraction;
        const char* line;
    } cases[] = {
        {"no pages", {}, {}, 0, 0, 0.0, "0 of 0 sections explored"},
        {"no pages, stale visits", {}, {"a", "b"}, 0, 0, 0.0, "0 of 0 sections explored"},
        {"one page seen", {"a"}, {"a"}, 1, 1, 1.0, "1 of 1 sections explored"},
        {"nothing seen yet", {"a", "b"}, {}, 0, 2, 0.0, "0 of 2 sections explored"},
        {"half", {"a", "b", "c", "d"}, {"a", "c"}, 2, 4, 0.5, "2 of 4 sections explored"},
        {"stale button targets",
         {"a", "b", "c"},
         {"a", "gone1", "gone2", "b", "gone3"},
         2,
         3,
         2.0 / 3.0,
         "2 of 3 sections explored"},
        {"removed pages never read more than the total",
         {"a", "b", "c"},
         {"a", "b", "c", "x", "y"},
         3,
         3,
         1.0,
         "3 of 3 sections explored"},
        {"repeated visits count once",
         {"a", "b"},
         {"a", "a", "a"},
         1,
         2,
         0.5,
         "1 of 2 sections explored"},
        {"a page id the document repeats",
         {"a", "a", "b"},
         {"a", "b"},
         2,
         2,
         1.0,
         "2 of 2 sections explored"},
        {"empty id is no page", {"a"}, {""}, 0, 1, 0.0, "0 of 1 sections explored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SiteProgress progress = siteProgress(c.pages, c.visited);
        EXPECT_EQ(progress.explored, c.explored);
        EXPECT_EQ(progress.total, c.total);
        EXPECT_DOUBLE_EQ(progress.fraction(), c.fraction);
        EXPECT_EQ(progress.line(), QString::fromUtf8(c.line));
        EXPECT_LE(progress.explored, progress.total);
    }
}

} // namespace
} // namespace tavora::sites
