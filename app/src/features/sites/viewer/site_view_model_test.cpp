/*
 * Checks StudySiteViewModel with no widgets involved: inputs go in through setInputs(), pages are
 * picked with selectPage(), and navigation, hero, progress and widget lists are read back. Two
 * helpers keep the cases short, one making pages from literals and one flattening navigation
 * entries to comparable strings. Several cases depend on call order, since the model carries its
 * selection and visits from one setInputs() to the next.
 */
#include "site_view_model.h"

#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

// A parent id is stored as given, even when no page has it, which is how the cases make orphans
// ("D" under "X") and cycles.
SiteNavPage modelTestPage(const char* id, const char* title, const char* parent = nullptr)
{
    SiteNavPage page{QString::fromUtf8(id), QString::fromUtf8(title), std::nullopt};
    if (parent)
        page.parentId = QString::fromUtf8(parent);
    return page;
}

// Writes an entry as "id:label:depth" plus "*" if selected, so the selected page b reads
// "b:Cells:0*". The later arg() calls search the text already filled in, so ids and labels must
// not hold markers such as %1.
QStringList modelTestNav(const QList<SiteNavEntry>& entries)
{
    QStringList out;
    for (const SiteNavEntry& entry : entries)
        out.append(u"%1:%2:%3%4"_s.arg(entry.pageId, entry.label)
                       .arg(entry.depth)
                       .arg(entry.selected ? u"*"_s : QString()));
    return out;
}

TEST(StudySiteViewModel, OpensTheRightPageAndListsTheNavigationTree)
{
    // Expected nav is the tree with depths, expected menu the same pages flat in document order.
    // With A, B and a1 under A, nav gives A, a1, B and menu gives A, B, a1.
    const struct {
        const char* name;
        QList<SiteNavPage> pages;
        std::optional<QString> homePageId;
        QString tagline;
        std::optional<QString> initial;
        QStringList nav;
        QStringList menu;
        QString heroTitle;
        bool tagline_shown;
    } cases[] = {
        {"no pages", {}, std::nullopt, u"Tag"_s, std::nullopt, {}, {}, u"Site"_s, true},
        {"one page, no home",
         {modelTestPage("a", "Intro")},
         std::nullopt,
         u"Tag"_s,
         u"a"_s,
         {u"a:Intro:0*"_s},
         {u"a:Intro:0*"_s},
         u"Intro"_s,
         true},
        {"home names a page",
         {modelTestPage("a", "Intro"), modelTestPage("b", "Cells")},
         u"b"_s,
         u"Tag"_s,
         u"b"_s,
         {u"a:Intro:0"_s, u"b:Cells:0*"_s},
         {u"a:Intro:0"_s, u"b:Cells:0*"_s},
         u"Cells"_s,
         true},
        {"home names no page: the first page",
         {modelTestPage("a", "Intro"), modelTestPage("b", "Cells")},
         u"gone"_s,
         u"Tag"_s,
         u"a"_s,
         {u"a:Intro:0*"_s, u"b:Cells:0"_s},
         {u"a:Intro:0*"_s, u"b:Cells:0"_s},
         u"Intro"_s,
         true},
        {"nesting and an orphan",
         {modelTestPage("A", "A"), modelTestPage("B", "B", "A"), modelTestPage("C", "C", "B"),
          modelTestPage("D", "D", "X")},
         std::nullopt,
         u"Tag"_s,
         u"A"_s,
         {u"A:A:0*"_s, u"B:B:1"_s, u"C:C:2"_s, u"D:D:0"_s},
         {u"A:A:0*"_s, u"B:B:0"_s, u"C:C:0"_s, u"D:D:0"_s},
         u"A"_s,
         true},
        {"children follow their parent, not document order",
         {modelTestPage("A", "A"), modelTestPage("B", "B"), modelTestPage("a1", "a1", "A")},
         std::nullopt,
         u"Tag"_s,
         u"A"_s,
         {u"A:A:0*"_s, u"a1:a1:1"_s, u"B:B:0"_s},
         {u"A:A:0*"_s, u"B:B:0"_s, u"a1:a1:0"_s},
         u"A"_s,
         true},
        {"a parent cycle is listed once",
         {modelTestPage("p", "P", "q"), modelTestPage("q", "Q", "p")},
         std::nullopt,
         u"Tag"_s,
         u"p"_s,
         {u"p:P:0*"_s, u"q:Q:1"_s},
         {u"p:P:0*"_s, u"q:Q:0"_s},
         u"P"_s,
         true},
        {"blank titles: Section in navigation, site title in the hero, blank tagline hidden",
         {modelTestPage("a", ""), modelTestPage("b", "   ")},
         std::nullopt,
         u"  "_s,
         u"a"_s,
         {u"a:Section:0*"_s, u"b:Section:0"_s},
         {u"a:Section:0*"_s, u"b:Section:0"_s},
         u"Site"_s,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        studysite::StudySiteConfig config;
        config.homePageId = c.homePageId;
        config.tagline = c.tagline;
        // A fresh model per case: a reused one would keep the last case's selection whenever the
        // next case has a page with that id.
        StudySiteViewModel model;
        model.setInputs(u"Site"_s, c.pages, config);
        EXPECT_EQ(model.initialPageId(), c.initial);
        EXPECT_EQ(model.selectedPageId(), c.initial);
        EXPECT_EQ(modelTestNav(model.navigationEntries()), c.nav);
        EXPECT_EQ(modelTestNav(model.menuEntries()), c.menu);
        EXPECT_EQ(model.hero().title, c.heroTitle);
        EXPECT_EQ(model.hero().tagline.has_value(), c.tagline_shown);
        // The opening page counts as home whether it was named or is the first-page fallback; only
        // the case without pages has no home.
        EXPECT_EQ(model.shownPageIsHome(), c.initial.has_value());
    }
}

TEST(StudySiteViewModel, ALongParentChainIsListedWithoutRecursion)
{
    QList<SiteNavPage> pages{{u"p0"_s, u"P"_s, std::nullopt}};
    // Each page names the one before it as parent, so p49999 has 49999 ancestors. A walk that
    // called itself per level could exhaust the stack.
    for (int i = 1; i < 50000; ++i)
        pages.append({u"p%1"_s.arg(i), u"P"_s, u"p%1"_s.arg(i - 1)});
    StudySiteViewModel model;
    model.setInputs(u"Site"_s, pages, {});
    const auto entries = model.navigationEntries();
    // Stops the test on a mismatch, because last() below needs a non-empty list.
    ASSERT_EQ(entries.size(), pages.size());
    EXPECT_EQ(entries.last().depth, 49999);
}

TEST(StudySiteViewModel, SelectionVisitsAndProgress)
{
    const QList<SiteNavPage> pages{modelTestPage("a", "A"), modelTestPage("b", "B"),
                                   modelTestPage("c", "C")};
    StudySiteViewModel model;
    model.setInputs(u"Site"_s, pages, {});
    // The opening page counts as explored before any selectPage().
    EXPECT_EQ(model.progress().line(), u"1 of 3 sections explored"_s);

    model.selectPage(u"b"_s);
    EXPECT_EQ(model.shownPageIndex(), 1);
    EXPECT_FALSE(model.shownPageIsHome());
    EXPECT_EQ(model.shownPageTitle(), u"B"_s);
    EXPECT_EQ(model.progress().line(), u"2 of 3 sections explored"_s);

    // A stale button target: the home page shows, nothing is marked, progress never exceeds pages.
    for (const char* stale : {"x", "y", "z", "w"})
        model.selectPage(QString::fromUtf8(stale));
    EXPECT_EQ(model.shownPageIndex(), 0);
    EXPECT_TRUE(model.shownPageIsHome());
    for (const SiteNavEntry& entry : model.navigationEntries())
        EXPECT_FALSE(entry.selected) << entry.pageId.toStdString();
    // Six ids are visited by now (a, b and the four stale ones), but only those of existing pages
    // count, so the line stays at 2.
    EXPECT_EQ(model.progress().line(), u"2 of 3 sections explored"_s);

    // New inputs keep a selection that still exists and never forget visits.
    model.selectPage(u"c"_s);
    model.setInputs(u"Site"_s, pages, {});
    EXPECT_EQ(model.selectedPageId(), u"c"_s);
    model.setInputs(u"Site"_s, {modelTestPage("a", "A"), modelTestPage("b", "B")}, {});
    // Page c is gone from the new inputs, so the selection falls back to the first page.
    EXPECT_EQ(model.selectedPageId(), u"a"_s);
    // Seven ids: a, b, x, y, z, w and c. Only a and b still exist, hence "2 of 2" below.
    EXPECT_EQ(model.visitedPageIds().size(), 7);
    EXPECT_EQ(model.progress().line(), u"2 of 2 sections explored"_s);
}

TEST(StudySiteViewModel, InteractionsShowOnTheirPageOrEverywhere)
{
    studysite::StudySiteConfig config;
    config.widgets.append({u"w1"_s, studysite::StudySiteWidgetType::quiz, u"Everywhere"_s});
    config.widgets.append({u"w2"_s, studysite::StudySiteWidgetType::reveal, u"On b"_s});
    config.widgets[1].pageId = u"b"_s;
    config.widgets.append({u"w3"_s, studysite::StudySiteWidgetType::reveal, u"On gone"_s});
    config.widgets[2].pageId = u"gone"_s;

    StudySiteViewModel model;
    model.setInputs(u"Site"_s, {modelTestPage("a", "A"), modelTestPage("b", "B")}, config);
    // The results are indices into config.widgets: w1 has no page and shows on both, w2 joins on
    // b, and w3 names a page that does not exist.
    EXPECT_EQ(model.shownWidgetIndices(), QList<int>({0}));
    model.selectPage(u"b"_s);
    EXPECT_EQ(model.shownWidgetIndices(), QList<int>({0, 1}));

    config.widgets.removeFirst();
    model.setInputs(u"Site"_s, {modelTestPage("a", "A"), modelTestPage("b", "B")}, config);
    // Page b is still selected after setInputs(), so a must be picked to reach a page without
    // widgets.
    model.selectPage(u"a"_s);
    EXPECT_TRUE(model.shownWidgetIndices().isEmpty());
}

TEST(StudySiteViewModel, APageNobodyTitledTakesTheSitesTitle)
{
    notes::DocumentPages pages;
    // "Untitled" is handled like a blank title: the hero takes the site's title and the navigation
    // says "Section".
    pages.emplace_back(u"p1"_s, u"Untitled"_s);
    pages.emplace_back(u"p2"_s, u"Light reactions"_s);
    StudySiteViewModel model;
    model.setInputs(u"Photosynthesis"_s, StudySiteViewModel::refsOf(pages), {});
    EXPECT_EQ(model.hero().title, u"Photosynthesis"_s);
    EXPECT_EQ(modelTestNav(model.navigationEntries()),
              (QStringList{u"p1:Section:0*"_s, u"p2:Light reactions:0"_s}));
}

TEST(StudySiteViewModel, FooterTexts)
{
    // Ids of up to eight characters are shown whole; longer ones keep their last eight.
    const struct {
        QString revision;
        QString line;
    } revisions[] = {
        {u"abc"_s, u"Revision abc"_s},
        {u"12345678"_s, u"Revision 12345678"_s},
        {u"0123456789abcdef"_s, u"Revision 89abcdef"_s},
    };
    for (const auto& r : revisions)
        EXPECT_EQ(StudySiteViewModel::revisionLine(r.revision), r.line);

    // The time is passed in UTC but the local calendar day is expected. Noon keeps the sample well
    // away from a change of day.
    const QDateTime local(QDate(2026, 3, 7), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(StudySiteViewModel::formatDate(local.toUTC()), u"2026-03-07"_s);
}

} // namespace
} // namespace tavora::sites
