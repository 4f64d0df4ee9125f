/*
 * Checks the canvas's measures and text styles by direct calls, and the canvas widget by sending
 * it key and mouse events. CanvasFixture owns the pages and plays the host: its callbacks record
 * what the canvas reports, and a reported move is also written to the page. A widget test fills a
 * page, calls show() and then acts on the views. New or removed blocks, a changed selection and
 * the reading flag reach the canvas with the next refresh(). Several tests turn the event loop
 * before they count views, so that pending deletions are done.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <deque>
#include <gtest/gtest.h>

#include "block_chrome.h"
#include "block_renderer.h"
#include "canvas_area.h"
#include "canvas_geometry.h"
#include "reminder_block_view.h"
#include "src/features/notes/blocks/mindmap/mindmap_block.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {
namespace {

// The content gets an id of its own, t1-data for block t1, so a report that carried the content's
// id instead of the block's would fail the comparison.
BlockNode textBlock(const QString& id, const QString& text,
                    TextBlockType type = TextBlockType::body)
{
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text);
    content->blockType = type;
    return BlockNode(id, std::move(content));
}

// The fixed title is what the title checks compare with, so changing it here breaks them.
DocumentPageData pageOf(std::vector<BlockNode> nodes, const QString& id = QStringLiteral("p1"))
{
    return DocumentPageData(id, QStringLiteral("Page"), std::move(nodes));
}

// 599 and 600 lie on either side of kCompactWidth. The margins make 599 - 2 * 10 = 579 and 600 - 2
// * 26 = 548, so the sheet gets narrower at the step. At 3000 the cap applies, and the minimum
// height follows the capped width.
TEST(CanvasGeometryTest, SheetSizeClasses)
{
    const SheetGeometry narrow = sheetGeometry(599);
    EXPECT_TRUE(narrow.compact);
    EXPECT_EQ(narrow.marginX, 10);
    EXPECT_EQ(narrow.radius, 10);
    EXPECT_EQ(narrow.width, 579);
    const SheetGeometry wide = sheetGeometry(600);
    EXPECT_FALSE(wide.compact);
    EXPECT_EQ(wide.marginX, 26);
    EXPECT_EQ(wide.padding, 32);
    EXPECT_EQ(wide.width, 548);
    EXPECT_EQ(sheetGeometry(3000).width, 860);
    EXPECT_DOUBLE_EQ(sheetGeometry(3000).minHeight, 1.414 * 860);
}

TEST(CanvasGeometryTest, FreeLayoutPlacesAndClamps)
{
    std::vector<BlockNode> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(textBlock(QStringLiteral("b%1").arg(i), QString()));
    DocumentPageData page = pageOf(std::move(nodes));
    // Without positions the blocks fall 120 apart; the layout reaches 360 below the last top.
    EXPECT_EQ(freeBlockPlace(page.nodes[3], 3, 600).topLeft(), QPointF(0, 360));
    // The last fallback top is 3 * 120 = 360, and 360 more gives 720, which is above the minimum
    // of 600.
    EXPECT_EQ(freeLayoutHeight(page), 720);

    BlockNode& block = page.nodes[0];
    block.freeWidth = 400;
    block.position = Point{0, 0};
    // A block 400 wide in a layout of 600 can start at 200 at most, so a drag by 500 ends there.
    // The top would be -30 and stops at 0.
    EXPECT_EQ(dragBlockTo(block, 0, 600, QPointF(500, -30)), (Point{200, 0}));
    block.position = Point{500, 10};
    // From x 500 only 100 is left, less than the minimum width of 160. The upper bound is raised
    // to 160 as well, so growing by 300 and shrinking by 400 end at the same width.
    EXPECT_EQ(resizeBlockTo(block, 0, 600, 300), 160);
    EXPECT_EQ(resizeBlockTo(block, 0, 600, -400), 160);
    // Drawing clamps; the stored place stays.
    block.position = Point{-20, -5};
    EXPECT_EQ(freeBlockPlace(block, 0, 600).topLeft(), QPointF(0, 0));
    block.position = Point{900, 40};
    // The drawn left edge ends at 600 - 60 = 540 whatever the block's width, so a strip of 60
    // stays in reach. A drag is stricter and keeps the full width inside.
    EXPECT_EQ(freeBlockPlace(block, 0, 600).topLeft(), QPointF(540, 40));
    EXPECT_EQ(block.position->x, 900);
}

TEST(CanvasGeometryTest, NumberedListsRestartAfterOtherBlocks)
{
    std::vector<BlockNode> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(
            textBlock(QStringLiteral("n%1").arg(i), QString(), TextBlockType::numberedList));
    nodes.push_back(textBlock(QStringLiteral("p"), QString()));
    nodes.push_back(textBlock(QStringLiteral("m0"), QString(), TextBlockType::numberedList));
    nodes.push_back(textBlock(QStringLiteral("m1"), QString(), TextBlockType::numberedList));
    nodes.push_back(textBlock(QStringLiteral("b"), QString(), TextBlockType::bulletList));
    const DocumentPageData page = pageOf(std::move(nodes));
    std::vector<int> numbers;
    for (int i = 0; i < int(page.nodes.size()); ++i)
        numbers.push_back(listNumberFor(page, i));
    // The paragraph ends the first run, so m0 starts at 1 again. The paragraph and the bullet item
    // are no numbered items and report 1 themselves.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1, 1, 2, 1}));
}

TEST(TextBlockStyleTest, HeadingsAndListsPickTheirSize)
{
    struct Row {
        TextBlockType type;
        int heading;
        double fontSize;
        double size;
        int weight;
    };
    // In the heading rows a font size of 12 gives way to the level's own size, 22 or 18, while 16
    // is kept. A list item without a heading level is 14 even with 20 stored, and with level 1 it
    // is styled like any heading.
    const Row rows[] = {
        {TextBlockType::body, 1, 12, 22, 700},       {TextBlockType::body, 1, 16, 16, 700},
        {TextBlockType::body, 2, 12, 18, 600},       {TextBlockType::bulletList, 0, 20, 14, 400},
        {TextBlockType::bulletList, 1, 12, 22, 700}, {TextBlockType::body, 0, 15, 15, 400},
    };
    for (const Row& row : rows) {
        TextContent content(QStringLiteral("c"));
        content.blockType = row.type;
        content.headingLevel = row.heading;
        content.fontSize = row.fontSize;
        const BaseTextStyle style = blockBaseTextStyle(content);
        EXPECT_EQ(style.pointSize, row.size) << int(row.type) << " " << row.heading;
        EXPECT_EQ(style.weight, row.weight);
    }
    TextContent code(QStringLiteral("c"));
    code.blockType = TextBlockType::code;
    EXPECT_EQ(blockBaseTextStyle(code).family, QStringLiteral("Courier"));
}

// A canvas over one page, with a host that records what the canvas reports.
class CanvasFixture : public ::testing::Test {
protected:
    // Builds the canvas over a page that the fixture must keep alive, since only its address is
    // stored. Flags such as reading and selected have to be set before this call to be part of the
    // first state.
    void show(DocumentPageData& page)
    {
        m_page = &page;
        CanvasCallbacks callbacks;
        callbacks.onBlockTextChanged = [this](const QString& id, const QString& text) {
            changes.append(id + QLatin1Char('=') + text);
        };
        // Only recorded: the canvas is told of the new selection when a test calls refresh().
        callbacks.onSelectBlock = [this](const QString& id) { selected = id; };
        // The one callback that changes the page. It stores the position and refreshes at once, so
        // a test can compare the model and the widget's place right after the drag.
        callbacks.onBlockMoved = [this](const QString& id, Point p) {
            for (BlockNode& node : m_page->nodes)
                if (node.id == id)
                    node.position = p;
            refresh();
        };
        callbacks.onDeleteBlock = [this](const QString& id) { deleted.append(id); };
        // The move is not carried out, so the page keeps its order and the indices of a later drag
        // still count from the original one.
        callbacks.onReorderBlocks = [this](int from, int to) { reorders.append({from, to}); };
        callbacks.onTapEmptyArea = [this] { ++emptyTaps; };
        callbacks.onTitleChanged = [this](const QString& text) { titles.append(text); };
        // Joined as page#block, with nothing after the # when the link names no block.
        callbacks.onNavigateToPage = [this](const QString& pageId,
                                            const std::optional<QString>& block) {
            navigations.append(pageId + QLatin1Char('#') + block.value_or(QString()));
        };
        // Calling an empty std::function throws, so a test that sets no handler has to be caught
        // here. The two callbacks below follow the same rule.
        callbacks.onTextEnter = [this](const QString& id) {
            if (enter)
                enter(id);
        };
        callbacks.onBackspaceAtEmpty = [this](const QString& id) {
            if (backspaceAtEmpty)
                backspaceAtEmpty(id);
        };
        callbacks.onSlash = [this](const QString& id, const QString& typed) {
            if (slash)
                slash(id, typed);
        };
        canvas = std::make_unique<CanvasArea>(&controller, callbacks);
        canvas->resize(900, 700);
        // The page is handed over before the window appears, with the size already set, so the
        // first layout works with the final width.
        refresh();
        canvas->show();
        // Focus and the keys the tests send need the window active, which comes late on a
        // busy machine.
        canvas->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(canvas.get(), 60000));
        QCoreApplication::processEvents();
    }
    // Builds the state anew from the fixture's fields each time, so changing a field and calling
    // this is all a test needs to do.
    void refresh()
    {
        CanvasState state;
        state.page = m_page;
        state.selectedBlockId = selected;
        state.readingMode = reading;
        canvas->refresh(state);
    }

    // Pages outlive the canvas that shows them.
    DocumentPageData& newPage(const QString& id = QStringLiteral("p1"))
    {
        // Appending to a deque leaves references to its elements valid, so a page returned earlier
        // can still be used after another is added. With a vector it could dangle.
        pages.push_back(pageOf({}, id));
        return pages.back();
    }
    std::deque<DocumentPageData> pages;
    DocumentPageData* m_page = nullptr;
    CanvasController controller;
    // Declared after the pages and the controller: members are destroyed in reverse order, so the
    // canvas goes before both.
    std::unique_ptr<CanvasArea> canvas;
    QStringList changes;
    QStringList deleted;
    QList<QPair<int, int>> reorders;
    QStringList titles;
    QStringList navigations;
    // Handlers a test may set to act as the host in the middle of a key event, for instance to
    // insert or remove blocks while the view is still handling the key.
    std::function<void(const QString& blockId)> enter;
    std::function<void(const QString& blockId)> backspaceAtEmpty;
    std::function<void(const QString& blockId, const QString& typed)> slash;
    int emptyTaps = 0;
    bool reading = false;
    std::optional<QString> selected;
};

// Covers both directions between view and model: keys change the content and are reported, and an
// edit made on the content shows in the editor without a refresh.
TEST_F(CanvasFixture, TypingReachesTheModel)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("t1"), QStringLiteral("Hi")));
    show(page);
    TextBlockView* view = canvas->textViewFor(QStringLiteral("t1"));
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral(" there"));
    const TextContent* text = TextContent::of(page.nodes[0]);
    EXPECT_EQ(text->plainText(), QStringLiteral("Hi there"));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), QStringLiteral("t1=Hi there"));
    EXPECT_EQ(selected, QStringLiteral("t1")); // focus selects the block
    // The model's own edits arrive in the view and are not pushed back half-done.
    TextContent* content = TextContent::of(page.nodes[0]);
    content->setText(QStringLiteral("Replaced"));
    EXPECT_EQ(view->editor()->toPlainText(), QStringLiteral("Replaced"));
    EXPECT_EQ(content->plainText(), QStringLiteral("Replaced"));
    // Counted after setText(), so the check below covers the one key alone.
    const qsizetype reports = changes.size();
    QTest::keyClicks(view->editor(), QStringLiteral("!"));
    // Only the length is compared, 8 + 1 characters, because where the caret stands after the text
    // was replaced is not part of this test.
    EXPECT_EQ(content->plainText().size(), 9);
    EXPECT_EQ(changes.size(), reports + 1);
}

// The host removed the block and has not refreshed yet: the view lets go of the content and
// takes no more input into it.
TEST_F(CanvasFixture, AViewWhoseBlockIsGoneLetsGoOfItsContent)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("keep")));
    page.nodes.push_back(textBlock(QStringLiteral("b"), QStringLiteral("goes")));
    show(page);
    // A QPointer, since the refresh at the end may delete the view and a plain pointer would then
    // dangle.
    QPointer<TextBlockView> view = canvas->textViewFor(QStringLiteral("b"));
    ASSERT_TRUE(view);
    view->focusAtEnd();
    ASSERT_TRUE(view->hasContent());
    // Destroys the block while its view still has the focus. No refresh follows yet, so the steps
    // below run in the gap between the two.
    page.nodes.erase(page.nodes.begin() + 1);
    EXPECT_FALSE(view->hasContent());
    EXPECT_NE(view->editor()->toPlainText(), QStringLiteral("goes"));
    const qsizetype reports = changes.size();
    // Typing, deleting and painting all have to get by without content. The report count shows
    // that neither key was passed on to the host.
    QTest::keyClicks(view->editor(), QStringLiteral("x"));
    QTest::keyClick(view->editor(), Qt::Key_Backspace);
    EXPECT_FALSE(view->grab().isNull());
    EXPECT_EQ(changes.size(), reports);
    refresh();
    QCoreApplication::processEvents();
    ASSERT_EQ(canvas->chromes().size(), 1);
    EXPECT_EQ(TextContent::of(page.nodes[0])->plainText(), QStringLiteral("keep"));
}

TEST_F(CanvasFixture, HeadingAttributionsAreDrawnLarger)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("h"), QStringLiteral("Title and body")));
    TextContent* text = TextContent::of(page.nodes[0]);
    // This is a copy, so the attribution counts only once replace() has put the node back into the
    // document.
    DocNode node = text->document.nodes()[0];
    // The end offset is inclusive: 0 to 4 covers the five letters of Title, which is why the
    // format range below has length 5.
    node.text.addAttribution(HeadingAttribution{1}, 0, 4);
    text->document.replace(0, node);
    show(page);
    TextBlockView* view = canvas->textViewFor(QStringLiteral("h"));
    ASSERT_NE(view, nullptr);
    // Read from the layout and not from the document's character formats, because the larger size
    // exists only as an additional format for drawing.
    const QList<QTextLayout::FormatRange> formats =
        view->editor()->document()->firstBlock().layout()->formats();
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].start, 0);
    EXPECT_EQ(formats[0].length, 5);
    EXPECT_EQ(formats[0].format.fontPointSize(), 20);
    // The model keeps its text and spans: the heading is drawn, not written.
    EXPECT_EQ(text->document.nodes()[0].text.spans().size(), 1u);
}

TEST_F(CanvasFixture, EnterInAListCallsTheHostInsteadOfBreakingTheLine)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(
        textBlock(QStringLiteral("l1"), QStringLiteral("item"), TextBlockType::bulletList));
    page.nodes.push_back(textBlock(QStringLiteral("p1"), QStringLiteral("para")));
    int enters = 0;
    int paragraphEnters = 0;
    enter = [&](const QString& id) {
        if (id == QStringLiteral("p1")) {
            ++paragraphEnters;
            return;
        }
        ASSERT_EQ(id, QStringLiteral("l1"));
        ++enters;
        // The host continues the list with a new item after this one.
        page.nodes.insert(page.nodes.begin() + 1,
                          textBlock(QStringLiteral("l2"), QString(), TextBlockType::bulletList));
        refresh();
        // Works only after the refresh, as l2 has no view before it.
        canvas->focusBlock(QStringLiteral("l2"));
    };
    show(page);
    canvas->focusBlock(QStringLiteral("l1"));
    QTest::keyClick(canvas->textViewFor(QStringLiteral("l1"))->editor(), Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(TextContent::of(page.nodes[0])->document.size(), 1); // no line break in the item
    ASSERT_EQ(canvas->chromes().size(), 3);
    EXPECT_EQ(canvas->chromes()[1]->blockId(), QStringLiteral("l2"));
    // Typed into whatever has the focus, so the text lands in l2 only if the host's focusBlock()
    // lasted beyond the end of the key event.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("next"));
    EXPECT_EQ(TextContent::of(page.nodes[1])->plainText(), QStringLiteral("next"));

    // In a paragraph Enter is the editor's.
    canvas->focusBlock(QStringLiteral("p1"));
    QTest::keyClick(canvas->textViewFor(QStringLiteral("p1"))->editor(), Qt::Key_Return);
    EXPECT_EQ(paragraphEnters, 0);
    // The paragraph stands at index 2 now that l2 was inserted before it. Its document has grown
    // to two nodes, one for each line.
    EXPECT_EQ(TextContent::of(page.nodes[2])->document.size(), 2);
}

// The block and its content are destroyed within the very key event that asked for it, so the
// view's handler returns to a block that no longer exists.
TEST_F(CanvasFixture, BackspaceInAnEmptyBlockThatTheHostRemovesIsSafe)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("keep")));
    page.nodes.push_back(textBlock(QStringLiteral("b"), QString()));
    int calls = 0;
    backspaceAtEmpty = [&](const QString& id) {
        ASSERT_EQ(id, QStringLiteral("b"));
        ++calls;
        page.nodes.erase(page.nodes.begin() + 1); // the content and its document go
        refresh();
    };
    show(page);
    canvas->focusBlock(QStringLiteral("b"));
    QTest::keyClick(canvas->textViewFor(QStringLiteral("b"))->editor(), Qt::Key_Backspace);
    // Lets deferred deletions run while the test is still watching, so a late access to the
    // removed content would show up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(canvas->chromes().size(), 1);
    EXPECT_EQ(TextContent::of(page.nodes[0])->plainText(), QStringLiteral("keep"));
}

// The query is empty because nothing was typed after the slash yet. The h that follows moves the
// caret away from the slash, so there is no second request.
TEST_F(CanvasFixture, SlashRightBeforeTheCaretAsksForThePalette)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("t"), QString()));
    QStringList queries;
    slash = [&](const QString& id, const QString& query) {
        queries.append(id + QLatin1Char(':') + query);
    };
    show(page);
    canvas->focusBlock(QStringLiteral("t"));
    QTest::keyClicks(canvas->textViewFor(QStringLiteral("t"))->editor(), QStringLiteral("/"));
    EXPECT_EQ(queries, QStringList{QStringLiteral("t:")});
    QTest::keyClicks(canvas->textViewFor(QStringLiteral("t"))->editor(), QStringLiteral("h"));
    EXPECT_EQ(queries.size(), 1);
}

TEST_F(CanvasFixture, ABlockMovesInFreeLayout)
{
    DocumentPageData& page = newPage();
    page.freeLayout = true;
    page.nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("one")));
    page.nodes.push_back(textBlock(QStringLiteral("b"), QStringLiteral("two")));
    show(page);
    BlockChrome* chrome = canvas->chromeFor(QStringLiteral("b"));
    ASSERT_NE(chrome, nullptr);
    // Without a stored position the block at index 1 falls to 1 * 120.
    EXPECT_EQ(chrome->pos(), QPoint(0, 120));
    // Measured from the chrome's top left corner. 6 lies within the drag bar, which is
    // kDragBarHeight = 18 high.
    const QPoint bar(chrome->width() / 2, 6);
    QTest::mousePress(chrome, Qt::LeftButton, {}, bar);
    // Built by hand so that it names the left button as held: NoButton is the one that caused the
    // event, LeftButton the one still down.
    QMouseEvent move(QEvent::MouseMove, QPointF(bar + QPoint(40, 30)),
                     QPointF(chrome->mapToGlobal(bar + QPoint(40, 30))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chrome, &move);
    QTest::mouseRelease(chrome, Qt::LeftButton, {}, bar + QPoint(40, 30));
    ASSERT_TRUE(page.nodes[1].position.has_value());
    // The start (0, 120) plus the drag of (40, 30).
    EXPECT_EQ(*page.nodes[1].position, (Point{40, 150}));
    EXPECT_EQ(canvas->chromeFor(QStringLiteral("b"))->pos(), QPoint(40, 150));
    // A drag past the left edge stops at 0.
    QTest::mousePress(chrome, Qt::LeftButton, {}, bar);
    QMouseEvent back(QEvent::MouseMove, QPointF(bar - QPoint(300, 0)),
                     QPointF(chrome->mapToGlobal(bar - QPoint(300, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chrome, &back);
    QTest::mouseRelease(chrome, Qt::LeftButton, {}, bar);
    // From x 40 a drag by -300 would lead to -260.
    EXPECT_EQ(page.nodes[1].position->x, 0);
}

TEST_F(CanvasFixture, AHandleDragReordersTheFlow)
{
    DocumentPageData& page = newPage();
    for (const char* id : {"a", "b", "c"})
        page.nodes.push_back(textBlock(QString::fromLatin1(id), QString::fromLatin1(id)));
    show(page);
    // Presses the handle at the left edge and releases at the given share of the height of another
    // chrome. No move event is sent, so the drop place has to come from the release alone.
    auto dragTo = [&](const QString& id, BlockChrome* over, double share) {
        BlockChrome* chrome = canvas->chromeFor(id);
        const QPoint handle(6, 8);
        QTest::mousePress(chrome, Qt::LeftButton, {}, handle);
        // The release is sent to the dragged chrome, as with a grabbed mouse, so the point over
        // the other block is converted into its coordinates by way of the screen.
        const QPoint target =
            chrome->mapFromGlobal(over->mapToGlobal(QPoint(40, int(over->height() * share))));
        QTest::mouseRelease(chrome, Qt::LeftButton, {}, target);
    };
    // Below the last block: the index counts positions before the block is taken out.
    dragTo(QStringLiteral("a"), canvas->chromeFor(QStringLiteral("c")), 0.9);
    // Over the upper half of the first block.
    dragTo(QStringLiteral("c"), canvas->chromeFor(QStringLiteral("a")), 0.1);
    // Dropped where it was: nothing.
    dragTo(QStringLiteral("b"), canvas->chromeFor(QStringLiteral("b")), 0.4);
    // Below c is gap 3 of three blocks, counted with a still in its place. The first move was only
    // recorded, so c is still at 2 when it goes to 0. The drop of b on itself adds no entry.
    EXPECT_EQ(reorders, (QList<QPair<int, int>>{{0, 3}, {2, 0}}));
}

TEST_F(CanvasFixture, ReadingModeLeavesOnlyTheTitleEditable)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("text")));
    reading = true;
    show(page);
    EXPECT_FALSE(canvas->handlesChip()->isVisible());
    EXPECT_FALSE(canvas->trailingZone()->isVisible());
    EXPECT_TRUE(canvas->textViewFor(QStringLiteral("a"))->editor()->isReadOnly());
    QTest::keyClicks(canvas->titleField(), QStringLiteral("!"));
    // One key, one report, which carries the whole title and not just the typed character.
    EXPECT_EQ(titles, QStringList{QStringLiteral("Page!")});
    // A tap on the sheet below the blocks still reaches the empty-area layer.
    QWidget* sheet = canvas->findChild<QWidget*>(QStringLiteral("canvasSheet"));
    // 40 above the lower edge lies on the sheet's empty part, since a single short block does not
    // fill its minimum height.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, sheet->height() - 40));
    EXPECT_EQ(emptyTaps, 1);

    // The same canvas has to come back from reading mode through a refresh alone, without being
    // built again.
    reading = false;
    refresh();
    EXPECT_TRUE(canvas->handlesChip()->isVisible());
    EXPECT_TRUE(canvas->trailingZone()->isVisible());
    EXPECT_FALSE(canvas->textViewFor(QStringLiteral("a"))->editor()->isReadOnly());
}

TEST_F(CanvasFixture, APageLinkOpensOnlyOnceItHasTheFocus)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("plain"), QStringLiteral("text")));
    auto link = std::make_unique<TextContent>(QStringLiteral("l-data"), QStringLiteral("Sub page"));
    link->linkPageId = QStringLiteral("page-2");
    link->linkTargetBlockId = QStringLiteral("b7");
    page.nodes.emplace_back(QStringLiteral("l"), std::move(link));
    show(page);
    // Gives the focus to another block first. Otherwise the link might already have it and the
    // first click would count as the second.
    canvas->focusBlock(QStringLiteral("plain"));
    BlockTextEdit* editor = canvas->textViewFor(QStringLiteral("l"))->editor();
    // Taken from the editor's height so that the click hits the line of text whatever the font.
    const QPoint inside(10, editor->height() / 2);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(selected, QStringLiteral("l")); // the first tap only selects
    EXPECT_TRUE(navigations.isEmpty());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(navigations, QStringList{QStringLiteral("page-2#b7")});
    // A link block is not a plain paragraph: selected, it shows the delete button.
    refresh();
    EXPECT_TRUE(canvas->chromeFor(QStringLiteral("l"))->deleteButton()->isVisible());
}

TEST_F(CanvasFixture, SheetAndChipFollowTheWidthAndBlocksCanBeCaptured)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("text")));
    show(page);
    QWidget* sheet = canvas->findChild<QWidget*>(QStringLiteral("canvasSheet"));
    const int viewport = canvas->scrollArea()->viewport()->width();
    EXPECT_FALSE(canvas->isCompact());
    // 52 is the wide margin of 26 on both sides, and 860 the cap on the sheet's width.
    EXPECT_EQ(sheet->width(), std::min(viewport - 52, 860));
    const int wideChip = canvas->handlesChip()->sizeHint().width();

    // The difference between canvas and viewport is added so that the viewport itself becomes 599
    // wide, one below the compact limit.
    canvas->resize(599 + (canvas->width() - viewport), 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas->isCompact());
    // Compact margins take 2 * 10. The viewport is read again because the resize has changed it.
    EXPECT_EQ(sheet->width(), canvas->scrollArea()->viewport()->width() - 20);
    EXPECT_LT(canvas->handlesChip()->sizeHint().width(), wideChip); // the icon alone

    const auto png = canvas->captureBlock(QStringLiteral("a"));
    ASSERT_TRUE(png.has_value());
    // These are the first bytes of each PNG file, so this shows that the data is encoded and not
    // raw pixels.
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    EXPECT_FALSE(canvas->captureBlock(QStringLiteral("missing")).has_value());
}

// Laying out must not ask for another layout: a loop of them kept the window busy for as
// long as a note was open and starved the media player's messages.
TEST_F(CanvasFixture, AnIdleCanvasStopsLayingOut)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("text")));
    show(page);
    // Showing the window queues layouts of its own, so the count is taken once these are done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->relayoutPending(); }, 60000));
    const int settled = canvas->relayoutCount();
    // A layout that queued another would need a turn of the event loop for each, so fifty turns
    // would raise the count.
    for (int round = 0; round < 50; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(canvas->relayoutCount(), settled);
    EXPECT_FALSE(canvas->relayoutPending());
}

TEST_F(CanvasFixture, OnlyTheShownPageIsBuilt)
{
    // Both pages are made before any is filled, and blocks with different ids tell them apart.
    // Their titles are the same.
    newPage(QStringLiteral("p1"));
    newPage(QStringLiteral("p2"));
    pages[0].nodes.push_back(textBlock(QStringLiteral("a"), QStringLiteral("first")));
    pages[1].nodes.push_back(textBlock(QStringLiteral("b"), QStringLiteral("second")));
    pages[1].nodes.push_back(textBlock(QStringLiteral("c"), QStringLiteral("third")));
    show(pages[0]);
    EXPECT_EQ(canvas->chromes().size(), 1);
    m_page = &pages[1];
    refresh();
    QCoreApplication::processEvents(); // the old page's views go
    EXPECT_EQ(canvas->chromes().size(), 2);
    // Searches the widget tree as well, where a chrome that was dropped from the list but not
    // deleted would still be found.
    EXPECT_EQ(canvas->findChildren<BlockChrome*>().size(), 2);
    EXPECT_EQ(canvas->titleField()->text(), QStringLiteral("Page"));
}

TEST_F(CanvasFixture, KindsWithoutViewsShowTitledPlaceholdersWithChrome)
{
    DocumentPageData& page = newPage();
    page.nodes.emplace_back(QStringLiteral("t"),
                            std::make_unique<MindmapContent>(QStringLiteral("t-data")));
    page.nodes.emplace_back(QStringLiteral("d"),
                            std::make_unique<DrawingContent>(QStringLiteral("d-data")));
    page.nodes.push_back(textBlock(QStringLiteral("p"), QStringLiteral("plain")));
    auto reminder = std::make_unique<TextContent>(QStringLiteral("r-data"), QStringLiteral("call"));
    reminder->isReminder = true;
    page.nodes.emplace_back(QStringLiteral("r"), std::move(reminder));
    show(page);
    // Gives an empty string for a view that is no placeholder, so an empty title below means that
    // the block has a view of its own.
    auto title = [&](const QString& id) {
        auto* view = qobject_cast<PlaceholderBlockView*>(canvas->chromeFor(id)->view());
        return view ? view->title() : QString();
    };
    EXPECT_EQ(title(QStringLiteral("d")), QStringLiteral("Drawing"));
    // A mind map and a reminder have views of their own.
    EXPECT_NE(qobject_cast<MindmapBlock*>(canvas->chromeFor(QStringLiteral("t"))->view()), nullptr);
    EXPECT_EQ(title(QStringLiteral("r")), QString());
    EXPECT_NE(qobject_cast<ReminderBlockView*>(canvas->chromeFor(QStringLiteral("r"))->view()),
              nullptr);

    // The delete button: on a selected mind map or reminder, never on a plain paragraph.
    for (const auto& [id, shown] :
         {std::pair{QStringLiteral("t"), true}, std::pair{QStringLiteral("r"), true},
          std::pair{QStringLiteral("p"), false}}) {
        // Each round selects another block, as the button depends on the selection as well as on
        // the kind. The paragraph is selected too and still shows none.
        selected = id;
        refresh();
        EXPECT_EQ(canvas->chromeFor(id)->deleteButton()->isVisible(), shown) << id.toStdString();
    }
}

TEST_F(CanvasFixture, DeletionWaitsForTheConfirmation)
{
    DocumentPageData& page = newPage();
    page.nodes.emplace_back(QStringLiteral("t"),
                            std::make_unique<TableContent>(QStringLiteral("t-data"), 2, 2));
    selected = QStringLiteral("t");
    show(page);
    // Opens the confirmation with the delete button and presses the visible button with the given
    // label. The event loop is turned after each click so that the question can appear and its
    // answer can arrive.
    auto answer = [&](const QString& label) {
        canvas->chromeFor(QStringLiteral("t"))->deleteButton()->click();
        QCoreApplication::processEvents();
        // Searched from the window, as the question need not be a child of the canvas. Hidden
        // buttons with the same label are passed over.
        for (QAbstractButton* button : canvas->window()->findChildren<QAbstractButton*>())
            if (button->text() == label && button->isVisible()) {
                button->click();
                // The list is a snapshot, and the click may delete buttons in it, so the loop must
                // not go on to the next one.
                break;
            }
        QCoreApplication::processEvents();
    };
    answer(QStringLiteral("Cancel"));
    EXPECT_TRUE(deleted.isEmpty());
    // Works on the same block again: cancelling left it in place, and the fixture only records a
    // deletion.
    answer(QStringLiteral("Delete"));
    EXPECT_EQ(deleted, QStringList{QStringLiteral("t")});
}

} // namespace
} // namespace tavora::notes::canvas
