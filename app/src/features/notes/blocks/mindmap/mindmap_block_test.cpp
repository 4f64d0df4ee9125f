// The mind-map block of a notes page: its own service, what it writes into the block's
// content and reports, the starter branches, its two modes and the full editor.

#include <QAbstractButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "src/features/mindmaps/block/mindmap_block_editor.h"
#include "src/features/mindmaps/block/mindmap_title_field.h"
#include "src/features/mindmaps/block/mindmap_widget.h"
#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/notes/blocks/mindmap/mindmap_block.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/editor_page_fixture.h"
#include "src/features/notes/model/persistence_service.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::notes::canvas {
namespace {

// The arguments of one onChanged call; the defaulted comparison lets a test check a whole list of
// reports at once.
struct Report {
    QString blockId;
    QString text;
    bool operator==(const Report&) const = default;
};

// A block as a stored document gives it back: through the document JSON, so that nothing
// but what is stored reaches the block.
std::unique_ptr<MindmapContent> storedContent(const mindmap::MindMapData& map, MindmapMode mode,
                                              std::optional<double> height = std::nullopt)
{
    auto content = std::make_unique<MindmapContent>(u"m1"_s, map);
    content->mode = mode;
    content->heightOverride = height;
    DocumentPages pages;
    pages.emplace_back(u"p1"_s, u"Page"_s, std::vector<BlockNode>{});
    pages.back().nodes.emplace_back(u"b1"_s, std::move(content), BlockType::mindmap);
    // Anything the JSON leaves out, such as seedOnFirstShow, comes back here with its default
    // value.
    auto decoded = PersistenceService::decode(PersistenceService::encode(pages));
    if (!decoded)
        return nullptr;
    // The content is released only after the cast has succeeded: until then its node owns it, and
    // a failed cast leaves it there to be freed with the decoded pages. After the release the
    // returned pointer is its only owner.
    auto* read = dynamic_cast<MindmapContent*>((*decoded)[0].nodes[0].content.get());
    if (!read)
        return nullptr;
    (*decoded)[0].nodes[0].content.release();
    return std::unique_ptr<MindmapContent>(read);
}

// The block's content as a save writes it.
QByteArray encodedContent(const MindmapContent& content)
{
    // A node takes ownership of its content, so a copy with the same id goes into the page and the
    // caller keeps its own. Mode and height are copied by hand because the constructor takes only
    // the id and the map. seedOnFirstShow is not copied, so comparing two results says nothing
    // about that flag.
    DocumentPages pages;
    pages.emplace_back(u"p1"_s, u"Page"_s, std::vector<BlockNode>{});
    auto copy = std::make_unique<MindmapContent>(content.id(), content.mapData);
    copy->mode = content.mode;
    copy->heightOverride = content.heightOverride;
    pages.back().nodes.emplace_back(u"b1"_s, std::move(copy), BlockType::mindmap);
    return PersistenceService::encodePage(pages.back());
}

// Holds one block and records what it reports. The block works on a raw pointer to the content, so
// the content is declared first: members are destroyed in reverse order and the block goes before
// what it points to. A test fills `content`, then calls make(), and resets the block before it
// replaces the content.
class MindmapBlockTest : public ::testing::Test {
protected:
    void make(MindmapContent* c)
    {
        SimpleBlockView::Inputs in;
        in.blockId = u"b1"_s;
        in.onSelect = [this] { ++activations; };
        in.onChanged = [this](const QString& id, const QString& text) {
            reports.append({id, text});
        };
        block = std::make_unique<MindmapBlock>(c, std::move(in));
        block->resize(700, 500);
    }

    // Built through a throwaway service, so the branch is added as an edit would add it. The map
    // has two nodes, the root with the id "root" and "Nucleus"; the node counts expected in the
    // tests start from this 2.
    mindmap::MindMapData mapWithOneBranch() const
    {
        mindmap::MindMapService s(mindmap::MindMapData::withTitle(u"Cells"_s));
        s.addNode(u"Nucleus"_s, u"root"_s, QString());
        return s.data();
    }

    std::unique_ptr<MindmapContent> content;
    std::unique_ptr<MindmapBlock> block;
    QList<Report> reports;
    int activations = 0;
};

TEST_F(MindmapBlockTest, EveryEditIsWrittenIntoTheContentAndReportedOnce)
{
    content = storedContent(mapWithOneBranch(), MindmapMode::diagram);
    ASSERT_TRUE(content);
    make(content.get());
    block->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(block.get(), 60000));
    // Building and showing a stored map is not an edit. This empty list is also the base for the
    // report counts below.
    EXPECT_TRUE(reports.isEmpty());

    mindmap::MindMapService& s = block->service();
    const auto added = s.addNode(u"Membrane"_s, u"root"_s, QString());
    ASSERT_TRUE(added);
    // The report names the block but carries an empty text; the change itself is found in the
    // content's map.
    ASSERT_EQ(reports, (QList<Report>{{u"b1"_s, QString()}}));
    EXPECT_EQ(content->mapData, s.data());
    ASSERT_TRUE(content->mapData.contains(added->id));

    // Undo replaces the service's map: the content takes the undone one.
    ASSERT_TRUE(s.undo());
    // One report for the added node and one for the undo.
    EXPECT_EQ(reports.size(), 2);
    EXPECT_FALSE(content->mapData.contains(added->id));

    // A selection report of the canvas after the change was reported adds nothing.
    emit block->inlineCanvas()->selectionChanged({});
    EXPECT_EQ(reports.size(), 2);

    // Four letters typed into the emptied title: four reports, the title as typed.
    mindmaps::DiagramTitleField* title = block->titleField();
    title->setFocus();
    // The key events below are meant for a focused field, and focus may arrive only after the
    // event loop has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }, 60000));
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    EXPECT_EQ(content->mapData.title, QString());
    QTest::keyClicks(title, u"Cell"_s);
    // Two reports from the add and the undo, one for deleting the selected title in a single key
    // press, and one for each of the four letters: 7.
    EXPECT_EQ(reports.size(), 2 + 1 + 4);
    EXPECT_EQ(content->mapData.title, u"Cell"_s);
    // The title edits build on the undone map, so the node that undo took away must not come back
    // with them.
    EXPECT_FALSE(content->mapData.contains(added->id));
    for (const Report& r : reports)
        EXPECT_EQ(r, (Report{u"b1"_s, QString()}));
}

TEST_F(MindmapBlockTest, SeedsOnlyADiagramBlockThatWasJustInserted)
{
    struct Case {
        const char* name;
        bool justInserted;
        MindmapMode mode;
        int branches;
    };
    // Only the first case meets both conditions, the flag and the diagram mode; each of the others
    // fails one of them and expects a bare root.
    const QList<Case> cases{
        {"inserted diagram", true, MindmapMode::diagram, 10},
        {"inserted embedded", true, MindmapMode::embedded, 0},
        {"stored diagram emptied on purpose", false, MindmapMode::diagram, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content = storedContent(mindmap::MindMapData::withTitle(u"Mind Map"_s), c.mode);
        ASSERT_TRUE(content);
        // The flag has to be set after storedContent(), since the trip through JSON does not keep
        // it.
        content->seedOnFirstShow = c.justInserted;
        // Taken before make(), because building the block is what seeds it; this test does not
        // show the block at all.
        const QByteArray asRead = encodedContent(*content);
        reports.clear();
        make(content.get());
        const mindmap::MindMapNode& root = content->mapData.rootNode();
        EXPECT_EQ(root.childrenIds.size(), c.branches);
        // The view uses the flag up even in embedded mode, where it adds no branches.
        EXPECT_FALSE(content->seedOnFirstShow);
        // The seed is an edit, written and reported once; a view of a map it does not seed
        // leaves the content as it was read.
        if (c.branches > 0) {
            EXPECT_EQ(block->service().data(), content->mapData);
            EXPECT_EQ(reports, (QList<Report>{{u"b1"_s, QString()}}));
        } else {
            EXPECT_EQ(encodedContent(*content), asRead);
            EXPECT_TRUE(reports.isEmpty());
        }
        if (c.branches == 10) {
            // Each comparison adds 0 or 1. A branch with x = 0 counts as top when its y is
            // negative and as bottom when it is positive; one at the origin would count nowhere,
            // so 4 + 4 + 1 + 1 accounts for all ten.
            int right = 0, left = 0, top = 0, bottom = 0;
            for (const QString& id : root.childrenIds) {
                const mindmap::MindMapNode* n = content->mapData.node(id);
                // Both coordinates are optional, so they are checked before the lines below
                // dereference them.
                ASSERT_TRUE(n && n->xPosition && n->yPosition);
                EXPECT_EQ(n->label, QString());
                right += *n->xPosition > 0, left += *n->xPosition < 0;
                top += *n->xPosition == 0 && *n->yPosition < 0;
                bottom += *n->xPosition == 0 && *n->yPosition > 0;
            }
            EXPECT_EQ((std::array{right, left, top, bottom}), (std::array{4, 4, 1, 1}));
            // Ten undo steps lead back to the bare root.
            EXPECT_EQ(block->service().undoCount(), 10);
        }
        // The block still points at the content that the next round replaces, so it has to go
        // first.
        block.reset();
    }
}

TEST_F(MindmapBlockTest, ConvertsToEmbeddedAndShowsTheCardFromThenOn)
{
    content = storedContent(mapWithOneBranch(), MindmapMode::diagram);
    make(content.get());
    block->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(block.get(), 60000));
    // Looked up while the block is still a diagram; the same lookup finds nothing once the block
    // is converted.
    QAbstractButton* convert = block->toolbarButton(u"Convert to embedded mindmap"_s);
    ASSERT_TRUE(convert);
    ASSERT_TRUE(block->toolbarButton(u"Fit to page"_s));
    ASSERT_TRUE(block->toolbarButton(u"Open as full mindmap"_s));
    QTest::mouseClick(convert, Qt::LeftButton);
    EXPECT_GE(activations, 1); // the press made the block active
    EXPECT_EQ(content->mode, MindmapMode::embedded);
    EXPECT_EQ(reports.size(), 1);
    ASSERT_TRUE(block->card());
    EXPECT_EQ(block->inlineCanvas(), nullptr);
    EXPECT_EQ(block->toolbarButton(u"Convert to embedded mindmap"_s), nullptr);
    // The root and "Nucleus": converting changes the view, not the map.
    EXPECT_EQ(block->card()->statTexts().first(), u"2 nodes"_s);
    // Nothing turns it back: a rebuild keeps the card.
    block->syncFromContent();
    EXPECT_TRUE(block->card());
}

TEST_F(MindmapBlockTest, HeightOfTheFrameAndTheCard)
{
    struct Case {
        MindmapMode mode;
        std::optional<double> stored;
        int height;
    };
    // Without a stored height the frame is 420 high and the card 300. A stored height replaces
    // either default, so 250 gives 250 in both modes, and an oversized 1e9 is cut to 2400.
    const QList<Case> cases{
        {MindmapMode::diagram, std::nullopt, 420}, {MindmapMode::embedded, std::nullopt, 300},
        {MindmapMode::diagram, 250.0, 250},        {MindmapMode::embedded, 250.0, 250},
        {MindmapMode::diagram, 1e9, 2400},
    };
    for (const Case& c : cases) {
        content = storedContent(mapWithOneBranch(), c.mode, c.stored);
        ASSERT_TRUE(content);
        make(content.get());
        // Both arms of the conditional need a common type, hence the cast of the card to QWidget.
        QWidget* shown = c.mode == MindmapMode::diagram ? block->diagramFrame()
                                                        : static_cast<QWidget*>(block->card());
        ASSERT_TRUE(shown);
        // A failure prints the stored height, or -1 where the case has none.
        EXPECT_EQ(shown->height(), c.height) << c.stored.value_or(-1);
        block.reset();
    }
}

TEST_F(MindmapBlockTest, FullEditorEditsShowInTheBlockAndAreReported)
{
    content = storedContent(mapWithOneBranch(), MindmapMode::embedded);
    make(content.get());
    // The editor stands in: it edits the shared service as the real one does.
    block->setEditorOpener(
        [](QWidget*, std::shared_ptr<mindmap::MindMapService> s) -> QCoro::Task<> {
            s->addNode(u"From editor"_s, u"root"_s, QString());
            co_return;
        });
    // Counting from here keeps the check below independent of anything reported while the block
    // was built.
    const int before = int(reports.size());
    // Waits for the whole task, so what the block does after the editor returns has happened
    // before the checks.
    tavora::test::await(block->openFullEditor());
    EXPECT_EQ(activations, 1);
    // The root, "Nucleus" and the node added by the opener.
    EXPECT_EQ(content->mapData.nodeCount(), 3);
    EXPECT_EQ(block->card()->statTexts().first(), u"3 nodes"_s);
    // The edit itself and the return from the editor.
    EXPECT_EQ(reports.size(), before + 2);
}

TEST_F(MindmapBlockTest, TheRendererMakesTheBlockForAMindMapContent)
{
    content = storedContent(mapWithOneBranch(), MindmapMode::diagram);
    // The node takes over the content and leaves the fixture's pointer empty. It is declared
    // before the view, so the view is destroyed while the content still exists.
    BlockNode node(u"b1"_s, std::unique_ptr<BlockContent>(content.release()), BlockType::mindmap);
    std::unique_ptr<QWidget> view(makeBlockView(node, BlockViewInputs{}, nullptr));
    EXPECT_TRUE(qobject_cast<MindmapBlock*>(view.get()));
}

// Runs the block inside a real editor page and reads the result back from the library. storedMap()
// loads the document anew, so a test calls savedNow() first. It returns the first mind map in page
// order, or null when the load fails or there is none. The pointer leads into `stored` and is good
// only until the next call, which replaces those pages.
class MindmapPageTest : public EditorPageFixture {
protected:
    const MindmapContent* storedMap()
    {
        stored =
            tavora::test::await(library.load(std::nullopt, *state->document().openDocumentId()));
        if (!stored)
            return nullptr;
        for (const DocumentPageData& p : *stored)
            for (const BlockNode& node : p.nodes)
                if (auto* map = dynamic_cast<const MindmapContent*>(node.content.get()))
                    return map;
        return nullptr;
    }
    std::optional<DocumentPages> stored;
};

TEST_F(MindmapPageTest, AnInsertedMapIsSeededOnceAndAnEmptiedOneStaysEmpty)
{
    ASSERT_TRUE(openPage(1000, 800));
    state->inserting().insertMindmapBlock(MindmapMode::diagram);
    ASSERT_TRUE(savedNow());
    MindmapBlock* view = findView<MindmapBlock>();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->service().data().rootNode().childrenIds.size(), 10);
    const MindmapContent* saved = storedMap();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->mapData.rootNode().childrenIds.size(), 10);

    // The user deletes every branch; the document stores the bare root.
    view->service().deleteNodes(view->service().data().rootNode().childrenIds);
    ASSERT_TRUE(savedNow());
    saved = storedMap();
    ASSERT_TRUE(saved);
    // Only the root is left.
    ASSERT_EQ(saved->mapData.nodeCount(), 1);

    // Opened again, the stored block keeps its bare root.
    auto reopened = std::make_unique<MindmapContent>(saved->id(), saved->mapData);
    reopened->mode = saved->mode;
    EXPECT_FALSE(reopened->seedOnFirstShow);
    MindmapBlock again(reopened.get(), SimpleBlockView::Inputs{});
    EXPECT_EQ(again.service().data().nodeCount(), 1);
}

TEST_F(MindmapPageTest, FullEditorChangesReachTheBlockAndTheDocument)
{
    ASSERT_TRUE(openPage(1000, 800));
    state->inserting().insertMindmapBlock(MindmapMode::embedded);
    ASSERT_TRUE(savedNow());
    MindmapBlock* view = findView<MindmapBlock>();
    ASSERT_TRUE(view && view->card());
    // An embedded map gets no starter branches, so the card counts the root alone.
    EXPECT_EQ(view->card()->statTexts().first(), u"1 nodes"_s);
    view->card()->openButton()->click();
    mindmaps::MindMapBlockEditor* editor = nullptr;
    // The editor need not be there when click() returns. Each poll looks it up again and also
    // waits for its canvas, which the next step uses.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = page->window()->findChild<mindmaps::MindMapBlockEditor*>();
            return editor && editor->isVisible() && editor->canvas();
        },
        60000));
    ASSERT_TRUE(editor->canvas()->addNodeAtViewportCenter(u"From editor"_s));
    editor->backButton()->click();
    // Once this wait succeeds the editor is gone from the window and `editor` must not be used
    // again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !page->window()->findChild<mindmaps::MindMapBlockEditor*>(); }, 60000));
    // Looked up again, so that the check does not depend on the earlier view having outlived the
    // edit.
    view = findView<MindmapBlock>();
    ASSERT_TRUE(view && view->card());
    EXPECT_EQ(view->card()->statTexts().first(), u"2 nodes"_s);
    ASSERT_TRUE(savedNow());
    const MindmapContent* saved = storedMap();
    ASSERT_TRUE(saved);
    // The new node's id is not known here, so the node is searched for by its label.
    bool found = false;
    for (const auto& [id, node] : saved->mapData.nodesMap())
        found = found || node.label == u"From editor"_s;
    EXPECT_TRUE(found);
}

} // namespace
} // namespace tavora::notes::canvas
