#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "format_toolbar_model.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;
using mindmap::NodeStyle;

struct ToolbarFixture {
    MindMapService service{test::mapWithThreeChildren()};
    CanvasOperations ops{service};
    FormatToolbarModel toolbar{ops};
    ToolbarFixture() { ops.viewport().setViewportSize(QSizeF(800, 600)); }
    void multiSelect(const QStringList& ids)
    {
        for (const QString& id : ids)
            ops.mutableState().selectedNodeIds.insert(id);
    }
    const NodeStyle& style(const char* id) const { return service.getNode(id)->style; }
};

TEST(FormatToolbarModel, FormatsEveryNodeOfASelectionAndUndoRestoresThem)
{
    ToolbarFixture f;
    f.multiSelect({"a", "b", "c"});
    // A mixed selection stays mixed: each node's own flag flips.
    f.service.updateNode("b", {.style = f.style("b").copyWith({.isBold = true})});
    const MindMapData before = f.service.data();
    const int undoBefore = f.service.undoCount();

    f.toolbar.applyFormat("root", kSpanBold);
    EXPECT_TRUE(f.style("a").isBold);
    EXPECT_FALSE(f.style("b").isBold);
    EXPECT_TRUE(f.style("c").isBold);
    EXPECT_FALSE(f.service.getNode(mindmap::kRootId)->style.isBold);

    f.toolbar.updateNodeStyle("root", kFillPalette[1], kOutlinePalette[2]);
    for (const char* id : {"a", "b", "c"}) {
        EXPECT_EQ(f.style(id).backgroundColor, "#FFF9C4") << id;
        EXPECT_EQ(f.style(id).borderColor, "#E53935") << id;
    }
    EXPECT_EQ(f.service.undoCount() - undoBefore, 6);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(f.service.undo());
    for (const char* id : {"a", "b", "c"})
        EXPECT_EQ(*f.service.getNode(id), *before.node(id)) << id;
}

TEST(FormatToolbarModel, TargetsFollowTheMultiSelection)
{
    struct Case {
        const char* name;
        QStringList selected;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"two selected: they, not the panel's node", {"a", "b"}, {"a", "b"}},
        {"one selected: the panel's node", {"a"}, {"c"}},
        {"nothing selected", {}, {"c"}},
        {"a missing id is skipped", {"a", "gone", "b"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarFixture f;
        f.multiSelect(c.selected);
        EXPECT_EQ(f.toolbar.targets("c"), c.expected);
        f.toolbar.updateNodeStyle("c", kFillPalette[2], std::nullopt);
        for (const char* id : {"a", "b", "c"})
            EXPECT_EQ(f.style(id).backgroundColor == "#E3F2FD", c.expected.contains(id)) << id;
        // The outline was not given: it stays.
        EXPECT_EQ(f.style("c").borderColor, NodeStyle().borderColor);
    }
}

TEST(FormatToolbarModel, BoldWhileEditingTouchesOnlyTheEditedSpans)
{
    ToolbarFixture f;
    f.ops.enterEditMode("a");
    RichLabelEditState* edit = f.ops.editState("a");
    ASSERT_TRUE(edit);
    edit->setValue("abcdef", 1, 4);
    const int undoBefore = f.service.undoCount();
    f.toolbar.applyFormat("a", kSpanBold);
    EXPECT_EQ(edit->spans(), (TextSpans{{1, 4, {"b"}}}));
    EXPECT_FALSE(f.style("a").isBold);
    EXPECT_EQ(f.service.undoCount(), undoBefore);
}

TEST(FormatToolbarModel, CopyAndPasteStyle)
{
    ToolbarFixture f;
    EXPECT_EQ(f.toolbar.pasteStyle("a"), "No style copied yet");
    EXPECT_EQ(f.service.undoCount(), 0);

    f.service.updateNode("c", {.style = f.style("c").copyWith(
                                   {.backgroundColor = "#123456", .width = 222, .height = 77})});
    f.multiSelect({"a", "b"});
    // Copy takes the panel's own node even with a multi-selection.
    EXPECT_EQ(f.toolbar.copyStyle("c"), "Style copied");
    EXPECT_EQ(f.toolbar.pasteStyle("c"), "Style pasted to 2 nodes");
    for (const char* id : {"a", "b"}) {
        EXPECT_EQ(f.style(id), f.style("c")) << id;
        EXPECT_EQ(f.style(id).width, 222) << id;
    }
    f.ops.mutableState().selectedNodeIds.clear();
    EXPECT_EQ(f.toolbar.pasteStyle("root"), "Style pasted");
}

TEST(FormatToolbarModel, PinDragAndUnpin)
{
    ToolbarFixture f;
    // Node "a": canvas centre (2800, 2500), default box 150 x 50.
    const QPointF beside(2800 + 75 + 8, 2500 - 25);
    EXPECT_EQ(f.toolbar.position("a"), beside);
    f.toolbar.drag(QPointF(10, 20)); // zoom 1
    EXPECT_EQ(f.toolbar.position("a"), beside + QPointF(10, 20));

    f.toolbar.togglePin("a");
    EXPECT_TRUE(f.ops.state().toolbarPinned);
    EXPECT_EQ(f.toolbar.position("b"), beside + QPointF(10, 20)); // whichever node
    f.toolbar.drag(QPointF(5, 5));
    EXPECT_EQ(f.ops.state().toolbarOffset, QPointF(10, 20));
    EXPECT_EQ(f.toolbar.position("a"), beside + QPointF(15, 25));

    f.toolbar.close();
    EXPECT_TRUE(f.ops.state().toolbarPinned); // reopens where it was
    f.toolbar.togglePin("a");
    EXPECT_EQ(f.toolbar.position("a"), beside);
    EXPECT_FALSE(f.toolbar.position("gone"));

    // A drag is measured on the screen: zoomed in twice, the panel moves half as far on the
    // canvas, and it stays under the pointer.
    f.ops.viewport().setTransform(2.0, QPointF());
    f.toolbar.drag(QPointF(10, -4));
    EXPECT_EQ(f.toolbar.position("a"), beside + QPointF(5, -2));
    f.toolbar.drag(QPointF(qQNaN(), 1));
    EXPECT_EQ(f.toolbar.position("a"), beside + QPointF(5, -2));
}

TEST(FormatToolbarModel, StaysInsideTheVisibleCanvas)
{
    ToolbarFixture f;
    // Node "a": canvas centre (2800, 2500), box 150 x 50, alone beside the root at (2500, 2500);
    // the panel 300 x 200.
    f.service.deleteNode("b");
    f.service.deleteNode("c");
    const QSizeF panel(300, 200);
    const QPointF beside(2883, 2475);
    struct Case {
        const char* name;
        QRectF visible;
        QPointF expected;
    };
    const std::vector<Case> cases = {
        {"room on the right", QRectF(2400, 2200, 1000, 700), beside},
        // Clear of the node's "+" buttons and of the root's under it, each with a gap.
        {"right edge: on the node's left, clear of the root", QRectF(2400, 2200, 600, 700),
         QPointF(2800 - 75 - 10 - 8 - 300, 2500 + 25 + 10 + 8)},
        {"no room on either side: stays right", QRectF(2600, 2200, 400, 700), beside},
        {"bottom edge: slides up", QRectF(2400, 2000, 1000, 600), QPointF(2883, 2600 - 200)},
        {"above the view: slides down", QRectF(2400, 2490, 1000, 600), QPointF(2883, 2490)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.toolbar.positionInView("a", panel, c.visible), c.expected) << c.name;

    f.toolbar.togglePin("a");
    EXPECT_EQ(f.toolbar.positionInView("a", panel, QRectF(2400, 2200, 600, 700)), beside)
        << "a pinned panel stays where it was put";
    EXPECT_FALSE(f.toolbar.positionInView("gone", panel, QRectF(0, 0, 10, 10)));
}

// A map of a root at the origin, on the canvas of a 1280 x 800 window, with a panel 200 high.
struct WindowFixture {
    static MindMapData rootAtOrigin()
    {
        MindMapData map = MindMapData::withTitle(QStringLiteral("Cells"));
        map.rootNode().xPosition = 0;
        map.rootNode().yPosition = 0;
        return map;
    }
    MindMapService service{rootAtOrigin()};
    CanvasOperations ops{service};
    FormatToolbarModel toolbar{ops};
    const QSizeF panel{kFormatToolbarWidth, 200};
    QRectF visible;
    WindowFixture()
    {
        ops.viewport().setViewportSize(QSizeF(1280, 680));
        ops.viewport().centerOn(mapToCanvas({0, 0}));
        visible = QRectF(ops.viewport().toCanvas({0, 0}), ops.viewport().toCanvas({1280, 680}));
        ops.setToolbarPanelHeight(panel.height());
    }
};

// Each child added from the "+" buttons of a node whose panel is open: the panel moves out of
// the way of every node, the new child's siblings too, as they spread to make room.
TEST(FormatToolbarModel, AddedChildrenNeverLieUnderThePanel)
{
    WindowFixture f;
    MindMapService& service = f.service;
    CanvasOperations& ops = f.ops;
    FormatToolbarModel& toolbar = f.toolbar;
    const QSizeF panel = f.panel;
    const QRectF visible = f.visible;
    ops.tapNode(mindmap::kRootId);

    const auto panelCovers = [&]() -> QString {
        const QRectF at(*toolbar.positionInView(mindmap::kRootId, panel, visible), panel);
        for (const VisibleNode& each : walkDrawnTree(service.data())) {
            const QSizeF box = boxSize(each.node->style);
            if (at.intersects(QRectF(each.centre - QPointF(box.width(), box.height()) / 2, box)))
                return each.node->id;
        }
        return QString();
    };
    for (Side side : {Side::right, Side::right, Side::right, Side::top, Side::left, Side::bottom,
                      Side::right, Side::top}) {
        ops.addNodeInDirection(mindmap::kRootId, side);
        SCOPED_TRACE(service.totalNodeCount());
        EXPECT_EQ(panelCovers(), QString());
    }

    // Once the user has moved the panel, it stays where it was put.
    toolbar.drag(QPointF(0, 30));
    const QPointF placed = ops.state().toolbarOffset;
    ops.addNodeInDirection(mindmap::kRootId, Side::left);
    EXPECT_EQ(ops.state().toolbarOffset, placed);
}

// A node picked from a map whose branches reach the right edge of the window: the panel that
// opens beside it, or on its left where there is no room, covers no other node nor its "+"
// buttons.
TEST(FormatToolbarModel, ThePanelOfAPickedNodeLeavesItsNeighboursFree)
{
    WindowFixture f;
    for (Side side : {Side::right, Side::right, Side::bottom, Side::left, Side::top, Side::right})
        f.ops.addNodeInDirection(mindmap::kRootId, side);

    for (const VisibleNode& picked : walkDrawnTree(f.service.data())) {
        const QString id = picked.node->id;
        SCOPED_TRACE(id.toStdString());
        f.toolbar.close();
        f.ops.tapNode(id);
        const std::optional<QPointF> at = f.toolbar.positionInView(id, f.panel, f.visible);
        ASSERT_TRUE(at);
        const QRectF shown(*at, f.panel);
        EXPECT_TRUE(f.visible.contains(shown));
        for (const QRectF& box : boxesAroundNodes(f.service.data(), QRectF(), id))
            EXPECT_FALSE(shown.intersects(box)) << box.x() << "," << box.y();
    }
}

TEST(FormatToolbarModel, APanelSlidesToTheNearestClearPlace)
{
    const QSizeF panel(100, 50);
    const std::vector<QRectF> boxes = {QRectF(0, 0, 100, 40), QRectF(50, -60, 100, 40),
                                       QRectF(0, 100, 100, 40)};
    struct Case {
        const char* name;
        QPointF start;
        QRectF visible;
        std::optional<QPointF> expected;
    };
    const std::vector<Case> cases = {
        {"already clear", {0, 45}, {}, QPointF(0, 45)},
        {"up past two boxes, nearer than down", {0, -40}, {}, QPointF(0, -110)},
        {"down when that is nearer", {0, 20}, {}, QPointF(0, 40)},
        {"a column beside the boxes", {200, 0}, {}, QPointF(200, 0)},
        {"up would leave the view: down", {0, -40}, QRectF(-50, -80, 300, 400), QPointF(0, 40)},
        {"no clear place in the view", {0, -40}, QRectF(-50, -80, 300, 150), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panelPlaceClearOf(c.start, panel, boxes, c.visible), c.expected);
    }
}

TEST(FormatToolbarModel, SnapsIntoTheFarthestVisibleCorner)
{
    ToolbarFixture f;
    // Node "c" sits left of the centre, so the right-hand corners are farthest; the top one
    // comes first in a tie.
    f.ops.viewport().setTransform(1.0, QPointF(-2500 + 400, -2500 + 300));
    f.toolbar.snapToCorner("c");
    const QPointF topRight(2500 + 400, 2500 - 300);
    ASSERT_TRUE(f.ops.state().toolbarPinnedPosition);
    EXPECT_EQ(*f.ops.state().toolbarPinnedPosition, QPointF(topRight.x() - 372, topRight.y() + 12));

    // Node near the top-left of the view: the bottom-right corner.
    f.ops.viewport().setTransform(2.0, QPointF(-2 * 2180.0, -2 * 2440.0));
    f.toolbar.snapToCorner("c");
    const QPointF bottomRight(2180 + 400, 2440 + 300);
    EXPECT_EQ(*f.ops.state().toolbarPinnedPosition,
              QPointF(bottomRight.x() - 372, bottomRight.y() - 292));

    ToolbarFixture unlaid;
    CanvasOperations ops(unlaid.service);
    FormatToolbarModel toolbar(ops);
    toolbar.snapToCorner("a");
    EXPECT_FALSE(ops.state().toolbarPinned);
}

} // namespace
} // namespace tavora::mindmaps
