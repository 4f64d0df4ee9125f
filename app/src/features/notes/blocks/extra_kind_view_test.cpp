// A kind the App is not built with gets its view on the canvas from its own makeView(), and a
// kind with no view still gets a titled box the chrome can move and delete.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "src/features/notes/blocks/code/code_block_view.h"
#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/canvas/block_chrome.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/canvas_area.h"
#include "src/features/notes/canvas/text_block_view.h"
#include "src/features/notes/editor/panels/inspector_panel.h"

namespace tavora::notes {
namespace {

using test_kinds::StickerContent;

// A kind with nothing of its own for the editor.
class BareKind : public BlockKind {
public:
    // Only the title of this kind reaches the tests below. The other overrides return empty or
    // null answers because the base class asks for them, and the tests build their content
    // directly instead of decoding it.
    std::string_view storedKind() const override { return "bare"; }
    QString title() const override { return QStringLiteral("Pinned note"); }
    BlockType blockType(const BlockContent&) const override { return BlockType::other; }
    void encode(const BlockContent&, BlockWriter&) const override {}
    std::unique_ptr<BlockContent> decode(BlockReader&, const QString&) const override
    {
        return nullptr;
    }
    std::unique_ptr<BlockContent> duplicate(const BlockContent&, const QString&) const override
    {
        return nullptr;
    }
    QString plainText(const BlockContent&) const override { return {}; }
    // The null view is the case under test: the renderer has to answer it with a placeholder that
    // carries title().
    QWidget* makeView(BlockNode&, const canvas::BlockViewInputs&, QWidget*) const override
    {
        return nullptr;
    }
    std::unique_ptr<exporting::PdfElement>
    pdfElement(const BlockNode&, const DocumentPageData&,
               const exporting::PdfBlockLayout&) const override
    {
        return nullptr;
    }
    QString wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const override
    {
        return {};
    }
    QString markdown(const BlockNode&, int, const QSet<QString>&) const override { return {}; }
};

// A kind whose inspector section names the block it was made for.
class InspectedKind final : public BareKind {
public:
    QWidget* makeInspector(BlockNode& block, QWidget* parent) const override
    {
        // The block id goes into the text, so block "b1" gives "Pinned b1" and a test can tell
        // which block the section was made for. The label is a child of the given parent, which
        // owns it.
        auto* section = new QLabel(QStringLiteral("Pinned ") + block.id, parent);
        // The object name lets a test search the whole panel for a section that was left behind.
        section->setObjectName(QStringLiteral("pinned-section"));
        return section;
    }
};

template <class Kind>
class TestContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "TestContent"; }
    const BlockKind* kind() const override
    {
        // One kind object exists per template instance and lives until the program ends, so the
        // returned pointer stays valid after any single content object is gone.
        static const Kind kind;
        return &kind;
    }
};
using ViewlessContent = TestContent<BareKind>;
using InspectedContent = TestContent<InspectedKind>;

// Content no kind owns, as a stray class would be.
class OrphanContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    // kind() is not overridden here, so the base class's answer stands, and the placeholder test
    // expects "Unknown block type" from it.
    const char* typeName() const override { return "OrphanContent"; }
};

// Puts the sticker between a text and a code block, so a view picked for the wrong neighbour would
// show up in one of the casts.
TEST(ExtraKindView, TheCanvasShowsAStickerThroughItsKindBesideTheBuiltInViews)
{
    // The page is declared before the area because the canvas state holds a plain pointer to it.
    // Locals are destroyed in reverse order, so the page outlives the widgets that show it.
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("Page"));
    page.nodes.emplace_back(QStringLiteral("b1"), std::make_unique<TextContent>("t", "Before"));
    page.nodes.emplace_back(QStringLiteral("b2"),
                            std::make_unique<StickerContent>("s", QStringLiteral("Gold star")));
    page.nodes.emplace_back(QStringLiteral("b3"),
                            std::make_unique<CodeContent>("c", "after", "dart"));

    canvas::CanvasController controller;
    canvas::CanvasArea area(&controller, canvas::CanvasCallbacks{});
    area.resize(900, 700);
    canvas::CanvasState state;
    state.page = &page;
    area.refresh(state);
    area.show();
    // Lets the events posted by show() and the layout run before the widgets are inspected.
    QCoreApplication::processEvents();

    // The count is asserted, not just expected, since the lines below dereference what chromeFor()
    // returns.
    ASSERT_EQ(area.chromes().size(), 3);
    // The cast gives null for any view that is not a QLabel, so a placeholder in the sticker's
    // place stops the test here.
    auto* sticker = qobject_cast<QLabel*>(area.chromeFor(QStringLiteral("b2"))->view());
    ASSERT_NE(sticker, nullptr);
    EXPECT_EQ(sticker->objectName(), "sticker");
    EXPECT_EQ(sticker->text(), "Gold star");
    EXPECT_NE(qobject_cast<canvas::TextBlockView*>(area.chromeFor(QStringLiteral("b1"))->view()),
              nullptr);
    EXPECT_NE(qobject_cast<canvas::CodeBlockView*>(area.chromeFor(QStringLiteral("b3"))->view()),
              nullptr);

    // The chrome around it is the one every block gets: selected, it offers the delete button.
    state.selectedBlockId = QStringLiteral("b2");
    area.refresh(state);
    QCoreApplication::processEvents();
    // isVisible() is true only when all ancestors are shown too, which is why the area was shown
    // earlier.
    EXPECT_TRUE(area.chromeFor(QStringLiteral("b2"))->deleteButton()->isVisible());
}

// Runs four kinds of missing view through makeBlockView() and compares the title and the full list
// of label texts for each.
TEST(ExtraKindView, ABlockWithoutAViewGetsAPlaceholderAndNeverNone)
{
    // Expected only for UnknownContent. Content without a kind, or no content at all, shows just
    // the title.
    const QString newer =
        QStringLiteral("This block was made by a newer version of Tavora and can't be shown here.");
    struct Case {
        const char* name;
        std::unique_ptr<BlockContent> content;
        QString title;
        QStringList texts;
    };
    // The array is not const because each case gives its content away to a BlockNode in the loop.
    Case cases[] = {
        {"kind without a view",
         std::make_unique<ViewlessContent>("v"),
         "Pinned note",
         {"Pinned note", "This kind of block is not available yet."}},
        {"content without a kind",
         std::make_unique<OrphanContent>("o"),
         "Unknown block type",
         {"Unknown block type"}},
        {"no content", nullptr, "Unknown block type", {"Unknown block type"}},
        {"a kind this build does not read",
         std::make_unique<UnknownContent>("u", R"({"kind":"comet","id":"u","label":"Comet"})",
                                          "comet"),
         "Unknown block type",
         {"Unknown block type", newer}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockNode block(QStringLiteral("b"), std::move(c.content), BlockType::other);
        // The view has no parent widget, so the unique_ptr is its owner. It is declared after the
        // block and therefore destroyed before it.
        std::unique_ptr<QWidget> view(canvas::makeBlockView(block, {}, nullptr));
        auto* placeholder = qobject_cast<canvas::PlaceholderBlockView*>(view.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->title(), c.title);
        QStringList texts;
        for (const QLabel* label : placeholder->findChildren<QLabel*>()) {
            texts << label->text();
            // Plain text keeps a title that contains markup from being rendered as rich text.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        // Comparing whole lists also catches an extra label, and a change in the order of the
        // labels.
        EXPECT_EQ(texts, c.texts);
    }
}

} // namespace
} // namespace tavora::notes

namespace tavora::notes {
namespace {

// Follows one panel through four situations: a first block, the same block again, new content in
// the same block, and blocks that have nothing to show.
TEST(ExtraKindView, TheInspectorShowsTheActiveBlocksOwnSectionAndMakesItOncePerContent)
{
    InspectorPanel panel(InspectorActions{});
    BlockNode pinned(QStringLiteral("b1"), std::make_unique<InspectedContent>("c1"));
    BlockNode text(QStringLiteral("b2"), std::make_unique<TextContent>("t", "Words"));
    BlockNode bare(QStringLiteral("b3"), std::make_unique<ViewlessContent>("c3"));

    panel.setKindWidget(&pinned);
    // A QPointer turns null when its widget is destroyed, so the test can watch the deletion
    // without holding a dangling pointer.
    QPointer<QWidget> first = panel.kindWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(first.data())->text(), "Pinned b1");
    EXPECT_TRUE(panel.isAncestorOf(first));

    // The same block again keeps the section and whatever the user had typed into it.
    panel.setKindWidget(&pinned);
    // The same pointer proves that the section was kept, not rebuilt with equal text.
    EXPECT_EQ(panel.kindWidget(), first.data());

    // Another content object under the same id (an undo put the block back): made anew.
    pinned.content = std::make_unique<InspectedContent>("c1");
    // Block id "b1" and content id "c1" are both unchanged, so the panel must compare the content
    // object itself to notice the swap.
    panel.setKindWidget(&pinned);
    ASSERT_NE(panel.kindWidget(), nullptr);
    // Compared before the deferred deletes run. While the old section still exists, its address
    // cannot be reused for the new one.
    EXPECT_NE(panel.kindWidget(), first.data());
    // Widgets released with deleteLater() wait for a DeferredDelete event, and no event loop is
    // running here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the old section is gone with its content";

    // Kinds with no section of their own, and no active block: the common sections alone.
    for (BlockNode* none : {&text, &bare, static_cast<BlockNode*>(nullptr)}) {
        // Each pass first puts the pinned section back, so there is something to remove whichever
        // block comes next.
        panel.setKindWidget(&pinned);
        QPointer<QWidget> shown = panel.kindWidget();
        panel.setKindWidget(none);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(panel.kindWidget(), nullptr);
        EXPECT_TRUE(shown.isNull());
        // Searches all descendants, so a section that was only hidden or forgotten by kindWidget()
        // would still be found.
        EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("pinned-section")), nullptr);
    }
}

} // namespace
} // namespace tavora::notes
