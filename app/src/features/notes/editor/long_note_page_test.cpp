/*
 * Checks that a page of 300 text blocks shows its first screen while most block views are still
 * unbuilt, and that nothing is lost meanwhile. The fixture stores the note in a library and keeps
 * its id; each test then opens an editor over that id and waits with runUntil until the canvas
 * reaches the state it needs. One test watches paint events, one reaches the last block in three
 * ways, and one types, saves and undoes while views are still pending.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "../canvas/editor_page_fixture.h"
#include "../canvas/text_block_view.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

constexpr int kBlocks = 300;

// The last paragraph alone contains "needle", so a search for that word can select nothing but the
// block furthest from the first screen.
QString paragraph(int i)
{
    if (i == kBlocks - 1)
        return QStringLiteral("The needle sits in the last paragraph.");
    return QStringLiteral("Paragraph %1 of the lecture: the cell membrane keeps the inside of "
                          "the cell apart from what is around it, and lets some things through.")
        .arg(i);
}

// Ids run from b0 to b299; the tests use them to ask the canvas for a block by its position.
QString blockId(int i)
{
    return QStringLiteral("b%1").arg(i);
}

// What the canvas had built when it first painted.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(NotesEditorPage* page) : m_page(page) {}
    bool painted = false;
    int built = 0;
    bool firstBuilt = false;
    bool lastBuilt = false;
    int height = 0;

protected:
    // Runs before the painted widget handles the event, so the counts show what existed when the
    // first frame began.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isReady() is asked first, as events also arrive while the page is still loading.
        canvas::CanvasArea* area = m_page->isReady() ? m_page->canvasArea() : nullptr;
        // The filter sits on the application and sees events of other objects too. The type check
        // must come before the cast to QWidget.
        if (event->type() != QEvent::Paint || !area || !watched->isWidgetType() ||
            !area->isAncestorOf(static_cast<QWidget*>(watched)))
            return false;
        // The counts are taken once, at the first paint inside the canvas; the height below may be
        // taken again by later paints.
        if (!painted) {
            painted = true;
            built = int(area->chromes().size());
            firstBuilt = area->isBuilt(blockId(0));
            lastBuilt = area->isBuilt(blockId(kBlocks - 1));
        }
        // On a busy machine the first frames can come before the page has its final width;
        // the estimate that counts is the one shown while most blocks still wait.
        if (int(area->chromes().size()) < kBlocks / 4)
            height = area->scrollArea()->widget()->height();
        // False lets the event go on to its widget; the filter watches and swallows nothing.
        return false;
    }

private:
    NotesEditorPage* m_page;
};

// The fixture's library, holding a note of one long page.
class LongNotePageTest : public canvas::EditorPageFixture {
protected:
    void SetUp() override
    {
        EditorPageFixture::SetUp();
        DocumentPages pages;
        std::vector<BlockNode> nodes;
        // Block i gets id b<i> and content id c<i>, so block 7 is b7 with content c7.
        for (int i = 0; i < kBlocks; ++i)
            nodes.emplace_back(blockId(i), std::make_unique<TextContent>(
                                               QStringLiteral("c%1").arg(i), paragraph(i)));
        pages.emplace_back(QStringLiteral("page-1"), QStringLiteral("Lecture"), std::move(nodes));
        id = await(library.create(std::nullopt, QStringLiteral("Lecture"), pages)).id;
        await(library.setCurrent(std::nullopt, id));
    }

    // The editor at 1280×800 over the note, once it is ready.
    void open()
    {
        // The id must be the one SetUp() stored, with the same empty first argument as given to
        // create().
        state = new NotesEditorState(library, settings, clock, std::nullopt, id);
        page = std::make_unique<NotesEditorPage>(state, NotesEditorPage::Options{});
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(runUntil([&] { return page->isReady() && page->canvasArea(); }));
        area = page->canvasArea();
        // Far from the view, it waits whatever was built meanwhile.
        ASSERT_FALSE(area->isBuilt(blockId(kBlocks - 1)));
    }

    // True when at least one pixel row of the block lies in the viewport. A block 60 high with its
    // top at -50 still shows 10 rows, while one whose top equals the viewport height shows none.
    bool inView(const QString& block)
    {
        if (!area->isBuilt(block))
            return false;
        QWidget* chrome = area->chromeFor(block);
        // Mapped to the viewport, the position already includes the scrolling.
        const int top = chrome->mapTo(area->scrollArea()->viewport(), QPoint()).y();
        return top + chrome->height() > 0 && top < area->scrollArea()->viewport()->height();
    }

    QString id;
    canvas::CanvasArea* area = nullptr;
};

TEST_F(LongNotePageTest, TheFirstScreenPaintsBeforeTheRestIsBuiltAndTheScrollBarFitsThePage)
{
    state = new NotesEditorState(library, settings, clock, std::nullopt, id);
    page = std::make_unique<NotesEditorPage>(state, NotesEditorPage::Options{});
    FirstPaint first(page.get());
    // Installed before show(), or the first frame could pass unseen.
    qApp->installEventFilter(&first);
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(runUntil([&] { return first.painted; }));
    EXPECT_TRUE(first.firstBuilt);
    EXPECT_FALSE(first.lastBuilt);
    EXPECT_GT(first.built, 0);
    // Fewer than 75 of the 300 blocks may exist at the first paint.
    EXPECT_LT(first.built, kBlocks / 4);

    // The rest follows on its own, and the gaps had about the height the views took.
    area = page->canvasArea();
    ASSERT_TRUE(runUntil([&] { return !area->buildingPending(); }));
    qApp->removeEventFilter(&first);
    EXPECT_EQ(area->chromes().size(), kBlocks);
    const int built = area->scrollArea()->widget()->height();
    // The estimate must lie within two thirds and one and a half times the final height: for 30000
    // pixels, between 20000 and 45000.
    EXPECT_GT(first.height, built * 2 / 3);
    EXPECT_LT(first.height, built * 3 / 2);
    // Building views must not count as an edit, or opening a long note would make it dirty.
    EXPECT_FALSE(state->isDirty());
}

TEST_F(LongNotePageTest, AFarBlockIsBuiltWhenItIsReached)
{
    const QString last = blockId(kBlocks - 1);
    struct Case {
        const char* way;
        std::function<void()> reach;
    };
    // The actions read area and state when called, not when listed, so each one works on the page
    // that open() has just made.
    const std::vector<Case> cases = {
        {"scrolled to the end",
         [this] {
             QScrollBar* bar = area->scrollArea()->verticalScrollBar();
             bar->setValue(bar->maximum());
         }},
        {"picked in the navigator", [&] { state->navigation().jumpToBlock(0, last); }},
        {"found",
         [this] {
             state->find().open();
             state->find().run(QStringLiteral("needle"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        open();
        c.reach();
        EXPECT_TRUE(runUntil([&] { return inView(last); }));
        // string_view compares the characters; comparing the two char pointers would not. A search
        // must also select the word, not just scroll to it.
        if (std::string_view(c.way) == "found") {
            canvas::TextBlockView* view = area->textViewFor(last);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->editor()->textCursor().selectedText(), "needle");
        }
        // The views built above it afterwards leave it where it was shown.
        EXPECT_TRUE(runUntil([&] { return !area->buildingPending(); }));
        EXPECT_TRUE(inView(last));
        page.reset();
        drainEvents();
    }
}

TEST_F(LongNotePageTest, EditsAndSavesKeepTheBlocksNotYetBuilt)
{
    open();
    canvas::TextBlockView* first = area->textViewFor(blockId(0));
    ASSERT_NE(first, nullptr);
    first->focusAtEnd();
    ASSERT_TRUE(runUntil([&] { return first->editor()->hasFocus(); }));
    QTest::keyClicks(first->editor(), QStringLiteral(" Typed."));
    // Some views must still be missing here, or the save below would not test blocks that have
    // none.
    ASSERT_TRUE(area->buildingPending());
    // Moves the fixture's clock past the autosave delay instead of waiting for it.
    clock.advance(NotesEditorState::kAutosaveDelay);
    ASSERT_TRUE(runUntil([&] { return !state->isSaving() && !state->isDirty(); }));

    const std::optional<DocumentPages> saved = await(library.load(std::nullopt, id));
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 1u);
    const std::vector<BlockNode>& nodes = saved->front().nodes;
    // All 300 nodes must be stored, though the canvas had not built a view for each.
    ASSERT_EQ(nodes.size(), std::size_t(kBlocks));
    EXPECT_EQ(TextContent::of(nodes.front())->plainText(),
              paragraph(0) + QStringLiteral(" Typed."));
    EXPECT_EQ(TextContent::of(nodes.back())->plainText(), paragraph(kBlocks - 1));

    // Undone, the page comes back whole, and a far block still builds when asked for.
    ASSERT_TRUE(state->canUndo());
    state->triggerUndo();
    // The canvas is fetched again, since the pointer from before the undo may no longer be the
    // page's canvas.
    ASSERT_TRUE(runUntil([&] { return page->canvasArea() != nullptr; }));
    area = page->canvasArea();
    canvas::TextBlockView* far = area->textViewFor(blockId(kBlocks - 2));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->content()->plainText(), paragraph(kBlocks - 2));
    EXPECT_EQ(TextContent::of(state->currentPage()->nodes.front())->plainText(), paragraph(0));
}

} // namespace
} // namespace tavora::notes
