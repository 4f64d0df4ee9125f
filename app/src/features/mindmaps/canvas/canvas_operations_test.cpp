/*
 * Drives the canvas operations without a widget and checks what taps, drags, marquees and label
 * edits do to the map, the canvas state and the host's callbacks. The tests build a service over
 * the same small map, run gestures through CanvasOperations, then read the service, the state or
 * what OpsRecorder caught. Expected numbers follow from that map: boxes are 150 by 50, a is
 * centred at (300, 0), b at (300, 200), c at (-300, 0), and a canvas point is the map point plus
 * 2500 on both axes. Where undo steps are counted, the count is read before the gesture begins.
 */
#include <gtest/gtest.h>

#include "canvas_operations.h"
#include "canvas_test_support.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// Plays the host. Ids go into lists in call order, so a test can read the last report or count
// them all. The lambdas capture this, so the recorder must keep its address for as long as an
// operation may report.
struct OpsRecorder {
    QStringList selected;
    QList<QSet<QString>> selections;
    QStringList linkTaps;
    QStringList testTaps;
    QStringList tutorial;
    QStringList textBlocks;
    int amendNode = 0;
    int amendEmpty = 0;

    CanvasOperations::Callbacks callbacks()
    {
        CanvasOperations::Callbacks c;
        // An empty id is recorded too: it is how a cleared selection reaches the page.
        c.nodeSelected = [this](const QString& id) { selected.append(id); };
        c.selectionChanged = [this](const QSet<QString>& ids) { selections.append(ids); };
        c.linkNodeTapped = [this](const QString& id) { linkTaps.append(id); };
        c.testNodeTapped = [this](const QString& id, const QString&) { testTaps.append(id); };
        c.tutorialAction = [this](const QString& a, std::optional<QPointF>) { tutorial.append(a); };
        c.amendNodeTapped = [this](const MindMapCanvasState&, const QString&) { ++amendNode; };
        c.amendEmptySpaceTapped = [this] { ++amendEmpty; };
        c.textBlockRequested = [this](const QString& id) { textBlocks.append(id); };
        return c;
    }
};

// Declaration order matters: ops holds a reference to service, so service is built first and
// destroyed last. The callbacks point into rec, so a fixture must not be copied or moved.
struct OpsFixture {
    MindMapService service{test::mapWithThreeChildren()};
    CanvasOperations ops{service};
    OpsRecorder rec;
    OpsFixture()
    {
        ops.setCallbacks(rec.callbacks());
        // At this size and the starting zoom the viewport's centre lies on map point (0, 0),
        // canvas point (2500, 2500).
        ops.viewport().setViewportSize(QSizeF(800, 600));
    }
};

// An add does two things, creating the node under the root and hiding its tree link, yet both must
// come back with a single undo.
TEST(CanvasOperations, AddNodeAtTheViewportCentreTakesOneUndoStep)
{
    struct Case {
        bool floating;
        bool laidOut;
        // Without a viewport size the centre falls on canvas point (0, 0), which is 0 - 2500 =
        // -2500 on each map axis.
        QPointF expectedMap;
    };
    const std::vector<Case> cases = {
        {false, true, {0, 0}}, {true, true, {0, 0}}, {false, false, {-2500, -2500}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floating);
        MindMapService service(test::mapWithThreeChildren());
        CanvasOperations ops(service);
        OpsRecorder rec;
        ops.setCallbacks(rec.callbacks());
        if (c.laidOut)
            ops.viewport().setViewportSize(QSizeF(800, 600));
        const int undoBefore = service.undoCount();
        const std::optional<MindMapNode> node = c.floating ? ops.addFloatingTextAtViewportCenter()
                                                           : ops.addNodeAtViewportCenter("Idea");
        ASSERT_TRUE(node);
        EXPECT_EQ(service.undoCount() - undoBefore, 1);
        EXPECT_EQ(QPointF(*node->xPosition, *node->yPosition), c.expectedMap);
        EXPECT_EQ(node->parentId, mindmap::kRootId);
        EXPECT_EQ(isFloatingText(node->style), c.floating);
        EXPECT_EQ(node->label, c.floating ? kFloatingTextLabel : QStringLiteral("Idea"));
        // The new node has the root as its parent but is drawn unconnected, so its link key must
        // be among the hidden ones.
        const QString key = mindmap::treeLinkKey(mindmap::kRootId, node->id);
        EXPECT_TRUE(service.getHiddenTreeConnections().contains(key));
        EXPECT_EQ(rec.tutorial.contains(kTutorialTextNodeCreated), c.floating);
        // One undo takes the whole add back.
        ASSERT_TRUE(service.undo());
        EXPECT_FALSE(service.getHiddenTreeConnections().contains(key));
        // The returned node is a copy, so its id can still be read after the undo has removed it
        // from the map.
        EXPECT_FALSE(service.getNode(node->id));
    }
}

// Each case uses a fresh fixture, so a tap recorded in one mode cannot be mistaken for the result
// of the next.
TEST(CanvasOperations, NodeTapsFollowTheModes)
{
    struct Case {
        const char* name;
        CanvasModes modes;
        bool testSet;
        QString expected; // which callback got the tap
    };
    const std::vector<Case> cases = {
        {"plain", {}, false, "selected"},
        {"link", {.link = true}, false, "link"},
        {"amend", {.amend = true}, false, "amend"},
        {"test node wins over link", {.link = true}, true, "test"},
        {"select mode taps as plain", {.select = true}, false, "selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture f;
        f.ops.setModes(c.modes);
        if (c.testSet)
            f.ops.setTestNodeIds(QSet<QString>{"a"});
        f.ops.tapNode("a");
        // The order of the checks proves silence too: "test" is reached only when neither the
        // plain nor the link callback got the tap, which is what the precedence case needs.
        QString got = !f.rec.selected.isEmpty()   ? "selected"
                      : !f.rec.linkTaps.isEmpty() ? "link"
                      : !f.rec.testTaps.isEmpty() ? "test"
                      : f.rec.amendNode           ? "amend"
                                                  : "";
        EXPECT_EQ(got, c.expected);
        // Only a plain tap opens the toolbar on the node; link, amend and test taps leave it
        // closed.
        EXPECT_EQ(f.ops.state().toolbarNodeId, c.expected == "selected" ? "a" : "");
        // A double tap edits in every mode.
        f.ops.doubleTapNode("b");
        EXPECT_EQ(f.ops.state().editingNodeId, "b");
    }
}

// A box counts when it shares area with the marquee, whichever way the drag runs. Starting at x
// 2875 only touches a's right edge and selects nothing; starting at (2870, 2520) overlaps a by 5
// by 5 and selects it.
TEST(CanvasOperations, MarqueeSelectsOverlappingBoxesOnly)
{
    OpsFixture f;
    // Node "a" spans canvas x 2725..2875, y 2475..2525.
    struct Case {
        const char* name;
        QPointF from, to;
        QSet<QString> expected;
    };
    const std::vector<Case> cases = {
        {"touching an edge", {2875, 2400}, {2950, 2600}, {}},
        {"crossing a corner", {2870, 2520}, {2950, 2600}, {"a"}},
        {"right to left", {2950, 2600}, {2870, 2520}, {"a"}},
        {"two boxes", {2700, 2450}, {2900, 2750}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpsFixture g;
        g.ops.setModes({.select = true});
        ASSERT_TRUE(g.ops.beginMarquee(c.from));
        g.ops.updateMarquee(c.to);
        g.ops.endMarquee();
        // An empty result must be reported as well, since back() needs at least one entry.
        EXPECT_EQ(g.rec.selections.back(), c.expected);
        EXPECT_FALSE(g.ops.state().isMarqueeActive);
    }
    // Without select mode or the command key a drag does not start one.
    EXPECT_FALSE(f.ops.beginMarquee({0, 0}));
    // The held key is enough by itself: no mode is set on this fixture.
    f.ops.setMultiSelectKeyDown(true);
    EXPECT_TRUE(f.ops.beginMarquee({0, 0}));
}

// Folding all four sides of the root does not take a out of the marquee's reach. Leaving select
// mode then ends the marquee without another report and keeps what it had selected.
TEST(CanvasOperations, MarqueeReachesFoldedNodesAndCancelsQuietly)
{
    OpsFixture f;
    f.service.updateNode(mindmap::kRootId, {.foldedDirections = OrderedMap<QString, bool>{}});
    OrderedMap<QString, bool> folded;
    for (const char* side : {"top", "right", "bottom", "left"})
        folded.insert(QString::fromLatin1(side), true);
    f.service.updateNode(mindmap::kRootId, {.foldedDirections = folded});
    f.ops.setModes({.select = true});
    f.ops.beginMarquee({2700, 2450});
    f.ops.updateMarquee({2900, 2550});
    // Read before endMarquee: the selection is reported while the drag is still moving.
    EXPECT_EQ(f.rec.selections.back(), QSet<QString>{"a"});
    const int calls = int(f.rec.selections.size());
    f.ops.setModes({});
    EXPECT_FALSE(f.ops.state().isMarqueeActive);
    // The mode change has already closed the marquee, so this late end must neither report nor
    // change the selection.
    f.ops.endMarquee();
    EXPECT_EQ(f.rec.selections.size(), calls);
    EXPECT_TRUE(f.ops.state().selectedNodeIds.contains("a"));
}

// Twelve presses and one release would leave 11 without a limit; the count must read 10.
TEST(CanvasOperations, PointerCountIsClamped)
{
    OpsFixture f;
    for (int i = 0; i < 12; ++i)
        f.ops.pointerDown({0, 0});
    f.ops.pointerUp();
    EXPECT_EQ(f.ops.state().activePointerCount, 10);
}

// Dragging a member of the multi-selection carries the other members along, and the moves share
// the one step that belongs to the gesture.
TEST(CanvasOperations, DragsMoveTheMultiSelectionWithOneUndoStep)
{
    OpsFixture f;
    f.ops.setModes({.select = true});
    f.ops.beginMarquee({2700, 2450});
    f.ops.updateMarquee({2900, 2750}); // a and b
    f.ops.endMarquee();
    // Movement arrives in viewport pixels, so at zoom 2 a move of (20, 10) is (10, 5) on the map.
    // Two moves take a from (300, 0) to (320, 10).
    f.ops.viewport().zoomBy(2.0);
    const int before = f.service.undoCount();
    f.ops.beginNodeDrag("a");
    f.ops.dragNode("a", {20, 10});
    f.ops.dragNode("a", {20, 10});
    EXPECT_EQ(f.service.undoCount() - before, 1);
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(320, 10));
    EXPECT_EQ(f.service.getNodeAbsolutePosition("b"), QPointF(320, 210));
    // A node outside the multi-selection moves alone.
    f.ops.beginNodeDrag("c");
    f.ops.dragNode("c", {-20, 0});
    // c goes from -300 by -20 / 2 to -310, while a stays where the earlier drag left it.
    EXPECT_EQ(f.service.getNodeAbsolutePosition("c"), QPointF(-310, 0));
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(320, 10));
}

// The opposite corner stays put, so the centre moves by half the growth: 150 + 30 = 180 wide and
// 50 + 20 = 70 high shift it from (300, 0) to (315, 10).
TEST(CanvasOperations, ResizeFromACornerMovesTheCentre)
{
    OpsFixture f;
    f.ops.beginResize("a");
    f.ops.resizeNode("a", Corner::bottomRight, {30, 20});
    const MindMapNode* a = f.service.getNode("a");
    EXPECT_EQ(a->style.width, 180);
    EXPECT_EQ(a->style.height, 70);
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(315, 10));
    f.ops.resizeNode("gone", Corner::bottomRight, {30, 20}); // ignored
}

// The loop makes three times kUndoDepth moves, so a step for each move would show in the count and
// undo could not return to the first size.
TEST(CanvasOperations, AResizeGestureIsOneUndoStepHoweverManyMoves)
{
    OpsFixture f;
    const int before = f.service.undoCount();
    f.ops.beginResize("a");
    for (int i = 0; i < 3 * mindmap::kUndoDepth; ++i)
        f.ops.resizeNode("a", Corner::bottomRight, {1, 1});
    EXPECT_EQ(f.service.undoCount() - before, 1);
    EXPECT_EQ(f.service.getNode("a")->style.width, 150 + 3 * mindmap::kUndoDepth);
    ASSERT_TRUE(f.service.undo());
    EXPECT_EQ(f.service.getNode("a")->style.width, 150);
    // Undo restores the centre along with the width, because a resize changes both.
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(300, 0));
}

// In select mode an empty tap drops the multi-selection, the selected node and the toolbar; in
// amend mode it goes to the amend callback.
TEST(CanvasOperations, EmptyTapClearsUnlessAmending)
{
    OpsFixture f;
    f.ops.setModes({.select = true});
    f.ops.beginMarquee({2700, 2450});
    f.ops.updateMarquee({2900, 2750});
    f.ops.endMarquee();
    f.ops.tapNode("c");
    // A node tap leaves the multi-selection alone.
    EXPECT_EQ(f.ops.state().selectedNodeIds.size(), 2);
    f.ops.tapEmpty();
    EXPECT_TRUE(f.ops.state().selectedNodeIds.isEmpty());
    EXPECT_EQ(f.rec.selected.back(), "");
    EXPECT_TRUE(f.ops.state().toolbarNodeId.isEmpty());
    f.ops.setModes({.amend = true});
    f.ops.tapEmpty();
    EXPECT_EQ(f.rec.amendEmpty, 1);
}

// The marquee covers the root as well, but the root survives the delete: of four nodes one is
// left, and one undo brings back the other three.
TEST(CanvasOperations, DeleteSelectedNodesIsOneUndoStep)
{
    OpsFixture f;
    f.ops.setModes({.select = true});
    f.ops.beginMarquee({2000, 2400});
    f.ops.updateMarquee({2900, 2750}); // root, a, b and c
    f.ops.endMarquee();
    const int before = f.service.undoCount();
    f.ops.deleteSelectedNodes();
    EXPECT_EQ(f.service.undoCount() - before, 1);
    EXPECT_EQ(f.service.totalNodeCount(), 1);
    EXPECT_TRUE(f.rec.selections.back().isEmpty());
    ASSERT_TRUE(f.service.undo());
    EXPECT_EQ(f.service.totalNodeCount(), 4);
}

// Folding is stored on the node by side name, and a new child keeps its side in notes.
TEST(CanvasOperations, FoldAndAddInDirection)
{
    OpsFixture f;
    f.ops.toggleFold(mindmap::kRootId, Side::right);
    const bool* folded = f.service.getNode(mindmap::kRootId)->foldedDirections.find("right");
    ASSERT_TRUE(folded);
    EXPECT_TRUE(*folded);
    EXPECT_TRUE(f.rec.tutorial.contains(kTutorialFoldToggled));

    f.ops.tapNode("a");
    f.ops.addNodeInDirection("a", Side::bottom);
    // The add selects the new child and reports it, so the last reported id is the child's.
    const QString added = f.rec.selected.back();
    const MindMapNode* child = f.service.getNode(added);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->notes, "bottom");
    EXPECT_EQ(child->label, kNewNodeLabel);
    // Adding selects the child but does not open its label for editing.
    EXPECT_TRUE(f.ops.state().editingNodeId.isEmpty());
}

// Text and spans are stored together in the label, so the test reads them back with displayTextOf
// and parseSpans.
TEST(CanvasOperations, EditingWritesTheRichLabelOnEveryExit)
{
    OpsFixture f;
    f.ops.doubleTapNode("a");
    RichLabelEditState* edit = f.ops.editState("a");
    ASSERT_TRUE(edit);
    edit->setValue("alpha", 5, 5);
    // The same text again with 0 to 5 selected, so that the format goes to a span over the whole
    // word and not to the node.
    edit->setValue("alpha", 0, 5);
    f.ops.applyFormat("a", kSpanBold);
    // The node's own style is untouched by a span toggle.
    EXPECT_FALSE(f.service.getNode("a")->style.isBold);
    f.ops.exitEditMode("a");
    const QString stored = f.service.getNode("a")->label;
    EXPECT_EQ(displayTextOf(stored), "alpha");
    EXPECT_EQ(parseSpans(stored), (TextSpans{{0, 5, {"b"}}}));
    EXPECT_TRUE(f.ops.state().editingNodeId.isEmpty());
    // Leaving without a change records nothing.
    const int before = f.service.undoCount();
    // The revision is compared too, since a write that recorded no undo step would not show in the
    // count.
    const quint64 revision = f.service.revision();
    f.ops.enterEditMode("a");
    EXPECT_EQ(f.ops.editState("a")->text(), "alpha");
    EXPECT_EQ(f.ops.editState("a")->spans(), (TextSpans{{0, 5, {"b"}}}));
    f.ops.exitEditMode("a");
    EXPECT_EQ(f.service.undoCount(), before);
    EXPECT_EQ(f.service.revision(), revision);
    // Without a text selection the format keys toggle the node's style.
    f.ops.applyFormat("a", kSpanItalic);
    EXPECT_TRUE(f.service.getNode("a")->style.isItalic);
    // Two edits were opened, one by double tap and one by enterEditMode, and both must be
    // reported.
    EXPECT_EQ(f.rec.tutorial.count(kTutorialEditStarted), 2);
    EXPECT_EQ(f.rec.tutorial.count(kTutorialEditEnded), 2);
}

// An attribute the editor does not know must be carried through, not dropped, when the label is
// written back.
TEST(CanvasOperations, UnknownSpanAttributesSurviveAnEdit)
{
    OpsFixture f;
    const QString stored =
        QStringLiteral("alpha\u0000SPANS:[{\"s\":0,\"e\":2,\"attrs\":[\"hl\"]}]");
    f.service.updateNode("a", {.label = stored});
    f.ops.enterEditMode("a");
    // The added character lies behind the span's end at 2, so the span must stay at 0 to 2.
    f.ops.editState("a")->setValue("alpha!", 6, 6);
    f.ops.exitEditMode("a");
    EXPECT_EQ(parseSpans(f.service.getNode("a")->label), (TextSpans{{0, 2, {"hl"}}}));
    // A node that leaves the map while edited is no longer edited.
    f.ops.enterEditMode("b");
    f.service.deleteNode("b");
    // The service deletes the node without telling the canvas, so the edit has to be dropped by
    // this call.
    f.ops.dropMissingEdit();
    EXPECT_TRUE(f.ops.state().editingNodeId.isEmpty());
}

// Opening only asks the host to show the block, and an id that is not in the map asks for nothing.
TEST(CanvasOperations, TextBlocksAreSavedThroughTheService)
{
    OpsFixture f;
    f.ops.openTextBlock("a");
    f.ops.openTextBlock("gone");
    EXPECT_EQ(f.rec.textBlocks, QStringList{"a"});
    f.ops.saveTextBlock("a", "Long notes");
    EXPECT_EQ(f.service.getNode("a")->textBlock, "Long notes");
}

// Width decides here: 800 / 862.5 is about 0.93 and 600 / 287.5 about 2.09, and the smaller zoom
// keeps both directions in view. The centre is the middle of the span, y (-25 + 225) / 2 = 100.
TEST(CanvasOperations, FitAllCountsEveryNode)
{
    OpsFixture f;
    f.ops.fitAllNodes();
    // Boxes span map x -375..375 and y -25..225.
    const double expected = std::min(800 / (750 * 1.15), 600 / (250 * 1.15));
    EXPECT_NEAR(f.ops.viewport().zoom(), expected, 1e-9);
    const QPointF centre = f.ops.viewport().viewportCenterMap();
    EXPECT_NEAR(centre.x(), 0, 1e-9);
    EXPECT_NEAR(centre.y(), 100, 1e-9);
}

} // namespace
} // namespace tavora::mindmaps
