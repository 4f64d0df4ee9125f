/*
 * Drives the drawing controls inside a real editor page: buttons are clicked, mouse events are
 * sent to the canvas's ink input, and the results are read from the editor state and from the
 * widgets. Each test opens a new document in its own temporary folder. A fake clock stands in for
 * waiting, so autosave runs when a test advances it. Clicks are mostly followed by
 * processEvents(), so that queued work is done before the widgets are checked.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "../canvas/canvas_area.h"
#include "../canvas/ink_layer.h"
#include "ink_controls.h"
#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "panels/editor_toolbar.h"
#include "panels/inspector_panel.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

class InkControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Returns a shown page once it reports ready. The width is a parameter because the inspector
    // test asks for a wider window than the others.
    std::unique_ptr<NotesEditorPage> open(int width = 1000)
    {
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        auto page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = true});
        page->resize(width, 800);
        page->show();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a page cannot do.
        EXPECT_TRUE(runUntil([&] { return page->isReady(); }));
        QCoreApplication::processEvents();
        return page;
    }
    // A mouse stroke across the lower part of the sheet.
    static void drawStroke(NotesEditorPage& page)
    {
        canvas::InkInput* input = page.canvasArea()->inkInput();
        // A failure here leaves only this helper; the calling test goes on and fails at its stroke
        // count.
        ASSERT_TRUE(input->isVisible());
        // The stroke starts in the middle, 200 above the lower edge, and runs 60 to the right.
        // Positions are relative to the ink input, which receives all three events directly.
        const QPoint start(input->width() / 2, input->height() - 200);
        QTest::mousePress(input, Qt::LeftButton, {}, start);
        QTest::mouseMove(input, start + QPoint(30, 5));
        QTest::mouseRelease(input, Qt::LeftButton, {}, start + QPoint(60, 0));
        QCoreApplication::processEvents();
    }
    // Loads the pages through the library instead of reading the editor's state, so a test can
    // tell a saved stroke from one held by the editor. A failed load gives an empty DocumentPages.
    DocumentPages stored(const QString& id)
    {
        auto pages = await(library.load(std::nullopt, id));
        return pages ? std::move(*pages) : DocumentPages{};
    }

    // The order of these members matters. The docs path is made from dir, and the library and
    // settings are built from hub, clock and docs, so those must come first. Destruction runs
    // backwards, so the folder is removed last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

TEST_F(InkControlsTest, ThePenButtonDrawsOnThePageAndTheStrokeIsSaved)
{
    auto page = open();
    NotesEditorState& state = page->state();
    InkActionColumn* actions = page->inkActions();
    PenToolbar* toolbar = page->penToolbar();
    EXPECT_TRUE(actions->isVisible());
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(actions->moveButton()->isVisible()); // no ink yet
    EXPECT_EQ(actions->penButton()->toolTip(), QStringLiteral("Pen / draw"));

    actions->penButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.ink().penMode());
    EXPECT_TRUE(actions->penButton()->isActive());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(toolbar->doneButton()->isVisible());
    // The initial width 3 is none of the offered ones.
    for (WidthButton* width : toolbar->widthButtons())
        EXPECT_FALSE(width->isMarked());

    drawStroke(*page);
    ASSERT_EQ(state.currentPage()->inkStrokes.size(), 1u);
    EXPECT_TRUE(state.document().canUndo());
    EXPECT_TRUE(actions->moveButton()->isVisible());
    const QString id = state.document().openDocumentId().value_or(QString());
    clock.advance(EditorDocument::kAutosaveDelay);
    // Both conditions are needed: before the save has started the document is not saving either,
    // but it is still dirty.
    ASSERT_TRUE(
        runUntil([&] { return !state.document().isSaving() && !state.document().isDirty(); }));
    EXPECT_EQ(stored(id).at(0).inkStrokes, state.currentPage()->inkStrokes);

    // "Move handwriting" ends drawing: a drag now selects instead of drawing.
    actions->moveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.ink().moveInk());
    EXPECT_FALSE(state.ink().penMode());
    // The same drag as before, but the count stays at 1, which shows that it no longer adds a
    // stroke.
    drawStroke(*page);
    EXPECT_EQ(state.currentPage()->inkStrokes.size(), 1u);

    // Clear removes every stroke at once.
    actions->penButton()->click();
    toolbar->clearButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.currentPage()->inkStrokes.empty());
    // "Done" is what ends pen mode here, and the toolbar goes with it; clearing the ink before did
    // not.
    toolbar->doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.ink().penMode());
    EXPECT_FALSE(toolbar->isVisible());
}

TEST_F(InkControlsTest, SwatchesAndWidthsFollowTheEraser)
{
    auto page = open();
    NotesEditorState& state = page->state();
    page->inkActions()->penButton()->click();
    PenToolbar* toolbar = page->penToolbar();
    ASSERT_EQ(toolbar->swatches().size(), 6);
    EXPECT_TRUE(toolbar->swatches()[0]->isMarked());

    toolbar->eraserButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(toolbar->eraserButton()->isActive());
    toolbar->widthButtons()[1]->click(); // width 4 ends erasing
    // Erasing is switched on again after width 4 was picked. The initial width marks no button
    // anyway, so only with an offered width does the check below show that the eraser removes the
    // mark.
    toolbar->eraserButton()->click();
    QCoreApplication::processEvents();
    for (PenSwatch* swatch : toolbar->swatches())
        EXPECT_FALSE(swatch->isMarked());
    for (WidthButton* width : toolbar->widthButtons()) {
        EXPECT_FALSE(width->isMarked());
        EXPECT_EQ(width->dotColor(), kPenWidthErasing);
    }

    // Picking a colour ends erasing as picking a width does. Width 4 was kept meanwhile, so its
    // button is marked again, and the dots take the new colour.
    toolbar->swatches()[2]->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.ink().eraser());
    EXPECT_TRUE(toolbar->swatches()[2]->isMarked());
    EXPECT_FALSE(toolbar->swatches()[0]->isMarked());
    EXPECT_TRUE(toolbar->widthButtons()[1]->isMarked());
    EXPECT_EQ(toolbar->widthButtons()[0]->dotColor(), toolbar->swatches()[2]->color());

    // The highlighter is a tool switch on the bar; its strokes are four times as wide.
    toolbar->toolButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(toolbar->toolButton()->toolTip(), QStringLiteral("Highlighter"));
    canvas::InkInput* input = page->canvasArea()->inkInput();
    // A press and release without a move still makes a stroke, of a single point.
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(input->width() / 2, input->height() - 150));
    ASSERT_EQ(state.currentPage()->inkStrokes.size(), 1u);
    const InkStroke& made = state.currentPage()->inkStrokes[0];
    // The pen width is still 4 from the click above, and 4 times 4 is 16.
    EXPECT_EQ(made.width, 16);
    EXPECT_TRUE(made.highlight);
    EXPECT_EQ(made.points.size(), 1u);
}

TEST_F(InkControlsTest, AHandwrittenPageKeepsThePenBarAndOffersATextbox)
{
    auto page = open();
    NotesEditorState& state = page->state();
    InkActionColumn* actions = page->inkActions();
    // Pen mode is switched on first so that the check below shows the handwriting switch turning
    // it off.
    actions->penButton()->click();
    actions->handwritingButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.ink().currentPageHandwritten());
    EXPECT_FALSE(state.ink().penMode());
    // The bar stays although pen mode is off, because the page is handwritten; "Done" is hidden,
    // as there is no pen mode to end.
    EXPECT_TRUE(page->penToolbar()->isVisible());
    EXPECT_FALSE(page->penToolbar()->doneButton()->isVisible());
    EXPECT_EQ(actions->handwritingButton()->toolTip(), QStringLiteral("Switch to typed mode"));
    EXPECT_EQ(actions->penButton()->toolTip(), QStringLiteral("Add textbox"));

    // Writing works without pen mode on the squared paper.
    drawStroke(*page);
    EXPECT_EQ(state.currentPage()->inkStrokes.size(), 1u);
    const std::size_t blocks = state.currentPage()->nodes.size();
    // The same button as at the start, now in its textbox role: the page gains one node and pen
    // mode stays off.
    actions->penButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(state.currentPage()->nodes.size(), blocks + 1);
    EXPECT_FALSE(state.ink().penMode());

    actions->handwritingButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.ink().currentPageHandwritten());
    EXPECT_FALSE(page->penToolbar()->isVisible());
    EXPECT_EQ(actions->penButton()->toolTip(), QStringLiteral("Pen / draw"));
}

TEST_F(InkControlsTest, AHandwrittenPageShowsThePenInspectorInTheInspectorsPlace)
{
    auto page = open(1400);
    NotesEditorState& state = page->state();
    page->inkActions()->handwritingButton()->click();
    // Chosen before the panel was ever shown: its first showing tells it.
    state.ink().setPenColor(EditorInk::penColors()[2]);
    page->editorToolbar()->button(QStringLiteral("inspector"))->click();
    QCoreApplication::processEvents();
    PenInspector* pen = page->penInspector();
    ASSERT_TRUE(page->inspectorShown());
    EXPECT_TRUE(pen->isVisible());
    EXPECT_FALSE(page->inspector()->isVisible());
    // Asking for the swatches would build the body if it were absent. It is made while the panel
    // is being shown, so its widgets may turn visible only after further events, hence the wait.
    ASSERT_TRUE(runUntil([&] { return pen->swatches()[2]->isVisible(); }));
    EXPECT_TRUE(pen->swatches()[2]->isMarked());
    EXPECT_FALSE(pen->swatches()[0]->isMarked());
    EXPECT_TRUE(pen->eraserButton()->isVisible());

    pen->eraserButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(pen->eraserButton()->text(), QStringLiteral("Eraser on"));
    EXPECT_FALSE(pen->swatches()[0]->isMarked());
    // One click has two effects: the eraser goes off and the fourth colour becomes the pen's.
    pen->swatches()[3]->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.ink().eraser());
    EXPECT_EQ(state.ink().penColor(), EditorInk::penColors()[3]);
    EXPECT_TRUE(pen->swatches()[3]->isMarked());
    // The toolbar shows the same choice.
    EXPECT_TRUE(page->penToolbar()->swatches()[3]->isMarked());

    // Pinning docks it beside the canvas and back.
    const bool pinned = pen->pinButton()->property("pinned").toBool();
    pen->pinButton()->click();
    QCoreApplication::processEvents();
    // Compared with the value read before the click, so the test does not depend on whether the
    // panel starts out pinned.
    EXPECT_NE(pen->pinButton()->property("pinned").toBool(), pinned);
    EXPECT_TRUE(pen->isVisible());

    // Back on a typed page the text inspector returns in its place.
    page->inkActions()->handwritingButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pen->isVisible());
    EXPECT_TRUE(page->inspector()->isVisible());
    // Switches to handwriting once more, so that the close button pressed next belongs to the pen
    // inspector.
    page->inkActions()->handwritingButton()->click();
    QCoreApplication::processEvents();
    pen->closeButton()->click();
    QCoreApplication::processEvents();
    // Closing ends the showing of the inspector as a whole, not just of the pen's panel.
    EXPECT_FALSE(page->inspectorShown());
    EXPECT_FALSE(pen->isVisible());
}

} // namespace
} // namespace tavora::notes
