/*
 * Builds small document blocks and interactions in memory, has the factories turn them into
 * widgets, and checks those widgets by object name, shown text, clicks and, in places, painted
 * pixels. Helpers at the top and between the tests make the blocks, cards and pictures; the tests
 * start from a fresh context and add just the callbacks and assets they need. Many widgets are
 * never shown, so hidden means explicitly hidden, and tests that need real geometry lay out, show
 * or drain events first. Children are looked up by object name, so renaming one breaks the lookups
 * here.
 */
#include "site_blocks.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "site_picture_strip.h"
#include "src/shared/models/smartart/smartart_layout.h"
#include "src/shared/widgets/icon_button.h"
#include "tests/support/test_support.h"

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

// The base context: a default theme and two pages, the second with a blank title so that link
// fallbacks can be tried. No callbacks or assets are set; a test that needs one assigns it to its
// own copy.
SiteBlockContext blockTestContext()
{
    SiteBlockContext context;
    context.theme = studySiteTheme(studysite::StudySiteThemeId{});
    context.pages = {{u"p1"_s, u"Cells"_s}, {u"p2"_s, u"  "_s}};
    return context;
}

// Collects label, button and table texts in tree order, the root first because findChildren does
// not return it. The order is part of what the tests compare. Text painted by a widget itself, as
// in a graph, does not appear here.
QStringList visibleTexts(QWidget* widget)
{
    QStringList texts;
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
        texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        texts << button->text();
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // isHidden works on a widget tree that was never shown, where isVisible would be false
        // throughout. It looks at the child alone: a label inside a hidden container still counts
        // unless it was hidden too.
        if (child->isHidden())
            continue;
        if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty())
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(child);
            button && !button->text().isEmpty())
            texts << button->text();
        if (auto* table = qobject_cast<QTableWidget*>(child))
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (table->item(r, c))
                        texts << table->item(r, c)->text();
    }
    return texts;
}

// A set `link` makes the block a page link, and the shown title then comes from the context's
// pages instead of `text`.
notes::BlockNode textBlock(const QString& text, int level = 0,
                           std::optional<QString> link = std::nullopt)
{
    auto content = std::make_unique<notes::TextContent>(u"t"_s, text);
    content->headingLevel = level;
    content->linkPageId = std::move(link);
    return notes::BlockNode(u"b"_s, std::move(content));
}

// Builds any content type with the id "c" and the remaining arguments, then lets `setup` change it
// before the block takes ownership. Passing {} gives an empty function, which is skipped.
template <typename T, typename... Args>
notes::BlockNode blockOf(std::function<void(T&)> setup, Args&&... args)
{
    auto content = std::make_unique<T>(u"c"_s, std::forward<Args>(args)...);
    if (setup)
        setup(*content);
    return notes::BlockNode(u"b"_s, std::move(content));
}

// Runs one table of blocks through makeSiteBlock. The text list is compared whole and in order, so
// an extra label fails a case just as a missing one does.
TEST(SiteBlocks, EachBlockKindGivesItsWidgetAndText)
{
    struct Case {
        const char* name;
        std::function<notes::BlockNode()> make;
        QString kind; // empty: the block shows nothing
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {"body text",
         [] { return textBlock(u"Cells divide"_s); },
         u"siteText"_s,
         {u"Cells divide"_s}},
        {"markup stays text",
         [] { return textBlock(u"<b>bold</b><img src=x>"_s); },
         u"siteText"_s,
         {u"<b>bold</b><img src=x>"_s}},
        {"blank text", [] { return textBlock(u"   "_s); }, {}, {}},
        {"heading", [] { return textBlock(u"Mitosis"_s, 1); }, u"siteHeading"_s, {u"Mitosis"_s}},
        {"page link",
         [] { return textBlock(u"ignored"_s, 0, u"p1"_s); },
         u"sitePageLink"_s,
         {u"Cells"_s}},
        {"page link untitled",
         [] { return textBlock(u"ignored"_s, 0, u"p2"_s); },
         u"sitePageLink"_s,
         {u"Open page"_s}},
        {"page link to a missing page", [] { return textBlock(u"x"_s, 0, u"gone"_s); }, {}, {}},
        {"code",
         [] { return blockOf<notes::CodeContent>({}, u"print(1)"_s, u"python"_s); },
         u"siteCode"_s,
         {u"print(1)"_s}},
        {"quote",
         [] { return blockOf<notes::QuoteContent>({}, u"To be"_s); },
         u"siteQuote"_s,
         {u"To be"_s}},
        {"math",
         [] { return blockOf<notes::MathContent>({}, u"x^2"_s); },
         u"siteMath"_s,
         {u"x^2"_s}},
        {"file",
         [] {
             return blockOf<notes::FileContent>(
                 std::function<void(notes::FileContent&)>([](notes::FileContent& f) {
                     // The name and the path are both set, yet the expected texts hold only the
                     // name: a local path must not reach the page.
                     f.fileName = u"notes.pdf"_s;
                     f.filePath = u"/home/x/notes.pdf"_s;
                 }));
         },
         u"siteFile"_s,
         {u"notes.pdf"_s, u"Attached learning material"_s}},
        {"divider", [] { return blockOf<notes::DividerContent>({}); }, u"siteDivider"_s, {}},
        {"spacer", [] { return blockOf<notes::SpacerContent>({}); }, u"siteSpacer"_s, {}},
        {"page break",
         [] { return blockOf<notes::PageBreakContent>({}); },
         u"sitePageBreak"_s,
         {u"New section"_s}},
        {"table",
         [] {
             return blockOf<notes::TableContent>(
                 std::function<void(notes::TableContent&)>([](notes::TableContent& t) {
                     // The formula cell is expected as it was typed, "=A1", and not as the value
                     // "Organ" it points to.
                     t.cells = {{u"Organ"_s, u"Role"_s}, {u"Heart"_s, u"=A1"_s}};
                 }),
                 2, 2);
         },
         u"siteTable"_s,
         {u"Organ"_s, u"Role"_s, u"Heart"_s, u"=A1"_s}},
        {"empty image",
         [] { return blockOf<notes::ImageContent>({}, QString()); },
         u"sitePlaceholder"_s,
         {u"Image"_s, u"The image is unavailable in this publication."_s}},
        {"empty chart",
         [] {
             return blockOf<notes::ChartContent>({}, notes::ChartType::bar, QStringList{},
                                                 std::vector<notes::ChartSeries>{});
         },
         u"sitePlaceholder"_s,
         {u"Chart"_s, u"No chart data yet."_s}},
        {"chart",
         [] {
             // Three values meet a single label: the first keeps "Mon" and the others are named by
             // position, "Item 2" and "Item 3".
             notes::ChartSeries series;
             series.values = {2, 4, 1};
             return blockOf<notes::ChartContent>({}, notes::ChartType::line, QStringList{u"Mon"_s},
                                                 std::vector<notes::ChartSeries>{series});
         },
         u"siteChart"_s,
         {u"Mon"_s, u"2.0"_s, u"Item 2"_s, u"4.0"_s, u"Item 3"_s, u"1.0"_s}},
        {"empty graph",
         [] { return blockOf<notes::GraphContent>({}); },
         u"sitePlaceholder"_s,
         {u"Graph"_s, u"Add a function or data series to see the graph."_s}},
        {"graph",
         [] {
             return blockOf<notes::GraphContent>(
                 std::function<void(notes::GraphContent&)>([](notes::GraphContent& g) {
                     // A function is enough to replace the placeholder. The curve is painted, so
                     // the case expects no texts.
                     g.functions.push_back({u"f"_s, u"sin(x)"_s});
                 }));
         },
         u"siteGraph"_s,
         {}},
        {"empty diagram",
         [] { return blockOf<notes::DiagramContent>({}); },
         u"sitePlaceholder"_s,
         {u"Diagram"_s, u"This diagram has no shapes yet."_s}},
        {"empty drawing",
         [] { return blockOf<notes::DrawingContent>({}); },
         u"sitePlaceholder"_s,
         {u"Drawing"_s, u"This annotation has no ink yet."_s}},
        {"drawing",
         [] {
             return blockOf<notes::DrawingContent>(
                 std::function<void(notes::DrawingContent&)>([](notes::DrawingContent& d) {
                     d.strokes = {{{0, 0}, {10, 10}}};
                 }));
         },
         u"siteDrawing"_s,
         {}},
    };
    const SiteBlockContext context = blockTestContext();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const notes::BlockNode block = c.make();
        std::unique_ptr<QWidget> widget(makeSiteBlock(block, context));
        // Blank text and a link to an unknown page must give no widget at all, rather than an
        // empty one.
        if (c.kind.isEmpty()) {
            EXPECT_EQ(widget, nullptr);
            continue;
        }
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), c.kind);
        EXPECT_EQ(visibleTexts(widget.get()), c.texts);
        if (c.kind == u"siteGraph"_s) { // its clip belongs to its own content
            EXPECT_NE(widget->findChild<QWidget*>(u"study-site-graph-clip-c"_s), nullptr);
        }
    }
}

TEST(SiteBlocks, PageLinkSelectsItsPage)
{
    SiteBlockContext context = blockTestContext();
    QString selected;
    context.onSelectPage = [&](const QString& id) { selected = id; };
    const notes::BlockNode block = textBlock(u"x"_s, 0, u"p1"_s);
    std::unique_ptr<QWidget> widget(makeSiteBlock(block, context));
    // The link widget is itself the button, so the root is cast and not searched.
    qobject_cast<QPushButton*>(widget.get())->click();
    EXPECT_EQ(selected, u"p1"_s);
}

// Encodes a blue 8 by 8 picture to PNG bytes in memory, the form in which the context holds its
// assets. The buffer must be open for writing before the image is saved into it.
QByteArray blockTestPng()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The strip shows at most three tiles and puts the number left over on the third: five paths give
// 3 tiles and "+2", three give 3 and no overlay. Only "a" is in the assets, so a file path, a web
// address and an unknown name all end as broken tiles.
TEST(SiteBlocks, ImageStripShowsThreeTilesFromTheBundle)
{
    struct Case {
        const char* name;
        QStringList paths;
        QList<bool> pictured; // per tile: a decoded picture
        QString overlay;      // "+n" over the third tile
        QList<bool> broken;   // per tile: the broken-image icon
    };
    const Case cases[] = {
        {"five images",
         {u"a"_s, u"a"_s, u"a"_s, u"a"_s, u"a"_s},
         {true, true, true},
         u"+2"_s,
         {false, false, false}},
        {"exactly three", {u"a"_s, u"a"_s, u"a"_s}, {true, true, true}, {}, {false, false, false}},
        {"unsafe and missing paths",
         {u"/etc/hosts"_s, u"https://127.0.0.1/x.png"_s, u"missing"_s},
         {false, false, false},
         {},
         {true, true, true}},
        {"one picture", {u"a"_s}, {true}, {}, {false}},
    };
    SiteBlockContext context = blockTestContext();
    context.assets = {{u"a"_s, blockTestPng()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const notes::BlockNode block = blockOf<notes::ImageContent>({}, QString(), c.paths);
        std::unique_ptr<QWidget> widget(makeSiteBlock(block, context));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName(), u"siteImage"_s);
        auto* strip = widget->findChild<SitePictureStrip*>();
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(strip->tileCount(), c.pictured.size());
        for (int i = 0; i < strip->tileCount(); ++i) {
            EXPECT_EQ(strip->tileHasPicture(i), c.pictured[i]) << i;
            EXPECT_EQ(strip->tileIsBroken(i), c.broken[i]) << i;
        }
        EXPECT_EQ(strip->overflowText(), c.overlay);
    }
}

// Follows the viewer through its life: opened from a tile, paged to a broken picture, stopped at
// the end and closed. Its pages count every path of the block, those without a picture too, so the
// third tile of five paths opens at "3 of 5" even though the strip itself has three tiles.
TEST(SiteBlocks, PictureViewerMovesThroughEveryPictureOfTheBlock)
{
    SiteBlockContext context = blockTestContext();
    context.assets = {{u"a"_s, blockTestPng()}};
    QWidget window;
    window.resize(900, 700);
    auto* layout = new QVBoxLayout(&window);
    const notes::BlockNode block = blockOf<notes::ImageContent>(
        {}, QString(), QStringList{u"a"_s, u"missing"_s, u"a"_s, u"a"_s, u"/etc/hosts"_s});
    QWidget* widget = makeSiteBlock(block, context, &window);
    layout->addWidget(widget);
    window.show();
    auto* strip = widget->findChild<SitePictureStrip*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->openTile(1), nullptr) << "a tile without a source does not open";

    // Closing destroys the viewer, so it is watched through a QPointer; a raw pointer would dangle
    // by the last check.
    QPointer<PublishedImageViewer> viewer = strip->openTile(2);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->geometry(), window.rect());
    EXPECT_EQ(viewer->counterText(), u"3 of 5"_s);
    EXPECT_EQ(viewer->findChild<QLabel*>(u"sitePictureCounter"_s)->text(), u"3 of 5"_s);
    // Fitted whole inside the margin: the square picture takes the height less 2 x 48.
    EXPECT_EQ(viewer->pictureRect(), QRectF(450 - 302, 48, 604, 604));
    // Written only when the variable names a folder; the test's result does not depend on it.
    if (const QByteArray dir = qgetenv("TAVORA_SCREENSHOT_DIR"); !dir.isEmpty())
        window.grab().save(
            QDir(QString::fromLocal8Bit(dir)).filePath(u"site_picture_viewer.png"_s));
    viewer->showPage(3);
    viewer->showPage(4);
    // Page index 4 is the path outside the assets. It keeps its place in the count but has no
    // picture to lay out, so its rectangle is empty.
    EXPECT_EQ(viewer->counterText(), u"5 of 5"_s);
    EXPECT_TRUE(viewer->isBroken(4));
    EXPECT_TRUE(viewer->pictureRect().isEmpty());
    viewer->showPage(5); // past the last picture
    EXPECT_EQ(viewer->pager().index(), 4);
    viewer->findChild<IconButton*>()->click(); // the close button
    // The pointer turns null when the viewer is destroyed, which may wait for the event loop, so
    // pending events run before the check.
    test::drainEvents();
    EXPECT_TRUE(viewer.isNull());
}

// A start outside the range moves to the nearest page: of 5, start 9 becomes index 4 and -3
// becomes 0. With no pictures the index stays 0 and the counter is empty, not "1 of 0".
TEST(SiteBlocks, ImagePagerClampsAndCounts)
{
    const struct {
        int count;
        int initial;
        int index;
        const char* counter;
    } cases[] = {
        {5, 2, 2, "3 of 5"},
        {5, 9, 4, "5 of 5"},
        {5, -3, 0, "1 of 5"},
        {0, 2, 0, ""},
    };
    for (const auto& c : cases) {
        SiteImagePager pager(c.count, c.initial);
        EXPECT_EQ(pager.index(), c.index);
        EXPECT_EQ(pager.counter(), QString::fromLatin1(c.counter));
    }
    // Each move reports whether it happened. From index 0 of 3, previous fails, next reaches 1,
    // moveTo reaches 2, and a further next fails and leaves the counter at "3 of 3".
    SiteImagePager pager(3, 0);
    EXPECT_FALSE(pager.previous());
    EXPECT_TRUE(pager.next());
    EXPECT_TRUE(pager.moveTo(2));
    EXPECT_FALSE(pager.next());
    EXPECT_EQ(pager.counter(), u"3 of 3"_s);
}

// Children are named by id only, so a node can point to one that is absent from the map or shared
// with another parent.
mindmap::MindMapNode mapNodeOf(const QString& id, const QString& label, QStringList children,
                               const QString& emoji = {})
{
    mindmap::MindMapNode node;
    node.id = id;
    node.label = label;
    node.childrenIds = std::move(children);
    node.emoji = emoji;
    return node;
}

// The map holds both odd cases of a graph given as ids: "ghost" has no node and gives no row, and
// "c" hangs under both "a" and "b". Depth first, the walk meets "c" under "a" at depth 2 and does
// not repeat it under "b", which leaves four rows.
TEST(SiteBlocks, MindmapRowsWalkEachNodeOnce)
{
    mindmap::MindMapData::Fields fields;
    fields.title = u"Biology"_s;
    fields.nodesMap.insert(u"root"_s,
                           mapNodeOf(u"root"_s, u"Life"_s, {u"a"_s, u"ghost"_s, u"b"_s}, u"🌱"_s));
    fields.nodesMap.insert(u"a"_s, mapNodeOf(u"a"_s, u"Cells"_s, {u"c"_s}));
    fields.nodesMap.insert(u"b"_s, mapNodeOf(u"b"_s, u"Organs"_s, {u"c"_s}));
    // Whatever follows the null character in a label is kept out of the row, so this one reads
    // "DNA".
    fields.nodesMap.insert(u"c"_s,
                           mapNodeOf(u"c"_s, QStringLiteral("DNA") + QChar(0) + u"SPANS:[]"_s, {}));
    const mindmap::MindMapData map(std::move(fields));
    const std::vector<SiteMindmapRow> rows = siteMindmapRows(map);
    std::vector<SiteMindmapRow> expected{
        {u"🌱 Life"_s, 0}, {u"Cells"_s, 1}, {u"DNA"_s, 2}, {u"Organs"_s, 1}};
    EXPECT_EQ(rows, expected);

    auto content = std::make_unique<notes::MindmapContent>(u"m"_s, map);
    const notes::BlockNode block(u"b"_s, std::move(content));
    std::unique_ptr<QWidget> widget(makeSiteBlock(block, blockTestContext()));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), u"siteMindmap"_s);
    EXPECT_EQ(visibleTexts(widget.get()),
              (QStringList{u"Biology"_s, u"🌱 Life"_s, u"Cells"_s, u"DNA"_s, u"Organs"_s}));
}

TEST(SiteBlocks, ChartValuesReadBack)
{
    EXPECT_EQ(siteChartValueText(12), u"12.0"_s);
    EXPECT_EQ(siteChartValueText(2.5), u"2.5"_s);
    EXPECT_EQ(siteChartValueText(-3), u"-3.0"_s);
    EXPECT_EQ(siteChartValueText(0.1), u"0.1"_s);
    EXPECT_EQ(siteChartValueText(std::numeric_limits<double>::quiet_NaN()), u"–"_s);
}

// The right option is at index 0 and the wrong one at index 1; the tests below click by these
// positions.
studysite::StudySiteWidget quizWidget()
{
    studysite::StudySiteWidget quiz(u"q"_s, studysite::StudySiteWidgetType::quiz,
                                    u"Which is a cell part?"_s);
    quiz.options = {{u"Nucleus"_s, true}, {u"Engine"_s, false}};
    return quiz;
}

// Feedback stays hidden until the first tap. Clicking the wrong option sets its look, uncovers the
// feedback and closes the question: the later choose(0) is ignored although option 0 is right, and
// the other button is disabled.
TEST(SiteBlocks, QuizClicksAreFinalAndShowFeedback)
{
    std::unique_ptr<QWidget> widget(makeSiteInteraction(quizWidget(), blockTestContext()));
    auto* quiz = qobject_cast<SiteQuizBlock*>(widget.get());
    ASSERT_NE(quiz, nullptr);
    const auto buttons = quiz->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    auto* feedback = quiz->findChild<QLabel*>(u"siteQuizFeedback"_s);
    EXPECT_TRUE(feedback->isHidden());
    buttons[1]->click();
    EXPECT_EQ(buttons[1]->property("look").toString(), u"wrong"_s);
    EXPECT_FALSE(feedback->isHidden());
    EXPECT_EQ(feedback->text(), quiz->check().feedback());
    EXPECT_FALSE(quiz->check().isCorrect());
    quiz->choose(0); // a later tap changes nothing
    EXPECT_EQ(quiz->check().selectedOption(), 1);
    EXPECT_FALSE(buttons[0]->isEnabled());
}

// An answered row on a dark theme: its mark keeps its red and its text stays readable on the
// light fill.
TEST(SiteBlocks, AnsweredQuizRowStaysLegibleOnDarkThemes)
{
    SiteBlockContext context = blockTestContext();
    context.theme = studySiteTheme(studysite::StudySiteThemeId::midnight);
    std::unique_ptr<QWidget> widget(makeSiteInteraction(quizWidget(), context));
    auto* quiz = qobject_cast<SiteQuizBlock*>(widget.get());
    ASSERT_NE(quiz, nullptr);
    // heightForWidth gives -1 when the height does not depend on the width; 300 is used then, so
    // the widget still gets a usable height.
    widget->resize(600, widget->heightForWidth(600) > 0 ? widget->heightForWidth(600) : 300);
    const auto buttons = quiz->findChildren<SiteChoiceButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    // The widget is never shown, so the layout is run by hand; otherwise the row would be grabbed
    // at a size it has not been given yet.
    widget->layout()->activate();
    const QImage row = buttons[1]->grab().toImage();
    ASSERT_FALSE(row.isNull());
    int reddish = 0;
    int dark = 0;
    for (int y = 0; y < row.height(); ++y) {
        for (int x = 0; x < row.width(); ++x) {
            const QColor c = row.pixelColor(x, y);
            // Catches the cross, 0xFFF44336 or (244, 67, 54), and not the pale wrong fill (255,
            // 225, 225), whose green and blue are far above 110.
            if (c.red() > 200 && c.green() < 110 && c.blue() < 110)
                ++reddish;
            // The feedback ink (27, 35, 51) has a lightness of (51 + 27) / 2 = 39, while the cross
            // comes to 149 and the fill to 240, so this counts the text and not the mark.
            if (c.lightness() < 90)
                ++dark;
        }
    }
    EXPECT_GT(reddish, 10) << "the wrong answer's cross is greyed out";
    EXPECT_GT(dark, 10) << "the option's text is light on the light fill";
}

// A heading style over the whole paragraph makes the block a heading, 36 pixels at level 1 and 27
// at level 2. Over the word "Plants" alone, characters 0 to 5, the block stays body text at 17.
TEST(SiteBlocks, TheEditorsHeadingStyleShowsAsAHeading)
{
    const SiteBlockContext context = blockTestContext();
    // The editor's heading style marks the paragraph's text, not the block's level.
    const auto styled = [](const QString& text, int level, int from, int to) {
        auto content = std::make_unique<notes::TextContent>(u"t"_s, text);
        // The attribution's end is inclusive: "Photosynthesis" has 14 characters, so 0 to 13
        // covers all of it.
        content->document.nodes().front().text.addAttribution(notes::HeadingAttribution{level},
                                                              from, to);
        return notes::BlockNode(u"b"_s, std::move(content));
    };
    struct Case {
        const char* what;
        notes::BlockNode block;
        QString name;
        int size;
    };
    Case cases[] = {
        {"level 1 over all", styled(u"Photosynthesis"_s, 1, 0, 13), u"siteHeading"_s, 36},
        {"level 2 over all", styled(u"Light reactions"_s, 2, 0, 14), u"siteHeading"_s, 27},
        {"a word of the line", styled(u"Plants make sugar"_s, 1, 0, 5), u"siteText"_s, 17},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> widget(makeSiteBlock(c.block, context));
        ASSERT_TRUE(widget) << c.what;
        auto* label = widget->objectName() == c.name ? qobject_cast<QLabel*>(widget.get())
                                                     : widget->findChild<QLabel*>(c.name);
        ASSERT_TRUE(label) << c.what;
        EXPECT_EQ(label->font().pixelSize(), c.size) << c.what;
    }
}

// Checks the ink for a note's own fills against four themes, first from the function and then in
// the sheet of a real callout. A pale fill must get dark text even where the theme's text is near
// white.
TEST(SiteBlocks, TextOnTheNotesOwnFillsReadsInEveryTheme)
{
    const std::uint32_t paleGreen = 0xFFE3F6E8; // a tip callout of the note
    const std::uint32_t paleGrey = 0xFFF3F4F6;  // a quote's default fill
    for (const auto id :
         {studysite::StudySiteThemeId::aurora, studysite::StudySiteThemeId::paper,
          studysite::StudySiteThemeId::ocean, studysite::StudySiteThemeId::midnight}) {
        SiteBlockContext context = blockTestContext();
        context.theme = studySiteTheme(id);
        SCOPED_TRACE(int(id));
        const auto callout = blockOf<notes::TextContent>(
            [&](notes::TextContent& text) { text.background = paleGreen; }, u"Remember this"_s);
        std::unique_ptr<QWidget> widget(makeSiteBlock(callout, context));
        ASSERT_TRUE(widget);
        // Dark ink on the pale fill, whatever the theme's own text colour.
        const std::uint32_t ink =
            siteTextOnFill(context.theme.text, paleGreen, context.theme.background);
        // Lightness runs from 0 to 255; the fallback dark ink has about 35, and a theme's own dark
        // text may pass as well, which is why only midnight is held to one exact ink.
        EXPECT_LT(QColor::fromRgba(ink).lightness(), 100);
        if (id == studysite::StudySiteThemeId::midnight) {
            EXPECT_EQ(ink, kSiteDarkInk);
        }
        const QColor shown = QColor::fromRgba(ink);
        // The sheet holds colours as rgba text with alpha up to 255, so the ink is written in that
        // form before it is searched for.
        EXPECT_TRUE(widget->styleSheet().contains(QStringLiteral("color: rgba(%1,%2,%3,255)")
                                                      .arg(shown.red())
                                                      .arg(shown.green())
                                                      .arg(shown.blue())))
            << widget->styleSheet().toStdString();
        EXPECT_LT(
            QColor::fromRgba(siteTextOnFill(context.theme.text, paleGrey, context.theme.background))
                .lightness(),
            100);
    }
    // A dark fill keeps light text, and a theme colour that reads well stays.
    EXPECT_EQ(siteTextOnFill(0xFFF4F6FF, 0xFF17213F, 0xFF0E152B), 0xFFF4F6FFu);
    // Dark navy on a dark navy fill misses the 4.5 contrast, and of the two inks the light one
    // stands out more.
    EXPECT_EQ(siteTextOnFill(0xFF121A35, 0xFF17213F, 0xFFFFFFFF), kSiteLightInk);
    // A translucent fill is read over what it lies on.
    EXPECT_EQ(siteTextOnFill(0xFFF4F6FF, 0x20FFFFFF, 0xFF0E152B), 0xFFF4F6FFu);
}

// Walks both kinds of card in one study. The first has no options and is revealed; the second
// offers its answer beside "Ribosome" and is finished by a tap, after which the study reports
// itself done.
TEST(SiteBlocks, DeckStudiesTheVisitorsOwnSet)
{
    FlashSet set;
    set.id = u"s1"_s;
    set.name = u"Cells"_s;
    FlashCard plain;
    plain.id = u"c1"_s;
    plain.question = u"Powerhouse?"_s;
    plain.answer = u"Mitochondria"_s;
    FlashCard choice;
    choice.id = u"c2"_s;
    choice.question = u"Holds DNA?"_s;
    choice.answer = u"Nucleus"_s;
    choice.options = {u"Ribosome"_s};
    set.cards = {plain, choice};
    SiteBlockContext context = blockTestContext();
    context.ownSet = [&](const QString& id) -> std::optional<FlashSet> {
        return id == set.id ? std::optional(set) : std::nullopt;
    };
    studysite::StudySiteWidget deck(u"d"_s, studysite::StudySiteWidgetType::deck, u"Cells"_s);
    deck.deckId = u"s1"_s;
    std::unique_ptr<QWidget> widget(makeSiteInteraction(deck, context));
    auto* block = qobject_cast<SiteDeckBlock*>(widget.get());
    ASSERT_NE(block, nullptr);
    auto* answer = block->findChild<QLabel*>(u"siteDeckAnswer"_s);
    EXPECT_EQ(block->findChild<QLabel*>(u"siteDeckQuestion"_s)->text(), u"Powerhouse?"_s);
    EXPECT_TRUE(answer->isHidden());
    block->reveal();
    EXPECT_FALSE(answer->isHidden());
    block->next();
    ASSERT_TRUE(block->study().offersChoices());
    QPushButton* tapped = nullptr;
    for (auto* button : block->findChildren<SiteChoiceButton*>())
        if (button->label() == u"Nucleus"_s && !button->isHidden())
            tapped = button;
    ASSERT_NE(tapped, nullptr);
    tapped->click(); // rebuilds the choices while the tapped one is still clicking
    EXPECT_TRUE(block->study().isAnswerShown());
    EXPECT_TRUE(block->study().isDone());

    // An id the lookup does not know, with no snapshot to fall back on, gives the message in place
    // of a card.
    deck.deckId = u"gone"_s;
    std::unique_ptr<QWidget> missing(makeSiteInteraction(deck, context));
    EXPECT_TRUE(visibleTexts(missing.get()).contains(QString::fromUtf16(kDeckUnavailable)));
}

// Resolves the same block twice, with the linked set absent and then present. Without it the deck
// is made from the block: set id and name come from the block's id and title, and the card takes
// its linked id "c9" over its own "n1". With it the live set is used instead of the block's cards.
TEST(SiteBlocks, FlashcardsBlockPrefersTheLiveLinkedSet)
{
    notes::NoteFlashcard own;
    own.id = u"n1"_s;
    own.linkedId = u"c9"_s;
    own.question = u"Own question"_s;
    own.answer = u"Own answer"_s;
    own.options = {u"dropped"_s};
    notes::FlashcardContent block(u"blk"_s, {own});
    block.title = u"Cells"_s;
    block.linkedSetId = u"s1"_s;

    // Empty for now, so the lookup finds nothing; it captures `library` by reference and sees the
    // set as soon as it is assigned below.
    std::optional<FlashSet> library;
    const OwnSetLookup lookup = [&](const QString& id) -> std::optional<FlashSet> {
        return library && library->id == id ? library : std::nullopt;
    };
    ResolvedDeck deck = siteFlashcardDeck(block, lookup);
    EXPECT_EQ(deck.source, ResolvedDeck::Source::siteSnapshot);
    EXPECT_EQ(deck.set.id, u"blk"_s);
    EXPECT_EQ(deck.set.name, u"Cells"_s);
    ASSERT_EQ(deck.set.cards.size(), 1);
    EXPECT_EQ(deck.set.cards[0].id, u"c9"_s);
    EXPECT_TRUE(deck.set.cards[0].options.isEmpty());

    library = FlashSet{};
    library->id = u"s1"_s;
    FlashCard live;
    live.id = u"l1"_s;
    live.question = u"Live question"_s;
    library->cards = {live};
    deck = siteFlashcardDeck(block, lookup);
    EXPECT_EQ(deck.source, ResolvedDeck::Source::ownLibrary);
    EXPECT_EQ(deck.set.cards[0].question, u"Live question"_s);

    auto content =
        std::make_unique<notes::FlashcardContent>(u"blk"_s, std::vector<notes::NoteFlashcard>{own});
    const notes::BlockNode node(u"b"_s, std::move(content));
    std::unique_ptr<QWidget> widget(makeSiteBlock(node, blockTestContext()));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), u"siteDeck"_s);
    EXPECT_TRUE(visibleTexts(widget.get()).contains(u"Own question"_s));
}

// Both kinds run through the same block class and toggle from its button: one click opens the
// body, the next closes it.
TEST(SiteBlocks, RevealAndAccordionOpenOnClick)
{
    for (const auto type :
         {studysite::StudySiteWidgetType::reveal, studysite::StudySiteWidgetType::accordion}) {
        studysite::StudySiteWidget reveal(u"r"_s, type, u"What is ATP?"_s);
        reveal.body = u"<i>Energy</i>"_s;
        std::unique_ptr<QWidget> widget(makeSiteInteraction(reveal, blockTestContext()));
        auto* block = qobject_cast<SiteRevealBlock*>(widget.get());
        ASSERT_NE(block, nullptr);
        auto* body = block->findChild<QLabel*>(u"siteRevealBody"_s);
        EXPECT_TRUE(body->isHidden());
        block->findChild<QPushButton*>()->click();
        EXPECT_TRUE(block->isOpen());
        EXPECT_FALSE(body->isHidden());
        // The body keeps its tags as typed and its label is set to plain text, so an author's
        // markup is shown, not interpreted.
        EXPECT_EQ(body->text(), u"<i>Energy</i>"_s);
        EXPECT_EQ(body->textFormat(), Qt::PlainText);
        block->findChild<QPushButton*>()->click();
        EXPECT_TRUE(body->isHidden());
    }
}

// The tick is read from the checklist model, not from the box, so the click must have travelled
// through to the model and touched item 1 only.
TEST(SiteBlocks, ChecklistTicksLiveInTheModel)
{
    studysite::StudySiteWidget list(u"c"_s, studysite::StudySiteWidgetType::checklist, u"Today"_s);
    list.items = {u"Read"_s, u"Quiz"_s};
    std::unique_ptr<QWidget> widget(makeSiteInteraction(list, blockTestContext()));
    auto* block = qobject_cast<SiteChecklistBlock*>(widget.get());
    ASSERT_NE(block, nullptr);
    block->findChildren<QCheckBox*>()[1]->click();
    EXPECT_TRUE(block->checklist().isTicked(1));
    EXPECT_FALSE(block->checklist().isTicked(0));
}

// A web link is opened only after the visitor agrees; file and script links stop before the
// question is even put. `confirm` is true in those two cases so that a missing check would show up
// as an opened link.
TEST(SiteBlocks, ButtonOpensOnlySafeLinksAfterConfirmation)
{
    struct Case {
        const char* name;
        QString url;
        bool confirm;
        bool asked;
        bool opened;
    };
    const Case cases[] = {
        {"web link confirmed", u"https://example.org/read"_s, true, true, true},
        {"web link declined", u"https://example.org/read"_s, false, true, false},
        {"file link", u"file:///etc/passwd"_s, true, false, false},
        {"script link", u"javascript:alert(1)"_s, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteBlockContext context = blockTestContext();
        bool asked = false;
        bool opened = false;
        context.confirmOpen = [&](const QString&) {
            asked = true;
            return c.confirm;
        };
        context.openUrl = [&](const QUrl&) { opened = true; };
        studysite::StudySiteWidget button(u"b"_s, studysite::StudySiteWidgetType::button,
                                          u"Read more"_s);
        button.targetUrl = c.url;
        std::unique_ptr<QWidget> widget(makeSiteInteraction(button, context));
        auto* push = qobject_cast<QPushButton*>(widget.get());
        ASSERT_NE(push, nullptr);
        push->click();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(opened, c.opened);
    }
}

// Paints a mixed page without showing it. The only automatic check is that a picture comes out;
// the saved file is for looking at.
TEST(SiteBlocks, OffscreenPageRenders)
{
    SiteBlockContext context = blockTestContext();
    context.assets = {{u"a"_s, blockTestPng()}};
    QWidget page;
    page.setStyleSheet(u"background: white;"_s);
    auto* layout = new QVBoxLayout(&page);
    std::vector<notes::BlockNode> blocks;
    blocks.push_back(textBlock(u"Cell biology"_s, 1));
    blocks.push_back(textBlock(u"Cells are the unit of life."_s));
    notes::ChartSeries series;
    series.values = {2, 4, 1};
    blocks.push_back(blockOf<notes::ChartContent>({}, notes::ChartType::bar, QStringList{u"Mon"_s},
                                                  std::vector<notes::ChartSeries>{series}));
    blocks.push_back(blockOf<notes::MathContent>({}, u"E = mc^2"_s));
    blocks.push_back(blockOf<notes::TableContent>(
        std::function<void(notes::TableContent&)>([](notes::TableContent& t) {
            t.cells = {{u"Organ"_s, u"Role"_s}, {u"Heart"_s, u"Pumps blood"_s}};
        }),
        2, 2));
    blocks.push_back(blockOf<notes::ImageContent>(
        {}, QString(), QStringList{u"a"_s, u"missing"_s, u"a"_s, u"a"_s}));
    for (const auto& block : blocks)
        if (QWidget* w = makeSiteBlock(block, context, &page))
            layout->addWidget(w);
    auto* quiz = new SiteQuizBlock(quizWidget(), context, &page);
    // Answered before the grab, so that the picture includes a wrong mark and its feedback.
    quiz->choose(1);
    layout->addWidget(quiz);
    layout->addStretch(1);
    page.resize(700, 1300);
    const QPixmap shot = page.grab();
    EXPECT_FALSE(shot.isNull());
    if (const QByteArray dir = qgetenv("TAVORA_SCREENSHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(u"site_blocks.png"_s));
}

// The question follows from the id, "Q 1" for "1", so a test can tell which card is up.
FlashCard blockTestCard(const QString& id, const QString& answer, QStringList options = {})
{
    FlashCard card;
    card.id = id;
    card.question = u"Q "_s + id;
    card.answer = answer;
    card.options = std::move(options);
    return card;
}

// Resets `owner` to the new widget and returns a borrowed pointer to it, null if it is not a deck
// block. The set is captured by value so that the lookup stays valid after this function has
// returned.
SiteDeckBlock* blockTestDeck(std::unique_ptr<QWidget>& owner, FlashSet set,
                             SiteBlockContext context = blockTestContext())
{
    context.ownSet = [set](const QString& id) -> std::optional<FlashSet> {
        return id == set.id ? std::optional(set) : std::nullopt;
    };
    studysite::StudySiteWidget deck(u"d"_s, studysite::StudySiteWidgetType::deck, u"Heading"_s);
    deck.deckId = set.id;
    owner.reset(makeSiteInteraction(deck, context));
    return qobject_cast<SiteDeckBlock*>(owner.get());
}

// Rows that are hidden are left out, so a card without choices gives an empty list even if older
// rows still exist.
QList<SiteChoiceButton*> blockTestChoices(QWidget* deck)
{
    QList<SiteChoiceButton*> shown;
    for (auto* button : deck->findChildren<SiteChoiceButton*>(u"siteDeckChoice"_s))
        if (!button->isHidden())
            shown << button;
    return shown;
}

// Steps through five cards and once past the end. The position changes with each card, while the
// reveal, the tap and the shown answer belong to one card and must be gone at the next.
TEST(SiteBlocks, DeckCardsOfferChoicesOrARevealAndWrapAround)
{
    FlashSet set;
    set.id = u"s"_s;
    set.emoji = u"🧪"_s;
    // Trimmed and without repeats, card 1 comes to three choices: " Paris " equals the answer, and
    // the empty option is dropped.
    set.cards = {blockTestCard(u"1"_s, u"Paris"_s, {u"Rome"_s, u" Paris "_s, u"Oslo"_s, u""_s}),
                 blockTestCard(u"2"_s, u"Same"_s, {u"Same"_s, u" Same"_s}),
                 blockTestCard(u"3"_s, u"Plain"_s), blockTestCard(u"4"_s, u"Four"_s),
                 blockTestCard(u"5"_s, u"Five"_s)};
    std::unique_ptr<QWidget> owner;
    SiteDeckBlock* deck = blockTestDeck(owner, set);
    ASSERT_NE(deck, nullptr);
    auto* position = deck->findChild<QLabel*>(u"siteDeckPosition"_s);
    auto* answer = deck->findChild<QLabel*>(u"siteDeckAnswer"_s);
    auto* reveal = deck->findChild<QPushButton*>(u"siteDeckReveal"_s);
    auto* next = deck->findChild<QPushButton*>(u"siteDeckNext"_s);
    EXPECT_EQ(deck->findChild<QLabel*>(u"siteDeckEmoji"_s)->text(), u"🧪"_s);
    EXPECT_EQ(deck->findChild<QLabel*>(u"siteDeckTitle"_s)->text(), u"Heading"_s);
    EXPECT_EQ(reveal->text(), u"Reveal answer"_s);
    EXPECT_EQ(next->text(), u"Next card"_s);
    EXPECT_EQ(position->text(), u"1/5"_s);

    // Card 1: the answer first, then the distinct options; the first tap is final.
    QList<SiteChoiceButton*> choices = blockTestChoices(deck);
    QStringList texts;
    for (auto* c : choices)
        texts << c->label();
    EXPECT_EQ(texts, (QStringList{u"Paris"_s, u"Rome"_s, u"Oslo"_s}));
    EXPECT_TRUE(reveal->isHidden());
    EXPECT_TRUE(answer->isHidden());
    choices[0]->click();
    EXPECT_EQ(deck->study().lookOf(0), DeckStudy::ChoiceLook::right);
    EXPECT_FALSE(answer->isHidden());
    choices[1]->click();
    EXPECT_EQ(deck->study().selectedChoice(), 0);

    // Card 2: options that repeat the answer leave one choice, so the answer is revealed.
    next->click();
    EXPECT_EQ(position->text(), u"2/5"_s);
    EXPECT_TRUE(blockTestChoices(deck).isEmpty());
    EXPECT_FALSE(reveal->isHidden());

    // Card 3: reveal, then the next card hides the answer again.
    next->click();
    reveal->click();
    EXPECT_FALSE(answer->isHidden());
    EXPECT_TRUE(reveal->isHidden());
    EXPECT_EQ(answer->text(), u"Plain"_s);
    next->click();
    EXPECT_TRUE(answer->isHidden());
    EXPECT_FALSE(reveal->isHidden());

    next->click(); // card 5
    next->click(); // the last wraps to the first
    EXPECT_EQ(position->text(), u"1/5"_s);
    // Back at card 1 the choices are offered afresh, and the tap made on the first round is
    // forgotten.
    EXPECT_EQ(blockTestChoices(deck).size(), 3);
    EXPECT_EQ(deck->study().selectedChoice(), std::nullopt);
}

// Two things must hold for the button to appear: the set comes from the visitor's own library, and
// the host has given a handler to open it. Either one missing hides it.
TEST(SiteBlocks, DeckOffersOpeningOnlyTheVisitorsOwnSet)
{
    FlashSet set;
    set.id = u"s"_s;
    set.cards = {blockTestCard(u"1"_s, u"A"_s)};
    const struct {
        const char* name;
        bool own;
        bool host;
        bool offered;
    } cases[] = {
        {"own set in the designer", true, true, true},
        {"published site", true, false, false},
        {"snapshot only", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SiteBlockContext context = blockTestContext();
        QStringList opened;
        if (c.host)
            context.onOpenDeck = [&](const QString& id) { opened << id; };
        studysite::StudySiteWidget deck(u"d"_s, studysite::StudySiteWidgetType::deck, u"H"_s);
        deck.deckId = u"s"_s;
        // The snapshot keeps the deck showing cards when the lookup is absent, so the third case
        // tests the button and not the unavailable message.
        deck.deckSnapshot = set.toJson();
        if (c.own)
            context.ownSet = [&](const QString&) -> std::optional<FlashSet> { return set; };
        std::unique_ptr<QWidget> widget(makeSiteInteraction(deck, context));
        auto* block = qobject_cast<SiteDeckBlock*>(widget.get());
        ASSERT_NE(block, nullptr);
        auto* open = block->findChild<QPushButton*>(u"siteDeckOpen"_s);
        EXPECT_EQ(!open->isHidden(), c.offered);
        EXPECT_EQ(open->text(), u"Open in Tavora"_s);
        if (c.offered) {
            open->click();
            EXPECT_EQ(opened, QStringList{u"s"_s});
        }
    }
}

// Two different empty states: a deck that resolves but has no card left says only that, while one
// that cannot be resolved keeps its heading above the message.
TEST(SiteBlocks, DeckWithoutCardsOrSetShowsItsMessage)
{
    FlashSet set;
    set.id = u"s"_s;
    set.cards = {blockTestCard(u"1"_s, u"A"_s)};
    studysite::StudySiteWidget deck(u"d"_s, studysite::StudySiteWidgetType::deck, u"H"_s);
    deck.deckSnapshot = set.toJson();
    // The snapshot has card "1" alone, and this selection names an id outside it, so nothing
    // remains.
    deck.cardIds = {u"none of them"_s};
    std::unique_ptr<QWidget> widget(makeSiteInteraction(deck, blockTestContext()));
    EXPECT_EQ(visibleTexts(widget.get()), QStringList{u"This deck has no cards yet."_s});
    deck.deckSnapshot.reset();
    widget.reset(makeSiteInteraction(deck, blockTestContext()));
    EXPECT_EQ(visibleTexts(widget.get()),
              (QStringList{u"H"_s, u"The linked set is unavailable."_s}));
}

// A block shows its own cards until the linked set turns up, then changes in place when the
// library announces it, without a new widget being made.
TEST(SiteBlocks, FlashcardsBlockTakesUpItsLinkedSetWhenItComesBack)
{
    std::optional<FlashSet> library;
    // Each callback is kept with a guarded pointer to its receiver. Like a Qt connection, it falls
    // silent once that receiver is destroyed.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    SiteBlockContext context = blockTestContext();
    context.ownSet = [&](const QString& id) -> std::optional<FlashSet> {
        return library && library->id == id ? library : std::nullopt;
    };
    context.subscribeLibrary = [&](QObject* receiver, std::function<void()> onChange) {
        listeners.emplace_back(receiver, std::move(onChange));
    };
    const auto announce = [&] {
        for (auto& [receiver, call] : listeners)
            if (receiver)
                call();
    };
    auto content = std::make_unique<notes::FlashcardContent>(
        u"blk"_s, std::vector<notes::NoteFlashcard>{{u"n1"_s, u"Own question"_s, u"Own"_s}});
    content->linkedSetId = u"s1"_s;
    const notes::BlockNode node(u"b"_s, std::move(content));
    std::unique_ptr<QWidget> widget(makeSiteBlock(node, context));
    auto* deck = qobject_cast<SiteDeckBlock*>(widget.get());
    ASSERT_NE(deck, nullptr);
    auto* question = deck->findChild<QLabel*>(u"siteDeckQuestion"_s);
    EXPECT_EQ(question->text(), u"Own question"_s);

    library = FlashSet{};
    library->id = u"s1"_s;
    library->cards = {blockTestCard(u"l1"_s, u"Live"_s)};
    announce();
    EXPECT_EQ(question->text(), u"Q l1"_s);

    widget.reset(); // a listener past its widget is never called
    announce();
}

// Each right option is accepted alone, so the loop taps option 0 and then 1, each on a fresh block
// because an answer is final.
TEST(SiteBlocks, QuizWithSeveralRightOptionsAndWithoutOptions)
{
    studysite::StudySiteWidget quiz(u"q"_s, studysite::StudySiteWidgetType::quiz, u"Pick"_s);
    quiz.body = u"Any prime"_s;
    quiz.options = {{u"2"_s, true}, {u"3"_s, true}, {u"4"_s, false}};
    for (int tapped : {0, 1}) {
        SiteQuizBlock block(quiz, blockTestContext());
        block.findChildren<QPushButton*>()[tapped]->click();
        auto* feedback = block.findChild<QLabel*>(u"siteQuizFeedback"_s);
        EXPECT_EQ(feedback->text(), u"Correct — nice work."_s);
        EXPECT_EQ(block.findChildren<QPushButton*>()[tapped]->property("look"), u"right"_s);
        // The other right option is not revealed.
        EXPECT_EQ(block.findChildren<QPushButton*>()[1 - tapped]->property("look"),
                  u"unanswered"_s);
    }
    // With no options the card is the question and its body alone. choose(0) then has no option to
    // take and must leave the feedback hidden.
    quiz.options.clear();
    SiteQuizBlock bare(quiz, blockTestContext());
    EXPECT_EQ(visibleTexts(&bare), (QStringList{u"Pick"_s, u"Any prime"_s}));
    bare.choose(0);
    EXPECT_TRUE(bare.findChild<QLabel*>(u"siteQuizFeedback"_s)->isHidden());
}

TEST(SiteBlocks, RevealOpensFromAnywhereOnTheCardAccordionFromItsRow)
{
    for (const auto type :
         {studysite::StudySiteWidgetType::reveal, studysite::StudySiteWidgetType::accordion}) {
        const bool accordion = type == studysite::StudySiteWidgetType::accordion;
        SCOPED_TRACE(accordion ? "accordion" : "reveal");
        studysite::StudySiteWidget widget(u"r"_s, type, u"Title"_s);
        widget.body = u"Body"_s;
        SiteRevealBlock block(widget, blockTestContext());
        block.resize(500, 300);
        // Mouse clicks at a position need real geometry, so the block is shown and its events are
        // drained before the first one.
        block.show();
        test::drainEvents();
        auto* chevron = block.findChild<QPushButton*>(u"siteRevealChevron"_s);
        EXPECT_EQ(chevron->property("iconName"), u"expand_more"_s);
        // The title is part of the row: both open from there.
        auto* title = block.findChild<QLabel*>(u"siteInteractionTitle"_s);
        QTest::mouseClick(title, Qt::LeftButton);
        EXPECT_TRUE(block.isOpen());
        EXPECT_EQ(chevron->property("iconName"), u"expand_less"_s);
        if (!accordion) {
            EXPECT_EQ(block.findChild<QLabel*>(u"siteIcon"_s)->property("iconName"),
                      u"visibility_off"_s);
        }
        // Below the row only the reveal card reacts.
        QTest::mouseClick(&block, Qt::LeftButton, {}, QPoint(250, block.height() - 20));
        // The reveal card was open and this click closed it, so it reads false; the accordion
        // ignored the click and stays open, so it reads true. Both match `accordion`.
        EXPECT_EQ(block.isOpen(), accordion);
    }
}

// Compares whole looks field by field, in the order fill, gradient, radius, border width, border
// colour, shadow opacity, offset and blur. The radius factors 1, 0.78 and 0.45 give 18, 14.04 and
// 8.1. Doubles are compared exactly, which works because the expected radii are written as the
// same products.
TEST(SiteBlocks, CardLooksFollowTheCardStyle)
{
    using studysite::StudySiteCardStyle;
    const StudySiteThemeSpec theme = studySiteTheme(studysite::StudySiteThemeId::ocean);
    const struct {
        StudySiteCardStyle style;
        SiteCardLook block;
        SiteCardLook interaction;
    } cases[] = {
        {StudySiteCardStyle::soft,
         {theme.surface, {}, 18, 1, theme.outline, 0.035, 7, 18},
         {theme.surface, {}, 18, 1, theme.outline, 0.035, 7, 18}},
        {StudySiteCardStyle::outlined,
         {theme.surface, {}, 18 * 0.78, 1.3, theme.outline, 0.015, 2, 5},
         {theme.surface, {}, 18 * 0.78, 1, theme.outline, 0.015, 2, 5}},
        {StudySiteCardStyle::flat,
         {theme.surfaceTint, {}, 18 * 0.45, 0, theme.outline, 0, 0, 0},
         {theme.surface, {}, 18 * 0.45, 0, theme.outline, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        EXPECT_EQ(siteBlockCardLook(theme, c.style), c.block);
        EXPECT_EQ(siteInteractionCardLook(theme, c.style), c.interaction);
    }
    // A fill of its own wins; a gradient wins over any fill.
    EXPECT_EQ(siteBlockCardLook(theme, StudySiteCardStyle::flat, 0xFF102030u).fill, 0xFF102030u);
    const SiteGradient gradient{theme.surface, theme.surfaceTint};
    EXPECT_EQ(
        siteInteractionCardLook(theme, StudySiteCardStyle::soft, std::nullopt, gradient).gradient,
        gradient);
}

// The art keeps a render width of its own and scrolls sideways inside the block. Two window widths
// are tried, and the expected size comes from the smart art layout functions, fed with the scroll
// area's actual width.
TEST(SiteBlocks, SmartArtIsPaintedAtItsRenderWidthAndScrollsAlone)
{
    SiteBlockContext context = blockTestContext();
    auto content = std::make_unique<notes::SmartArtContent>(
        u"art1"_s, smartart::SmartArtLayout::chevronProcess);
    const smartart::SmartArtContent data = content->data;
    const notes::BlockNode block(u"b"_s, std::move(content));
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    QWidget* widget = makeSiteBlock(block, context, &page);
    ASSERT_NE(widget, nullptr);
    layout->addWidget(widget);
    for (const int width : {900, 320}) {
        SCOPED_TRACE(width);
        page.resize(width, 600);
        page.show();
        test::drainEvents();
        EXPECT_EQ(widget->objectName(), u"siteSmartArt"_s);
        EXPECT_TRUE(visibleTexts(widget).contains(smartart::smartArtInfo(data.layout).title));
        auto* scroll = widget->findChild<QScrollArea*>(u"study-site-smartart-horizontal-art1"_s);
        ASSERT_NE(scroll, nullptr);
        const double expected = smartart::smartArtRenderWidth(data, scroll->width());
        // Render sizes are fractional and widget sizes whole, so both are rounded up; rounding
        // down could cut the last pixel.
        EXPECT_EQ(scroll->widget()->width(), int(std::ceil(expected)));
        EXPECT_EQ(scroll->widget()->height(),
                  int(std::ceil(smartart::buildSmartArt(data, expected).size.height())));
    }
}

// An edit handler in the context adds the pencil, but a block that shows nothing still gives null:
// the pencil alone would be a stray button.
TEST(SiteBlocks, EditButtonOnlyWhereTheBlockShowsSomething)
{
    SiteBlockContext context = blockTestContext();
    QStringList edited;
    context.onEditBlock = [&](const notes::BlockNode& block) { edited << block.id; };
    const notes::BlockNode blank = textBlock(u"  "_s);
    EXPECT_EQ(std::unique_ptr<QWidget>(makeEditableSiteBlock(blank, context)), nullptr);
    const notes::BlockNode shown = textBlock(u"Hello"_s);
    std::unique_ptr<QWidget> widget(makeEditableSiteBlock(shown, context));
    ASSERT_NE(widget, nullptr);
    widget->resize(300, 80);
    widget->show();
    test::drainEvents();
    auto* pencil = widget->findChild<QToolButton*>(u"siteEditBlock"_s);
    ASSERT_NE(pencil, nullptr);
    // QRect::right is the last covered pixel. 293 in a widget 300 wide leaves 294 to 299 free, a
    // margin of 6.
    EXPECT_EQ(pencil->geometry().right(), 300 - 7);
    pencil->click();
    EXPECT_EQ(edited, QStringList{u"b"_s});
    context.onEditBlock = nullptr;
    widget.reset(makeEditableSiteBlock(shown, context));
    EXPECT_EQ(widget->findChild<QToolButton*>(u"siteEditBlock"_s), nullptr);
}

// In a button's text a single & marks a shortcut, and a long line stretches the button to its full
// length. Text from an author must do neither, in the three kinds of interaction that put it on or
// beside a button.
TEST(SiteBlocks, AuthorsTextsOnButtonsStayPlainAndFitTheColumn)
{
    const QString amp = u"Salt & pepper"_s;
    // 39 characters repeated 40 times make 1560, far wider than the 700 pixel limit if set on one
    // line.
    const QString longText = QString(u"A rather long answer that has to wrap. "_s).repeated(40);
    studysite::StudySiteWidget quiz(u"q"_s, studysite::StudySiteWidgetType::quiz, u"Q"_s);
    quiz.options = {{amp, true}, {longText, false}};
    studysite::StudySiteWidget list(u"c"_s, studysite::StudySiteWidgetType::checklist, u"C"_s);
    list.items = {amp, longText};
    studysite::StudySiteWidget button(u"b"_s, studysite::StudySiteWidgetType::button, amp);
    button.targetPageId = u"p1"_s;
    studysite::StudySiteWidget longButton(u"l"_s, studysite::StudySiteWidgetType::button, longText);
    longButton.targetPageId = u"p1"_s;
    for (const auto* widget : {&quiz, &list, &button, &longButton}) {
        SCOPED_TRACE(widget->id.toStdString());
        std::unique_ptr<QWidget> shown(makeSiteInteraction(*widget, blockTestContext()));
        ASSERT_NE(shown, nullptr);
        // Nothing the author wrote becomes a keyboard shortcut.
        QList<QAbstractButton*> buttons = shown->findChildren<QAbstractButton*>();
        // findChildren leaves out the root, and a button interaction is itself the button.
        if (auto* self = qobject_cast<QAbstractButton*>(shown.get()))
            buttons << self;
        for (QAbstractButton* b : buttons)
            EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty()) << b->text().toStdString();
        EXPECT_LT(shown->minimumSizeHint().width(), 700) << "long texts wrap or are cut";
    }
    std::unique_ptr<QWidget> shownList(makeSiteInteraction(list, blockTestContext()));
    EXPECT_TRUE(visibleTexts(shownList.get()).contains(amp));
    std::unique_ptr<QWidget> shownQuiz(makeSiteInteraction(quiz, blockTestContext()));
    EXPECT_EQ(shownQuiz->findChildren<SiteChoiceButton*>()[0]->label(), amp);
    // Tapping a checklist item's text ticks it.
    auto* checklist = qobject_cast<SiteChecklistBlock*>(shownList.get());
    checklist->show();
    QTest::mouseClick(checklist->findChildren<QLabel*>(u"siteChecklistText"_s)[0], Qt::LeftButton);
    EXPECT_TRUE(checklist->checklist().isTicked(0));
}

} // namespace
} // namespace tavora::sites
