/*
 * Drives the editor state's formatting commands without a view, then checks the attributes left in
 * the page, the values the toolbar reads back and what reaches the library. A test builds pages,
 * stores them, opens an editor on them, focuses a block, reports a selection and runs commands.
 * Focus comes before the command because text commands act on the active block. A selection has an
 * exclusive end while attribute ranges include theirs, so selecting 0..5 styles characters 0..4.
 * Time comes from a fake clock, so a test advances it to reach an autosave.
 */
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/features/notes/model/text_styling.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// Wrapped as an Attribution once, so that it can be passed to the range helpers and compared with
// lists of pending styles.
const Attribution kBoldA = NamedAttribution{kBold};
// Colours are written as alpha, red, green, blue, one byte each; the leading FF makes them opaque.
constexpr Argb kRed = 0xFFFF0000u;
constexpr Argb kBlue = 0xFF0000FFu;
constexpr Argb kGreen = 0xFF00FF00u;

// A page "pg" of text blocks b0, b1, ... with the given texts.
DocumentPages pageWith(const QList<AttributedText>& texts)
{
    // The nodes own their content through unique_ptr, so the vector is moved into the page and not
    // copied.
    std::vector<BlockNode> nodes;
    // The ids follow the list index, and select() and focus() build the same "b0", "b1" strings. A
    // change to this pattern must be made in all three places.
    for (int i = 0; i < texts.size(); ++i)
        nodes.emplace_back(
            QStringLiteral("b%1").arg(i),
            std::make_unique<TextContent>(QStringLiteral("b%1-data").arg(i), texts[i]),
            BlockType::text);
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

// The result carries no spans, so a later spans().empty() proves that no command has styled the
// text.
AttributedText plain(const QString& text)
{
    return AttributedText(text);
}

// Gives each test a library in its own temporary folder and an editor opened on a stored document.
// The editor is built on the fixture's library, settings and clock, and it is a local of the test
// body, so it is gone before they are destroyed.
class NotesEditorFormattingTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test starts without its
    // documents folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Stores the pages first and then opens an editor on the new id, so the test works on content
    // that has been through the library. The wait on start() matters: before loading is complete
    // the editor shows seed pages that take no styles.
    std::unique_ptr<NotesEditorState> openWith(DocumentPages pages)
    {
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        // Kept for stored(), which reads the same document back, and for tests that open a second
        // editor on it.
        docId = made.id;
        auto state =
            std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, made.id);
        await(state->start());
        return state;
    }
    // Reads the document from the library and not from the editor, so a check on the result covers
    // what was written. A load that finds nothing gives an empty list, so callers that take
    // front() need a document that exists.
    DocumentPages stored()
    {
        auto pages = await(library.load(std::nullopt, docId));
        return pages ? std::move(*pages) : DocumentPages{};
    }
    // Moves the fake clock past the autosave delay and waits for the write to end. It needs an
    // edit that has scheduled a save. Being a void helper, a failed assertion leaves this function
    // but not the calling test.
    void autosave(NotesEditorState& state)
    {
        ASSERT_TRUE(state.hasPendingAutosave());
        clock.advance(NotesEditorState::kAutosaveDelay);
        ASSERT_TRUE(runUntil([&] { return !state.isSaving(); }));
    }
    // The block at this index must hold text, since the result of of() is dereferenced. The
    // reference points into the editor's current page, so fetch it again after an edit.
    static const TextContent& textOf(const NotesEditorState& state, int index)
    {
        return *TextContent::of(state.currentPage()->nodes.at(std::size_t(index)));
    }
    // Reads the first node of the block's document, which is the sole node in blocks made by
    // pageWith().
    static const AttributedText& runsOf(const NotesEditorState& state, int index)
    {
        return textOf(state, index).document.nodes().front().text;
    }
    // What the block's view reports for characters from..to (exclusive end; to < from is a
    // selection made backwards).
    static TextSelection select(const NotesEditorState& state, int index, int from, int to)
    {
        // Both ends use the same node id, so the selection never spans nodes. The offsets go in as
        // given: from 5 to 0 keeps 5 as the base and 0 as the extent.
        const QString node = textOf(state, index).document.nodes().front().id;
        return TextSelection{QStringLiteral("b%1").arg(index), node, from, node, to};
    }
    static void focus(NotesEditorState& state, int index)
    {
        state.onBlockFocused(QStringLiteral("b%1").arg(index));
    }

    // Declaration order is construction order here: docs is built from dir, and library and
    // settings from hub, clock and docs. Destruction runs the other way, so the folder is removed
    // after everything that uses it.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    QString docId;
};

// Follows one range through three commands, a save and an undo. The selection is reported once, so
// the second and third commands depend on the editor remembering it.
TEST_F(NotesEditorFormattingTest, ARangeKeepsItsStylesAcrossCommandsAndIsSavedAndUndone)
{
    auto state = openWith(pageWith({plain("Hello world")}));
    // The spy counts from its creation, so it has to exist before the first command.
    QSignalSpy restores(state.get(), &NotesEditorState::selectionRestoreRequested);
    focus(*state, 0);
    // The base is 5 and the extent 0. The commands must style characters 0..4 all the same, and
    // the restored selection must keep its backward direction.
    state->onSelectionChanged(select(*state, 0, 5, 0)); // "Hello", selected backwards
    // A toolbar button takes the focus: the view reports nothing more.
    state->formatting().toggleBold();
    state->formatting().setTextColor(kRed);
    state->formatting().toggleUnderline();

    const AttributedText& runs = runsOf(*state, 0);
    for (const Attribution& a :
         {kBoldA, Attribution(ColorAttribution{kRed}), Attribution(NamedAttribution{kUnderline})}) {
        // Characters 0..4 are "Hello" and character 5 is the space, so the pair of checks pins the
        // end of the range exactly.
        EXPECT_TRUE(coversRange(runs, a, 0, 4)) << attributionId(a).toStdString();
        EXPECT_FALSE(coversRange(runs, a, 5, 5)) << attributionId(a).toStdString();
    }
    EXPECT_TRUE(state->formatting().isBold());
    EXPECT_TRUE(state->formatting().isUnderline());
    EXPECT_FALSE(state->formatting().isItalic());
    EXPECT_EQ(state->formatting().currentTextColor(), kRed);
    // With a range to style, nothing is left waiting for the next typed text.
    EXPECT_TRUE(state->formatting().pendingStyles().empty());
    // Each command puts the same range back into the view.
    ASSERT_EQ(restores.size(), 3);
    for (const auto& args : restores)
        EXPECT_EQ(args.at(0).value<TextSelection>(), select(*state, 0, 5, 0));

    autosave(*state);
    const DocumentPages saved = stored();
    // This reference points into saved, which therefore has to be a named local that outlives the
    // checks.
    const AttributedText& savedRuns =
        TextContent::of(saved.front().nodes.front())->document.nodes().front().text;
    EXPECT_TRUE(coversRange(savedRuns, kBoldA, 0, 4));
    EXPECT_TRUE(savedRuns.hasAttributionAt(0, ColorAttribution{kRed}));

    // A single undo takes back the three commands together, as no span at all remains afterwards.
    state->triggerUndo();
    EXPECT_TRUE(runsOf(*state, 0).spans().empty());
}

// Bold is switched off when the whole range has it already; with a mixed range the command fills
// the gaps instead.
TEST_F(NotesEditorFormattingTest, ToggleOffNeedsTheWholeRangeStyled)
{
    AttributedText text(QStringLiteral("abcdefgh"));
    // Characters 0..3 are bold and the selection 2..6 covers characters 2..5, so 2 and 3 are bold
    // while 4 and 5 are not.
    text.addAttribution(kBoldA, 0, 3);
    auto state = openWith(pageWith({text}));
    focus(*state, 0);

    state->onSelectionChanged(select(*state, 0, 2, 6)); // half bold
    EXPECT_FALSE(state->formatting().isBold());
    state->formatting().toggleBold();
    // The first toggle adds bold to 4 and 5, which joins up with the old run into 0..5. Character
    // 6 lies at the exclusive end and stays plain.
    EXPECT_TRUE(coversRange(runsOf(*state, 0), kBoldA, 0, 5));
    EXPECT_FALSE(runsOf(*state, 0).hasAttributionAt(6, kBoldA));
    EXPECT_TRUE(state->formatting().isBold());

    state->formatting().toggleBold(); // now all of the range is bold: off, and only there
    // The second toggle takes bold from 2..5. Characters 0 and 1 were bold before the test touched
    // them and lie outside the range, so they keep it.
    EXPECT_TRUE(coversRange(runsOf(*state, 0), kBoldA, 0, 1));
    EXPECT_FALSE(runsOf(*state, 0).hasAttributionAt(2, kBoldA));
    EXPECT_FALSE(runsOf(*state, 0).hasAttributionAt(5, kBoldA));
    EXPECT_FALSE(state->formatting().isBold());
}

// A caret falls back to the last range selected in its own block. The test moves between two
// blocks to show that each one's range is kept apart and survives a visit to the other.
TEST_F(NotesEditorFormattingTest, ACaretFindsTheLastRangeOfItsOwnBlockOnly)
{
    auto state = openWith(pageWith({plain("first block"), plain("second")}));
    focus(*state, 0);
    state->onSelectionChanged(select(*state, 0, 0, 5));
    // The caret moves elsewhere in the same block: bold still goes to the earlier range.
    state->onSelectionChanged(select(*state, 0, 8, 8));
    state->formatting().toggleBold();
    // The range was 0..5, so characters 0..4 turn bold and character 8, next to the caret, does
    // not.
    EXPECT_TRUE(coversRange(runsOf(*state, 0), kBoldA, 0, 4));
    EXPECT_FALSE(runsOf(*state, 0).hasAttributionAt(8, kBoldA));
    EXPECT_TRUE(state->formatting().pendingStyles().empty());

    // In another block the earlier range does not count: bold is for text typed next.
    QSignalSpy pending(&state->formatting(), &EditorFormatting::pendingStylesChanged);
    // The block is focused before its caret is reported, in the order the fallback depends on: the
    // active block decides which remembered range counts.
    focus(*state, 1);
    state->onSelectionChanged(select(*state, 1, 3, 3));
    state->formatting().toggleBold();
    EXPECT_TRUE(runsOf(*state, 1).spans().empty());
    // "second" has no styles of its own to inherit, so bold is the single pending style.
    EXPECT_EQ(state->formatting().pendingStyles(), std::vector<Attribution>{kBoldA});
    ASSERT_EQ(pending.size(), 1);
    // The signal names the block whose next typed text is affected, so that the matching view can
    // take up the style.
    EXPECT_EQ(pending.front().at(0).toString(), QStringLiteral("b1"));
    state->formatting().toggleBold();
    EXPECT_TRUE(state->formatting().pendingStyles().empty());

    // Coming back to the first block, its last range is found again.
    focus(*state, 0);
    // No selection is reported after the focus. Characters 0..4 are found from memory and are bold
    // throughout, so this toggle removes it.
    state->formatting().toggleBold();
    EXPECT_FALSE(runsOf(*state, 0).hasAttributionAt(0, kBoldA));
}

// At a caret the pending styles start as those of the character before it, and commands then edit
// that list instead of the text.
TEST_F(NotesEditorFormattingTest, ACaretTypesInTheStyleBeforeItUntilItIsChanged)
{
    AttributedText text(QStringLiteral("abcdef"));
    // The caret at 3 follows character 2, the last bold one. Blue runs through 5, so both styles
    // are inherited.
    text.addAttribution(kBoldA, 0, 2);
    text.addAttribution(ColorAttribution{kBlue}, 0, 5);
    auto state = openWith(pageWith({text}));
    focus(*state, 0);
    state->onSelectionChanged(select(*state, 0, 3, 3));
    EXPECT_EQ(state->formatting().pendingStyles(),
              (std::vector<Attribution>{kBoldA, ColorAttribution{kBlue}}));
    // Bold is pending here, so the toggle drops it from the list and leaves blue. Characters 0..2
    // stay bold in the text.
    state->formatting().toggleBold();
    EXPECT_EQ(state->formatting().pendingStyles(),
              std::vector<Attribution>{ColorAttribution{kBlue}});
    // The view putting the caret back where it was keeps the choice.
    state->onSelectionChanged(select(*state, 0, 3, 3));
    EXPECT_EQ(state->formatting().pendingStyles(),
              std::vector<Attribution>{ColorAttribution{kBlue}});

    // Without a range, a colour replaces every pending colour.
    state->formatting().setPendingStyle(ColorAttribution{kGreen});
    state->formatting().setTextColor(kRed);
    int colours = 0;
    // The comparison yields 0 or 1, so the sum is the number of colours in the list. One colour
    // could still be a stale one, hence the search for red afterwards.
    for (const Attribution& a : state->formatting().pendingStyles())
        colours += std::holds_alternative<ColorAttribution>(a);
    EXPECT_EQ(colours, 1);
    EXPECT_NE(std::find(state->formatting().pendingStyles().begin(),
                        state->formatting().pendingStyles().end(),
                        Attribution(ColorAttribution{kRed})),
              state->formatting().pendingStyles().end());
    EXPECT_EQ(state->formatting().currentTextColor(), kRed);
    // Compared with the local copy the document was made from, spans included. Pending styles are
    // not document content, so no save is due either.
    EXPECT_EQ(runsOf(*state, 0), text); // the text itself is untouched
    EXPECT_FALSE(state->hasPendingAutosave());
}

// A command that sets a value must replace the old values inside the range and cut the runs that
// stick out of it, not remove them.
TEST_F(NotesEditorFormattingTest, ReplacingStylesTouchesOnlyTheRange)
{
    AttributedText text(QStringLiteral("abcdefgh"));
    text.addAttribution(ColorAttribution{kRed}, 0, 3);
    text.addAttribution(ColorAttribution{kBlue}, 4, 7);
    text.addAttribution(HighlightAttribution{kGreen}, 0, 7);
    auto state = openWith(pageWith({text}));
    focus(*state, 0);
    state->onSelectionChanged(select(*state, 0, 2, 6));
    // The selection covers characters 2..5: 2 and 3 are red, 4 and 5 blue. With no single colour
    // the toolbar shows none, whereas the one highlight is reported.
    EXPECT_EQ(state->formatting().currentTextColor(), std::nullopt); // two colours under the range
    EXPECT_EQ(state->formatting().currentHighlight(), kGreen);

    state->formatting().setTextColor(kGreen);
    // An empty value removes the highlight from the range.
    state->formatting().setHighlight(std::nullopt);
    state->formatting().setFontFamily(QStringLiteral("Georgia"));
    const AttributedText& runs = runsOf(*state, 0);
    // The default-constructed attribute serves to name the kind; the result lists the values of
    // that kind found in 2..5. Red and blue must be gone there, or the list would hold more than
    // green.
    EXPECT_EQ(attributionsOfKind(runs, ColorAttribution{}, 2, 5),
              std::vector<Attribution>{ColorAttribution{kGreen}});
    // Red shrinks from 0..3 to 0..1 and blue from 4..7 to 6..7, the parts outside the range.
    EXPECT_TRUE(coversRange(runs, ColorAttribution{kRed}, 0, 1));
    EXPECT_TRUE(coversRange(runs, ColorAttribution{kBlue}, 6, 7));
    EXPECT_TRUE(attributionsOfKind(runs, HighlightAttribution{}, 2, 5).empty());
    EXPECT_TRUE(coversRange(runs, HighlightAttribution{kGreen}, 0, 1));
    EXPECT_TRUE(coversRange(runs, HighlightAttribution{kGreen}, 6, 7));
    EXPECT_TRUE(coversRange(runs, FontFamilyAttribution{QStringLiteral("Georgia")}, 2, 5));
    EXPECT_EQ(state->formatting().currentFontFamily(), QStringLiteral("Georgia"));
    EXPECT_EQ(state->formatting().currentHighlight(), std::nullopt);
}

// Unlike bold and text colour, highlight and font family have no pending form: with a caret and no
// earlier range they leave everything as it was.
TEST_F(NotesEditorFormattingTest, WithoutARangeHighlightAndFamilyDoNothing)
{
    auto state = openWith(pageWith({plain("abc")}));
    focus(*state, 0);
    state->onSelectionChanged(select(*state, 0, 1, 1));
    // Taken after the caret is reported, so that a difference later could come from the three
    // commands alone.
    const int generation = state->generation();
    state->formatting().setHighlight(kGreen);
    state->formatting().setHighlight(std::nullopt);
    state->formatting().setFontFamily(QStringLiteral("Monaco"));
    EXPECT_TRUE(runsOf(*state, 0).spans().empty());
    EXPECT_FALSE(state->hasPendingAutosave());
    EXPECT_EQ(state->formatting().currentHighlight(), std::nullopt);
    EXPECT_EQ(state->formatting().currentFontFamily(), std::nullopt);
    EXPECT_EQ(state->generation(), generation);
}

// With a caret and no earlier range, size, line height and alignment belong to the block. They
// change its fields and add no spans to the text.
TEST_F(NotesEditorFormattingTest, BlockWideSizesStepWithinBoundsAndAreSaved)
{
    auto state = openWith(pageWith({plain("abc")}));
    focus(*state, 0);
    state->onSelectionChanged(select(*state, 0, 1, 1));
    state->formatting().setFontSize(18);
    EXPECT_EQ(textOf(*state, 0).fontSize, 18);
    // The toolbar's size tells of a range, so a size given to the whole block leaves it empty.
    EXPECT_EQ(state->formatting().currentFontSize(), std::nullopt);
    state->formatting().increaseFontSize();
    // One step is two points: 18 becomes 20.
    EXPECT_EQ(textOf(*state, 0).fontSize, 20);
    state->formatting().setLineHeight(1.8);
    state->formatting().setAlignment(TextAlign::center);
    EXPECT_EQ(textOf(*state, 0).lineHeight, 1.8);
    EXPECT_EQ(textOf(*state, 0).align, TextAlign::center);
    EXPECT_TRUE(runsOf(*state, 0).spans().empty());
    autosave(*state);
    const DocumentPages savedPages = stored();
    const TextContent& saved = *TextContent::of(savedPages.front().nodes.front());
    EXPECT_EQ(saved.fontSize, 20);
    EXPECT_EQ(saved.lineHeight, 1.8);
    EXPECT_EQ(saved.align, TextAlign::center);
    state->triggerUndo();
    // The undo goes back past every change made so far, to the 12 the block was created with.
    EXPECT_EQ(textOf(*state, 0).fontSize, 12);

    struct Step {
        double from;
        bool up;
        double to;
    };
    // From 9 a step down would give 7 and is held at 8; from 71 a step up would give 73 and is
    // held at 72. Starting outside the bounds, 100 ends at 72 even when stepping up, and 3 ends at
    // 8 when stepping down.
    for (const Step& step : {Step{9, false, 8}, Step{8, false, 8}, Step{71, true, 72},
                             Step{72, true, 72}, Step{100, true, 72}, Step{3, false, 8}}) {
        SCOPED_TRACE(step.from);
        // Focused anew for each step, since a size command without an active block changes
        // nothing.
        focus(*state, 0);
        state->formatting().setFontSize(step.from);
        step.up ? state->formatting().increaseFontSize() : state->formatting().decreaseFontSize();
        EXPECT_EQ(textOf(*state, 0).fontSize, step.to);
    }
    // Sizes that are not numbers never reach the block.
    for (double bad : {std::nan(""), double(INFINITY), 0.0, -4.0}) {
        state->formatting().setFontSize(bad);
        state->formatting().setLineHeight(bad);
    }
    // The last step of the table left 8, and none of the four bad values replaced it.
    EXPECT_EQ(textOf(*state, 0).fontSize, 8);
    EXPECT_EQ(textOf(*state, 0).lineHeight, 1.4); // as the undo left it
}

// With ranges the same size commands write spans and leave the block's own size alone. The second
// half checks which toolbar values survive a move to another block.
TEST_F(NotesEditorFormattingTest, RangeSizesGoToTheRangeAndTheToolbarShowsSingleValues)
{
    auto state = openWith(pageWith({plain("abcdef"), plain("other")}));
    focus(*state, 0);
    state->onSelectionChanged(select(*state, 0, 0, 3));
    state->formatting().setFontSize(20);
    state->onSelectionChanged(select(*state, 0, 3, 6));
    state->formatting().setFontSize(30);
    state->formatting().setLineHeight(2);
    // The selections 0..3 and 3..6 share offset 3 but no character: the first styles 0..2, the
    // second 3..5.
    EXPECT_TRUE(coversRange(runsOf(*state, 0), FontSizeAttribution{20}, 0, 2));
    EXPECT_TRUE(coversRange(runsOf(*state, 0), FontSizeAttribution{30}, 3, 5));
    EXPECT_EQ(textOf(*state, 0).fontSize, 12);
    EXPECT_EQ(state->formatting().currentFontSize(), 30);

    state->onSelectionChanged(select(*state, 0, 0, 6)); // two sizes: the shown size stays
    EXPECT_EQ(state->formatting().currentFontSize(), 30);
    // Characters 0 and 1 both have size 20, so the toolbar can show one value again.
    state->onSelectionChanged(select(*state, 0, 0, 2));
    EXPECT_EQ(state->formatting().currentFontSize(), 20);
    state->formatting().increaseFontSize();
    // The step starts from the range's 20, not from the block's 12 or the 30 shown earlier, and
    // gives 22.
    EXPECT_TRUE(coversRange(runsOf(*state, 0), FontSizeAttribution{22}, 0, 1));

    // These give the toolbar values to hold, without which the checks after the focus change could
    // not tell cleared from never set.
    state->formatting().setHighlight(kGreen);
    state->formatting().setFontFamily(QStringLiteral("Helvetica"));
    state->formatting().setTextColor(kRed);
    // Another text block: size, line height and colour are cleared, highlight and family stay.
    focus(*state, 1);
    EXPECT_EQ(state->formatting().currentFontSize(), std::nullopt);
    EXPECT_EQ(state->formatting().currentLineHeight(), std::nullopt);
    EXPECT_EQ(state->formatting().currentTextColor(), std::nullopt);
    EXPECT_EQ(state->formatting().currentHighlight(), kGreen);
    EXPECT_EQ(state->formatting().currentFontFamily(), QStringLiteral("Helvetica"));
    // A caret there does not read the first block's range.
    state->onSelectionChanged(select(*state, 1, 2, 2));
    // The fallback to an earlier range is limited to the caret's block, so the sizes in the first
    // block are not picked up.
    EXPECT_EQ(state->formatting().currentFontSize(), std::nullopt);
}

// For a caret, the bold flag asks whether the block's whole text is bold; for a range, whether
// every character in it is.
TEST_F(NotesEditorFormattingTest, FlagsReadTheWholeTextForACaretAndTheRangeOtherwise)
{
    AttributedText bold(QStringLiteral("all bold"));
    bold.addAttribution(kBoldA, 0, 7);
    AttributedText part(QStringLiteral("half"));
    part.addAttribution(kBoldA, 0, 1);
    auto state = openWith(pageWith({bold, plain(""), part}));
    EXPECT_FALSE(state->formatting().isBold()); // no selection yet

    struct Case {
        int block;
        int from;
        int to;
        bool isBold;
    };
    // In "half" characters 0 and 1 are bold. The caret at 1 gives false because the rest is plain,
    // 0..2 gives true, 1..3 gives false because of character 2, and 2..0 is the first range made
    // backwards. The empty block gives false, not true for want of a plain character.
    for (const Case& c : {Case{0, 3, 3, true}, Case{1, 0, 0, false}, Case{2, 1, 1, false},
                          Case{2, 0, 2, true}, Case{2, 1, 3, false}, Case{2, 2, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.block << ":" << c.from << ".." << c.to);
        focus(*state, c.block);
        state->onSelectionChanged(select(*state, c.block, c.from, c.to));
        EXPECT_EQ(state->formatting().isBold(), c.isBold);
        EXPECT_FALSE(state->formatting().isItalic());
    }
    // A selection in another block than the active one says nothing.
    focus(*state, 0);
    // The active block is bold throughout, so a true here would mean that the flag fell back to
    // its text although the selection belongs elsewhere.
    state->onSelectionChanged(select(*state, 2, 1, 3));
    EXPECT_FALSE(state->formatting().isBold());
}

// The background belongs to the page, so it must work with no active block and be written by an
// autosave.
TEST_F(NotesEditorFormattingTest, ThePageBackgroundTogglesAndIsSaved)
{
    auto state = openWith(pageWith({plain("abc")}));
    // Restoring the pages from their own encoding keeps the content and leaves no block active,
    // which the assertion then confirms.
    state->restoreSnapshot(PersistenceService::encode(state->pages()));
    ASSERT_FALSE(state->activeBlockId());
    state->formatting().setBackground(kBlue); // needs no block
    EXPECT_EQ(state->formatting().pageBackground(), kBlue);
    EXPECT_EQ(state->currentPage()->backgroundColor, kBlue);
    autosave(*state);
    EXPECT_EQ(stored().front().backgroundColor, kBlue);

    state->formatting().setBackground(kRed);
    EXPECT_EQ(state->formatting().pageBackground(), kRed);
    // Red on red clears, while red over blue a moment earlier replaced it: the command compares
    // the new colour with the present one.
    state->formatting().setBackground(kRed); // the same colour again clears it
    EXPECT_EQ(state->formatting().pageBackground(), std::nullopt);
    state->formatting().setBackground(kGreen);
    // An empty colour clears as well, whatever the background was.
    state->formatting().setBackground(std::nullopt);
    EXPECT_EQ(state->formatting().pageBackground(), std::nullopt);
    autosave(*state);
    EXPECT_EQ(stored().front().backgroundColor, std::nullopt);
}

// The same command has two results, chosen by the active block: a text block is recoloured, while
// with an image active a new text box is added.
TEST_F(NotesEditorFormattingTest, TextBoxColoursRecolourATextBlockOrInsertATextBox)
{
    DocumentPages pages = pageWith({plain("abc")});
    pages.front().nodes.emplace_back(
        QStringLiteral("img"),
        std::make_unique<ImageContent>(QStringLiteral("img-data"), QString()), BlockType::image);
    auto state = openWith(std::move(pages));
    const auto swatch = EditorFormatting::textBoxSwatches().at(1);
    EXPECT_EQ(swatch.name, QStringLiteral("Blue"));
    EXPECT_EQ(EditorFormatting::textBoxSwatches().size(), 6);

    QSignalSpy asked(&state->formatting(), &EditorFormatting::textBoxColorsRequested);
    focus(*state, 0);
    state->formatting().showTextBoxColors();
    EXPECT_TRUE(state->formatting().textBoxColorsShown());
    EXPECT_EQ(asked.size(), 1);
    state->formatting().applyTextBoxColor(swatch.fill, swatch.accent);
    EXPECT_FALSE(state->formatting().textBoxColorsShown());
    EXPECT_EQ(textOf(*state, 0).background, swatch.fill);
    EXPECT_EQ(textOf(*state, 0).accentColor, swatch.accent);
    // Still the text block and the image, so recolouring has inserted nothing.
    EXPECT_EQ(state->currentPage()->nodes.size(), 2u);
    autosave(*state);
    EXPECT_EQ(TextContent::of(stored().front().nodes.front())->accentColor, swatch.accent);

    state->onBlockFocused(QStringLiteral("img"));
    state->formatting().applyTextBoxColor(swatch.fill, swatch.accent);
    ASSERT_EQ(state->currentPage()->nodes.size(), 3u);
    // The new box is the last node on the page. It also becomes the active block, so further
    // commands go to it.
    const BlockNode& made = state->currentPage()->nodes.back();
    ASSERT_NE(TextContent::of(made), nullptr);
    EXPECT_EQ(TextContent::of(made)->background, swatch.fill);
    EXPECT_EQ(TextContent::of(made)->accentColor, swatch.accent);
    EXPECT_EQ(state->activeBlockId(), made.id);
}

// Covers two states in which commands must be ignored: no active block, and a document that is not
// loaded yet.
TEST_F(NotesEditorFormattingTest, NothingChangesWithoutAnEditableTextBlock)
{
    auto state = openWith(pageWith({plain("abc")}));
    state->restoreSnapshot(PersistenceService::encode(state->pages()));
    ASSERT_FALSE(state->activeBlockId());
    ASSERT_TRUE(runUntil([&] { return !state->isSaving(); })); // the restore's own write
    // Taken once the restore has been written, so that its save is not mistaken for an effect of
    // the commands.
    const int generation = state->generation();
    state->formatting().toggleBold();
    state->formatting().setTextColor(kRed);
    state->formatting().setFontSize(30);
    state->formatting().increaseFontSize();
    state->formatting().setAlignment(TextAlign::right);
    EXPECT_TRUE(state->formatting().pendingStyles().empty());
    EXPECT_EQ(textOf(*state, 0).fontSize, 12);
    EXPECT_EQ(textOf(*state, 0).align, TextAlign::left);
    EXPECT_FALSE(state->hasPendingAutosave());
    EXPECT_EQ(state->generation(), generation);

    // Before the document has loaded, the seed pages take no styles.
    NotesEditorState loading(library, settings, clock, std::nullopt, docId);
    // This editor was never started, so it still holds seed pages. It does have an active block,
    // which shows that the missing load is what blocks the commands.
    ASSERT_TRUE(loading.activeBlockId());
    loading.formatting().setFontSize(30);
    loading.formatting().setBackground(kRed);
    loading.formatting().applyTextBoxColor(kRed, kBlue);
    EXPECT_EQ(loading.currentPage()->backgroundColor, std::nullopt);
    EXPECT_NE(loading.activeText()->fontSize, 30);
    EXPECT_FALSE(loading.isDirty());
}

// Checks how a reported selection becomes a character range: clamped to the text, put in order,
// and refused when it does not lie in one text node that has text.
TEST_F(NotesEditorFormattingTest, ARangeMustLieInOneTextNodeWithText)
{
    DocumentPages pages;
    std::vector<DocNode> docNodes;
    docNodes.push_back(
        DocNode::paragraph(QStringLiteral("p1"), AttributedText(QStringLiteral("abc"))));
    DocNode other = DocNode::paragraph(QStringLiteral("o1"), AttributedText(QStringLiteral("xy")));
    // The node has text like the paragraphs, so its kind is the one reason for refusing it.
    other.kind = DocNode::Kind::other;
    docNodes.push_back(other);
    docNodes.push_back(DocNode::paragraph(QStringLiteral("p2")));
    std::vector<BlockNode> blocks;
    blocks.emplace_back(QStringLiteral("b0"),
                        std::make_unique<TextContent>(QStringLiteral("b0-data"),
                                                      std::move(docNodes), TextContent::Style{}),
                        BlockType::text);
    pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"), std::move(blocks));
    auto state = openWith(std::move(pages));
    focus(*state, 0);

    // The offsets are as a view reports them, with an exclusive end; range is the expected first
    // and last character, both included.
    struct Case {
        const char* name;
        QString base;
        int baseOffset;
        QString extent;
        int extentOffset;
        std::optional<std::pair<int, int>> range;
    };
    // The caret case has to come first, because after a valid range a caret would find that one
    // again. Offset 99 is held at the text's length 3, so 1..99 gives characters 1..2; offset -5
    // is held at 0, giving 0..0. The refused cases follow valid ones, so they also show that a
    // selection with two ends never falls back to an earlier range.
    const Case cases[] = {
        {"caret before any range", "p1", 1, "p1", 1, std::nullopt},
        {"forwards", "p1", 0, "p1", 2, std::pair{0, 1}},
        {"backwards", "p1", 3, "p1", 1, std::pair{1, 2}},
        {"past the text", "p1", 1, "p1", 99, std::pair{1, 2}},
        {"before the text", "p1", -5, "p1", 1, std::pair{0, 0}},
        {"two nodes", "p1", 1, "p2", 0, std::nullopt},
        {"not a text node", "o1", 0, "o1", 1, std::nullopt},
        {"empty text", "p2", 0, "p2", 1, std::nullopt},
        {"missing node", "zz", 0, "zz", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSelection selection{QStringLiteral("b0"), c.base, c.baseOffset, c.extent,
                                      c.extentOffset};
        state->onSelectionChanged(selection);
        const auto found = state->formatting().selectionForText(textOf(*state, 0));
        ASSERT_EQ(found.has_value(), c.range.has_value());
        if (found) {
            EXPECT_EQ(found->nodeId, c.base);
            EXPECT_EQ(std::pair(found->start, found->end), *c.range);
            // The selection comes back as reported, with its direction and unclamped offsets such
            // as 99; only start and end are adjusted.
            EXPECT_EQ(found->selection, selection);
        }
    }

    // A caret after a range: the range is found again, for block commands too.
    const TextSelection range{QStringLiteral("b0"), QStringLiteral("p1"), 0, QStringLiteral("p1"),
                              2};
    state->onSelectionChanged(range);
    state->onSelectionChanged(
        TextSelection{QStringLiteral("b0"), QStringLiteral("p1"), 3, QStringLiteral("p1"), 3});
    // The caret at 3 was reported last, yet both lookups return the range 0..2 before it.
    EXPECT_EQ(state->formatting().expandedSelectionFor(textOf(*state, 0)), range);
    ASSERT_TRUE(state->formatting().selectionForText(textOf(*state, 0)));
    EXPECT_EQ(state->formatting().selectionForText(textOf(*state, 0))->selection, range);
}

} // namespace
} // namespace tavora::notes
