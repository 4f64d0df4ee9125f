#pragma once

#include <QString>

#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::sites {

// How a page's blocks are placed: `columns` per row, each `blockWidth` wide, `gap` apart.
struct SitePageGrid {
    int columns = 1;
    double blockWidth = 0;
    double gap = 0;
    bool operator==(const SitePageGrid&) const = default;
};

inline constexpr double kSiteMinBlockWidth = 190;

// A page without blocks, a flow page and any narrow layout stack the blocks full width. A width
// that is not a finite positive number counts as zero.
SitePageGrid sitePageGrid(const studysite::StudySiteConfig& config, const QString& pageId,
                          int blockCount, double availableWidth, bool narrow);

} // namespace tavora::sites
