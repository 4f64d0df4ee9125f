/*
 * Turns a page's layout, block count and available width into columns, a block width and a gap.
 */
#include "site_page_grid.h"

#include <algorithm>
#include <cmath>

#include "../paint/site_theme.h"

namespace tavora::sites {

SitePageGrid sitePageGrid(const studysite::StudySiteConfig& config, const QString& pageId,
                          int blockCount, double availableWidth, bool narrow)
{
    const double width = std::isfinite(availableWidth) ? std::max(0.0, availableWidth) : 0.0;
    const double gap = StudySiteScale(config, width).space(16);
    using studysite::StudySitePageLayout;
    const StudySitePageLayout layout = config.layoutFor(pageId);
    int columns = 1;
    if (blockCount > 0 && !narrow) {
        if (layout == StudySitePageLayout::twoColumn)
            columns = 2;
        else if (layout == StudySitePageLayout::threeColumn || layout == StudySitePageLayout::grid)
            columns = 3;
    }
    if (columns == 1)
        return {1, width, gap};
    const double share = (width - (columns - 1) * gap) / columns;
    // The raise to the minimum comes before the cap, so the page width wins: 500 in three columns
    // shares 156 and becomes 190, but 150 in two columns gives 150, not 190.
    return {columns, std::min(std::max(share, kSiteMinBlockWidth), width), gap};
}

} // namespace tavora::sites
