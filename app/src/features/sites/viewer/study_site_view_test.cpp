/*
 * Drives a real StudySiteView through its inputs and checks what reaches the screen: navigation,
 * progress, page layouts, interactions, decks, fonts and text limits. Helpers build small
 * documents, sets and widget configurations, and others look up child widgets by object name,
 * mostly counting visible ones only. The tests fill the inputs, size the view, hand the inputs
 * over and show it, then let events run before they read labels or geometry. Host callbacks are
 * replaced by lambdas that record their arguments in local variables.
 */
#include "study_site_view.h"

#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "src/features/sites/blocks/site_blocks.h"
#include "tests/support/test_support.h"

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

// Page "a" holds a text and a quote, page "b" a single text. The bold markup in the first text
// lets a test tell plain text from rendered markup.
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

// Only title, pages, navigation style and revision are set. The host callbacks stay empty, so a
// test that needs one adds it before passing the inputs on.
StudySiteViewInputs viewTestInputs(studysite::StudySiteNavStyle nav)
{
    StudySiteViewInputs inputs;
    inputs.title = u"Biology"_s;
    inputs.pages = viewTestPages();
    inputs.config.navStyle = nav;
    inputs.revisionId = u"0123456789abcdef"_s;
    return inputs;
}

// Returns null until a visible entry for the page exists, which makes it usable as a wait
// condition. The page is matched by the button's "pageId" property, not by its caption.
QPushButton* viewTestNavButton(QWidget& view, const QString& pageId)
{
    for (auto* button : view.findChildren<QPushButton*>(u"siteNavEntry"_s))
        if (button->property("pageId").toString() == pageId && button->isVisible())
            return button;
    return nullptr;
}

// An empty result means either that no label of that name is visible or that the visible one has
// no text. Tests rely on this to check that something is not shown.
QString viewTestLabel(QWidget& view, const QString& name)
{
    for (auto* label : view.findChildren<QLabel*>(name))
        if (label->isVisible())
            return label->text();
    return {};
}

QStringList visibleViewTexts(QWidget& root)
{
    QStringList texts;
    for (auto* label : root.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

// Events are drained even when no picture is written, so a call also settles pending work. The
// picture is saved only if the environment variable names a directory, and that directory must
// already exist because saving a pixmap does not create it.
void viewTestShot(QWidget& view, const char* name)
{
    test::drainEvents();
    if (const QByteArray dir = qgetenv("TAVORA_SCREENSHOT_DIR"); !dir.isEmpty())
        view.grab().save(QString::fromLocal8Bit(dir) + u"/"_s + QString::fromLatin1(name) +
                         u".png"_s);
}

// Follows one visitor through two pages: showing the first page already counts as exploring it,
// and opening the second completes the progress.
TEST(StudySiteView, SwitchesPagesThroughTheSidebarAndCountsProgress)
{
    StudySiteView view;
    view.resize(1100, 800);
    view.setInputs(viewTestInputs(studysite::StudySiteNavStyle::sidebar));
    view.show();
    // The entry is awaited instead of being read right after show(), and the ASSERT ends the test
    // if it does not appear, so the later click on the same button has a valid pointer.
    ASSERT_TRUE(test::runUntil([&] { return viewTestNavButton(view, u"b"_s) != nullptr; },
                               std::chrono::seconds(60)));
    EXPECT_TRUE(view.showsSidebar());
    // The hero carries the title of the first page, "Cells", and not the site title "Biology".
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), u"Cells"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s), u"1 of 2 sections explored"_s);
    // The footer shows only the last eight of the sixteen characters: 0123456789abcdef becomes
    // 89abcdef.
    EXPECT_EQ(viewTestLabel(view, u"siteFooterRevision"_s), u"Revision 89abcdef"_s);
    // Text from the document stays plain text.
    bool sawPlainBlock = false;
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->isVisible()) {
            // A QLabel guesses its format by default and would render the markup as rich text, so
            // the visible labels must have plain text set explicitly.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        sawPlainBlock |= label->isVisible() && label->text() == u"Cells are <b>small</b>"_s;
    }
    EXPECT_TRUE(sawPlainBlock);
    auto* quote = view.findChild<QWidget*>(u"siteQuote"_s);
    ASSERT_NE(quote, nullptr);
    QStringList quoteTexts;
    // Gathers whatever non-empty text the quote block contains, hidden labels included. The
    // comparison needs exactly one entry, so an extra caption or placeholder would fail it.
    for (auto* label : quote->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            quoteTexts << label->text();
    EXPECT_EQ(quoteTexts, QStringList{u"Said"_s});
    viewTestShot(view, "site_wide_home");

    viewTestNavButton(view, u"b"_s)->click();
    ASSERT_TRUE(
        test::runUntil([&] { return viewTestLabel(view, u"sitePageTitle"_s) == u"Energy"_s; },
                       std::chrono::seconds(60)));
    // The hero belongs to the home page alone; the second page has its heading in sitePageTitle,
    // so the lookup for a visible hero comes back empty.
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), QString());
    EXPECT_EQ(viewTestLabel(view, u"siteText"_s), u"Mitochondria"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s), u"2 of 2 sections explored"_s);
    viewTestShot(view, "site_wide_second");

    // A stale target shows the home page and leaves the progress alone.
    view.selectPage(u"removed"_s);
    // Nothing new can be awaited here, since the expected progress text is the same before and
    // after the jump; draining events gives the page change time to happen.
    test::drainEvents();
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), u"Cells"_s);
    EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s), u"2 of 2 sections explored"_s);
}

// The sidebar needs both the sidebar style and a width of at least 760. The first two cases sit on
// either side of that limit, 760 and 759, and the other two show that the top style never gives a
// sidebar, however wide the view is.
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
        // narrow() depends on the width alone: the 1200 wide case is not narrow, yet it has no
        // sidebar.
        EXPECT_EQ(view.narrow(), c.width < 760);
        EXPECT_EQ(view.showsSidebar(), c.sidebar);
        // This search ignores visibility, so the navigation that is not in use must be absent
        // altogether and not merely hidden.
        EXPECT_EQ(view.findChild<QWidget*>(u"siteSidebar"_s) != nullptr, c.sidebar);
        EXPECT_EQ(view.findChild<QWidget*>(u"siteTopBar"_s) != nullptr, !c.sidebar);
        // The progress line is part of the sidebar layout only, so it has to be missing whenever
        // the top bar is used.
        EXPECT_EQ(viewTestLabel(view, u"siteProgressLine"_s).isEmpty(), !c.sidebar);

        viewTestNavButton(view, u"b"_s)->click();
        ASSERT_TRUE(
            test::runUntil([&] { return viewTestLabel(view, u"sitePageTitle"_s) == u"Energy"_s; },
                           std::chrono::seconds(60)));
        if (c.width == 400)
            viewTestShot(view, "site_narrow_second");
    }
}

// Starts at 500, below the limit of 760, and grows to 1000 without new inputs, so the resize alone
// has to replace the navigation.
TEST(StudySiteView, GrowingPastTheNarrowWidthSwitchesToTheSidebar)
{
    StudySiteView view;
    view.resize(500, 800);
    view.setInputs(viewTestInputs(studysite::StudySiteNavStyle::sidebar));
    view.show();
    test::drainEvents();
    // Events were drained first, so the missing sidebar reflects the narrow layout and not a view
    // that has yet to be built.
    EXPECT_EQ(view.findChild<QWidget*>(u"siteSidebar"_s), nullptr);
    view.resize(1000, 800);
    ASSERT_TRUE(
        test::runUntil([&] { return view.findChild<QWidget*>(u"siteSidebar"_s) != nullptr; },
                       std::chrono::seconds(60)));
}

// Feeds a title of 300000 and a body of 500000 characters. Both must stay longer than the view's
// limits: with kStudySiteMaxShownText at 300000 or more the title would not be cut and the
// expected size could not be reached.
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
    // A cut title has one character more than its limit, while the cut body text below is exactly
    // as long as its own limit.
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s).size(), kStudySiteMaxShownText + 1);
    EXPECT_EQ(viewTestLabel(view, u"siteText"_s).size(), kMaxSiteTextLength);
}

// One view is kept for both fonts, so the second pass also checks that new inputs restyle a view
// that is already on screen.
TEST(StudySiteView, TheSiteFontReachesEveryTextButCode)
{
    auto pages = std::make_shared<notes::DocumentPages>();
    std::vector<notes::BlockNode> blocks;
    blocks.emplace_back(u"t"_s, std::make_unique<notes::TextContent>(u"c"_s, u"Body text"_s));
    blocks.emplace_back(u"k"_s, std::make_unique<notes::CodeContent>(u"k"_s, u"int x;"_s, u"c"_s));
    pages->emplace_back(u"a"_s, u"Home"_s, std::move(blocks));
    StudySiteView view;
    view.resize(900, 700);
    for (const auto font : {studysite::StudySiteFontId::mono, studysite::StudySiteFontId::serif}) {
        StudySiteViewInputs inputs;
        inputs.title = u"Fonts"_s;
        inputs.pages = pages;
        inputs.config.font = font;
        view.setInputs(std::move(inputs));
        view.show();
        test::drainEvents();
        // The family the desktop gives for the site's generic name ("serif", "monospace").
        const QString expected = QFontInfo(QFont(*studySiteFontFamily(font))).family();
        // Skips hidden labels, which may still carry the font of the previous inputs, and resolves
        // the family through QFontInfo just as the expected value is. Without a visible label it
        // returns an empty string, which fails the comparison.
        const auto familyOf = [&](const QString& name) {
            for (auto* label : view.findChildren<QLabel*>(name))
                if (label->isVisible())
                    return QFontInfo(label->font()).family();
            return QString();
        };
        EXPECT_EQ(familyOf(u"siteText"_s), expected);
        EXPECT_EQ(familyOf(u"siteHeroTitle"_s), expected);
        QLabel* code = nullptr;
        // The document has one code block, so at most one visible panel is expected; panels left
        // from the earlier pass are hidden and skipped.
        for (auto* panel : view.findChildren<QWidget*>(u"siteCode"_s))
            if (panel->isVisible())
                code = panel->findChild<QLabel*>();
        ASSERT_NE(code, nullptr);
        // This compares the family the font asks for, not the one the desktop resolves it to. The
        // serif pass is the telling one, because there the code font must differ from the site
        // font.
        EXPECT_EQ(code->font().family(), u"monospace"_s);
    }
}

// The pages are left unset here, so the view has to cope with inputs that carry nothing but a
// title.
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
    // Counts hidden entries too, so no navigation button may have been created at all.
    EXPECT_EQ(view.findChildren<QPushButton*>(u"siteNavEntry"_s).size(), 0);
}

// The content id is derived from the block id, "b1" giving "c-b1", so unique block ids keep the
// content ids unique too. Level 0 is used for ordinary paragraphs and a higher level for headings.
notes::BlockNode viewTestText(const QString& id, const QString& text, int level = 0)
{
    auto content = std::make_unique<notes::TextContent>(u"c-"_s + id, text);
    content->headingLevel = level;
    return notes::BlockNode(id, std::move(content));
}

// The home page is empty and the blocks sit on the second page, so tests have to select "grid"
// themselves. It has six blocks, of which five are expected on screen.
std::shared_ptr<const notes::DocumentPages> viewTestGridPages()
{
    auto pages = std::make_shared<notes::DocumentPages>();
    std::vector<notes::BlockNode> blocks;
    blocks.push_back(viewTestText(u"b1"_s, u"One"_s));
    // The long paragraph makes one block of the first row much taller than its neighbours, which
    // is what the check of the second row's position depends on.
    blocks.push_back(viewTestText(u"b2"_s, QString(u"Two is a long paragraph. "_s).repeated(30)));
    blocks.push_back(viewTestText(u"b3"_s, u"Three"_s));
    blocks.push_back(viewTestText(u"b4"_s, u"Four"_s));
    // A text of spaces only shows nothing and must not take up a cell, otherwise "b5" would move
    // one column further.
    blocks.push_back(viewTestText(u"blank"_s, u"   "_s));
    blocks.push_back(viewTestText(u"b5"_s, u"Five"_s));
    pages->emplace_back(u"home"_s, u"Home"_s);
    pages->emplace_back(u"grid"_s, u"Grid"_s, std::move(blocks));
    return pages;
}

// The view's widget of that name on screen; a replaced page may wait for deletion.
QWidget* viewTestShown(QWidget& view, const QString& name)
{
    for (auto* widget : view.findChildren<QWidget*>(name))
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Returns the shown text blocks of the current page. Only direct children of the page body count,
// which leaves out labels nested inside a block. Without a visible body the list is empty, so its
// size can be polled while the page is being built.
QList<QLabel*> viewTestBlocks(QWidget& view)
{
    QList<QLabel*> blocks;
    if (auto* body = viewTestShown(view, u"sitePageBody"_s))
        for (auto* label : body->findChildren<QLabel*>(u"siteText"_s, Qt::FindDirectChildrenOnly))
            if (label->isVisible())
                blocks.append(label);
    return blocks;
}

// Checks the geometry of the five blocks for each layout. Column layouts apply at 1100, while at
// 700 the two columns fall back to one, and the card grid gives three columns at 1100.
TEST(StudySiteView, PlacesBlocksByThePageLayout)
{
    using studysite::StudySitePageLayout;
    const struct {
        const char* name;
        std::optional<StudySitePageLayout> layout;
        int width;
        int columns;
    } cases[] = {
        {"no layout flows", std::nullopt, 1100, 1},
        {"flow", StudySitePageLayout::flow, 1100, 1},
        {"two columns", StudySitePageLayout::twoColumn, 1100, 2},
        {"three columns", StudySitePageLayout::threeColumn, 1100, 3},
        {"card grid", StudySitePageLayout::grid, 1100, 3},
        {"two columns narrow", StudySitePageLayout::twoColumn, 700, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudySiteViewInputs inputs;
        inputs.title = u"Grid"_s;
        inputs.pages = viewTestGridPages();
        // With no entry for the page, the layout is left to the view's default, which the first
        // case expects to be a single column.
        if (c.layout)
            inputs.config.pageLayouts.insert(u"grid"_s, *c.layout);
        StudySiteView view;
        view.resize(c.width, 900);
        view.setInputs(std::move(inputs));
        view.selectPage(u"grid"_s);
        view.show();
        ASSERT_TRUE(test::runUntil([&] { return viewTestBlocks(view).size() == 5; },
                                   std::chrono::seconds(60)));
        // Visible blocks may still be waiting for their final layout, so events are drained before
        // any geometry is read.
        test::drainEvents();
        const QList<QLabel*> blocks = viewTestBlocks(view);
        const int bodyWidth = viewTestShown(view, u"sitePageBody"_s)->width();
        const int gap = 16;
        // The gaps are taken off before the width is divided. For a body of 1000 and three columns
        // this is (1000 - 2 * 16) / 3 = 322, with columns at 0, 338 and 676. The tolerance of one
        // pixel below absorbs the rounding.
        const int expectedWidth =
            c.columns == 1 ? bodyWidth : (bodyWidth - (c.columns - 1) * gap) / c.columns;
        for (int i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect r = blocks[i]->geometry();
            EXPECT_NEAR(r.width(), expectedWidth, 1);
            // Blocks fill the rows from left to right: with three columns the five blocks land in
            // columns 0, 1, 2, 0 and 1.
            const int column = i % c.columns;
            EXPECT_NEAR(r.x(), column * (expectedWidth + gap), 1);
            if (column > 0) { // a row shares its top
                EXPECT_EQ(r.y(), blocks[i - 1]->geometry().y());
            }
        }
        if (c.columns > 1) {
            // The second row starts below the tallest block of the first, one gap apart.
            int firstRowBottom = 0;
            // QRect::bottom() is the last row inside the rectangle, so one is added to get the
            // first free one. A block at 0 with height 100 has bottom 99, giving 100, and the next
            // row must start at 116.
            for (int i = 0; i < c.columns; ++i)
                firstRowBottom = std::max(firstRowBottom, blocks[i]->geometry().bottom() + 1);
            EXPECT_EQ(blocks[c.columns]->geometry().y(), firstRowBottom + gap);
        } else {
            // For a single column only the order is checked: a block may not start above the last
            // pixel row of the one before it. The size of the gap is left open.
            for (int i = 1; i < blocks.size(); ++i)
                EXPECT_GE(blocks[i]->geometry().y(), blocks[i - 1]->geometry().bottom());
        }
    }
}

// The library as the host hands it to the view: subscribers called while they live.
struct ViewTestLibrary {
    // An empty value stands for a set that is no longer in the library.
    std::optional<FlashSet> set;
    // The QPointer turns null when its receiver is destroyed, so change() skips that entry instead
    // of calling into a dead view.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;

    // Altering the set tells nobody, so a test has to call this after each edit it wants the view
    // to notice.
    void change()
    {
        for (auto& [receiver, call] : listeners)
            if (receiver)
                call();
    }
};

// Cards are numbered from 1, so a set of 5 runs from "Question 1" to "Question 5" and a question's
// number tells its original place even after cards are removed.
FlashSet viewTestSet(int cards)
{
    FlashSet set;
    set.id = u"set1"_s;
    set.name = u"Organelles"_s;
    set.emoji = u"🧬"_s;
    for (int i = 1; i <= cards; ++i) {
        FlashCard card;
        card.id = u"card%1"_s.arg(i);
        card.question = u"Question %1"_s.arg(i);
        card.answer = u"Answer %1"_s.arg(i);
        set.cards.append(card);
    }
    return set;
}

// Without a page id the widget belongs to no single page and appears on all of them; with one it
// appears on that page only.
studysite::StudySiteWidget viewTestWidget(const QString& id, studysite::StudySiteWidgetType type,
                                          const QString& title,
                                          std::optional<QString> pageId = std::nullopt)
{
    studysite::StudySiteWidget widget(id, type, title);
    widget.pageId = std::move(pageId);
    return widget;
}

// Lists the object names of the visible interactions in child order, which lets a test check kind
// and sequence together. Without a visible learning area the list is empty.
QStringList viewTestInteractionKinds(QWidget& view)
{
    QStringList kinds;
    if (auto* lab = viewTestShown(view, u"siteLearningItems"_s))
        for (auto* child : lab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                kinds << child->objectName();
    return kinds;
}

// Five interactions cover the cases: a button with both targets, one with only an address, a quiz
// for all pages, a reveal for page "b" and a button without a target. Page "a" should show four of
// them, the last as a placeholder, and page "b" the quiz and the reveal.
TEST(StudySiteView, LearningLabShowsThePagesInteractionsAndButtonsGoWhereTheySay)
{
    using Type = studysite::StudySiteWidgetType;
    StudySiteViewInputs inputs = viewTestInputs(studysite::StudySiteNavStyle::top);
    auto toPage = viewTestWidget(u"w1"_s, Type::button, u"Go to energy"_s, u"a"_s);
    toPage.targetPageId = u"b"_s;
    toPage.targetUrl = u"https://example.org/never"_s; // a page wins over an address
    auto toUrl = viewTestWidget(u"w2"_s, Type::button, u"Read more"_s, u"a"_s);
    toUrl.targetUrl = u"https://example.org/read"_s;
    auto quiz = viewTestWidget(u"w3"_s, Type::quiz, u"Check"_s);
    quiz.options = {{u"Yes"_s, true}};
    auto onlyB = viewTestWidget(u"w4"_s, Type::reveal, u"Only on B"_s, u"b"_s);
    auto empty = viewTestWidget(u"w5"_s, Type::button, u"Nowhere"_s, u"a"_s);
    inputs.config.widgets = {toPage, toUrl, quiz, onlyB, empty};
    // Both recorders are declared before the view, so they are still alive when the view that
    // holds lambdas referring to them is destroyed.
    QStringList asked;
    QList<QUrl> opened;
    inputs.confirmOpen = [&](const QString& shown) {
        asked << shown;
        return true;
    };
    inputs.openUrl = [&](const QUrl& url) { opened << url; };

    StudySiteView view;
    view.resize(1000, 900);
    view.setInputs(std::move(inputs));
    view.show();
    ASSERT_TRUE(test::runUntil([&] { return viewTestInteractionKinds(view).size() == 4; },
                               std::chrono::seconds(60)));
    EXPECT_EQ(viewTestInteractionKinds(view),
              (QStringList{u"siteButton"_s, u"siteButton"_s, u"siteQuiz"_s, u"sitePlaceholder"_s}));
    const auto buttons = view.findChildren<QPushButton*>(u"siteButton"_s);
    // Only two real buttons may exist, since the one without a target becomes a placeholder
    // instead.
    ASSERT_EQ(buttons.size(), 2);
    // The address button goes first because it leaves the page in place. The page button replaces
    // the page, after which the collected button pointers may no longer be valid.
    buttons[1]->click();
    EXPECT_EQ(asked, QStringList{u"https://example.org/read"_s});
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://example.org/read"_s)});

    buttons[0]->click();
    ASSERT_TRUE(
        test::runUntil([&] { return viewTestLabel(view, u"sitePageTitle"_s) == u"Energy"_s; },
                       std::chrono::seconds(60)));
    // The count stays at one, so the page button did not open the address it also carries.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(view.model().visitedPageIds(), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(viewTestInteractionKinds(view), (QStringList{u"siteQuiz"_s, u"siteReveal"_s}));
}

// Neither confirmOpen nor openUrl is set, yet the button is still built and still shows its
// address as a tooltip.
TEST(StudySiteView, UrlButtonsDoNothingWithoutTheHostsLauncher)
{
    StudySiteViewInputs inputs = viewTestInputs(studysite::StudySiteNavStyle::top);
    auto toUrl = viewTestWidget(u"w"_s, studysite::StudySiteWidgetType::button, u"Read"_s);
    toUrl.targetUrl = u"https://example.org/read"_s;
    inputs.config.widgets = {toUrl};
    StudySiteView view;
    view.resize(1000, 900);
    view.setInputs(std::move(inputs));
    view.show();
    test::drainEvents();
    auto* button = view.findChild<QPushButton*>(u"siteButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), u"https://example.org/read"_s);
    button->click(); // nothing to call: must not crash or leave the page
    test::drainEvents();
    EXPECT_EQ(viewTestLabel(view, u"siteHeroTitle"_s), u"Cells"_s);
}

// Whether onEditBlock is set decides if blocks get an edit button at all; the second pass leaves
// it empty and expects none.
TEST(StudySiteView, EditButtonsHandTheirBlockToTheHost)
{
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable ? "designer" : "published");
        StudySiteViewInputs inputs;
        inputs.title = u"Grid"_s;
        inputs.pages = viewTestGridPages();
        QStringList edited;
        if (editable)
            inputs.onEditBlock = [&](const notes::BlockNode& block) { edited << block.id; };
        StudySiteView view;
        view.resize(1000, 900);
        view.setInputs(std::move(inputs));
        view.selectPage(u"grid"_s);
        view.show();
        ASSERT_TRUE(test::runUntil([&] { return viewTestBlocks(view).size() == 5; },
                                   std::chrono::seconds(60)));
        // Buttons are collected block by block, so they keep the order of the blocks and index 2
        // belongs to "b3".
        QList<QToolButton*> pencils;
        for (QLabel* block : viewTestBlocks(view))
            if (auto* pencil = block->findChild<QToolButton*>(u"siteEditBlock"_s))
                pencils << pencil;
        // The blank block shows nothing, so it has no button either.
        ASSERT_EQ(pencils.size(), editable ? 5 : 0);
        if (!editable)
            continue;
        EXPECT_EQ(pencils[2]->toolTip(), u"Edit this note block"_s);
        const QWidget* block = pencils[2]->parentWidget();
        // The geometry is relative to the block, and right() is the last column inside the button.
        // In a block 300 wide it must be 293, which leaves six free pixels at the edge.
        EXPECT_EQ(pencils[2]->geometry().right(), block->width() - 7) << "top right corner";
        EXPECT_LT(pencils[2]->geometry().top(), 10);
        pencils[2]->click();
        EXPECT_EQ(edited, QStringList{u"b3"_s});
    }
}

// Shows that a deck block rereads the library when told of a change: it keeps a valid position
// when cards disappear and reports when the whole set does.
TEST(StudySiteView, DecksFollowTheVisitorsLibrary)
{
    ViewTestLibrary library;
    library.set = viewTestSet(5);
    StudySiteViewInputs inputs = viewTestInputs(studysite::StudySiteNavStyle::top);
    auto deck = viewTestWidget(u"d"_s, studysite::StudySiteWidgetType::deck, u"Practise"_s);
    deck.deckId = u"set1"_s;
    inputs.config.widgets = {deck};
    // The lookup reads the library afresh on each call, so edits and the later reset are visible
    // as soon as the view asks again.
    inputs.ownSet = [&](const QString& id) -> std::optional<FlashSet> {
        return library.set && library.set->id == id ? library.set : std::nullopt;
    };
    inputs.subscribeLibrary = [&](QObject* receiver, std::function<void()> onChange) {
        library.listeners.emplace_back(receiver, std::move(onChange));
    };
    QStringList openedDecks;
    inputs.onOpenDeck = [&](const QString& id) { openedDecks << id; };
    StudySiteView view;
    view.resize(1000, 900);
    view.setInputs(std::move(inputs));
    view.show();
    test::drainEvents();
    auto* block = view.findChild<SiteDeckBlock*>();
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 3; ++i)
        block->findChild<QPushButton*>(u"siteDeckNext"_s)->click();
    // The answer is revealed here so that the later check proves the change hid it again.
    block->reveal();
    EXPECT_EQ(viewTestLabel(*block, u"siteDeckPosition"_s), u"4/5"_s);

    library.set->cards.remove(0, 2);
    library.change();
    // Cards 1 and 2 are gone and position 4 no longer exists among the remaining three, so the
    // deck settles on the last one, card 5. Staying with card 4 would have given 2/3.
    EXPECT_EQ(viewTestLabel(*block, u"siteDeckPosition"_s), u"3/3"_s);
    EXPECT_EQ(viewTestLabel(*block, u"siteDeckQuestion"_s), u"Question 5"_s);
    EXPECT_FALSE(block->study().isAnswerShown());

    block->findChild<QPushButton*>(u"siteDeckOpen"_s)->click();
    EXPECT_EQ(openedDecks, QStringList{u"set1"_s});

    // Emptying the library must turn the same block into its unavailable state, without new inputs
    // for the view.
    library.set.reset();
    library.change();
    EXPECT_TRUE(block->isUnavailable());
    EXPECT_TRUE(visibleViewTexts(*block).contains(u"The linked set is unavailable."_s));
}

// Takes the inputs by value, so the caller can reuse and alter its own copy for the next picture.
// An empty page id keeps the start page, and the tall window fits more of the page into one
// picture.
void viewTestWriteShots(const char* name, StudySiteViewInputs inputs, int width,
                        const QString& page)
{
    StudySiteView view;
    view.resize(width, 1700);
    view.setInputs(std::move(inputs));
    if (!page.isEmpty())
        view.selectPage(page);
    view.show();
    test::drainEvents();
    viewTestShot(view, name);
}

// Builds one site with many block and widget kinds and renders it three times. Nothing about the
// content is asserted, so it passes as long as rendering completes; the pictures are there for a
// person to look at.
TEST(StudySiteView, RendersARichSite)
{
    using Type = studysite::StudySiteWidgetType;
    auto pages = std::make_shared<notes::DocumentPages>();
    std::vector<notes::BlockNode> home;
    home.push_back(viewTestText(u"h1"_s, u"Why cells matter"_s, 2));
    home.push_back(viewTestText(
        u"h2"_s, u"Every living thing is made of cells. This guide walks through their parts."_s));
    home.emplace_back(u"sa"_s, std::make_unique<notes::SmartArtContent>(
                                   u"art"_s, smartart::SmartArtLayout::chevronProcess));
    std::vector<notes::NoteFlashcard> cards{{u"n1"_s, u"What holds the DNA?"_s, u"Nucleus"_s},
                                            {u"n2"_s, u"Powerhouse?"_s, u"Mitochondria"_s}};
    auto flash = std::make_unique<notes::FlashcardContent>(u"fc"_s, cards);
    flash->title = u"Quick cards"_s;
    home.emplace_back(u"fb"_s, std::move(flash));
    pages->emplace_back(u"a"_s, u"Cells"_s, std::move(home));
    std::vector<notes::BlockNode> grid;
    grid.push_back(viewTestText(u"g1"_s, u"Membrane: keeps the inside in."_s));
    grid.push_back(viewTestText(u"g2"_s, u"Nucleus: holds the genetic material of the cell."_s));
    grid.emplace_back(u"g3"_s, std::make_unique<notes::QuoteContent>(u"q"_s, u"Omnis cellula"_s));
    grid.emplace_back(u"g4"_s, std::make_unique<notes::MathContent>(u"m"_s, u"A = \\pi r^2"_s));
    grid.emplace_back(u"g5"_s, std::make_unique<notes::ImageContent>(
                                   u"i"_s, QString(), QStringList{u"x"_s, u"y"_s, u"z"_s, u"w"_s}));
    pages->emplace_back(u"b"_s, u"Parts"_s, std::move(grid));

    StudySiteViewInputs inputs;
    inputs.title = u"Biology"_s;
    inputs.pages = pages;
    inputs.config.pageLayouts.insert(u"b"_s, studysite::StudySitePageLayout::twoColumn);
    auto deck = viewTestWidget(u"w1"_s, Type::deck, u"Organelles"_s, u"a"_s);
    deck.deckId = u"set1"_s;
    auto reveal = viewTestWidget(u"w2"_s, Type::reveal, u"What is osmosis?"_s, u"a"_s);
    reveal.body = u"Water moving across a membrane."_s;
    auto accordion = viewTestWidget(u"w3"_s, Type::accordion, u"More on membranes"_s, u"a"_s);
    auto quiz = viewTestWidget(u"w4"_s, Type::quiz, u"Which one makes energy?"_s, u"a"_s);
    quiz.options = {{u"Mitochondria"_s, true}, {u"Ribosome"_s, false}};
    auto list = viewTestWidget(u"w5"_s, Type::checklist, u"Before the test"_s, u"a"_s);
    list.items = {u"Read the page"_s, u"Do the quiz"_s};
    auto button = viewTestWidget(u"w6"_s, Type::button, u"See the parts"_s, u"a"_s);
    button.targetPageId = u"b"_s;
    inputs.config.widgets = {deck, reveal, accordion, quiz, list, button};
    inputs.ownSet = [](const QString& id) -> std::optional<FlashSet> {
        return id == u"set1"_s ? std::optional(viewTestSet(12)) : std::nullopt;
    };
    inputs.onOpenDeck = [](const QString&) {};
    // An empty handler is enough to bring up the edit buttons, because the view only looks at
    // whether one is set.
    inputs.onEditBlock = [](const notes::BlockNode&) {};
    viewTestWriteShots("site_rich_home", inputs, 1100, {});
    viewTestWriteShots("site_rich_grid", inputs, 1100, u"b"_s);
    // These changes affect the last picture only, since the earlier calls received their own
    // copies. Its width of 600 also puts it in the narrow layout.
    inputs.config.cardStyle = studysite::StudySiteCardStyle::flat;
    inputs.config.theme = studysite::StudySiteThemeId::midnight;
    viewTestWriteShots("site_rich_narrow", inputs, 600, {});
    SUCCEED();
}

// A button reads a single ampersand as the mark of a keyboard shortcut and does not display it.
// The title therefore has to arrive doubled, in the top bar as well as in the sidebar.
TEST(StudySiteView, NavigationTitlesKeepTheirAmpersands)
{
    for (const auto nav :
         {studysite::StudySiteNavStyle::top, studysite::StudySiteNavStyle::sidebar}) {
        auto pages = std::make_shared<notes::DocumentPages>();
        pages->emplace_back(u"a"_s, u"Salt & pepper"_s);
        StudySiteViewInputs inputs;
        inputs.pages = pages;
        inputs.config.navStyle = nav;
        StudySiteView view;
        view.resize(1000, 800);
        view.setInputs(std::move(inputs));
        view.show();
        test::drainEvents();
        QPushButton* entry = viewTestNavButton(view, u"a"_s);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), u"Salt && pepper"_s);
        // Confirms that Qt finds no shortcut in the caption, so the doubled ampersand is read as a
        // literal one.
        EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty());
    }
}

} // namespace
} // namespace tavora::sites
