#pragma once

#include <QString>
#include <QStringList>

namespace tavora::sites {

// How much of a site a visitor has seen: only pages the site still has count, each once, so the
// line never reads more explored than there are sections.
struct SiteProgress {
    int explored = 0;
    int total = 0;

    // 0..1; 0 for a site without pages.
    double fraction() const;
    // "2 of 5 sections explored"
    QString line() const;

    bool operator==(const SiteProgress&) const = default;
};

// `visitedIds` may hold ids of removed pages and stale button targets.
SiteProgress siteProgress(const QStringList& pageIds, const QStringList& visitedIds);

} // namespace tavora::sites
