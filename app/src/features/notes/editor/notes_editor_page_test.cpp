/*
 * Drives a real NotesEditorPage with key presses, clicks and window sizes, then checks the state
 * behind it, the views on its canvas and what ended up on file. The shared fixture holds a library
 * in a temporary folder and a fake clock, so an autosave comes due when a test advances that
 * clock. The usual path is to open a page, wait until it is ready, type, advance the clock, wait
 * until the document is neither saving nor dirty, and read the note back through the library. A
 * second fixture adds an engine context and a feature registry, to open the same stored note with
 * and without a registered block kind. Views and canvases may be replaced by an undo, a page
 * change or a rebuild, so tests fetch them again afterwards.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "../canvas/block_chrome.h"
#include "../canvas/canvas_area.h"
#include "../canvas/text_block_view.h"
#include "canvas_frame.h"
#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "panels/command_palette.h"
#include "panels/editor_toolbar.h"
#include "src/core/clock.h"
#include "src/core/engine_context.h"
#include "src/features/notes/blocks/block_kind_registration.h"
#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/menu.h"
#include "src/shell/feature_registry.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// Holds what an editor needs around it. A page made by a test is a local of the test body, so it
// is destroyed before the library, settings and clock that its state was given.
class NotesEditorPageTest : public ::testing::Test {
protected:
    // The temporary folder exists by now but its documents subfolder does not. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Opens a page that is shown and ready. No document id is passed, so with createNew false the
    // page opens the note the library has as current; a test that wants a certain note calls
    // setCurrent first.
    std::unique_ptr<NotesEditorPage> open(int width, bool createNew = true)
    {
        // The page takes this state over, which is why it is a bare pointer that is not deleted
        // here.
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        auto page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = createNew});
        page->resize(width, 700);
        page->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return the page. On a timeout the test goes on with a page that is not ready.
        EXPECT_TRUE(runUntil([&] { return page->isReady(); }));
        // Being ready does not mean that posted layout and focus events have been delivered; this
        // pass delivers those already queued.
        QCoreApplication::processEvents();
        return page;
    }
    // Finds the first text view in the order of the canvas's chromes, or null when the canvas
    // shows no text block. The pointer is good only as long as its canvas, so ask again after an
    // undo or a page change.
    static canvas::TextBlockView* firstText(NotesEditorPage& page)
    {
        for (canvas::BlockChrome* chrome : page.canvasArea()->chromes())
            if (auto* view = qobject_cast<canvas::TextBlockView*>(chrome->view()))
                return view;
        return nullptr;
    }

    // The order of these members matters: each initializer uses members above it, and destruction
    // runs the other way, so the library and settings go before the hub and clock, and the folder
    // is removed last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

TEST_F(NotesEditorPageTest, ANewNoteTakesTypingAndSavesIt)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    ASSERT_TRUE(state.document().isLoaded());
    // An unset id becomes an empty string, so the check below fails cleanly instead of reading an
    // empty optional.
    const QString id = state.document().openDocumentId().value_or(QString());
    ASSERT_FALSE(id.isEmpty());
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Cells need water"));

    clock.advance(EditorDocument::kAutosaveDelay);
    // Both conditions are needed: before the save has begun, isSaving() is already false while the
    // document is still dirty, so waiting for that one alone could end too early.
    ASSERT_TRUE(
        runUntil([&] { return !state.document().isSaving() && !state.document().isDirty(); }));
    const auto stored = await(library.load(std::nullopt, id));
    ASSERT_TRUE(stored.has_value());
    // The texts of all pages and blocks are joined, so the check does not depend on which block
    // took the typing or on what else a new note holds.
    QString all;
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (TextContent::of(node))
                all += TextContent::of(node)->plainText();
    EXPECT_TRUE(all.contains(QStringLiteral("Cells need water"))) << all.toStdString();

    // Undo from the toolbar gives a fresh canvas over the restored pages.
    QPointer<canvas::CanvasArea> before = page->canvasArea();
    auto* undo = page->findChild<QAbstractButton*>(QStringLiteral("editorUndo"));
    EXPECT_TRUE(state.document().canUndo());
    EXPECT_TRUE(undo->isEnabled());
    undo->click();
    QCoreApplication::processEvents();
    // A QPointer turns null once its object is destroyed, so this shows that the old canvas is
    // gone and not merely hidden. The view fetched before the undo must not be used from here on.
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(firstText(*page), nullptr);
    EXPECT_FALSE(firstText(*page)->content()->plainText().contains(QStringLiteral("water")));
}

// A sub-page opens at its top, whatever the parent page was scrolled to.
TEST_F(NotesEditorPageTest, ASubPageOpensAtItsTop)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    QStringList lines;
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("Line %1 of a long page").arg(i);
    const QString firstId = state.currentPage()->nodes.front().id;
    // The model is changed first and the state is told afterwards, as an edit made outside a view
    // would do it. Eighty lines make the page far taller than the 700 pixel window.
    TextContent::of(*state.findBlockById(firstId))->setText(lines.join(u'\n'));
    state.blocks().onBlockTextChanged(firstId, lines.join(u'\n'));
    QCoreApplication::processEvents();
    QScrollBar* parentBar = page->canvasArea()->scrollArea()->verticalScrollBar();
    // The scroll range grows only once the long text has been laid out. setValue() clamps to the
    // current maximum, so scrolling earlier would leave the parent near its top and the test would
    // prove nothing.
    ASSERT_TRUE(runUntil([&] { return parentBar->maximum() > 1000; }));
    parentBar->setValue(parentBar->maximum());
    state.onBlockFocused(firstId);
    state.navigation().addPage();
    // The new page is last in the list, and its first text block has the page's id followed by
    // "-text-1"; the steps below rely on both.
    const QString subId = state.pages().back().id;
    QCoreApplication::processEvents();
    state.navigation().navigateToPage(subId, subId + QStringLiteral("-text-1"));
    // The canvas is asked for anew in each try, since going to another page may replace it, and it
    // may be null in between. For the same reason parentBar is not touched after the navigation.
    ASSERT_TRUE(runUntil([&] {
        canvas::CanvasArea* canvas = page->canvasArea();
        return canvas && canvas->textViewFor(subId + QStringLiteral("-text-1"));
    }));
    // Handling one event can post another, such as a scroll that follows a focus change. Several
    // passes give a late scroll the chance to happen before the position is checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Both the scroll bar of the canvas itself and the one of the frame around it have to be at
    // the top.
    EXPECT_EQ(page->canvasArea()->scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(page->canvasFrame()->verticalBar()->value(), 0);
}

// While a note is read the page shows that it is opening it, never the starter pages, and
// what is typed meanwhile goes into the note once it shows.
TEST_F(NotesEditorPageTest, ANoteBeingReadShowsItIsOpeningAndKeepsWhatIsTypedMeanwhile)
{
    DocumentPages pages;
    std::vector<BlockNode> nodes;
    nodes.emplace_back(
        QStringLiteral("b0"),
        std::make_unique<TextContent>(QStringLiteral("c0"), QStringLiteral("Stored")),
        BlockType::text);
    pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Long note"), std::move(nodes));
    // The note must be created before the file thread is held below, because this waits for work
    // on that same thread and would otherwise not finish.
    const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Long"), pages));

    // The file thread is held: nothing can be read until the test lets it go.
    auto gate = std::make_shared<QSemaphore>();
    // Lets the file thread go even when a failing ASSERT leaves the test early. On the normal path
    // the gate is released twice, once by hand and once here; the second permit is simply left
    // over, as there is one acquire.
    struct Release {
        std::shared_ptr<QSemaphore> gate;
        ~Release() { gate->release(); }
    } release{gate};
    // Queued before the state exists, so the reading of the note has to wait behind this job. The
    // job keeps its own share of the semaphore, which therefore outlives the test body if the job
    // is still running.
    auto holding = hub.runInOrder<bool>([gate] {
        gate->acquire();
        return true;
    });
    auto* state = new NotesEditorState(library, settings, clock, std::nullopt, made.id);
    auto page = std::make_unique<NotesEditorPage>(
        state, NotesEditorPage::Options{.onBack = [] {}, .createNew = false});
    page->resize(1000, 700);
    page->show();
    // The page cannot be awaited through isReady() here, since it must not become ready yet; the
    // test waits for the window to be on screen instead, for up to a minute.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 60000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isReady());
    EXPECT_TRUE(page->loadingPanel()->isVisible());
    EXPECT_EQ(page->canvasArea(), nullptr) << "no starter pages";
    EXPECT_EQ(page->editorToolbar()->titleLabel()->text(), QStringLiteral("Opening…"));
    // The keys go to the loading panel, as there is no canvas yet. The leading space matters for
    // the result: the text is added at the end of "Stored", which gives "Stored typed early".
    QTest::keyClicks(page->loadingPanel(), QStringLiteral(" typed early"));

    gate->release();
    ASSERT_TRUE(runUntil([&] { return page->isReady(); }));
    EXPECT_FALSE(page->loadingPanel()->isVisible());
    EXPECT_EQ(page->editorToolbar()->titleLabel()->text(), QStringLiteral("Long note"));
    ASSERT_NE(firstText(*page), nullptr);
    EXPECT_EQ(firstText(*page)->content()->plainText(), QStringLiteral("Stored typed early"));
    clock.advance(EditorDocument::kAutosaveDelay);
    ASSERT_TRUE(
        runUntil([&] { return !state->document().isSaving() && !state->document().isDirty(); }));
    const auto stored = await(library.load(std::nullopt, made.id));
    ASSERT_TRUE(stored.has_value());
    // One page on file means that no starter page was saved along with the note that was read.
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().title, QStringLiteral("Long note"));
    EXPECT_EQ(TextContent::of(stored->front().nodes.at(0))->plainText(),
              QStringLiteral("Stored typed early"));
}

// Ctrl+Z puts the caret back where the undone letter was: the next key lands there.
TEST_F(NotesEditorPageTest, TypingGoesOnWhereCtrlZUndidTheLastLetter)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Osmosis"));
    // "Osmosis" is saved before the next letter is typed. The undo below then has to take back the
    // Q alone: "OsmosisQ" becomes "Osmosis", not an empty block.
    clock.advance(EditorDocument::kAutosaveDelay);
    ASSERT_TRUE(
        runUntil([&] { return !state.document().isSaving() && !state.document().isDirty(); }));
    QTest::keyClicks(view->editor(), QStringLiteral("Q"));
    QTest::keyClick(view->editor(), Qt::Key_Z, Qt::ControlModifier);
    // Gives the first text view once it has the keyboard, and null until then. It looks the view
    // up on each call because the undo builds a fresh canvas, after which the earlier view pointer
    // is stale.
    const auto typing = [&]() -> canvas::TextBlockView* {
        canvas::TextBlockView* now = firstText(*page);
        return now && now->editor()->hasFocus() ? now : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return typing() != nullptr; }));
    EXPECT_EQ(typing()->content()->plainText(), QStringLiteral("Osmosis"));
    // Sent to whichever widget has the focus, so the test fails if the keyboard went elsewhere.
    // The caret's place shows in the result: at the end it gives "OsmosisR", at the start it would
    // give "ROsmosis".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("R"));
    EXPECT_EQ(firstText(*page)->content()->plainText(), QStringLiteral("OsmosisR"));
}

// The same in a code block: Ctrl+Z gives the keyboard back to the block it undid in.
TEST_F(NotesEditorPageTest, TypingGoesOnInTheCodeBlockCtrlZUndidIn)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    state.inserting().insertCodeBlock();
    const BlockNode* made = state.activeBlock();
    ASSERT_TRUE(made && CodeContent::of(*made));
    // The id is copied because the undo restores the pages, after which a pointer to the old block
    // can no longer be used. Later lookups go through the id.
    const QString id = made->id;
    // Gives the focused widget if it lies anywhere inside the chrome of the code block, whatever
    // editor the block uses, and null otherwise.
    const auto typingInCode = [&]() -> QWidget* {
        QWidget* focused = QApplication::focusWidget();
        canvas::BlockChrome* chrome = page->canvasArea()->chromeFor(id);
        return focused && chrome && chrome->isAncestorOf(focused) ? focused : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return typingInCode() != nullptr; }));
    QTest::keyClicks(typingInCode(), QStringLiteral("print(42)"));
    clock.advance(EditorDocument::kAutosaveDelay);
    ASSERT_TRUE(
        runUntil([&] { return !state.document().isSaving() && !state.document().isDirty(); }));
    QTest::keyClicks(typingInCode(), QStringLiteral("Q"));
    QTest::keyClick(typingInCode(), Qt::Key_Z, Qt::ControlModifier);
    // The restored code and the returned focus are awaited together, since the code can be right
    // in the state before the rebuilt view has the keyboard.
    ASSERT_TRUE(runUntil([&] {
        const BlockNode* block = state.findBlockById(id);
        return block && CodeContent::of(*block)->code == QStringLiteral("print(42)") &&
               typingInCode() != nullptr;
    }));
    QTest::keyClicks(typingInCode(), QStringLiteral("R"));
    EXPECT_EQ(CodeContent::of(*state.findBlockById(id))->code, QStringLiteral("print(42)R"));
}

// A window closed (or the App quit) right after typing, a block still holding the focus and
// the autosave not yet due: the page goes with its window, and the text is on file.
TEST_F(NotesEditorPageTest, AWindowClosedRightAfterTypingKeepsTheText)
{
    // The page sits two levels down, so it is destroyed by its parents as in the real window and
    // not by the test.
    auto window = std::make_unique<QWidget>();
    auto* stack = new QWidget(window.get());
    auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
    auto* page = new NotesEditorPage(state, NotesEditorPage::Options{.onBack = [] {}});
    page->setParent(stack);
    window->resize(1000, 700);
    page->resize(1000, 700);
    window->show();
    ASSERT_TRUE(runUntil([&] { return page->isReady(); }));
    const QString id = state->document().openDocumentId().value_or(QString());
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    window->activateWindow();
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Typed before quitting"));
    // The clock is not advanced in this test, so the autosave cannot come due. Text that reaches
    // the file must have been written by the closing of the page.
    ASSERT_TRUE(state->document().isDirty());

    // Destroys the window, the page and the state with it. From here on page, state and view are
    // dangling, which is why the id was copied beforehand.
    window.reset();
    // The save went to the file thread; a job after it runs once it is written.
    EXPECT_TRUE(await(hub.runInOrder<bool>([] { return true; })));
    const auto stored = await(library.load(std::nullopt, id));
    ASSERT_TRUE(stored.has_value());
    QString all;
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (TextContent::of(node))
                all += TextContent::of(node)->plainText();
    EXPECT_TRUE(all.contains(QStringLiteral("Typed before quitting"))) << all.toStdString();
}

TEST_F(NotesEditorPageTest, OpeningAStoredNoteLeavesItUnedited)
{
    // Building the views must not count as an edit: closing would write the whole note again.
    DocumentPages pages;
    // A heading, a bullet list item and a plain paragraph, so that views of differently styled
    // text are built and each gets the chance to report a change it did not make.
    std::vector<BlockNode> nodes;
    TextContent::Style heading;
    heading.headingLevel = 1;
    TextContent::Style list;
    list.blockType = TextBlockType::bulletList;
    nodes.emplace_back(
        QStringLiteral("b1"),
        std::make_unique<TextContent>(QStringLiteral("c1"), QStringLiteral("Cells"), heading));
    nodes.emplace_back(
        QStringLiteral("b2"),
        std::make_unique<TextContent>(QStringLiteral("c2"), QStringLiteral("Nucleus"), list));
    nodes.emplace_back(QStringLiteral("b3"), std::make_unique<TextContent>(
                                                 QStringLiteral("c3"), QStringLiteral("Plain")));
    pages.emplace_back(QStringLiteral("page-1"), QStringLiteral("Biology"), std::move(nodes));
    const DocumentMeta meta = await(library.create(std::nullopt, QStringLiteral("Biology"), pages));
    // open() passes no document id, so the note has to be the current one to be opened.
    await(library.setCurrent(std::nullopt, meta.id));

    auto page = open(1000, false);
    NotesEditorState& state = page->state();
    ASSERT_EQ(state.document().openDocumentId().value_or(QString()), meta.id);
    ASSERT_NE(firstText(*page), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.document().isDirty());
    // An undo step would show that building the views had recorded an edit, even if the dirty flag
    // were clear.
    EXPECT_FALSE(state.document().canUndo());
}

TEST_F(NotesEditorPageTest, ACommandChosenAfterASlashTakesTheSlashAway)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    // After these keys the block holds "Mitosis", a line break and "/". The slash stands at the
    // start of a line, which opens the palette in slash mode.
    QTest::keyClicks(view->editor(), QStringLiteral("Mitosis"));
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("/"));
    ASSERT_TRUE(state.palette().isOpen());
    ASSERT_TRUE(state.palette().slashMode());
    // Copied while the palette is open, because the block is looked up again after the command has
    // closed it.
    const QString blockId = *state.palette().slashBlockId();
    // The palette takes the typing after the slash; Enter runs the first match.
    CommandPalette* palette = nullptr;
    // The state opens its palette at once, but the widget is made when the page reacts to that
    // change, so it has to be awaited.
    ASSERT_TRUE(runUntil([&] {
        palette = page->commandPalette();
        return palette && palette->isVisible();
    }));
    QTest::keyClicks(palette->searchField(), QStringLiteral("bullet"));
    // value(0) gives an empty string for an empty list, so a search without a match fails the
    // check instead of reading past the end.
    ASSERT_EQ(palette->listedTitles().value(0), QStringLiteral("Bullet list"));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.palette().isOpen());
    const BlockNode* block = state.findBlockById(blockId);
    ASSERT_NE(block, nullptr);
    // Just the slash is gone and the line break stays. The model and the view are both checked,
    // since a view left with the old text could write the slash back with the next key.
    EXPECT_EQ(TextContent::of(*block)->plainText(), QStringLiteral("Mitosis\n"));
    ASSERT_NE(page->canvasArea()->textViewFor(blockId), nullptr);
    EXPECT_EQ(page->canvasArea()->textViewFor(blockId)->editor()->toPlainText(),
              QStringLiteral("Mitosis\n"));
    // A new note starts with one block, and the command added the list as a second one.
    EXPECT_EQ(state.currentPage()->nodes.size(), 2u);
}

TEST_F(NotesEditorPageTest, NarrowWindowsReadUntilTheReadingChipIsTapped)
{
    // 599 is the widest compact width and 600 the first wide one, so the two sizes used here test
    // the limit from both sides.
    auto narrow = open(599);
    EXPECT_TRUE(narrow->isCompact());
    EXPECT_TRUE(narrow->mobileBar()->isVisible());
    EXPECT_FALSE(narrow->toolbar()->isVisible());
    ASSERT_NE(firstText(*narrow), nullptr);
    EXPECT_TRUE(firstText(*narrow)->editor()->isReadOnly());
    QAbstractButton* chip = narrow->canvasArea()->readingChip();
    ASSERT_TRUE(chip->isVisible());
    chip->click();
    EXPECT_FALSE(narrow->readingMode());
    EXPECT_FALSE(firstText(*narrow)->editor()->isReadOnly());

    // From 600 on: the toolbar, no reading chip, an editable canvas.
    narrow->resize(600, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(narrow->isCompact());
    EXPECT_TRUE(narrow->toolbar()->isVisible());
    EXPECT_FALSE(narrow->canvasArea()->readingChip()->isVisible());
}

TEST_F(NotesEditorPageTest, WideAreasScrollSidewaysAndZoomWhileTheTextStaysEditable)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    CanvasFrame* frame = page->canvasFrame();
    ASSERT_NE(frame->sidewaysBar(), nullptr);
    // The canvas is wider than the 1000 pixel area by the side room on the left and on the right.
    // Scrolled by one side room, the page stands in the middle.
    EXPECT_EQ(page->canvasArea()->width(), 1000 + 2 * CanvasFrame::kSideRoom);
    EXPECT_EQ(frame->sidewaysBar()->value(), CanvasFrame::kSideRoom);
    ASSERT_TRUE(frame->zoomInButton()->isVisible());

    frame->zoomInButton()->click();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(state.canvasScale(), 1.1);
    EXPECT_TRUE(frame->isScaled());
    // Scaled about the top centre: the middle of the page stays in the middle.
    QScrollBar* bar = frame->sidewaysBar();
    ASSERT_TRUE(runUntil([&] { return bar->maximum() > 0; }));
    QCoreApplication::processEvents();
    // Halving whole pixels and rounding the scaled width can each shift the middle a little, hence
    // the tolerance of 2.
    EXPECT_NEAR(bar->value(), (bar->minimum() + bar->maximum()) / 2, 2)
        << bar->minimum() << ".." << bar->maximum();
    const QWidget* title = page->canvasArea()->titleField();
    // The title's left edge is mapped to the screen by the frame, which knows the scaling, and
    // then back into the frame's own coordinates. It has to lie in the left half and not be cut
    // off.
    const int titleLeft = frame->mapFromGlobal(frame->toGlobal(title, QPoint(0, 0))).x();
    EXPECT_GT(titleLeft, 0);
    EXPECT_LT(titleLeft, frame->width() / 2);
    // Still the same canvas, still taking typing.
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    // Nothing in this test sets the focus, so the text must still have had it from the opening of
    // the note; the zoom may not take it away.
    ASSERT_TRUE(runUntil([&] { return view->editor()->hasFocus(); }));
    QTest::keyClicks(view->editor(), QStringLiteral(" zoomed"));
    EXPECT_TRUE(view->content()->plainText().endsWith(QStringLiteral(" zoomed")));

    // Down to the floor, then back to 1: the plain sideways scroll again.
    for (int i = 0; i < 5; ++i)
        frame->zoomOutButton()->click();
    // From 1.1 the first three clicks lead to 1.0, 0.9 and 0.8, and the other two change nothing
    // at the floor. Two steps up from there give 0.9 and 1.0.
    EXPECT_DOUBLE_EQ(state.canvasScale(), 0.8);
    for (int i = 0; i < 2; ++i)
        frame->zoomInButton()->click();
    QCoreApplication::processEvents();
    EXPECT_NEAR(state.canvasScale(), 1.0, 1e-9);
    EXPECT_FALSE(frame->isScaled()); // reached by steps of 0.1, within a hair of 1
    EXPECT_EQ(frame->sidewaysBar()->value(), CanvasFrame::kSideRoom);

    // Narrow: the canvas fills the area, without zoom buttons or sideways room.
    page->resize(599, 700);
    QCoreApplication::processEvents();
    // The sideways bar no longer exists on a narrow page, so the pointer kept in bar above must
    // not be used any more.
    EXPECT_EQ(frame->sidewaysBar(), nullptr);
    EXPECT_FALSE(frame->zoomInButton()->isVisible());
    EXPECT_EQ(page->canvasArea()->width(), frame->width());
}

TEST_F(NotesEditorPageTest, SwitchingLayoutsWithTheKeyboardInABlockKeepsEveryBlock)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    state.inserting().insertTextBlock();
    state.inserting().insertTextBlock();
    QCoreApplication::processEvents();
    ASSERT_EQ(state.currentPage()->nodes.size(), 3u);
    // Two rounds switch the free layout on and then off again, so both directions are tested and
    // the page ends as it began.
    for (int round = 0; round < 2; ++round) {
        const QString focusedId = state.currentPage()->nodes[1].id;
        ASSERT_TRUE(page->canvasArea()->focusBlock(focusedId));
        ASSERT_TRUE(runUntil([&] {
            auto* view = page->canvasArea()->textViewFor(focusedId);
            return view && view->editor()->hasFocus();
        }));
        state.blocks().toggleFreeLayout();
        QCoreApplication::processEvents();
        // The count rules out leftover or doubled views, and the loop below rules out a block
        // without one; either check alone could pass with the wrong set.
        EXPECT_EQ(page->canvasArea()->chromes().size(), 3);
        for (const BlockNode& node : state.currentPage()->nodes)
            EXPECT_NE(page->canvasArea()->chromeFor(node.id), nullptr) << node.id.toStdString();
    }
    EXPECT_FALSE(state.currentPage()->freeLayout);
}

TEST_F(NotesEditorPageTest, ANewSubPageIsReachedByItsLinkAndLeftByBack)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    const QString parentId = state.currentPage()->id;
    // Adds the page at the back of the list and a link to it on the current page. The link becomes
    // the active block, which is how its id is found.
    state.navigation().addPage();
    const QString linkId = state.activeBlockId().value_or(QString());
    const QString subId = state.pages().back().id;
    ASSERT_TRUE(linkId.contains(QStringLiteral("-link-")));

    // The new link has the keyboard, so one tap follows it.
    canvas::TextBlockView* link = page->canvasArea()->textViewFor(linkId);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->content()->plainText(), QStringLiteral("New page"));
    ASSERT_TRUE(runUntil([&] { return link->editor()->hasFocus(); }));
    // The click goes to the viewport, because a scrolling text editor takes its mouse events
    // there. Ten pixels from the left at half height lies on the link's text.
    QTest::mouseClick(link->editor()->viewport(), Qt::LeftButton, {},
                      QPoint(10, link->editor()->height() / 2));
    ASSERT_TRUE(runUntil([&] { return state.currentPage()->id == subId; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state.activeBlockId(), subId + QStringLiteral("-text-1"));
    ASSERT_NE(page->canvasArea(), nullptr);
    EXPECT_NE(page->canvasArea()->textViewFor(subId + QStringLiteral("-text-1")), nullptr);
    EXPECT_EQ(page->canvasArea()->textViewFor(linkId), nullptr);

    // Typing on the sub-page is saved with the note.
    canvas::TextBlockView* first =
        page->canvasArea()->textViewFor(subId + QStringLiteral("-text-1"));
    first->focusAtEnd();
    QTest::keyClicks(first->editor(), QStringLiteral("Mitosis"));
    EXPECT_TRUE(state.document().hasPendingAutosave());

    // Back leads to the parent page, with the link active again.
    auto* back = page->canvasArea()->findChild<QAbstractButton*>(QStringLiteral("pageBackButton"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return state.currentPage()->id == parentId; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(state.activeBlockId(), linkId);
    ASSERT_NE(page->canvasArea()->textViewFor(linkId), nullptr);
    // The back button is still found on the parent page's canvas but is hidden there, so the check
    // is for visibility and not for existence.
    EXPECT_FALSE(page->canvasArea()
                     ->findChild<QAbstractButton*>(QStringLiteral("pageBackButton"))
                     ->isVisible());

    clock.advance(EditorDocument::kAutosaveDelay);
    ASSERT_TRUE(
        runUntil([&] { return !state.document().isSaving() && !state.document().isDirty(); }));
    const auto stored = await(library.load(std::nullopt, *state.document().openDocumentId()));
    ASSERT_TRUE(stored.has_value());
    // The parent and its sub-page. The sub-page is stored last and names its parent, which is what
    // Back relies on after the note is loaded again.
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ(stored->back().parentPageId, parentId);
    EXPECT_EQ(TextContent::of(stored->back().nodes.front())->plainText(),
              QStringLiteral("Mitosis"));
}

// The screen repaints what a change names: the toolbar for what is typed next, one block's
// view for its edit, and the canvas not at all for the editor's own panels.
TEST_F(NotesEditorPageTest, AChangeRepaintsWhatItNamesAndLeavesTheCanvasAlone)
{
    auto page = open(1000);
    NotesEditorState& state = page->state();
    canvas::CanvasArea* canvas = page->canvasArea();
    ASSERT_NE(canvas, nullptr);
    const QString blockId = state.activeBlockId().value_or(QString());
    ASSERT_FALSE(blockId.isEmpty());
    const QString node = TextContent::of(*state.findBlockById(blockId))->paragraphNode().id;
    // Start and end are both at 0, so this is a caret without selected text. Bold then has nothing
    // to change in the note and becomes a pending style for the next typing.
    state.onSelectionChanged(TextSelection{blockId, node, 0, node, 0});
    // Layout work left from the opening has to be finished first, or it would be counted against
    // the changes below.
    ASSERT_TRUE(runUntil([&] { return !canvas->relayoutPending(); }));
    const QList<canvas::BlockChrome*> chromes = canvas->chromes();
    const int relayouts = canvas->relayoutCount();

    state.formatting().toggleBold();
    state.find().open();
    state.find().close();
    state.palette().openCommands();
    state.palette().close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.formatting().pendingStyles().empty());
    EXPECT_EQ(canvas->relayoutCount(), relayouts);
    // The lists hold pointers, so equality means the very same view objects and not just as many
    // of them.
    EXPECT_EQ(canvas->chromes(), chromes);

    // A block's own edit lays the page out again but keeps every view.
    state.blocks().onBlockResized(blockId, 320);
    QCoreApplication::processEvents();
    EXPECT_GT(canvas->relayoutCount(), relayouts);
    EXPECT_EQ(canvas->chromes(), chromes);
    EXPECT_EQ(page->canvasArea(), canvas);
}

// A note holding a block of a kind only some windows register.
class WindowKindsPageTest : public NotesEditorPageTest {
protected:
    // Compared byte for byte with the saved file, so the order of the keys and the lack of spaces
    // count. It has to match the sticker that makeNote() builds.
    static constexpr const char* kStored =
        R"({"id":"b2","type":"sticker","content":{"kind":"sticker","id":"s","label":"Gold star","tilt":0.5}})";

    // The sticker on page `stickerPage` (0 or 1), after a text block; a second page of text.
    QString makeNote(int stickerPage)
    {
        // With stickerPage 0, page p0 holds t0 and then the sticker b2, while page p1 holds t1
        // alone. A value other than 0 or 1 would leave the sticker out.
        DocumentPages pages;
        for (int i = 0; i < 2; ++i) {
            std::vector<BlockNode> nodes;
            nodes.emplace_back(QStringLiteral("t%1").arg(i),
                               std::make_unique<TextContent>(QStringLiteral("tc%1").arg(i),
                                                             QStringLiteral("Text %1").arg(i)));
            if (i == stickerPage) {
                auto sticker =
                    std::make_unique<test_kinds::StickerContent>("s", QStringLiteral("Gold star"));
                sticker->tilt = 0.5;
                nodes.emplace_back(QStringLiteral("b2"), std::move(sticker));
            }
            pages.emplace_back(QStringLiteral("p%1").arg(i), QStringLiteral("Page %1").arg(i),
                               std::move(nodes));
        }
        return await(library.create(std::nullopt, QStringLiteral("Stickers"), pages)).id;
    }
    std::unique_ptr<NotesEditorPage> openWith(const QString& id, const BlockKinds& kinds)
    {
        // The kinds are given to the state when it is made, so they decide how the note's blocks
        // are read from the start.
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, id, kinds);
        auto page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = false});
        page->resize(1000, 700);
        page->show();
        EXPECT_TRUE(runUntil([&] { return page->isReady(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // Types on the page shown and waits for the autosave to write it.
    QByteArray typeAndSave(NotesEditorPage& page)
    {
        canvas::TextBlockView* view = firstText(page);
        EXPECT_NE(view, nullptr);
        // The EXPECT above does not stop the method, so a null view has to be left here before it
        // is used.
        if (!view)
            return {};
        view->focusAtEnd();
        QTest::keyClicks(view->editor(), QStringLiteral(" more"));
        NotesEditorState& state = page.state();
        EXPECT_TRUE(state.document().isDirty());
        clock.advance(EditorDocument::kAutosaveDelay);
        EXPECT_TRUE(
            runUntil([&] { return !state.document().isSaving() && !state.document().isDirty(); }));
        // The encoded bytes are returned as stored and not as decoded pages, so tests can see how
        // a block was written. A failed load gives an empty array.
        return await(library.loadEncoded(std::nullopt, *state.document().openDocumentId()))
            .value_or(QByteArray());
    }

    // The registry is built on the engine and the engine on this folder, so they must stay in this
    // order.
    QTemporaryDir engineDir;
    EngineContext engine{QStringLiteral("main"), AppPaths::under(engineDir.path())};
    FeatureRegistry registry{engine};
};

TEST_F(WindowKindsPageTest, AWindowThatRegisteredAKindShowsSearchesAndSavesItsBlocks)
{
    // The kinds must be registered before the next line reads them back from the registry. This
    // window knows the built-in kinds and the sticker.
    registerBlockKinds(registry, BlockKinds::builtIn().with(test_kinds::stickerKind()));
    auto page = openWith(makeNote(0), registeredBlockKinds(registry));
    NotesEditorState& state = page->state();
    auto* shown = page->findChild<QLabel*>(QStringLiteral("sticker"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "Gold star");

    // The search term is in lower case and the label is "Gold star", so the match also shows that
    // case is ignored and that the label of a registered kind is searched.
    state.find().run(QStringLiteral("gold"));
    ASSERT_EQ(state.find().matches().size(), 1u);
    EXPECT_EQ(state.find().matches().front().blockId, "b2");

    // Its page is written anew, the sticker by its own kind.
    const QByteArray saved = typeAndSave(*page);
    EXPECT_TRUE(saved.contains("Text 0 more")) << saved.constData();
    EXPECT_TRUE(saved.contains(kStored)) << saved.constData();
}

TEST_F(WindowKindsPageTest, AWindowWithoutTheKindKeepsItsBlockWhenItsPageIsSaved)
{
    registerBlockKinds(registry);
    auto page = openWith(makeNote(0), registeredBlockKinds(registry));
    NotesEditorState& state = page->state();
    // Kept unread in its place, shown as a placeholder instead of the sticker.
    ASSERT_EQ(state.pages().size(), 2u);
    ASSERT_EQ(state.pages()[0].nodes.size(), 2u);
    // The sticker was written to the file by makeNote(), but this window cannot read it and keeps
    // it as unknown content at the same index.
    EXPECT_NE(UnknownContent::of(state.pages()[0].nodes[1].content.get()), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("sticker")), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("unknown-block")), nullptr);

    // An edit of its own page writes it back as it was read.
    const QByteArray saved = typeAndSave(*page);
    EXPECT_TRUE(saved.contains("Text 0 more")) << saved.constData();
    EXPECT_TRUE(saved.contains(kStored)) << saved.constData();
}

// A note a newer build wrote: a comet block between two texts.
TEST_F(WindowKindsPageTest, ABlockOfANewerBuildSurvivesEditsUndoCopiesAndExports)
{
    // The numbers 2.50 and 1e5 are spelled in a way that parsing and writing them again would be
    // likely to change, for example to 2.5 and 100000. A byte match therefore shows that the
    // stored text itself was kept.
    static constexpr const char* kComet =
        R"({"id":"comet","type":"comet","content":{"kind":"comet","id":"comet-c","tail":[1,2.50,1e5],"label":"Halley"}})";
    const auto textBlock = [](const char* id, const char* text) {
        return BlockNode(QString::fromLatin1(id),
                         std::make_unique<TextContent>(QString::fromLatin1(id) + "-c",
                                                       QString::fromLatin1(text)));
    };
    DocumentPages written;
    written.emplace_back(QStringLiteral("p0"), QStringLiteral("Sky"));
    written[0].nodes.push_back(textBlock("before", "Before"));
    written[0].nodes.push_back(textBlock("after", "After"));
    const QByteArray withoutComet = PersistenceService::encode(written);
    QByteArray text = withoutComet;
    // The comet and a comma go in front of the object of "after", which gives the order before,
    // comet, after. The bytes without the comet are kept for the export check below.
    text.insert(text.indexOf(R"({"id":"after")"), QByteArray(kComet) + ',');
    std::optional<DocumentPages> read = PersistenceService::decode(text);
    ASSERT_TRUE(read);
    const QString id = await(library.create(std::nullopt, QStringLiteral("Sky"), *read)).id;

    registerBlockKinds(registry);
    auto page = openWith(id, registeredBlockKinds(registry));
    NotesEditorState& state = page->state();
    // Counts exact copies of the stored text, so a comet with other ids or reformatted numbers is
    // not counted.
    const auto cometsIn = [](const QByteArray& saved) { return saved.count(kComet); };
    const QByteArray saved = typeAndSave(*page);
    EXPECT_EQ(cometsIn(saved), 1) << saved.constData();
    const qsizetype before = saved.indexOf("Before more");
    const qsizetype comet = saved.indexOf(kComet);
    // The search respects case: "After" finds the text of the last block and not its id "after".
    EXPECT_TRUE(before >= 0 && before < comet && comet < saved.indexOf("After"))
        << saved.constData();

    // Undone, the page is as read, the comet in its place.
    ASSERT_TRUE(state.document().canUndo());
    state.document().triggerUndo();
    ASSERT_EQ(state.pages()[0].nodes.size(), 3u);
    EXPECT_EQ(cometsIn(state.document().encodedDocument()), 1);
    EXPECT_NE(UnknownContent::of(state.pages()[0].nodes[1].content.get()), nullptr);

    // A copy stands after it, with its own ids and the rest as read.
    state.blocks().duplicateBlock(QStringLiteral("comet"));
    // The copy stands at index 2, right behind the comet at index 1, and "after" has moved to
    // index 3.
    ASSERT_EQ(state.pages()[0].nodes.size(), 4u);
    const UnknownContent* copy = UnknownContent::of(state.pages()[0].nodes[2].content.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->json().contains(R"("tail":[1,2.50,1e5],"label":"Halley")"));
    EXPECT_FALSE(copy->json().contains(R"("comet-c")"));
    // Still one, because the copy has new ids and so differs from the stored text.
    EXPECT_EQ(cometsIn(state.document().encodedDocument()), 1);

    // Exports leave both out, as if they were not there.
    EXPECT_EQ(exporting::MarkdownExportService::buildDocument(state.pages(), QStringLiteral("Sky")),
              exporting::MarkdownExportService::buildDocument(
                  *PersistenceService::decode(withoutComet), QStringLiteral("Sky")));

    // Deleted as any block, both are gone from the file.
    const QString copyId = state.pages()[0].nodes[2].id;
    state.blocks().deleteBlock(copyId);
    state.blocks().deleteBlock(QStringLiteral("comet"));
    ASSERT_EQ(state.pages()[0].nodes.size(), 2u);
    await(state.document().saveNow());
    const QByteArray afterDelete =
        await(library.loadEncoded(std::nullopt, id)).value_or(QByteArray());
    // A failed load gives an empty array, which would pass the check below by itself; finding
    // "After" shows that the note was really read.
    EXPECT_TRUE(afterDelete.contains("After")) << afterDelete.constData();
    // Searches for the kind and not for the full stored text, so a remaining copy with its own ids
    // would be found too.
    EXPECT_FALSE(afterDelete.contains(R"("kind":"comet")")) << afterDelete.constData();
}

} // namespace
} // namespace tavora::notes
