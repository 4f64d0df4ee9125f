/*
 * Drives find in document and symbol insertion through a NotesEditorState working on documents in
 * a temporary directory. The fixture stores the given pages in a library and starts an editor on
 * them; the tests then act through find() and symbols(), or report typing, focus and selection as
 * a view would. Results are read from signal spies, the match list and the text of the blocks.
 * Block ids follow from position, such as "p2-b1" for the second block of the third page, so
 * expectations can name them outright. The clock is a fake one, so delayed work is brought on by
 * advancing it.
 */
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::editor_find_test {
namespace {

using namespace tavora::test;

const Attribution kBoldA = NamedAttribution{kBold};

// The paragraph's id is the block's id plus "-p", which is how the tests below write out the node
// ids in their selections.
BlockNode textBlock(const QString& id, const AttributedText& text)
{
    return BlockNode(id,
                     std::make_unique<TextContent>(
                         id + "-data", std::vector<DocNode>{DocNode::paragraph(id + "-p", text)},
                         TextContent::Style{}),
                     BlockType::text);
}

// Pages "p0".."p<n-1>"; each page's blocks are "<page>-b<i>" with the given texts.
DocumentPages pagesOf(const QList<QStringList>& texts)
{
    DocumentPages pages;
    for (int p = 0; p < texts.size(); ++p) {
        std::vector<BlockNode> nodes;
        for (int b = 0; b < texts[p].size(); ++b)
            nodes.push_back(
                textBlock(QStringLiteral("p%1-b%2").arg(p).arg(b), AttributedText(texts[p][b])));
        pages.emplace_back(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p),
                           std::move(nodes));
    }
    return pages;
}

class NotesEditorFindTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // The document is created in the library first and then opened by its id, so the editor works
    // on loaded pages rather than on the ones passed in. Waiting for start() means the pages are
    // there when a test begins.
    std::unique_ptr<NotesEditorState> openWith(DocumentPages pages)
    {
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        auto state =
            std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, made.id);
        await(state->start());
        return state;
    }
    // Types into a text block as its view would: the model changes, then the canvas reports.
    static void type(NotesEditorState& state, const QString& blockId, const QString& plain)
    {
        BlockNode* block = state.findBlockById(blockId);
        ASSERT_NE(block, nullptr);
        // Both steps are needed: setText alone changes the model without a report, and the report
        // is what tells the editor that its matches may be outdated.
        TextContent::of(*block)->setText(plain);
        state.onBlockTextChanged(blockId, plain);
    }
    // Returns a reference into the state's current page, so it has to be fetched again after an
    // edit that replaces the node. Only the block's first node is looked at.
    static const AttributedText& runsOf(const NotesEditorState& state, const QString& blockId)
    {
        for (const BlockNode& node : state.currentPage()->nodes)
            if (node.id == blockId)
                return TextContent::of(node)->document.nodes().front().text;
        // Static, so the returned reference stays valid on failure. ADD_FAILURE is used because
        // the fatal ASSERT macros cannot be used in a function that returns a value.
        static const AttributedText none;
        ADD_FAILURE() << "no block " << blockId.toStdString();
        return none;
    }

    // Declaration order matters: docs is built from dir, and library and settings take the hub,
    // clock and path declared above them. Destruction runs the other way, so the directory goes
    // last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

TEST_F(NotesEditorFindTest, AWordOnALaterPageIsShownAndSelected)
{
    auto state = openWith(pagesOf({{"intro"}, {"nothing"}, {"first", "the Mitochondria here"}}));
    ASSERT_EQ(state->currentPageIndex(), 0);
    // Both spies are in place before the search, because running a query already reveals its first
    // match.
    QSignalSpy scrolled(state.get(), &NotesEditorState::scrollToBlockRequested);
    QSignalSpy selected(&state->find(), &EditorFind::matchSelected);

    state->find().open();
    ASSERT_TRUE(state->find().isOpen());
    // The case differs from the text and a blank trails the word, yet the match is expected.
    state->find().run(QStringLiteral("mitochondria "));

    ASSERT_EQ(state->find().matches().size(), 1u);
    EXPECT_EQ(state->currentPageIndex(), 2);
    EXPECT_EQ(state->activeBlockId().value_or(QString()), "p2-b1");
    ASSERT_EQ(scrolled.size(), 1);
    EXPECT_EQ(scrolled[0][0].toString(), "p2-b1");
    ASSERT_EQ(selected.size(), 1);
    // The word starts after "the " at 4 and has 12 letters, so it ends at 16; the trailing blank
    // of the query adds nothing to the length.
    EXPECT_EQ(selected[0][0].value<TextSelection>(),
              (TextSelection{"p2-b1", "p2-b1-p", 4, "p2-b1-p", 16}));

    // Closed and opened again: the query as typed, searched afresh.
    state->find().close();
    EXPECT_FALSE(state->find().isOpen());
    state->find().open();
    // The blank is still there: what was typed is kept, not a trimmed form.
    EXPECT_EQ(state->find().query(), "mitochondria ");
    EXPECT_EQ(state->find().matches().size(), 1u);
}

TEST_F(NotesEditorFindTest, StepsWrapAndEmptyResultsStayPut)
{
    auto state = openWith(pagesOf({{"cell one", "x"}, {"cell two"}, {"cell three"}}));
    state->find().open();
    state->find().run(QStringLiteral("CELL"));
    ASSERT_EQ(state->find().matches().size(), 3u);
    // The search starts at index 0 of three matches, so one step back wraps to 2, and the step
    // forward after it wraps to 0 again.
    state->find().previous();
    EXPECT_EQ(state->find().index(), 2);
    EXPECT_EQ(state->currentPageIndex(), 2);
    state->find().next();
    EXPECT_EQ(state->find().index(), 0);
    EXPECT_EQ(state->currentPageIndex(), 0);

    // Blanks alone count as nothing to find, and stepping through an empty list must leave the
    // page where it is.
    state->find().run(QStringLiteral("   "));
    EXPECT_TRUE(state->find().matches().empty());
    state->find().next();
    EXPECT_EQ(state->currentPageIndex(), 0);
}

TEST_F(NotesEditorFindTest, FindDoesNotOpenOverTheGallery)
{
    auto state = openWith(pagesOf({{"a"}}));
    state->setGalleryShown(true);
    state->find().open();
    EXPECT_FALSE(state->find().isOpen());
}

TEST_F(NotesEditorFindTest, EditsWhileShownNeverLeadIntoAnotherBlock)
{
    auto state = openWith(pagesOf({{"cell a", "cell b", "cell c"}}));
    state->find().open();
    state->find().run(QStringLiteral("cell"));
    // Running the query has already selected the match in b0, so one step leads to b1.
    state->find().next(); // b1
    ASSERT_EQ(state->activeBlockId().value_or(QString()), "p0-b1");

    // The word moves inside the current block: the selection follows it.
    type(*state, "p0-b1", QStringLiteral("big cell b"));
    // Created after the earlier steps, so the single signal expected comes from the reveal alone.
    QSignalSpy selected(&state->find(), &EditorFind::matchSelected);
    state->find().revealCurrentMatch();
    ASSERT_EQ(selected.size(), 1);
    // In "big cell b" the word starts at 4 instead of 0; the old offset would have selected "big
    // ".
    EXPECT_EQ(selected[0][0].value<TextSelection>().baseOffset, 4);

    // The next block loses the word: stepping skips it instead of selecting old offsets.
    type(*state, "p0-b2", QStringLiteral("gone"));
    // From b1 the next match would have been in b2, which no longer has the word, so the step
    // wraps to b0 and two matches are left.
    state->find().next();
    EXPECT_EQ(state->activeBlockId().value_or(QString()), "p0-b0");
    EXPECT_EQ(state->find().matches().size(), 2u);

    // While the bar is open the count follows typing after a short pause.
    type(*state, "p0-b2", QStringLiteral("cell again"));
    // Still two, as the delayed refresh has not run; advancing the clock by the full delay brings
    // the third.
    EXPECT_EQ(state->find().matches().size(), 2u);
    clock.advance(EditorFind::kRefreshDelay);
    EXPECT_EQ(state->find().matches().size(), 3u);
    EXPECT_EQ(state->activeBlockId().value_or(QString()), "p0-b0"); // no jump of its own
}

TEST_F(NotesEditorFindTest, UndoReplacingThePagesRefreshesTheMatches)
{
    auto state = openWith(pagesOf({{"cell a", "plain"}}));
    type(*state, "p0-b1", QStringLiteral("cell b"));
    clock.advance(NotesEditorState::kAutosaveDelay);
    // The typed text is saved before the search and the undo, so the undo does not run into a save
    // still under way.
    ASSERT_TRUE(runUntil([&] { return !state->isSaving(); }));
    state->find().open();
    state->find().run(QStringLiteral("cell"));
    ASSERT_EQ(state->find().matches().size(), 2u);
    state->triggerUndo();
    // Confirms that the undo took the typed word back; otherwise the match count below would prove
    // nothing.
    ASSERT_EQ(TextContent::of(state->pages()[0].nodes[1])->plainText(), "plain");
    state->find().next();
    // The list held two matches from before the undo. Stepping has to search the restored pages,
    // where only b0 contains the word.
    EXPECT_EQ(state->find().matches().size(), 1u);
    EXPECT_EQ(state->activeBlockId().value_or(QString()), "p0-b0");
}

TEST_F(NotesEditorFindTest, SymbolsGoInAtTheCaretUnstyled)
{
    struct Case {
        const char* name;
        // Base and extent are kept apart because the direction of a range decides where the symbol
        // goes; no value means that no selection is reported at all.
        std::optional<std::pair<int, int>> selection; // base, extent
        bool pendingBold = false;
        QString text;
        int caret;
    };
    // The caret is the extent plus the symbol's one unit: 4 gives 5, and 1 gives 2. Without a
    // selection the end of the six letters counts, which gives 7.
    const std::vector<Case> cases = {
        {"caret after the third of six", std::pair{3, 3}, false, "abcαdef", 4},
        {"range from left to right: after its end", std::pair{1, 4}, false, "abcdαef", 5},
        {"range from right to left: before its start", std::pair{4, 1}, false, "aαbcdef", 2},
        {"no selection: at the end", std::nullopt, false, "abcdefα", 7},
        {"bold pending is not applied", std::pair{6, 6}, true, "abcdefα", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own document and editor, so no text, selection or pending style
        // carries over.
        auto state = openWith(pagesOf({{"abcdef"}}));
        state->onBlockFocused("p0-b0");
        ASSERT_TRUE(state->activeText());
        if (c.selection)
            state->onSelectionChanged(
                {"p0-b0", "p0-b0-p", c.selection->first, "p0-b0-p", c.selection->second});
        if (c.pendingBold)
            state->formatting().toggleBold();
        QSignalSpy restored(state.get(), &NotesEditorState::selectionRestoreRequested);
        state->symbols().insertIntoActiveText(QStringLiteral("α"));
        // Fetched after the insertion, which replaces the paragraph node.
        const AttributedText& runs = runsOf(*state, "p0-b0");
        EXPECT_EQ(runs.text(), c.text);
        EXPECT_TRUE(runs.spans().empty());
        const TextSelection caret{"p0-b0", "p0-b0-p", c.caret, "p0-b0-p", c.caret};
        EXPECT_EQ(state->savedSelection(), caret);
        ASSERT_FALSE(restored.isEmpty());
        // Only the last request is compared, so earlier ones do not disturb the check.
        EXPECT_EQ(restored.last()[0].value<TextSelection>(), caret);
        EXPECT_TRUE(state->hasPendingAutosave());
    }
}

TEST_F(NotesEditorFindTest, ASymbolInsideABoldWordCutsTheBoldAroundIt)
{
    AttributedText bold(QStringLiteral("word"));
    // The end is inclusive, so 0 to 3 covers all four letters.
    bold.addAttribution(kBoldA, 0, 3);
    DocumentPages pages;
    std::vector<BlockNode> nodes;
    nodes.push_back(textBlock("b", bold));
    pages.emplace_back("pg", "Page", std::move(nodes));
    auto state = openWith(std::move(pages));
    state->onBlockFocused("b");
    state->onSelectionChanged({"b", "b-p", 2, "b-p", 2});
    state->symbols().insertIntoActiveText(QStringLiteral("·"));
    const AttributedText& runs = runsOf(*state, "b");
    EXPECT_EQ(runs.text(), "wo·rd");
    EXPECT_TRUE(runs.hasAttributionAt(1, kBoldA));
    // The bold is split into 0..1 and 3..4, which leaves the symbol at 2 plain while the letters
    // on both sides stay bold.
    EXPECT_FALSE(runs.hasAttributionAt(2, kBoldA));
    EXPECT_TRUE(runs.hasAttributionAt(3, kBoldA));
    // The change is stored like any edit.
    clock.advance(NotesEditorState::kAutosaveDelay);
    // Waits for both: no save running and nothing left unsaved.
    ASSERT_TRUE(runUntil([&] { return !state->isSaving() && !state->isDirty(); }));
}

TEST_F(NotesEditorFindTest, WithoutAnActiveTextBlockNothingIsInserted)
{
    DocumentPages pages = pagesOf({{"abc"}});
    pages[0].nodes.emplace_back("div", std::make_unique<DividerContent>("div-data"));
    auto state = openWith(std::move(pages));
    // With the divider focused there is no active text, although the page does hold a text block.
    state->onBlockFocused("div");
    QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);
    state->symbols().insertIntoActiveText(QStringLiteral("π"));
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0][0].toString(), "Tap where you want the symbol, then pick one.");
    // The hint is the whole effect: the text block is not used as a fallback, no block is added
    // and no save is scheduled.
    EXPECT_EQ(runsOf(*state, "p0-b0").text(), "abc");
    EXPECT_EQ(state->currentPage()->nodes.size(), 2u);
    EXPECT_FALSE(state->hasPendingAutosave());
}

TEST_F(NotesEditorFindTest, OpeningThePaletteGivesTheSymbolsAPlace)
{
    DocumentPages pages = pagesOf({{"abc"}});
    pages[0].nodes.emplace_back("div", std::make_unique<DividerContent>("div-data"));
    auto state = openWith(std::move(pages));
    state->onBlockFocused("div");
    QSignalSpy tour(state.get(), &NotesEditorState::tutorialEvent);
    state->symbols().toggle();
    EXPECT_TRUE(state->symbols().shown());
    ASSERT_TRUE(state->activeText());
    // The page had the text and the divider; opening the palette adds the third block, since a
    // divider cannot take text.
    EXPECT_EQ(state->currentPage()->nodes.size(), 3u); // a new text block after the divider
    ASSERT_FALSE(tour.isEmpty());
    EXPECT_EQ(tour.last()[0].toString(), "symbolPaletteOpened");

    state->symbols().insertIntoActiveText(QStringLiteral("∑"));
    state->symbols().insertIntoActiveText(QStringLiteral("∑"));
    // Both symbols land in the one new block, so the second insertion neither replaces the first
    // nor starts another block.
    EXPECT_EQ(state->activeText()->plainText(), "∑∑");
    EXPECT_TRUE(state->symbols().shown()); // inserting leaves it open

    state->symbols().setOffset({40, 50});
    state->symbols().toggle();
    EXPECT_FALSE(state->symbols().shown());
    state->symbols().toggle();
    // The offset set before closing survives the palette being hidden and shown again.
    EXPECT_EQ(state->symbols().offset(), (Point{40, 50})); // where it was left
}

TEST_F(NotesEditorFindTest, ShowingTheKeyboardFocusesATextBlock)
{
    DocumentPages pages = pagesOf({{"abc"}});
    pages[0].nodes.emplace_back("div", std::make_unique<DividerContent>("div-data"));
    auto state = openWith(std::move(pages));
    // Starting from the divider means that a text block has to be made active before there is
    // anything to focus.
    state->onBlockFocused("div");
    QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
    state->symbols().showKeyboardForActiveText();
    ASSERT_TRUE(state->activeText());
    ASSERT_FALSE(focus.isEmpty());
    // The focus request must name the block that is active now, not the divider focused before.
    EXPECT_EQ(focus.last()[0].toString(), *state->activeBlockId());
}

} // namespace
} // namespace tavora::notes::editor_find_test
