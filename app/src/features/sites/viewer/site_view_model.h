#pragma once

// Which page a study site shows, its navigation entries and its hero. Widget-free.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "src/features/notes/model/document_model.h"
#include "src/features/sites/interactions/site_progress.h"
#include "src/shared/models/study_site/study_site_config.h"

namespace tavora::sites {

// What the viewer needs of one page to navigate.
struct SiteNavPage {
    QString id;
    QString title;
    std::optional<QString> parentId;
};

struct SiteNavEntry {
    QString pageId;
    QString label; // "Section" for a blank title
    int depth = 0;
    bool selected = false;
    bool operator==(const SiteNavEntry&) const = default;
};

struct SiteHeroText {
    QString eyebrow;
    QString title;
    std::optional<QString> tagline;
    bool operator==(const SiteHeroText&) const = default;
};

class StudySiteViewModel {
public:
    // Deeper entries keep this indentation so a long parent chain cannot push labels off-screen.
    static constexpr int kMaxIndentDepth = 8;

    static QList<SiteNavPage> refsOf(const notes::DocumentPages& pages);

    // Keeps the selection while the selected page still exists, else moves to the initial page.
    void setInputs(QString title, QList<SiteNavPage> pages, studysite::StudySiteConfig config);

    const QList<SiteNavPage>& pages() const { return m_pages; }
    const studysite::StudySiteConfig& config() const { return m_config; }

    std::optional<QString> initialPageId() const;
    std::optional<QString> selectedPageId() const { return m_selectedId; }
    // Index in pages() of the page on screen; -1 without pages.
    int shownPageIndex() const;
    bool shownPageIsHome() const;
    void selectPage(const QString& id);
    const QStringList& visitedPageIds() const { return m_visited; }

    // Tree order; every page once, parents before children, orphans and cycles at depth 0.
    QList<SiteNavEntry> navigationEntries() const;
    // Document order, depth 0.
    QList<SiteNavEntry> menuEntries() const;

    SiteHeroText hero() const;
    // The heading of a page other than the home page.
    QString shownPageTitle() const;
    SiteProgress progress() const;
    // Indices into config().widgets shown on the page on screen, in stored order.
    QList<int> shownWidgetIndices() const;

    static QString navLabel(const QString& title);
    static QString formatDate(const QDateTime& time);
    // "Revision " and at most the last 8 characters.
    static QString revisionLine(const QString& revisionId);

private:
    SiteNavEntry entryFor(const SiteNavPage& page, int depth) const;

    QString m_title;
    QList<SiteNavPage> m_pages;
    studysite::StudySiteConfig m_config;
    std::optional<QString> m_selectedId;
    QStringList m_visited;
    bool m_started = false;
};

} // namespace tavora::sites
