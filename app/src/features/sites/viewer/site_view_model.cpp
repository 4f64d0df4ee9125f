/*
 * Keeps the navigation state of a study site: its pages, its design, the selected page and the
 * pages visited so far. `setInputs` supplies the data and `selectPage` moves the selection; the
 * rest is worked out from these on each call, with nothing cached. Hero, heading and widgets all
 * go through `shownPageIndex`, so they agree on one page even when the selected id is not in the
 * page list. Navigation comes either as a tree or as a flat list, built from the same entries.
 */
#include "site_view_model.h"

#include <QHash>
#include <QSet>

namespace tavora::sites {

QList<SiteNavPage> StudySiteViewModel::refsOf(const notes::DocumentPages& pages)
{
    QList<SiteNavPage> refs;
    refs.reserve(static_cast<qsizetype>(pages.size()));
    // The notes editor keeps "Untitled" for a page nobody titled: the site shows such a page
    // as untitled (its hero then reads the site's title), not as a page called "Untitled".
    const QString placeholder = QStringLiteral("Untitled");
    for (const notes::DocumentPageData& page : pages)
        refs.append(
            {page.id, page.title == placeholder ? QString() : page.title, page.parentPageId});
    return refs;
}

void StudySiteViewModel::setInputs(QString title, QList<SiteNavPage> pages,
                                   studysite::StudySiteConfig config)
{
    m_title = std::move(title);
    m_pages = std::move(pages);
    m_config = std::move(config);
    // Runs after the members are replaced, because both this test and `initialPageId` must see the
    // new pages and design.
    const bool stillThere = m_selectedId && std::any_of(m_pages.cbegin(), m_pages.cend(),
                                                        [this](const SiteNavPage& page) {
                                                            return page.id == *m_selectedId;
                                                        });
    if (stillThere)
        return;
    m_selectedId = initialPageId();
    // Only the first pass through here counts the initial page as visited. A later fallback, such
    // as after the selected page was removed, moves the selection without counting a visit.
    if (!m_started && m_selectedId && !m_visited.contains(*m_selectedId))
        m_visited.append(*m_selectedId);
    m_started = true;
}

std::optional<QString> StudySiteViewModel::initialPageId() const
{
    if (m_pages.isEmpty())
        return std::nullopt;
    // A home page id that matches no page is ignored, and the first page takes its place.
    if (m_config.homePageId) {
        for (const SiteNavPage& page : m_pages)
            if (page.id == *m_config.homePageId)
                return page.id;
    }
    return m_pages.first().id;
}

int StudySiteViewModel::shownPageIndex() const
{
    if (m_selectedId) {
        for (qsizetype i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].id == *m_selectedId)
                return static_cast<int>(i);
    }
    // Reached without a selection or with one that matches no page; the initial page is then shown
    // while `m_selectedId` stays as it is.
    const auto initial = initialPageId();
    if (!initial)
        return -1;
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].id == *initial)
            return static_cast<int>(i);
    return -1;
}

bool StudySiteViewModel::shownPageIsHome() const
{
    const int index = shownPageIndex();
    // The index test comes first because -1 must not reach the list.
    return index >= 0 && m_pages[index].id == initialPageId();
}

void StudySiteViewModel::selectPage(const QString& id)
{
    // The id is not checked against the pages. Each id enters the visited list once, in order of
    // first visit.
    m_selectedId = id;
    if (!m_visited.contains(id))
        m_visited.append(id);
}

QString StudySiteViewModel::navLabel(const QString& title)
{
    // Trimming only decides whether the title is blank; the label keeps the title's own spaces.
    return title.trimmed().isEmpty() ? QStringLiteral("Section") : title;
}

SiteNavEntry StudySiteViewModel::entryFor(const SiteNavPage& page, int depth) const
{
    // The mark follows `m_selectedId`, not the page on screen: with an unknown id, no entry is
    // marked.
    return {page.id, navLabel(page.title), depth, m_selectedId && *m_selectedId == page.id};
}

QList<SiteNavEntry> StudySiteViewModel::navigationEntries() const
{
    // Children are grouped by parent id in document order. A parent id that matches no page leaves
    // its group unvisited by the walks from the roots.
    QHash<QString, QList<int>> children;
    QList<int> roots;
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        const auto& parent = m_pages[i].parentId;
        if (parent)
            children[*parent].append(static_cast<int>(i));
        else
            roots.append(static_cast<int>(i));
    }

    QList<SiteNavEntry> entries;
    QSet<QString> listed;
    // An explicit stack: a parent chain from outside can be as long as the page list.
    const auto walk = [&](int start) {
        // Last in, first out gives depth-first order: for A, B under A, C under A and D under B,
        // the entries are A 0, B 1, D 2, C 1.
        QList<std::pair<int, int>> stack{{start, 0}};
        while (!stack.isEmpty()) {
            const auto [index, depth] = stack.takeLast();
            const SiteNavPage& page = m_pages[index];
            // Ends cycles, and keeps a page already reached by an earlier walk from being listed
            // twice.
            if (listed.contains(page.id))
                continue;
            listed.insert(page.id);
            entries.append(entryFor(page, depth));
            const QList<int> kids = children.value(page.id);
            // Pushed in reverse so that the first child is taken off the stack first.
            for (qsizetype k = kids.size() - 1; k >= 0; --k)
                stack.append({kids[k], depth + 1});
        }
    };
    for (int root : roots)
        walk(root);
    // Picks up pages that no root leads to. If X and Y name each other as parent, X comes first at
    // depth 0 and Y follows at depth 1.
    for (qsizetype i = 0; i < m_pages.size(); ++i)
        if (!listed.contains(m_pages[i].id))
            walk(static_cast<int>(i));
    return entries;
}

QList<SiteNavEntry> StudySiteViewModel::menuEntries() const
{
    QList<SiteNavEntry> entries;
    for (const SiteNavPage& page : m_pages)
        entries.append(entryFor(page, 0));
    return entries;
}

SiteHeroText StudySiteViewModel::hero() const
{
    SiteHeroText hero;
    hero.eyebrow = m_config.heroEyebrow;
    const int index = shownPageIndex();
    const QString pageTitle = index >= 0 ? m_pages[index].title : QString();
    // The site's title stands in for an untitled page and also when there are no pages.
    hero.title = pageTitle.isEmpty() ? m_title : pageTitle;
    // A blank tagline stays unset, so the caller can tell it from a text to show.
    if (!m_config.tagline.trimmed().isEmpty())
        hero.tagline = m_config.tagline;
    return hero;
}

QString StudySiteViewModel::shownPageTitle() const
{
    const int index = shownPageIndex();
    return index >= 0 ? m_pages[index].title : QString();
}

SiteProgress StudySiteViewModel::progress() const
{
    // `m_visited` is never pruned and can hold ids of removed pages, so the current ids are passed
    // along with it.
    QStringList ids;
    for (const SiteNavPage& page : m_pages)
        ids.append(page.id);
    return siteProgress(ids, m_visited);
}

QList<int> StudySiteViewModel::shownWidgetIndices() const
{
    QList<int> indices;
    const int index = shownPageIndex();
    if (index < 0)
        return indices;
    const QString& pageId = m_pages[index].id;
    for (qsizetype i = 0; i < m_config.widgets.size(); ++i) {
        const auto& owner = m_config.widgets[i].pageId;
        // A widget without a page id belongs to every page. The indices are valid only until the
        // next `setInputs`.
        if (!owner || *owner == pageId)
            indices.append(static_cast<int>(i));
    }
    return indices;
}

QString StudySiteViewModel::formatDate(const QDateTime& time)
{
    // Converted to local time before the date is taken: 23:30 UTC is already the next day one hour
    // east.
    return time.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString StudySiteViewModel::revisionLine(const QString& revisionId)
{
    // "0123456789ab" is shown as "Revision 456789ab"; ids of up to eight characters stay whole.
    return QStringLiteral("Revision ") + (revisionId.size() > 8 ? revisionId.right(8) : revisionId);
}

} // namespace tavora::sites
