/*
 * Tests the ink tools against a real document library in a temporary folder, with a fake clock
 * driving the autosave. A test builds one page, stores it as a document and opens an editor on it;
 * after a change it moves the clock on and reads the document back through the library. Tool
 * settings are checked in memory only, and the last test sends pages straight through the encoder
 * and decoder without an editor.
 */
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

DocumentPages inkPages(std::vector<InkStroke> strokes, bool handwritten = false)
{
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"));
    pages.back().inkStrokes = std::move(strokes);
    pages.back().handwritten = handwritten;
    return pages;
}

// The comparisons with this stroke are exact, so a save that rounded 1.5 or 40.25 to whole numbers
// would fail them.
const InkStroke kStroke{{{1.5, 2}, {30, 40.25}}, 0xFF2563EBu, 4, false};

class NotesEditorInkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Stores the pages as a new document and returns an editor on it once its start has finished.
    // It also sets id, so stored() reads the document opened last.
    std::unique_ptr<NotesEditorState> openWith(DocumentPages pages)
    {
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        id = made.id;
        auto state =
            std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, made.id);
        await(state->start());
        return state;
    }
    // Needs openWith first, for the id. A failed load gives an empty list instead of an error.
    DocumentPages stored()
    {
        auto pages = await(library.load(std::nullopt, id));
        return pages ? std::move(*pages) : DocumentPages{};
    }
    void autosave(NotesEditorState& state)
    {
        // Moving the clock by the full delay makes a waiting autosave due; the event loop then
        // runs until the save is over. A timeout marks the test as failed but ends only this
        // helper, so the calling test goes on.
        clock.advance(EditorDocument::kAutosaveDelay);
        ASSERT_TRUE(runUntil([&] { return !state.document().isSaving(); }));
    }

    // The order of these members matters. docs is built from dir, and library and settings take
    // clock and docs, so each must be declared after what it uses. Destruction runs backwards,
    // which removes the temporary folder only after the library and settings are gone.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    QString id;
};

TEST_F(NotesEditorInkTest, PenSettingsKeepDrawingErasingAndMovingApart)
{
    auto state = openWith(inkPages({kStroke}));
    EXPECT_FALSE(state->ink().penMode());
    EXPECT_EQ(state->ink().penWidth(), 3);
    EXPECT_EQ(state->ink().penColor(), 0xFF1A1A1Au);
    EXPECT_FALSE(state->ink().penWidths().contains(state->ink().penWidth()));
    QSignalSpy tour(state.get(), &NotesEditorState::tutorialEvent);

    state->ink().toggleMoveInk();
    state->ink().togglePenMode(); // drawing on ends moving
    EXPECT_TRUE(state->ink().penMode());
    EXPECT_FALSE(state->ink().moveInk());
    // One event, not two, because toggleMoveInk sends none.
    ASSERT_EQ(tour.count(), 1);
    EXPECT_EQ(tour.at(0).at(0).toString(), QStringLiteral("drawingToggled"));

    // Colour, width and the highlighter each end erasing.
    const std::vector<std::function<void()>> endsErasing{
        [&] { state->ink().setPenColor(0xFFDC2626u); },
        [&] { state->ink().setPenWidth(7); },
        [&] { state->ink().toggleHighlighter(); },
    };
    // Each round needs the eraser off at its start, which the round before has just checked. The
    // highlighter must be off as well, since toggling it ends erasing only on the way on.
    for (const auto& act : endsErasing) {
        if (state->ink().highlighter())
            state->ink().toggleHighlighter();
        state->ink().toggleEraser();
        ASSERT_TRUE(state->ink().eraser());
        act();
        EXPECT_FALSE(state->ink().eraser());
    }
    EXPECT_EQ(state->ink().penColor(), 0xFFDC2626u);
    EXPECT_EQ(state->ink().penWidth(), 7);
    // Turning the highlighter off leaves the eraser alone.
    state->ink().toggleEraser();
    // The highlighter is still on from the last round of the loop, so this call turns it off.
    state->ink().toggleHighlighter();
    EXPECT_TRUE(state->ink().eraser());
    // A width that is no number is refused.
    state->ink().setPenWidth(std::numeric_limits<double>::quiet_NaN());
    state->ink().setPenWidth(-1);
    EXPECT_EQ(state->ink().penWidth(), 7);
    EXPECT_TRUE(state->ink().eraser());

    // Drawing off ends erasing; moving on ends drawing and erasing.
    state->ink().togglePenMode();
    // Pen mode has been on since the start of the test, so this toggle was the way off.
    EXPECT_FALSE(state->ink().eraser());
    state->ink().togglePenMode();
    state->ink().toggleEraser();
    state->ink().toggleMoveInk();
    EXPECT_TRUE(state->ink().moveInk());
    EXPECT_FALSE(state->ink().penMode());
    EXPECT_FALSE(state->ink().eraser());
    state->ink().togglePenMode();
    state->ink().toggleEraser();
    state->ink().finishPen();
    EXPECT_FALSE(state->ink().penMode());
    EXPECT_FALSE(state->ink().eraser());
    // None of this is part of the document.
    EXPECT_FALSE(state->document().isDirty());
}

TEST_F(NotesEditorInkTest, ClearingInkEmptiesThePageAtOnceAndOnlyWhenThereIsInk)
{
    auto state = openWith(inkPages({}));
    state->ink().clearInk();
    EXPECT_FALSE(state->document().isDirty());
    EXPECT_FALSE(state->document().hasPendingAutosave());
    // The first editor is destroyed before the second document is created and opened.
    state.reset();

    state = openWith(inkPages({kStroke, kStroke, kStroke}));
    EXPECT_TRUE(state->ink().currentPageHasInk());
    state->ink().clearInk();
    EXPECT_FALSE(state->ink().currentPageHasInk());
    autosave(*state);
    EXPECT_TRUE(stored().at(0).inkStrokes.empty());
    // Cleared ink comes back with undo.
    state->document().triggerUndo();
    EXPECT_EQ(state->currentPage()->inkStrokes.size(), 3u);
}

TEST_F(NotesEditorInkTest, HandwrittenPagesTurnThePenOffOnlyOnTheWayIn)
{
    auto state = openWith(inkPages({}));
    QSignalSpy tour(state.get(), &NotesEditorState::tutorialEvent);
    state->ink().togglePenMode();
    state->ink().toggleHandwritten();
    EXPECT_TRUE(state->ink().currentPageHandwritten());
    EXPECT_FALSE(state->ink().penMode());
    autosave(*state);
    EXPECT_TRUE(stored().at(0).handwritten);

    // A handwritten page doesn't block the pen: it can be turned on again, and leaving handwritten
    // mode then keeps it on.
    state->ink().togglePenMode();
    state->ink().toggleHandwritten();
    EXPECT_FALSE(state->ink().currentPageHandwritten());
    EXPECT_TRUE(state->ink().penMode());
    autosave(*state);
    EXPECT_FALSE(stored().at(0).handwritten);
    // Two pen toggles and two handwritten toggles send one event each. The pen going off inside
    // toggleHandwritten adds none.
    EXPECT_EQ(tour.count(), 4);
}

TEST_F(NotesEditorInkTest, InkChangesAreUndoableAndSaved)
{
    auto state = openWith(inkPages({}));
    // The canvas changes the strokes in place, as the screen lets it, then reports.
    DocumentPageData* page = state->pageForEditing();
    ASSERT_NE(page, nullptr);
    page->inkStrokes.push_back(kStroke);
    state->ink().onInkChanged();
    EXPECT_TRUE(state->document().canUndo());
    autosave(*state);
    const DocumentPages saved = stored();
    ASSERT_EQ(saved.at(0).inkStrokes.size(), 1u);
    EXPECT_EQ(saved.at(0).inkStrokes[0], kStroke);

    // The history has now seen an empty page and kStroke, and gets the stroke starting at (9, 9)
    // next. The first undo must give back (1.5, 2), which works only if the recorded state has its
    // own copy of the strokes that this write can't reach. The second undo gives the empty page,
    // and the redo brings one stroke back.
    page->inkStrokes[0].points[0] = Point{9, 9};
    state->ink().onInkChanged();
    state->document().triggerUndo();
    page = nullptr; // undo puts new pages in place
    ASSERT_EQ(state->currentPage()->inkStrokes.size(), 1u);
    EXPECT_EQ(state->currentPage()->inkStrokes[0], kStroke);
    state->document().triggerUndo();
    EXPECT_TRUE(state->currentPage()->inkStrokes.empty());
    state->document().triggerRedo();
    EXPECT_EQ(state->currentPage()->inkStrokes.size(), 1u);
}

TEST(InkCodecTest, StrokesAndHandwrittenPagesSurviveTheFile)
{
    // The strokes cover the edge cases of the format: a negative coordinate, a half-transparent
    // colour with alpha 0x80, both values of the last flag, and a stroke without points, which
    // must be kept rather than dropped.
    DocumentPages pages = inkPages({kStroke, InkStroke{{{0.125, -3}}, 0x80F59E0Bu, 12, true},
                                    InkStroke{{}, 0xFF000000u, 2, false}},
                                   true);
    const QByteArray json = PersistenceService::encode(pages);
    const auto back = PersistenceService::decode(json);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_TRUE(back->at(0).handwritten);
    EXPECT_EQ(back->at(0).inkStrokes, pages.at(0).inkStrokes);
}

} // namespace
} // namespace tavora::notes
