/*
 * Drives the block views with simulated mouse and keyboard input and checks the model, the
 * reported changes and the painted pixels. One fixture puts a bare canvas over a page and plays
 * the host through recording callbacks; refresh() hands it the page, the selection and the reading
 * mode again after a change. The divider, spacer and dash tests use the widgets without a canvas.
 * The last fixture opens a stored note in the real editor and follows edits through autosave,
 * reload and undo.
 */
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <deque>
#include <gtest/gtest.h>

#include "../notes_look.h"
#include "block_chrome.h"
#include "block_renderer.h"
#include "canvas_area.h"
#include "chart_look.h"
#include "graph_look.h"
#include "reminder_block_view.h"
#include "simple_block_views.h"
#include "smartart_look.h"
#include "src/core/clock.h"
#include "src/features/notes/blocks/chart/chart_content.h"
#include "src/features/notes/blocks/code/code_block_view.h"
#include "src/features/notes/blocks/divider/divider_block_view.h"
#include "src/features/notes/blocks/graph/graph_content.h"
#include "src/features/notes/blocks/page_break/page_break_block_view.h"
#include "src/features/notes/blocks/quote/quote_block_view.h"
#include "src/features/notes/blocks/smartart/smartart_content.h"
#include "src/features/notes/blocks/spacer/spacer_block_view.h"
#include "src/features/notes/editor/navigator/navigator_look.h"
#include "src/features/notes/editor/navigator/navigator_widgets.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "tests/support/test_support.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {
namespace {

// A canvas over one page, with a host that records what the canvas reports and, for the
// reminder's toggle, does what the editor does: an open reminder becomes done, a done one
// leaves the page.
class BlockViewsFixture : public ::testing::Test {
protected:
    // The returned reference stays valid when further pages are added, because a deque does not
    // move its elements when it grows at the end.
    DocumentPageData& newPage()
    {
        pages.push_back(DocumentPageData(QStringLiteral("p1"), QStringLiteral("Page"), {}));
        return pages.back();
    }

    // The page must outlive the canvas, which is given a pointer to it. The first refresh() comes
    // before the window is shown, so the views exist when it appears, and the wait for activation
    // is needed because typed keys depend on keyboard focus.
    void show(DocumentPageData& page)
    {
        m_page = &page;
        CanvasCallbacks callbacks;
        // Each report is stored as "id=text", so one string comparison checks both the block and
        // its full text.
        callbacks.onBlockTextChanged = [this](const QString& id, const QString& text) {
            changes.append(id + QLatin1Char('=') + text);
        };
        // The canvas does not select by itself here: the host stores the id and refreshes, and
        // only then do the views show the selection.
        callbacks.onSelectBlock = [this](const QString& id) {
            selected = id;
            refresh();
        };
        callbacks.onInlineCommand = [this](const QString& id, InlineCommand command) {
            // Recorded before the kind of command is checked, so the tests count all commands that
            // arrive, not only toggles.
            commands.append(id);
            if (command != InlineCommand::toggleReminder)
                return;
            auto& nodes = m_page->nodes;
            for (auto it = nodes.begin(); it != nodes.end(); ++it) {
                TextContent* text = TextContent::of(*it);
                if (it->id != id || !text)
                    continue;
                if (!text->reminderDone) {
                    text->reminderDone = true;
                } else {
                    // The node is moved out before the erase, so its content stays alive for views
                    // that still point at it. The erase invalidates the iterator, which is why the
                    // loop is left right after.
                    retired.push_back(std::move(*it));
                    nodes.erase(it);
                }
                break;
            }
            refresh();
        };
        // Looks at `enter` at the time of the call, so a test can set or clear it after the canvas
        // has been built.
        callbacks.onTextEnter = [this](const QString& id) {
            if (enter)
                enter(id);
        };
        canvas = std::make_unique<CanvasArea>(&controller, callbacks);
        canvas->resize(900, 700);
        refresh();
        canvas->show();
        canvas->activateWindow();
        // The 60000 milliseconds are only an upper limit; the call returns as soon as the window
        // is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(canvas.get(), 60000));
        QCoreApplication::processEvents();
    }

    // Builds the state anew from the fixture's fields, so a test changes `selected`, `reading` or
    // the page and then calls this.
    void refresh()
    {
        CanvasState state;
        state.page = m_page;
        state.selectedBlockId = selected;
        state.readingMode = reading;
        canvas->refresh(state);
    }

    template <typename View>
    View* viewOf(const QString& id) const
    {
        // Null both when the canvas has no such block and when its view is of another class, so a
        // test has to check the result before using it.
        BlockChrome* chrome = canvas->chromeFor(id);
        return chrome ? qobject_cast<View*>(chrome->view()) : nullptr;
    }

    // Declared before the canvas and so destroyed after it: the canvas does not outlive the pages
    // it shows.
    std::deque<DocumentPageData> pages;
    // Removed blocks are kept for the whole test, like a host that can still undo the removal.
    std::vector<BlockNode> retired;
    std::function<void(const QString& blockId)> enter;
    DocumentPageData* m_page = nullptr;
    CanvasController controller;
    std::unique_ptr<CanvasArea> canvas;
    QStringList changes;
    QStringList commands;
    std::optional<QString> selected;
    bool reading = false;
};

// A reminder is a text content with its flag set inside a block of the reminder type; both are set
// here so that they agree. The content gets its own id, "r1-data" for block "r1".
BlockNode reminderBlock(const QString& id, const QString& text, bool done = false)
{
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), text);
    content->isReminder = true;
    content->reminderDone = done;
    return BlockNode(id, std::move(content), BlockType::reminder);
}

QColor pixel(QWidget* widget, QPoint at)
{
    // Renders the widget to an image instead of reading the screen, so other windows cannot
    // disturb it. The position counts image pixels, which are the widget's own at a device pixel
    // ratio of 1.
    return widget->grab().toImage().pixelColor(at);
}

QColor primaryColour()
{
    return Theme::of(nullptr).palette.primary;
}

// Double clicks as the window system delivers them: the second press arrives as the double
// click itself.
void doubleClick(QWidget* widget, QPoint at)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// ---- Reminders

TEST_F(BlockViewsFixture, ReminderTextIsEditedLikeATextBlockAndEnterAsksForTheNextOne)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(reminderBlock(QStringLiteral("r1"), QStringLiteral("Buy")));
    // The background is set only to show that it does not change the margins checked below.
    TextContent::of(page.nodes[0])->background = 0xFFFFF3C4u;
    int enters = 0;
    enter = [&](const QString&) { ++enters; };
    show(page);
    auto* view = viewOf<ReminderBlockView>(QStringLiteral("r1"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->editor()->toPlainText(), QStringLiteral("Buy"));
    // A tight box, also with a background; the mark sits in front of the text.
    EXPECT_EQ(view->layout()->contentsMargins(), QMargins(2, 3, 2, 3));
    EXPECT_LT(view->checkMark()->geometry().right(), view->editor()->geometry().left());
    // The canvas finds it as a text block: the host can put the caret in a new reminder.
    EXPECT_TRUE(canvas->focusBlock(QStringLiteral("r1")));

    // Typing goes in at the end of "Buy". Each key reports the whole text, so only the last report
    // is compared.
    QTest::keyClicks(view->editor(), QStringLiteral(" milk"));
    const TextContent* text = TextContent::of(page.nodes[0]);
    EXPECT_EQ(text->plainText(), QStringLiteral("Buy milk"));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), QStringLiteral("r1=Buy milk"));
    // The test never sets the selection, so this value came from the canvas through its callback.
    EXPECT_EQ(selected, QStringLiteral("r1"));

    // Enter, with or without modifiers, never breaks the line.
    for (const Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // Return and the keypad's Enter are separate keys. Two keys, each with and without Shift,
        // make the four calls expected below.
        QTest::keyClick(view->editor(), Qt::Key_Return, mods);
        QTest::keyClick(view->editor(), Qt::Key_Enter, mods);
    }
    EXPECT_EQ(enters, 4);
    // A line break would show up here as a second text block, and so would a soft one in the plain
    // text below.
    EXPECT_EQ(view->editor()->document()->blockCount(), 1);
    EXPECT_EQ(text->plainText(), QStringLiteral("Buy milk"));

    // Without the host's callback Enter does nothing at all.
    enter = nullptr;
    // The canvas still has its callback; it finds `enter` empty and returns. The count taken here
    // shows that the key is not reported as a text change either.
    const int reported = int(changes.size());
    QTest::keyClick(view->editor(), Qt::Key_Return);
    EXPECT_EQ(view->editor()->document()->blockCount(), 1);
    EXPECT_EQ(text->plainText(), QStringLiteral("Buy milk"));
    EXPECT_EQ(changes.size(), reported);
    EXPECT_EQ(enters, 4);
}

TEST_F(BlockViewsFixture, TappingTheMarkMarksDoneThenRemovesAndADoubleTapCountsOnce)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(reminderBlock(QStringLiteral("a"), QStringLiteral("first")));
    page.nodes.push_back(reminderBlock(QStringLiteral("b"), QStringLiteral("second")));
    show(page);
    auto* view = viewOf<ReminderBlockView>(QStringLiteral("a"));
    ASSERT_NE(view, nullptr);
    ReminderCheckMark* mark = view->checkMark();
    // The circle starts below the widget's top edge, so the offset has to be added to hit its
    // centre.
    const QPoint centre(ReminderCheckMark::kDiameter / 2,
                        ReminderCheckMark::kTopOffset + ReminderCheckMark::kDiameter / 2);
    // Inside the circle, above the tick.
    const QPoint fill(ReminderCheckMark::kDiameter / 2, ReminderCheckMark::kTopOffset + 3);
    // Checked before the first tap, so that finding the primary colour at the same point
    // afterwards proves a change.
    EXPECT_NE(pixel(mark, fill), primaryColour());

    QTest::mouseClick(mark, Qt::LeftButton, {}, centre);
    EXPECT_EQ(commands, QStringList{QStringLiteral("a")});
    ASSERT_TRUE(TextContent::of(page.nodes[0])->reminderDone);
    // The same view shows the done state, filled with a white tick; the text keeps its look.
    ASSERT_EQ(viewOf<ReminderBlockView>(QStringLiteral("a")), view);
    EXPECT_TRUE(view->isDone());
    const QImage done = mark->grab().toImage();
    EXPECT_EQ(done.pixelColor(fill), primaryColour());
    // Searches the whole mark for a nearly white pixel. The smallest of the three channels must
    // reach 240, so a pixel of 255, 255, 200 does not count while a slightly blended white one
    // does.
    bool white = false;
    for (int y = 0; y < done.height(); ++y)
        for (int x = 0; x < done.width(); ++x)
            white = white || std::min({done.pixelColor(x, y).red(), done.pixelColor(x, y).green(),
                                       done.pixelColor(x, y).blue()}) >= 240;
    EXPECT_TRUE(white);
    EXPECT_EQ(view->editor()->toPlainText(), QStringLiteral("first"));
    // Strikeout could come from the editor's font or from the format of single text fragments, so
    // both are checked.
    EXPECT_FALSE(view->editor()->font().strikeOut());
    const QTextBlock block = view->editor()->document()->firstBlock();
    for (auto it = block.begin(); !it.atEnd(); ++it)
        EXPECT_FALSE(it.fragment().charFormat().fontStrikeOut());

    // A second tap takes it off the page. The dropped view stays off the removed block's
    // document (which the host still keeps) until it goes.
    QPointer<ReminderBlockView> dropped(view);
    QTest::mouseClick(mark, Qt::LeftButton, {}, centre);
    EXPECT_EQ(commands.size(), 2);
    ASSERT_EQ(page.nodes.size(), 1u);
    EXPECT_EQ(page.nodes[0].id, QStringLiteral("b"));
    ASSERT_FALSE(retired.empty());
    // The view may already be deleted at this point or still wait for it, and both are allowed. If
    // it is still there, it must have let go of its content.
    if (dropped) {
        EXPECT_FALSE(dropped->hasContent());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(canvas->chromeFor(QStringLiteral("a")), nullptr);
    // The dropped view no longer follows the removed block, whose content the host keeps.
    TextContent::of(retired.back())->setText(QStringLiteral("edited elsewhere"));
    // Had the view kept listening to the removed block, the text set just above would now show in
    // it.
    if (dropped) {
        EXPECT_NE(dropped->editor()->toPlainText(), QStringLiteral("edited elsewhere"));
    }

    // A double tap is one gesture: "b" is marked done and stays.
    auto* other = viewOf<ReminderBlockView>(QStringLiteral("b"));
    ASSERT_NE(other, nullptr);
    // The helper sends two presses and two releases, yet only one "b" may be recorded. Counted as
    // two taps, they would first mark the reminder done and then remove it.
    doubleClick(other->checkMark(), centre);
    EXPECT_EQ(commands,
              (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_EQ(page.nodes.size(), 1u);
    EXPECT_TRUE(TextContent::of(page.nodes[0])->reminderDone);

    // Other buttons and presses that end outside the mark are not taps.
    QTest::mouseClick(other->checkMark(), Qt::RightButton, {}, centre);
    QTest::mousePress(other->checkMark(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(other->checkMark(), Qt::LeftButton, {}, QPoint(40, 40));
    // Still the three commands from before: neither the right click nor the press released at 40,
    // 40 added one.
    EXPECT_EQ(commands.size(), 3);
}

// The same click that marks a reminder done elsewhere must neither send a command nor change the
// content here.
TEST_F(BlockViewsFixture, ReadingModeIgnoresTheMark)
{
    DocumentPageData& page = newPage();
    page.nodes.push_back(reminderBlock(QStringLiteral("r"), QStringLiteral("x")));
    // Set before show(), whose first refresh passes it on, so the view is in reading mode from the
    // start.
    reading = true;
    show(page);
    auto* view = viewOf<ReminderBlockView>(QStringLiteral("r"));
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->checkMark(), Qt::LeftButton, {}, QPoint(9, 11));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(TextContent::of(page.nodes[0])->reminderDone);
}

// ---- Code and quote

TEST_F(BlockViewsFixture, StoredBlocksBuildTheirViewsAndLanguagesShowAsStored)
{
    // The blocks are given without a "type", so the view follows from the content's kind alone.
    // The first code block has no language and must show the default; the second has no code, so
    // its placeholder text shows, and a language name that looks like markup.
    auto decoded = PersistenceService::decode(QByteArrayLiteral(
        R"({"pages":[{"id":"p1","title":"Page","nodes":[)"
        R"({"id":"c1","content":{"kind":"code","id":"c1d","code":"x = 1"}},)"
        R"({"id":"c2","content":{"kind":"code","id":"c2d","code":"","language":"<b>Brain&Fudge</b>"}},)"
        R"({"id":"q","content":{"kind":"quote","id":"qd","text":"To be"}},)"
        R"({"id":"d","content":{"kind":"divider","id":"dd","thickness":3}},)"
        R"({"id":"s","content":{"kind":"spacer","id":"sd","height":120}},)"
        R"({"id":"b","content":{"kind":"pagebreak","id":"bd"}}]}]})"));
    ASSERT_TRUE(decoded.has_value());
    // The decoded page is moved into the fixture because the canvas keeps pointing at it after
    // `decoded` would be spent.
    pages.push_back(std::move((*decoded)[0]));
    show(pages.back());

    auto* code = viewOf<CodeBlockView>(QStringLiteral("c1"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->languageLabel()->text(), kDefaultCodeLanguage);
    EXPECT_EQ(code->editor()->toPlainText(), QStringLiteral("x = 1"));
    auto* other = viewOf<CodeBlockView>(QStringLiteral("c2"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->languageLabel()->text(), QStringLiteral("<b>Brain&Fudge</b>"));
    // In plain text format the tags and the ampersand appear as typed; as rich text the name would
    // turn bold and lose its brackets.
    EXPECT_EQ(other->languageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(other->editor()->placeholderText(), QStringLiteral("// Write code here..."));

    auto* quote = viewOf<QuoteBlockView>(QStringLiteral("q"));
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->editor()->toPlainText(), QStringLiteral("To be"));
    EXPECT_TRUE(quote->editor()->font().italic());
    EXPECT_EQ(quote->editor()->placeholderText(), QStringLiteral("Quote or callout..."));

    auto* divider = viewOf<DividerBlockView>(QStringLiteral("d"));
    ASSERT_NE(divider, nullptr);
    // The stored thickness of 3 plus the free space above and below the bar.
    EXPECT_EQ(divider->height(), 3 + 2 * DividerBlockView::kSpace);
    auto* spacer = viewOf<SpacerBlockView>(QStringLiteral("s"));
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->height(), 120);
    auto* pageBreak = viewOf<PageBreakBlockView>(QStringLiteral("b"));
    ASSERT_NE(pageBreak, nullptr);
    EXPECT_EQ(pageBreak->textLabel()->text(), QStringLiteral("Page break"));
}

// Puts many kinds of block on one page and checks that a style sheet for the whole window does not
// replace the colours their labels set for themselves.
TEST_F(BlockViewsFixture, BlockLabelsKeepTheirColourUnderTheWindowsLabelColour)
{
    DocumentPageData& page = newPage();
    page.nodes.emplace_back(QStringLiteral("c"),
                            std::make_unique<CodeContent>(QStringLiteral("cd"), QStringLiteral("x"),
                                                          QStringLiteral("python")),
                            BlockType::code);
    // A text block with a linked page shows an icon label, which is looked up below under "l".
    auto link = std::make_unique<TextContent>(QStringLiteral("ld"), QStringLiteral("Sub"));
    link->linkPageId = QStringLiteral("p2");
    page.nodes.emplace_back(QStringLiteral("l"), std::move(link), BlockType::text);
    auto file = std::make_unique<FileContent>(QStringLiteral("fd"));
    file->fileName = QStringLiteral("notes.txt");
    file->sizeBytes = 17;
    page.nodes.emplace_back(QStringLiteral("f"), std::move(file), BlockType::file);
    auto bullet = std::make_unique<TextContent>(QStringLiteral("bd"), QStringLiteral("item"));
    bullet->blockType = TextBlockType::bulletList;
    page.nodes.emplace_back(QStringLiteral("b"), std::move(bullet), BlockType::text);
    auto said = std::make_unique<TextContent>(QStringLiteral("qd"), QStringLiteral("said"));
    said->blockType = TextBlockType::quote;
    page.nodes.emplace_back(QStringLiteral("q"), std::move(said), BlockType::text);
    page.nodes.emplace_back(
        QStringLiteral("ch"),
        std::make_unique<ChartContent>(
            QStringLiteral("chd"), ChartType::bar, QStringList{QStringLiteral("A")},
            std::vector<ChartSeries>{ChartSeries{QStringLiteral("S"), 0xFF2196F3u, {1}}}),
        BlockType::chart);
    auto graph = std::make_unique<GraphContent>(QStringLiteral("gd"));
    // The expression "x^" lacks its exponent on purpose, so that the error label appears.
    graph->functions.push_back(
        PlotFunction{QStringLiteral("f1"), QStringLiteral("x^"), 0xFFDC2626u, true});
    page.nodes.emplace_back(QStringLiteral("g"), std::move(graph), BlockType::graph);
    page.nodes.emplace_back(QStringLiteral("pb"),
                            std::make_unique<PageBreakContent>(QStringLiteral("pbd")),
                            BlockType::pageBreak);
    page.nodes.emplace_back(QStringLiteral("sa"),
                            std::make_unique<SmartArtContent>(QStringLiteral("sad")),
                            BlockType::smartart);
    selected = QStringLiteral("ch"); // its editor shows
    show(page);
    // Not blocks: what a kind without a view shows, and the navigator's labels, in the window.
    new PlaceholderBlockView(QStringLiteral("Sticker"), QStringLiteral("Not here yet."),
                             canvas.get());
    // The canvas is the parent of these loose labels, so it deletes them and its style sheet
    // applies to them.
    nav::iconLabel(QStringLiteral("description"), 16, navigatorMutedColor(), canvas.get());
    auto* caption = new QLabel(QStringLiteral("PAGES"), canvas.get());
    styleNavigatorCaption(caption);
    setLabelColor(nav::textLabel(QStringLiteral("Page 2"), 12, QFont::Normal, canvas.get()),
                  navigatorMutedColor());
    // The window's style sheet gives every label the dark body colour.
    Theme::light().applyTo(canvas.get());
    QCoreApplication::processEvents();

    // One row names where to look, the exact text of the label and the colour it must have. Icons
    // are labels too, found by the text iconText() gives.
    struct Case {
        const char* block; // empty: anywhere in the window
        QString text;
        QRgb ink;
    };
    // Read from the navigator at run time, so these rows follow that colour when it changes.
    const QRgb muted = navigatorMutedColor().rgba();
    const Case cases[] = {
        {"c", iconText(u"code"), kBlockLabelGrey},
        {"c", QStringLiteral("python"), kBlockLabelGrey},
        {"l", iconText(u"article"), kLinkIcon},
        {"f", QStringLiteral("notes.txt"), kFileName},
        {"f", QStringLiteral("17 B"), kFileDetail},
        {"f", iconText(u"open_in_new"), kFileOpenMark},
        {"b", QStringLiteral("\u2022"), kTextInk},
        {"q", QStringLiteral("\""), kQuoteMark},
        {"ch", QStringLiteral("Stats:"), chart::kMutedLabel},
        {"ch", QStringLiteral("Label"), chart::kMutedLabel},
        {"g", QStringLiteral("Analysis:"), kGraphCaption},
        {"g", QStringLiteral("Invalid expression"), kGraphError},
        {"pb", QStringLiteral("Page break"), kBlockLabelGrey},
        {"pb", iconText(u"insert_page_break"), kBlockLabelGrey},
        {"sa",
         QStringLiteral("One bullet per item · indent (2 spaces) to nest · "
                        "\"Title — note\" adds a subtitle"),
         kSmartArtMuted},
        {"", QStringLiteral("Not here yet."), kPlaceholderText},
        {"", iconText(u"description"), muted},
        {"", QStringLiteral("PAGES"), muted},
        {"", QStringLiteral("Page 2"), muted},
    };
    for (const Case& c : cases) {
        // The search is limited to one block's view where a block is named, as texts could repeat
        // elsewhere in the window. An empty name searches the whole canvas.
        QWidget* root = canvas.get();
        if (*c.block) {
            BlockChrome* chrome = canvas->chromeFor(QString::fromLatin1(c.block));
            ASSERT_NE(chrome, nullptr) << c.block;
            root = chrome->view();
        }
        QLabel* label = nullptr;
        // The last label with this text wins when there are several.
        for (QLabel* candidate : root->findChildren<QLabel*>())
            if (candidate->text() == c.text)
                label = candidate;
        ASSERT_NE(label, nullptr) << c.block << " " << c.text.toStdString();
        // A style sheet takes effect on a widget when it is polished, which for hidden ones may
        // not have happened yet. Without this the palette could still hold the colour from before.
        label->ensurePolished();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor::fromRgba(c.ink))
            << c.block << " " << c.text.toStdString();
    }
}

// Follows typed text to the content object and to the host's callback, and then the other way,
// from the model to the views.
TEST_F(BlockViewsFixture, CodeAndQuoteEditsReachTheModelAndTheHost)
{
    DocumentPageData& page = newPage();
    page.nodes.emplace_back(QStringLiteral("c"),
                            std::make_unique<CodeContent>(QStringLiteral("cd"), QStringLiteral("a"),
                                                          QStringLiteral("cpp")));
    page.nodes.emplace_back(QStringLiteral("q"), std::make_unique<QuoteContent>(
                                                     QStringLiteral("qd"), QStringLiteral("b")));
    show(page);
    auto* code = viewOf<CodeBlockView>(QStringLiteral("c"));
    auto* quote = viewOf<QuoteBlockView>(QStringLiteral("q"));
    ASSERT_TRUE(code && quote);
    // These pointers stay good for the whole test, because no block is added or removed.
    auto* codeContent = dynamic_cast<CodeContent*>(page.nodes[0].content.get());
    auto* quoteContent = dynamic_cast<QuoteContent*>(page.nodes[1].content.get());

    // A tap into the text selects the block.
    QTest::mouseClick(code->editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(selected, QStringLiteral("c"));
    // The click left the caret where it landed, so it is moved to the end to make the typed text
    // follow the "a".
    QTextCursor end = code->editor()->textCursor();
    end.movePosition(QTextCursor::End);
    code->editor()->setTextCursor(end);
    QTest::keyClicks(code->editor(), QStringLiteral("()"));
    QTest::keyClick(code->editor(), Qt::Key_Return);
    QTest::keyClicks(code->editor(), QStringLiteral("  b"));
    // Holds only what was typed: an editor that closed brackets or indented new lines by itself
    // would give another text.
    EXPECT_EQ(codeContent->code, QStringLiteral("a()\n  b"));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last(), QStringLiteral("c=a()\n  b"));
    // The code grows with its lines.
    EXPECT_GE(code->editor()->height(), 2 * code->editor()->fontMetrics().lineSpacing());

    QTest::mouseClick(quote->editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(selected, QStringLiteral("q"));
    QTextCursor quoteEnd = quote->editor()->textCursor();
    quoteEnd.movePosition(QTextCursor::End);
    quote->editor()->setTextCursor(quoteEnd);
    QTest::keyClicks(quote->editor(), QStringLiteral("ee"));
    EXPECT_EQ(quoteContent->text, QStringLiteral("bee"));
    EXPECT_EQ(changes.last(), QStringLiteral("q=bee"));

    // The host's own changes (an undo, a language picked elsewhere) show on the next refresh
    // and are not reported back.
    const int reported = int(changes.size());
    codeContent->code = QStringLiteral("print()");
    codeContent->language = QStringLiteral("dart");
    quoteContent->text = QStringLiteral("Said");
    refresh();
    // The same view as before the refresh, so `code` and `quote` can still be used below.
    EXPECT_EQ(viewOf<CodeBlockView>(QStringLiteral("c")), code);
    EXPECT_EQ(code->editor()->toPlainText(), QStringLiteral("print()"));
    EXPECT_EQ(code->languageLabel()->text(), QStringLiteral("dart"));
    EXPECT_EQ(quote->editor()->toPlainText(), QStringLiteral("Said"));
    EXPECT_EQ(changes.size(), reported);

    // Reading mode: the text cannot be changed.
    reading = true;
    refresh();
    EXPECT_TRUE(code->editor()->isReadOnly());
    EXPECT_TRUE(quote->editor()->isReadOnly());
}

// Gives the quote and the divider their own colours, so that a stored colour, the page break's
// grey and the selection colour can be told apart.
TEST_F(BlockViewsFixture, SelectionColoursTheQuoteBarDividerAndPageBreak)
{
    DocumentPageData& page = newPage();
    auto quoteContent = std::make_unique<QuoteContent>(QStringLiteral("qd"), QStringLiteral("q"));
    quoteContent->borderColor = 0xFF00AA00u;
    page.nodes.emplace_back(QStringLiteral("q"), std::move(quoteContent));
    auto dividerContent = std::make_unique<DividerContent>(QStringLiteral("dd"));
    dividerContent->color = 0xFFAA0000u;
    page.nodes.emplace_back(QStringLiteral("d"), std::move(dividerContent));
    page.nodes.emplace_back(QStringLiteral("b"),
                            std::make_unique<PageBreakContent>(QStringLiteral("bd")));
    show(page);
    auto* quote = viewOf<QuoteBlockView>(QStringLiteral("q"));
    auto* divider = viewOf<DividerBlockView>(QStringLiteral("d"));
    auto* pageBreak = viewOf<PageBreakBlockView>(QStringLiteral("b"));
    ASSERT_TRUE(quote && divider && pageBreak);
    const QColor grey = QColor::fromRgba(0xFFBDBDBDu);
    // Compares the colours the views report and, for the quote bar, also a painted pixel one from
    // the left edge at half height. The page break uses one ink for its two lines and its label,
    // so all three must change together.
    auto expectColours = [&](const QColor& bar, const QColor& rule, const QColor& ink) {
        EXPECT_EQ(quote->barColor(), bar);
        EXPECT_EQ(pixel(quote, QPoint(1, quote->height() / 2)), bar);
        EXPECT_EQ(divider->barColor(), rule);
        EXPECT_EQ(pageBreak->inkColor(), ink);
        EXPECT_EQ(pageBreak->leftLine()->color(), ink);
        EXPECT_EQ(pageBreak->rightLine()->color(), ink);
        EXPECT_EQ(pageBreak->textLabel()->palette().color(QPalette::WindowText), ink);
    };
    expectColours(QColor(0, 0xAA, 0), QColor(0xAA, 0, 0), grey);

    // A tap on a divider or a page break selects it.
    QTest::mouseClick(divider, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(selected, QStringLiteral("d"));
    QTest::mouseClick(pageBreak, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(selected, QStringLiteral("b"));

    // Selects the three in turn. One must take the primary colour while the other two are back in
    // their own, which also covers losing the selection.
    for (const QString& id : {QStringLiteral("q"), QStringLiteral("d"), QStringLiteral("b")}) {
        selected = id;
        refresh();
        const QColor p = primaryColour();
        expectColours(id == QStringLiteral("q") ? p : QColor(0, 0xAA, 0),
                      id == QStringLiteral("d") ? p : QColor(0xAA, 0, 0),
                      id == QStringLiteral("b") ? p : grey);
    }
    // With nothing selected, the colours must be the ones from the start.
    selected.reset();
    refresh();
    expectColours(QColor(0, 0xAA, 0), QColor(0xAA, 0, 0), grey);
}

// ---- Divider, spacer, dashes

TEST(DividerBlockViewTest, ABarOfTheStoredThicknessWithRoundEnds)
{
    // A standalone view with empty inputs: only the content's thickness and colour matter here.
    DividerContent content(QStringLiteral("d"));
    content.thickness = 6;
    content.color = 0xFF000000u;
    DividerBlockView view(&content, {});
    view.resize(200, view.sizeHint().height());
    // The bar is 6 high with 8 free above and below, 22 in all, so it fills the rows 8 to 13.
    EXPECT_EQ(view.height(), 6 + 16);
    EXPECT_EQ(view.barRect(), QRectF(0, 8, 200, 6));
    const QImage image = view.grab().toImage();
    // Drawn over the window's light background: dark where the bar is.
    auto ink = [&](int x, int y) { return 255 - image.pixelColor(x, y).lightness(); };
    EXPECT_EQ(image.pixelColor(100, 10), QColor(Qt::black));
    // Rows 7 and 14 are the first ones outside the bar. A little ink is allowed for soft edges.
    EXPECT_LT(ink(100, 7), 32);
    EXPECT_LT(ink(100, 14), 32);
    // Semicircular ends: the corner pixels stay clear, the middle of the end is drawn.
    EXPECT_LT(ink(0, 8), 96);
    EXPECT_LT(ink(199, 13), 96);
    EXPECT_GT(ink(1, 11), 160);

    // Thickness out of reach is drawn within it; the stored value stays.
    for (const double odd : {std::nan(""), std::numeric_limits<double>::infinity(), -4.0}) {
        content.thickness = odd;
        view.syncFromContent();
        EXPECT_TRUE(std::isfinite(view.barRect().height()));
        EXPECT_GE(view.barRect().height(), 0);
        EXPECT_LE(view.height(), 2016 + 16);
    }
}

class SpacerDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimpleBlockView::Inputs in;
        in.blockId = QStringLiteral("s");
        // The handle works only on a selected spacer, so the drag tests start with one.
        in.isSelected = true;
        in.onSelect = [this] { ++selects; };
        in.onChanged = [this](const QString& id, const QString& text) {
            reports.append(id + QLatin1Char('=') + text);
        };
        view = std::make_unique<SpacerBlockView>(&content, in);
        // There is no canvas to lay the view out, so it takes its height from its own size hint.
        view->resize(300, view->sizeHint().height());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), 60000));
    }
    // Drags the handle by the given steps, the press and every move measured from the
    // handle's place at the start, as the pointer stays on the screen where it is.
    void drag(std::initializer_list<int> steps)
    {
        // The start is fixed in screen coordinates once, and each move is converted back with the
        // view's current geometry, since the view changes height while it is dragged.
        const QPoint start = view->handleRect().center();
        const QPoint global = view->mapToGlobal(start);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, start);
        int y = 0;
        for (int step : steps) {
            // Steps add up: 10 and 15 move the pointer to 10 and then 25 below the start.
            y += step;
            QTest::mouseMove(view.get(), view->mapFromGlobal(global + QPoint(0, y)));
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, {},
                            view->mapFromGlobal(global + QPoint(0, y)));
    }

    SpacerContent content{QStringLiteral("sd")};
    std::unique_ptr<SpacerBlockView> view;
    QStringList reports;
    int selects = 0;
};

TEST_F(SpacerDrag, TheHandleResizesWithinItsLimitsAndReportsOncePerDrag)
{
    EXPECT_EQ(view->label(), QStringLiteral("Spacer \u00B7 80px"));
    // The default height of 80 plus 25 gives 105. Two moves lead to a single report, and its text
    // is empty because a spacer has none.
    drag({10, 15});
    EXPECT_DOUBLE_EQ(content.height, 105);
    EXPECT_EQ(view->height(), 105);
    EXPECT_EQ(reports, QStringList{QStringLiteral("s=")});

    // 105 - 180 would be negative, so the height stops at the lower limit.
    drag({-60, -60, -60});
    EXPECT_DOUBLE_EQ(content.height, SpacerBlockView::kMinHeight);
    EXPECT_EQ(view->height(), 8);
    // 8 + 3000 is past the upper limit and stops there. With this drag the reports add up to
    // three, one for each.
    drag({1500, 1500});
    EXPECT_DOUBLE_EQ(content.height, SpacerBlockView::kMaxHeight);
    EXPECT_EQ(reports.size(), 3);
    EXPECT_EQ(selects, 0);

    // Unselected, the strip is only a tap that selects.
    view->setSelected(false);
    drag({-40});
    EXPECT_DOUBLE_EQ(content.height, SpacerBlockView::kMaxHeight);
    EXPECT_EQ(reports.size(), 3);
    EXPECT_EQ(selects, 1);
}

TEST_F(SpacerDrag, LabelsRoundAndAnUnreadableHeightNeverReachesTheModel)
{
    // Pairs a stored height with the number its label must show. 79.6 and 79.4 check rounding, 2
    // and 5000 the limits 8 and 2000, and the last two that a height that is no finite number
    // counts as the default 80.
    struct Row {
        double height;
        const char* label;
    };
    const Row rows[] = {{79.6, "80"},
                        {79.4, "79"},
                        {8, "8"},
                        {2, "8"},
                        {5000, "2000"},
                        {std::nan(""), "80"},
                        {std::numeric_limits<double>::infinity(), "80"}};
    for (const Row& row : rows) {
        content.height = row.height;
        view->syncFromContent();
        EXPECT_EQ(view->label(), QStringLiteral("Spacer \u00B7 %1px").arg(QLatin1String(row.label)))
            << row.height;
    }
    // The drag has to start from the 80 that is shown, not from the stored NaN: 80 + 4 = 84.
    // Adding to the NaN itself would store NaN again.
    content.height = std::nan("");
    view->syncFromContent();
    drag({4});
    EXPECT_DOUBLE_EQ(content.height, 84);
}

TEST(DashedLineTest, DashesOfFiveEveryNine)
{
    // Returns only the start of each dash and checks on the way that it is 5 long and lies on the
    // line y 0.
    auto starts = [](double width) {
        std::vector<double> xs;
        for (const QLineF& dash : dashSegments(width)) {
            EXPECT_DOUBLE_EQ(dash.length(), 5);
            EXPECT_DOUBLE_EQ(dash.y1(), 0);
            xs.push_back(dash.x1());
        }
        return xs;
    };
    // A dash of 5 and a gap of 4 repeat every 9. The dash starting at 18 keeps its full length and
    // runs past a width of 20, while a width of exactly 18 no longer starts it. An infinite width
    // yields none, as the list would otherwise have no end.
    EXPECT_EQ(starts(20), (std::vector<double>{0, 9, 18}));
    EXPECT_EQ(starts(18), (std::vector<double>{0, 9}));
    EXPECT_EQ(starts(0), std::vector<double>{});
    EXPECT_EQ(starts(std::numeric_limits<double>::infinity()), std::vector<double>{});

    DashedLine line(Qt::red);
    // The result tells whether the colour changed, so setting the same one again gives false.
    EXPECT_FALSE(line.setColor(Qt::red));
    EXPECT_TRUE(line.setColor(Qt::blue));
    EXPECT_EQ(line.color(), QColor(Qt::blue));
    line.resize(20, 1);
    const QImage image = line.grab().toImage();
    // Columns 0 to 4, 9 to 13 and 18 to 19 are blue; the third dash is cut by the widget's edge.
    for (int x = 0; x < 20; ++x) {
        const bool dash = x % 9 < 5;
        EXPECT_EQ(image.pixelColor(x, 0) == QColor(Qt::blue), dash) << x;
    }
}

// ---- Through the editor: saved and undoable

class BlockViewsInEditorTest : public ::testing::Test {
protected:
    // Creates the documents folder before any test stores a note in it.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Opens a stored note of one page holding `nodes`.
    std::unique_ptr<NotesEditorPage> open(std::vector<BlockNode> nodes)
    {
        // Stores the note first and makes it the current one, so the editor loads it through the
        // library as it would any saved note.
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("page-1"), QStringLiteral("Tasks"), std::move(nodes));
        const DocumentMeta meta =
            test::await(library.create(std::nullopt, QStringLiteral("Tasks"), pages));
        test::await(library.setCurrent(std::nullopt, meta.id));
        // Kept for stored(), which loads the same note again later.
        documentId = meta.id;
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        auto page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = false});
        page->resize(1000, 700);
        page->show();
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get(), 60000));
        // Loading finishes only after the page is shown, so the views can be looked up once
        // isReady() holds.
        EXPECT_TRUE(test::runUntil([&] { return page->isReady(); }));
        QCoreApplication::processEvents();
        return page;
    }
    void save(NotesEditorState& state)
    {
        // The clock is a fake one: moving it by the autosave delay makes the save due without real
        // waiting. The save itself still takes time, so the state is polled until it is neither
        // saving nor dirty.
        clock.advance(NotesEditorState::kAutosaveDelay);
        ASSERT_TRUE(test::runUntil([&] { return !state.isSaving() && !state.isDirty(); }));
    }
    std::optional<DocumentPages> stored()
    {
        // Loads the note through the library again, so the tests compare what was saved and not
        // the editor's own copy.
        return test::await(library.load(std::nullopt, documentId));
    }
    template <typename View>
    static View* viewOf(NotesEditorPage& page, const QString& id)
    {
        BlockChrome* chrome = page.canvasArea()->chromeFor(id);
        return chrome ? qobject_cast<View*>(chrome->view()) : nullptr;
    }

    // The order of these members matters, as each is built from earlier ones: docs needs dir, and
    // the library needs the hub, the clock and docs. They are destroyed in reverse, so the folder
    // goes last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    QString documentId;
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

TEST_F(BlockViewsInEditorTest, CodeQuoteAndSpacerEditsAreSavedAndUndone)
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("c"),
                       std::make_unique<CodeContent>(QStringLiteral("cd"), QStringLiteral("x"),
                                                     QStringLiteral("python")));
    nodes.emplace_back(QStringLiteral("q"), std::make_unique<QuoteContent>(QStringLiteral("qd"),
                                                                           QStringLiteral("Said")));
    nodes.emplace_back(QStringLiteral("s"), std::make_unique<SpacerContent>(QStringLiteral("sd")));
    auto page = open(std::move(nodes));
    NotesEditorState& state = page->state();
    auto* code = viewOf<CodeBlockView>(*page, QStringLiteral("c"));
    auto* quote = viewOf<QuoteBlockView>(*page, QStringLiteral("q"));
    ASSERT_TRUE(code && quote);
    // Opening a note and building its views must not count as an edit; otherwise the check for
    // dirty after typing would prove nothing.
    EXPECT_FALSE(state.isDirty());

    // Focus moves from one editor to the other between the two pieces of typing, and one save has
    // to contain both.
    code->editor()->setFocus();
    code->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(code->editor(), QStringLiteral(" = 2"));
    quote->editor()->setFocus();
    quote->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(quote->editor(), QStringLiteral(" so"));
    EXPECT_TRUE(state.isDirty());
    save(state);
    auto saved = stored();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(dynamic_cast<const CodeContent*>((*saved)[0].nodes[0].content.get())->code,
              QStringLiteral("x = 2"));
    EXPECT_EQ(dynamic_cast<const QuoteContent*>((*saved)[0].nodes[1].content.get())->text,
              QStringLiteral("Said so"));

    // The spacer's drag is one edit, saved at its end.
    state.onBlockFocused(QStringLiteral("s"));
    QCoreApplication::processEvents();
    auto* spacer = viewOf<SpacerBlockView>(*page, QStringLiteral("s"));
    ASSERT_NE(spacer, nullptr);
    ASSERT_TRUE(spacer->isSelected());
    const QPoint handle = spacer->handleRect().center();
    QTest::mousePress(spacer, Qt::LeftButton, {}, handle);
    // 20 pixels down from the default height of 80 gives the 100 expected in the saved note.
    QTest::mouseMove(spacer, handle + QPoint(0, 20));
    QTest::mouseRelease(spacer, Qt::LeftButton, {}, handle + QPoint(0, 20));
    EXPECT_TRUE(state.isDirty());
    save(state);
    saved = stored();
    ASSERT_TRUE(saved.has_value());
    EXPECT_DOUBLE_EQ(dynamic_cast<const SpacerContent*>((*saved)[0].nodes[2].content.get())->height,
                     100);

    // Undo steps back over the drag, then over the typing.
    ASSERT_TRUE(state.canUndo());
    state.triggerUndo();
    QCoreApplication::processEvents();
    // Views are looked up again after an undo, because the canvas may have replaced them. The code
    // text is checked too: the first step must take back only the drag.
    EXPECT_EQ(viewOf<SpacerBlockView>(*page, QStringLiteral("s"))->height(), 80);
    EXPECT_EQ(viewOf<CodeBlockView>(*page, QStringLiteral("c"))->editor()->toPlainText(),
              QStringLiteral("x = 2"));
    // One step takes back the typing in both the code and the quote.
    state.triggerUndo();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewOf<CodeBlockView>(*page, QStringLiteral("c"))->editor()->toPlainText(),
              QStringLiteral("x"));
    EXPECT_EQ(viewOf<QuoteBlockView>(*page, QStringLiteral("q"))->editor()->toPlainText(),
              QStringLiteral("Said"));
}

// The same gestures as in the canvas tests, but answered by the editor itself instead of the
// fixture's callbacks.
TEST_F(BlockViewsInEditorTest, RemindersAreMarkedDoneRemovedAndContinuedByTheEditor)
{
    std::vector<BlockNode> nodes;
    nodes.push_back(reminderBlock(QStringLiteral("r1"), QStringLiteral("Water plants")));
    nodes.push_back(reminderBlock(QStringLiteral("r2"), QStringLiteral("Feed cat")));
    auto page = open(std::move(nodes));
    NotesEditorState& state = page->state();
    auto* first = viewOf<ReminderBlockView>(*page, QStringLiteral("r1"));
    ASSERT_NE(first, nullptr);

    // Enter asks the editor for a new reminder right after, which takes the keyboard.
    ASSERT_TRUE(page->canvasArea()->focusBlock(QStringLiteral("r1")));
    QTest::keyClick(first->editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // A reference to the page's own list. The new reminder must stand between the two stored ones,
    // so "r2" has moved from index 1 to index 2.
    const auto& blocks = state.currentPage()->nodes;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(TextContent::of(blocks[0])->plainText(), QStringLiteral("Water plants"));
    EXPECT_TRUE(TextContent::of(blocks[1]) && TextContent::of(blocks[1])->isReminder);
    EXPECT_EQ(blocks[2].id, QStringLiteral("r2"));
    // The id is copied, so the wait below does not depend on the list staying as it is.
    const QString added = blocks[1].id;
    // The focus may arrive some events later, and the view may be made anew meanwhile, so both are
    // asked for again on each pass.
    ASSERT_TRUE(test::runUntil([&] {
        auto* view = viewOf<ReminderBlockView>(*page, added);
        return view && view->editor()->hasFocus();
    }));

    // Two taps on the mark: done, then gone.
    const QPoint centre(9, 11);
    // Adding a block may have replaced the view, so the earlier pointer is not used again.
    first = viewOf<ReminderBlockView>(*page, QStringLiteral("r1"));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first->checkMark(), Qt::LeftButton, {}, centre);
    QCoreApplication::processEvents();
    // After the first tap the block is only marked: all three are still on the page.
    ASSERT_EQ(state.currentPage()->nodes.size(), 3u);
    EXPECT_TRUE(TextContent::of(state.currentPage()->nodes[0])->reminderDone);
    first = viewOf<ReminderBlockView>(*page, QStringLiteral("r1"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isDone());
    // The second tap on the done reminder removes it from the page, which the check of the first
    // remaining id shows.
    QTest::mouseClick(first->checkMark(), Qt::LeftButton, {}, centre);
    QCoreApplication::processEvents();
    ASSERT_FALSE(state.currentPage()->nodes.empty());
    EXPECT_NE(state.currentPage()->nodes[0].id, QStringLiteral("r1"));
    save(state);
    const auto saved = stored();
    ASSERT_TRUE(saved.has_value());
    // The removal has to reach the stored note too, so no saved block may still carry the id "r1".
    for (const BlockNode& node : (*saved)[0].nodes)
        EXPECT_NE(node.id, QStringLiteral("r1"));
}

} // namespace
} // namespace tavora::notes::canvas
