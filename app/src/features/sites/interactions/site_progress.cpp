#include "site_progress.h"

#include <QSet>
#include <algorithm>

namespace tavora::sites {

double SiteProgress::fraction() const
{
    if (total <= 0)
        return 0.0;
    return std::clamp(double(explored) / double(total), 0.0, 1.0);
}

QString SiteProgress::line() const
{
    return QString::number(explored) + QStringLiteral(" of ") + QString::number(total) +
           QStringLiteral(" sections explored");
}

SiteProgress siteProgress(const QStringList& pageIds, const QStringList& visitedIds)
{
    // A document may carry a page id twice; the site still has one section per distinct id.
    const QSet<QString> pages(pageIds.begin(), pageIds.end());
    QSet<QString> seen;
    for (const QString& id : visitedIds)
        if (pages.contains(id))
            seen.insert(id);
    SiteProgress progress;
    progress.total = int(pages.size());
    progress.explored = std::min(int(seen.size()), progress.total);
    return progress;
}

} // namespace tavora::sites
