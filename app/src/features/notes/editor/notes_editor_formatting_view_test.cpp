/*
 * Runs formatting and heading commands on a shown editor page and checks what the text view then
 * draws, selects and stores. Keys, clicks and cursors go into the view, which reports them to the
 * state; commands run on the state, and the changes come back to the view. A command may replace
 * the view or finish later in the event loop, so the tests wait for a condition and then look the
 * view up again. Many checks read the view's layout as well as the document, since either could be
 * right alone.
 */
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "../canvas/block_chrome.h"
#include "../canvas/canvas_area.h"
#include "../canvas/text_block_view.h"
#include "notes_editor_look.h"
#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/text_styling.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"
#include "text_box_sheet.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// Opens real pages over a library in a temporary folder. The members are declared in the order
// they depend on each other, with the folder first, so that it is removed last.
class FormattingViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Shows a page on a new document and returns once it is ready. The function returns a value,
    // so it can use EXPECT but not ASSERT, which needs a void function.
    std::unique_ptr<NotesEditorPage> open()
    {
        auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        auto page = std::make_unique<NotesEditorPage>(
            state, NotesEditorPage::Options{.onBack = [] {}, .createNew = true});
        page->resize(1000, 700);
        page->show();
        EXPECT_TRUE(runUntil([&] { return page->isReady(); }));
        // Handles the events queued by showing the page, so that a test starts with the layout
        // settled.
        QCoreApplication::processEvents();
        return page;
    }
    // Goes through the page's blocks and returns the first one drawn as text, or null if there is
    // none. Call it again after a command, as a rebuild can put another view in its place.
    static canvas::TextBlockView* firstText(NotesEditorPage& page)
    {
        for (canvas::BlockChrome* chrome : page.canvasArea()->chromes())
            if (auto* view = qobject_cast<canvas::TextBlockView*>(chrome->view()))
                return view;
        return nullptr;
    }
    // The weight the view lays out the character at `position` of its first line in.
    static bool shownBold(canvas::TextBlockView* view, int position)
    {
        // Fragments are stretches of text in one format, with positions counted from the start of
        // the document. Taking off the block's position makes them comparable with a place in the
        // line.
        const QTextBlock block = view->editor()->document()->firstBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = fragment.position() - block.position();
            if (position >= start && position < start + fragment.length())
                return fragment.charFormat().fontWeight() >= QFont::Bold;
        }
        // Reached when the position is past the end of the line, which counts as not bold.
        return false;
    }
    // Selects from..to in the view as the user would; the view reports it.
    static void selectInView(canvas::TextBlockView* view, int from, int to)
    {
        // Focus comes first and is waited for, so that the selection is made in the focused
        // editor, as it would be by hand.
        view->editor()->setFocus();
        ASSERT_TRUE(runUntil([&] { return view->editor()->hasFocus(); }));
        QTextCursor cursor(view->editor()->document());
        // The first call sets the anchor and the second moves the caret away from it. Equal
        // positions give a plain caret, which several tests use.
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view->editor()->setTextCursor(cursor);
    }

    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

// The whole way round: the view reports a range, loses the focus to a button, and must then show
// the bold text with the range selected and the focus back.
TEST_F(FormattingViewTest, BoldOverARangeShowsInTheViewWithTheRangeStillSelected)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Hello world"));
    selectInView(view, 0, 5);
    // The toolbar button takes the focus before it runs the command.
    view->editor()->clearFocus();
    state.formatting().toggleBold();

    // The view is looked up inside the condition, because the one held from before may have been
    // replaced by the command.
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* now = firstText(*page);
        return now && shownBold(now, 0) && now->editor()->textCursor().hasSelection();
    }));
    view = firstText(*page);
    // Character 4 is the "o" of "Hello" and 5 the space, so bold ends where the selection did.
    EXPECT_TRUE(shownBold(view, 4));
    EXPECT_FALSE(shownBold(view, 5));
    EXPECT_EQ(view->editor()->textCursor().selectionStart(), 0);
    EXPECT_EQ(view->editor()->textCursor().selectionEnd(), 5);
    EXPECT_TRUE(view->editor()->hasFocus());
    EXPECT_TRUE(state.formatting().isBold());

    // A colour after the bold styles the same characters.
    state.formatting().setTextColor(0xFFDC2626u);
    // Read from the document the view holds, after a second command for which no new selection was
    // made.
    const AttributedText& runs = view->content()->document.nodes().front().text;
    EXPECT_TRUE(coversRange(runs, ColorAttribution{0xFFDC2626u}, 0, 4));
    EXPECT_FALSE(runs.hasAttributionAt(5, ColorAttribution{0xFFDC2626u}));
}

// Matches a heading of any level, so a false result rules out more than the level a test has set.
bool anyHeading(const AttributedText& text)
{
    return std::any_of(text.spans().begin(), text.spans().end(), [](const AttributionSpan& s) {
        return std::holds_alternative<HeadingAttribution>(s.attribution);
    });
}

// Return at the end of a heading must start plain paragraphs, and changing one paragraph back to
// body text must leave other headings alone.
TEST_F(FormattingViewTest, EnterAfterAHeadingStartsBodyTextAndBodyTextEndsOnlyThatHeading)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    // Remembered before any heading is made, to show at the end that headings never altered the
    // block's own size.
    const double blockSize = view->content()->fontSize;
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Chapter one"));
    state.blocks().changeBlockType(QStringLiteral("h1"));
    // Gives the text view only while it has the focus, so waiting on it also waits for the focus
    // to come back after a command.
    const auto typing = [&] {
        canvas::TextBlockView* now = firstText(*page);
        return now && now->editor()->hasFocus() ? now : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return typing() != nullptr; }));
    view = typing();
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("First words"));
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("More words"));
    {
        const auto& nodes = view->content()->document.nodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(nodes[0].text.text(), QStringLiteral("Chapter one"));
        // "Chapter one" has 11 characters, so 10 is its last: the heading reaches the end of the
        // line and still does not carry on into the next.
        EXPECT_TRUE(nodes[0].text.hasAttributionAt(10, HeadingAttribution{1}));
        EXPECT_EQ(nodes[1].text.text(), QStringLiteral("First words"));
        EXPECT_FALSE(anyHeading(nodes[1].text));
        EXPECT_FALSE(anyHeading(nodes[2].text));
    }

    // A second heading lower down; body text at a caret in the first ends the first alone.
    selectInView(firstText(*page), 26, 26);
    state.blocks().changeBlockType(QStringLiteral("h1"));
    ASSERT_TRUE(runUntil([&] { return typing() != nullptr; }));
    // Position 3 lies in "Chapter one", so the body command is aimed at the first paragraph.
    selectInView(typing(), 3, 3);
    state.blocks().changeBlockType(QStringLiteral("body"));
    QCoreApplication::processEvents();
    const TextContent& content = *firstText(*page)->content();
    const auto& nodes = content.document.nodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_FALSE(anyHeading(nodes[0].text));
    EXPECT_FALSE(anyHeading(nodes[1].text));
    // The heading in the third paragraph is at the same level as the one removed, so it survives
    // because of its place and not its kind.
    EXPECT_TRUE(nodes[2].text.hasAttributionAt(0, HeadingAttribution{1}));
    EXPECT_EQ(content.fontSize, blockSize); // the block keeps its style
}

// Typed on without a click: the caret the keys moved is where a heading goes.
TEST_F(FormattingViewTest, AHeadingGoesToTheParagraphTheKeysLeftTheCaretIn)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Cells"));
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("Phases"));
    // Lets the view report where the keys left the caret before the command asks for it.
    QCoreApplication::processEvents();
    state.blocks().changeBlockType(QStringLiteral("h1"));
    QCoreApplication::processEvents();
    const auto& nodes = firstText(*page)->content()->document.nodes();
    ASSERT_EQ(nodes.size(), 2u);
    // "Cells" is where the caret was first; a heading there would mean that an outdated position
    // had been used.
    EXPECT_FALSE(anyHeading(nodes[0].text));
    EXPECT_TRUE(nodes[1].text.hasAttributionAt(0, HeadingAttribution{1}));
}

// A heading chosen on an empty line is the style of what is typed there next, by the
// command or by its keys; the line above keeps its own.
TEST_F(FormattingViewTest, AHeadingOnAnEmptyLineStylesWhatIsTypedThere)
{
    // Both ways must give the same result, so each runs the same steps on a page of its own.
    for (const bool byKeys : {false, true}) {
        SCOPED_TRACE(byKeys);
        auto page = open();
        NotesEditorState& state = page->state();
        canvas::TextBlockView* view = firstText(*page);
        ASSERT_NE(view, nullptr);
        view->focusAtEnd();
        QTest::keyClicks(view->editor(), QStringLiteral("Cells"));
        QTest::keyClick(view->editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        if (byKeys)
            QTest::keyClick(view->editor(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
        else
            state.blocks().changeBlockType(QStringLiteral("h1"));
        const auto typing = [&] {
            canvas::TextBlockView* now = firstText(*page);
            return now && now->editor()->hasFocus() ? now : nullptr;
        };
        // The command can move the focus or replace the view, so typing waits until a focused view
        // is there.
        ASSERT_TRUE(runUntil([&] { return typing() != nullptr; }));
        // Lets work still queued after the change finish, so that it cannot disturb the caret or
        // its style between the keys.
        drainEvents();
        QTest::keyClicks(typing()->editor(), QStringLiteral("Phases"));
        QCoreApplication::processEvents();
        const auto& nodes = firstText(*page)->content()->document.nodes();
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodes[1].text.text(), QStringLiteral("Phases"));
        EXPECT_TRUE(nodes[1].text.hasAttributionAt(0, HeadingAttribution{1}));
        // "Phases" has six characters. Checking 0 and 5 shows that the heading holds from the
        // first key to the last, not just for the first character.
        EXPECT_TRUE(nodes[1].text.hasAttributionAt(5, HeadingAttribution{1}));
        EXPECT_FALSE(anyHeading(nodes[0].text));
    }
}

// Selecting in one block and clicking into another must leave no selection drawn in the first.
TEST_F(FormattingViewTest, ARangeIsNoLongerDrawnOnceTheCaretIsInAnotherBlock)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* first = firstText(*page);
    ASSERT_NE(first, nullptr);
    first->focusAtEnd();
    QTest::keyClicks(first->editor(), QStringLiteral("First block"));
    state.inserting().insertTextBlock();
    QCoreApplication::processEvents();
    // Collects the views of both blocks, in page order, because firstText() reaches just one of
    // them.
    std::vector<canvas::TextBlockView*> views;
    for (canvas::BlockChrome* chrome : page->canvasArea()->chromes())
        if (auto* view = qobject_cast<canvas::TextBlockView*>(chrome->view()))
            views.push_back(view);
    ASSERT_EQ(views.size(), 2u);
    selectInView(views[0], 0, 5);
    // Waits until the first block is the active one. The new block may have been active since its
    // insertion, and then the wait after the click would pass without the click having done
    // anything.
    ASSERT_TRUE(
        runUntil([&] { return state.activeBlockId() == state.currentPage()->nodes.at(0).id; }));
    ASSERT_TRUE(views[0]->editor()->textCursor().hasSelection());
    // The click goes to the viewport, the child widget in which a Qt scroll area receives its
    // mouse events.
    QTest::mouseClick(views[1]->editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    const QString second = state.currentPage()->nodes.at(1).id;
    ASSERT_TRUE(runUntil([&] { return state.activeBlockId() == second; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(views[0]->editor()->textCursor().hasSelection());
}

// With a caret and no range, bold is held for the next keys, and the text already there stays
// plain.
TEST_F(FormattingViewTest, BoldAtACaretMakesOnlyTheTextTypedNextBold)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Plain"));
    // Stands for the toolbar button taking the focus, which the command then has to give back.
    view->editor()->clearFocus();
    state.formatting().toggleBold();
    // Both conditions are needed before typing: without the focus the user could not go on, and
    // without the bold character format the next keys would come out plain.
    ASSERT_TRUE(runUntil([&] {
        return view->editor()->hasFocus() &&
               view->editor()->currentCharFormat().fontWeight() >= QFont::Bold;
    }));
    QTest::keyClicks(view->editor(), QStringLiteral(" bold"));

    const AttributedText& runs = view->content()->document.nodes().front().text;
    EXPECT_EQ(runs.text(), QStringLiteral("Plain bold"));
    // "Plain" fills characters 0..4, so the typed " bold" is 5..9, its leading space included.
    EXPECT_TRUE(coversRange(runs, NamedAttribution{kBold}, 5, 9));
    EXPECT_FALSE(runs.hasAttributionAt(4, NamedAttribution{kBold}));
}

// A block-wide size or alignment can replace the view, and the caret and focus have to come
// through that.
TEST_F(FormattingViewTest, BlockWideSizeAndAlignmentRebuildTheViewAroundTheCaret)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Centre me"));
    // Equal positions make a caret with no range, so the size goes to the whole block and shows up
    // as the document's default font.
    selectInView(view, 3, 3);
    state.formatting().setFontSize(30);
    state.formatting().setAlignment(TextAlign::center);
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* now = firstText(*page);
        return now && now->editor()->document()->defaultFont().pointSizeF() == 30 &&
               now->editor()->hasFocus();
    }));
    view = firstText(*page);
    EXPECT_EQ(view->editor()->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(view->editor()->textCursor().position(), 3);

    // Line heights: the block's own, then a taller one given to some characters.
    auto lineHeightShown = [&] {
        canvas::TextBlockView* now = firstText(*page);
        return now ? now->editor()->document()->firstBlock().blockFormat().lineHeight() : 0.0;
    };
    state.formatting().setLineHeight(1.8);
    ASSERT_TRUE(runUntil([&] { return qFuzzyCompare(lineHeightShown(), 180); }));
    selectInView(firstText(*page), 0, 2);
    // Two characters are selected now, so 2.2 is given to them alone. The line is drawn at 220 for
    // its tallest part, while the block keeps 1.8.
    state.formatting().setLineHeight(2.2);
    ASSERT_TRUE(runUntil([&] { return qFuzzyCompare(lineHeightShown(), 220); }));
    EXPECT_EQ(firstText(*page)->content()->lineHeight, 1.8);
}

// The size the view lays out the character at `position` of its first line in: the run's
// own, unless the drawing of headings puts another over it.
double shownPointSize(canvas::TextBlockView* view, int position)
{
    // Looks in the order in which formats take effect: first the extra formats laid over the line,
    // then the fragment's own size, and last the document's default font.
    const QTextBlock block = view->editor()->document()->firstBlock();
    // These ranges count from the start of the block, so unlike fragments they need no correction.
    // One without a point size is passed over.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (position >= range.start && position < range.start + range.length &&
            range.format.hasProperty(QTextFormat::FontPointSize))
            return range.format.fontPointSize();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - block.position();
        if (position >= start && position < start + fragment.length())
            return fragment.charFormat().hasProperty(QTextFormat::FontPointSize)
                       ? fragment.charFormat().fontPointSize()
                       : view->editor()->document()->defaultFont().pointSizeF();
    }
    // Past the end of the line; 0 equals none of the sizes the tests wait for.
    return 0;
}

// A size set by hand must win over the size a heading is drawn in, and just for the characters it
// was given to.
TEST_F(FormattingViewTest, AHeadingRunKeepsASizeOfItsOwn)
{
    auto page = open();
    NotesEditorState& state = page->state();
    canvas::TextBlockView* view = firstText(*page);
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("Heading text"));
    // Makes "Heading" a heading, characters 0..6, and leaves " text" as it was; 30 points then go
    // to characters 0..2.
    selectInView(view, 0, 7);
    state.blocks().changeBlockType(QStringLiteral("h1"));
    QCoreApplication::processEvents();
    selectInView(firstText(*page), 0, 3);
    state.formatting().setFontSize(30);
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* now = firstText(*page);
        return now && shownPointSize(now, 0) == 30;
    }));
    view = firstText(*page);
    EXPECT_EQ(shownPointSize(view, 2), 30);
    // Characters 2, 4 and 9 stand for the three cases: heading with its own size, heading drawn at
    // 20, and text outside the heading.
    EXPECT_EQ(shownPointSize(view, 4), 20); // heading only
    EXPECT_NE(shownPointSize(view, 9), 20); // plain text
}

// Opens the colour sheet twice, first to dismiss it and then to pick a colour. Either way the
// sheet must go and the state's flag must be cleared.
TEST_F(FormattingViewTest, TheTextBoxSheetColoursTheActiveBlock)
{
    auto page = open();
    NotesEditorState& state = page->state();
    ASSERT_NE(firstText(*page), nullptr);
    // Kept as an id and looked up again at the end, so the check reads the block as it is after
    // the colour has been applied.
    const QString blockId = *state.activeBlockId();
    // The open sheet; ended ones go away later.
    auto sheetShown = [&]() -> DialogCard* {
        for (DialogCard* card :
             page->window()->findChildren<DialogCard*>(QStringLiteral("textBoxSheet")))
            if (!card->isDone())
                return card;
        return nullptr;
    };

    state.formatting().showTextBoxColors();
    ASSERT_TRUE(runUntil([&] { return sheetShown() != nullptr; }));
    EXPECT_TRUE(state.formatting().textBoxColorsShown());
    sheetShown()->dismiss();
    // Dismissing must tell the state too, or it would go on reporting a sheet that is closed.
    EXPECT_FALSE(state.formatting().textBoxColorsShown());
    EXPECT_EQ(sheetShown(), nullptr);

    state.formatting().showTextBoxColors();
    ASSERT_TRUE(runUntil([&] { return sheetShown() != nullptr; }));
    // The button is found by its object name, so the name set on the swatch has to stay in step
    // with this string.
    auto* green =
        sheetShown()->findChild<TextBoxSwatchButton*>(QStringLiteral("textBoxSwatch-Green"));
    ASSERT_NE(green, nullptr);
    green->click();
    const TextContent* text = TextContent::of(*state.findBlockById(blockId));
    // Fill and accent are checked apart, as one click sets both.
    EXPECT_EQ(text->background, kTextBoxGreenFill);
    EXPECT_EQ(text->accentColor, kTextBoxGreenAccent);
    EXPECT_FALSE(state.formatting().textBoxColorsShown());
    EXPECT_EQ(sheetShown(), nullptr);
}

} // namespace
} // namespace tavora::notes
