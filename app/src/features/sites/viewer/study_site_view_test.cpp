#include "study_site_view.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

std::shared_ptr<const notes::DocumentPages> viewTestPages()
{
    auto pages = std::make_shared<notes::DocumentPages>();
    std::vector<notes::BlockNode> first;
    first.emplace_back(u"t1"_s,
                       std::make_unique<notes::TextContent>(u"c1"_s, u"Cells are <b>small</b>"_s));
    first.emplace_back(u"d1"_s, std::make_unique<notes::QuoteContent>(u"c2"_s, u"Said"_s));
    pages->emplace_back(u"a"_s, u"Cells"_s, std::move(first));
    std::vector<notes::BlockNode> second;
    second.emplace_back(u"t2"_s, std::make_unique<notes::TextContent>(u"c3"_s, u"Mitochondria"_s));
    pages->emplace_back(u"b"_s, u"Energy"_s, std::move(second));
    return pages;
}

StudySiteViewInputs viewTestInputs(studysite::StudySiteNavStyle nav)
{
    StudySiteViewInputs inputs;
    inputs.title = u"Biology"_s;
    inputs.pages = viewTestPages();
    inputs.config.navStyle = nav;
    inputs.revisionId = u"0123456789abcdef"_s;
    return inputs;
}

QPushButton* viewTestNavButton(QWidget& view, const QString& pageId)
{
    for (auto* button : view.findChildren<QPushButton*>(u"siteNavEntry"_s))
        if (button->property("pageId").toString() == pageId && button->isVisible())
            return button;
    return nullptr;
}

QString viewTestLabel(QWidget& view, const QString& name)
{
    for (auto* label : view.findChildren<QLabel*>(name))
        if (label->isVisible())
            return label->text();
    return {};
}

void viewTestShot(QWidget& view, const char* name)
{
    test::drainEvents();
    if (const QByteArray dir = qgetenv("TAVORA_SCREENSHOT_DIR"); !dir.isEmpty())
        view.grab().save(QString::fromLocal8Bit(dir) + u"/"_s + QString::fromLatin1(name) +
                         u".png"_s);
}

TEST(StudySiteView, SwitchesPagesThroughTheSidebarAndCountsProgress)
{
    StudySiteView view;
    view.resize(1100, 800);
    view.setInputs(viewTestInputs(studysite::StudySiteNavStyle::sidebar));
    view.show();
    ASSERT_TRUE(test::runUntil([&] { return viewTestNavButton(view, u"b"_s) != nullptr; },
                               std::chrono::seconds(60)));
    EXPECT_TRUE(view.showsSidebar());
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), u"Cells"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s), u"1 of 2 sections explored"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteFooterRevision"_s), u"Revision 89abcdef"_s);
    // Text from the document stays plain text.
    bool sawPlainBlock = false;
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->isVisible()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        sawPlainBlock |= label->isVisible() && label->text() == u"Cells are <b>small</b>"_s;
    }
    EXPECT_TRUE(sawPlainBlock);
    EXPECT_EQ(viewTestLabel(view, u"siteBlockKind"_s), u"Quote block"_s);
    viewTestShot(view, "site_wide_home");

    viewTestNavButton(view, u"b"_s)->click();
    ASSERT_TRUE(
        test::runUntil([&] { return viewTestLabel(view, u"sitePageTitle"_s) == u"Energy"_s; },
                       std::chrono::seconds(60)));
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), QString());
    EXPECT_EQ(viewTestLabel(view, u"siteTextBlock"_s), u"Mitochondria"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s), u"2 of 2 sections explored"_s);
    viewTestShot(view, "site_wide_second");

    // A stale target shows the home page and leaves the progress alone.
    view.selectPage(u"removed"_s);
    test::drainEvents();
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), u"Cells"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s), u"2 of 2 sections explored"_s);
}

TEST(StudySiteView, NarrowOrTopNavigationUsesTheTopBarWithoutProgress)
{
    const struct {
        const char* name;
        studysite::StudySiteNavStyle nav;
        int width;
        bool sidebar;
    } cases[] = {
        {"sidebar wide", studysite::StudySiteNavStyle::sidebar, 760, true},
        {"sidebar narrow", studysite::StudySiteNavStyle::sidebar, 759, false},
        {"top wide", studysite::StudySiteNavStyle::top, 1200, false},
        {"top narrow", studysite::StudySiteNavStyle::top, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudySiteView view;
        view.resize(c.width, 800);
        view.setInputs(viewTestInputs(c.nav));
        view.show();
        ASSERT_TRUE(test::runUntil([&] { return viewTestNavButton(view, u"a"_s) != nullptr; },
                                   std::chrono::seconds(60)));
        EXPECT_EQ(view.narrow(), c.width < 760);
        EXPECT_EQ(view.showsSidebar(), c.sidebar);
        EXPECT_EQ(view.findChild<QWidget*>(u"siteSidebar"_s) != nullptr, c.sidebar);
        EXPECT_EQ(view.findChild<QWidget*>(u"siteTopBar"_s) != nullptr, !c.sidebar);
        EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s).isEmpty(), !c.sidebar);

        viewTestNavButton(view, u"b"_s)->click();
        ASSERT_TRUE(
            test::runUntil([&] { return viewTestLabel(view, u"sitePageTitle"_s) == u"Energy"_s; },
                           std::chrono::seconds(60)));
        if (c.width == 400)
            viewTestShot(view, "site_narrow_second");
    }
}

TEST(StudySiteView, GrowingPastTheNarrowWidthSwitchesToTheSidebar)
{
    StudySiteView view;
    view.resize(500, 800);
    view.setInputs(viewTestInputs(studysite::StudySiteNavStyle::sidebar));
    view.show();
    test::drainEvents();
    EXPECT_EQ(view.findChild<QWidget*>(u"siteSidebar"_s), nullptr);
    view.resize(1000, 800);
    ASSERT_TRUE(
        test::runUntil([&] { return view.findChild<QWidget*>(u"siteSidebar"_s) != nullptr; },
                       std::chrono::seconds(60)));
}

TEST(StudySiteView, CutsOverlongTexts)
{
    auto pages = std::make_shared<notes::DocumentPages>();
    std::vector<notes::BlockNode> blocks;
    blocks.emplace_back(u"t"_s,
                        std::make_unique<notes::TextContent>(u"c"_s, QString(500000, u'x')));
    pages->emplace_back(u"a"_s, QString(300000, u'T'), std::move(blocks));
    StudySiteViewInputs inputs;
    inputs.title = u"Long"_s;
    inputs.pages = pages;
    StudySiteView view;
    view.resize(900, 700);
    view.setInputs(std::move(inputs));
    view.show();
    test::drainEvents();
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s).size(), kStudySiteMaxShownText + 1);
    EXPECT_EQ(viewTestLabel(view, u"siteTextBlock"_s).size(), kStudySiteMaxShownText + 1);
}

TEST(StudySiteView, NoPagesShowsTheEmptyMessage)
{
    StudySiteView view;
    view.resize(800, 600);
    StudySiteViewInputs inputs;
    inputs.title = u"Empty"_s;
    view.setInputs(std::move(inputs));
    view.show();
    test::drainEvents();
    EXPECT_EQ(viewTestLabel(view, u"siteEmpty"_s), u"This study site has no pages yet."_s);
    EXPECT_EQ(view.findChildren<QPushButton*>(u"siteNavEntry"_s).size(), 0);
}

} // namespace
} // namespace tavora::sites
