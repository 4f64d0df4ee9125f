/*
 * Types into the find bar of a real editor page and checks what the user would see: the status
 * text, the page turned to, the selected occurrence and the place of the keyboard focus.
 * sevenPages() supplies texts and ids that can be predicted, openStored() puts them in the library
 * and opens the page on them, and the tests then look up views by block id. The bar exists only
 * while the search is open. Focus and views can lag behind a key press, so they are polled with
 * runUntil where a test depends on them.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "../canvas/editor_page_fixture.h"
#include "../canvas/text_block_view.h"
#include "notes_editor_find_host.h"
#include "panels/find_bar.h"

namespace tavora::notes::find_bar_page_test {
namespace {

using namespace tavora::test;

// Seven pages of filler; the word is on the last one, in the second block.
DocumentPages sevenPages()
{
    DocumentPages pages;
    for (int p = 0; p < 7; ++p) {
        std::vector<BlockNode> nodes;
        for (int b = 0; b < 3; ++b) {
            // Page and block both count from 0, so page 1, block 2 reads "filler 1.2" and has the
            // id "p1-b2". A search for "filler 1." therefore finds exactly the three blocks of
            // that page.
            const QString text = p == 6 && b == 1 ? QStringLiteral("where the Mitochondria live")
                                                  : QStringLiteral("filler %1.%2").arg(p).arg(b);
            const QString id = QStringLiteral("p%1-b%2").arg(p).arg(b);
            nodes.emplace_back(
                id,
                std::make_unique<TextContent>(
                    id + "-data",
                    std::vector<DocNode>{DocNode::paragraph(id + "-p", AttributedText(text))},
                    TextContent::Style{}),
                BlockType::text);
        }
        // The title counts from 1: page "p6" is called "Page 7".
        pages.emplace_back(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p + 1),
                           std::move(nodes));
    }
    return pages;
}

class FindBarPageTest : public canvas::EditorPageFixture {
protected:
    // Stores the pages first and opens them by id, so the editor loads them from the library.
    // Returns whether the page got ready, so that the caller's ASSERT_TRUE can stop the test.
    bool openStored(DocumentPages pages)
    {
        const DocumentMeta meta =
            await(library.create(std::nullopt, QStringLiteral("Cells"), pages));
        await(library.setCurrent(std::nullopt, meta.id));
        state = new NotesEditorState(library, settings, clock, std::nullopt, meta.id);
        page = std::make_unique<NotesEditorPage>(state, NotesEditorPage::Options{.onBack = [] {}});
        page->resize(1000, 700);
        page->show();
        // The tests check keyboard focus, which a widget has only in the active window.
        page->activateWindow();
        return runUntil([&] { return page->isReady(); });
    }
    // Null when no chrome shows that block as text. After a search has turned the page, the view
    // may take a while to appear, so tests poll for it.
    canvas::TextBlockView* textView(const QString& blockId) const
    {
        for (canvas::BlockChrome* chrome : page->canvasArea()->chromes())
            if (auto* view = qobject_cast<canvas::TextBlockView*>(chrome->view());
                view && chrome->blockId() == blockId)
                return view;
        return nullptr;
    }
    FindBar* bar() const { return page->find().bar(); }
};

TEST_F(FindBarPageTest, AWordOnPageSevenIsFoundFromPageOne)
{
    ASSERT_TRUE(openStored(sevenPages()));
    // Starting on the first page makes the later jump to index 6 the work of the search alone.
    ASSERT_EQ(state->currentPageIndex(), 0);
    ASSERT_EQ(bar(), nullptr);

    // From the text being edited.
    canvas::TextBlockView* first = textView("p0-b0");
    ASSERT_NE(first, nullptr);
    first->focusAtEnd();
    ASSERT_TRUE(runUntil([&] { return first->editor()->hasFocus(); }));
    // Sent to the text editor and not to the page, so the shortcut has to work while a block has
    // the keyboard.
    QTest::keyClick(first->editor(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(bar(), nullptr);
    QLineEdit* field = bar()->field();
    EXPECT_EQ(field->placeholderText(), "Find in document");
    EXPECT_TRUE(runUntil([&] { return field->hasFocus(); }));
    EXPECT_FALSE(bar()->status()->isVisible()); // nothing typed: no status
    EXPECT_FALSE(bar()->nextButton()->isEnabled());
    EXPECT_FALSE(bar()->previousButton()->isEnabled());
    // At the top right of the screen.
    EXPECT_EQ(bar()->geometry().top(), 12);
    // QRect::right() is left + width - 1, hence the extra 1: on a page 1000 wide, right() is 983
    // and the gap 1000 - 983 - 1 = 16.
    EXPECT_EQ(page->width() - bar()->geometry().right() - 1, 16);

    QTest::keyClicks(field, QStringLiteral("mitochondria"));
    // Typing alone turns the page, without Enter. The query is in lower case and the text has a
    // capital M, so the search ignores case.
    EXPECT_EQ(state->currentPageIndex(), 6);
    EXPECT_EQ(bar()->status()->text(), "1 of 1");
    EXPECT_TRUE(bar()->nextButton()->isEnabled());
    // The occurrence is selected in its block while the field keeps the keyboard.
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* view = textView("p6-b1");
        return view && view->editor()->textCursor().selectedText() == "Mitochondria";
    }));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(state->activeBlockId().value_or(QString()), "p6-b1");

    // Enter steps (one match: stays), text that is not there says so.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(bar()->status()->text(), "1 of 1");
    QTest::keyClicks(field, QStringLiteral("zz"));
    // The query is now "mitochondriazz", which occurs nowhere.
    EXPECT_EQ(bar()->status()->text(), "No results");
    EXPECT_FALSE(bar()->nextButton()->isEnabled());
    EXPECT_EQ(bar()->closeButton()->toolTip(), "Close (Esc)");

    // Escape closes; the active block takes the keyboard back.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(state->find().isOpen());
    // The search closes at once, the widget goes later; `field` belongs to the bar and is not used
    // from here on.
    ASSERT_TRUE(runUntil([&] { return bar() == nullptr; }));
    // The keyboard goes to the block the search made active, not to "p0-b0", where Ctrl+F was
    // pressed.
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* view = textView("p6-b1");
        return view && view->editor()->hasFocus();
    }));
}

TEST_F(FindBarPageTest, StepsGoBothWaysAndReopeningSelectsTheOldQuery)
{
    ASSERT_TRUE(openStored(sevenPages()));
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(bar(), nullptr);
    ASSERT_TRUE(runUntil([&] { return bar()->field()->hasFocus(); }));
    QTest::keyClicks(bar()->field(), QStringLiteral("filler 1."));
    // The search begins on page 0 and takes the next match, "p1-b0", as the first of three.
    EXPECT_EQ(bar()->status()->text(), "1 of 3");
    EXPECT_EQ(state->currentPageIndex(), 1);
    // Shift+Enter steps back, and from the first match that wraps round to the third, in "p1-b2".
    QTest::keyClick(bar()->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(bar()->status()->text(), "3 of 3");
    EXPECT_EQ(state->activeBlockId().value_or(QString()), "p1-b2");
    // Forward from the third match wraps round to the first.
    bar()->nextButton()->click();
    EXPECT_EQ(bar()->status()->text(), "1 of 3");
    // Ctrl+F again from elsewhere gives the field the keyboard with its text selected.
    textView("p1-b0")->focusAtEnd();
    ASSERT_TRUE(runUntil([&] { return textView("p1-b0")->editor()->hasFocus(); }));
    QTest::keyClick(textView("p1-b0")->editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar()->field()->hasFocus());
    EXPECT_EQ(bar()->field()->selectedText(), "filler 1.");

    bar()->closeButton()->click();
    ASSERT_TRUE(runUntil([&] { return bar() == nullptr; }));
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(bar(), nullptr);
    // This is a new bar, so the query has outlived the one that was closed. It comes back
    // selected, and typing would replace it.
    EXPECT_EQ(bar()->field()->text(), "filler 1.");
    EXPECT_TRUE(runUntil([&] { return bar()->field()->selectedText() == "filler 1."; }));
    EXPECT_EQ(bar()->status()->text(), "1 of 3");
}

TEST_F(FindBarPageTest, TheCountFollowsTypingInTheNote)
{
    ASSERT_TRUE(openStored(sevenPages()));
    state->find().open();
    ASSERT_NE(bar(), nullptr);
    ASSERT_TRUE(runUntil([&] { return bar()->field()->hasFocus(); }));
    // Matches the three blocks of page 0, one of which is about to lose its text.
    QTest::keyClicks(bar()->field(), QStringLiteral("filler 0."));
    ASSERT_EQ(bar()->status()->text(), "1 of 3");
    canvas::TextBlockView* view = textView("p0-b2");
    ASSERT_NE(view, nullptr);
    view->focusAtEnd();
    // With everything selected, the typed word replaces "filler 0.2" instead of being added to it.
    view->editor()->selectAll();
    QTest::keyClicks(view->editor(), QStringLiteral("gone"));
    // The count is refreshed only after this delay, so the fake clock is moved on by it. The
    // current match in "p0-b0" is untouched, which gives "1 of 2".
    clock.advance(EditorFind::kRefreshDelay);
    EXPECT_EQ(bar()->status()->text(), "1 of 2");
}

} // namespace
} // namespace tavora::notes::find_bar_page_test
