/*
 * Pins down the rules for colours, font size, child sides, the tree walks, hit testing and
 * resizing with worked numbers. Simple functions are checked through tables of cases. The tree
 * tests share geometryMapWithChildren, which hangs children c0, c1 and so on under the root, with
 * the side words as their notes. The hit test builds a NodeDecor first and probes points around
 * one fixed box, so a change to a handle's size or to the test order shows up there.
 */
#include <gtest/gtest.h>

#include "node_box_geometry.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;

TEST(NodeBoxGeometry, ParsesColourTexts)
{
    struct Case {
        QString text;
        QRgb expected;
    };
    // 0xFFE0E0E0 is the result for unreadable text. "#F00" is too short for either form, and
    // "#1E88E5zz" has nine characters, so its last two must be digits as well. The entries with a
    // sign or a blank guard the digit check, since a plain number conversion could accept them.
    const std::vector<Case> cases = {
        {"#80FF0000", 0x80FF0000}, {"#FF0000", 0xFFFF0000},   {"TRANSPARENT", 0x00000000},
        {"transparent", 0},        {"#F00", 0xFFE0E0E0},      {"red", 0xFFE0E0E0},
        {"#12345678", 0x12345678}, {"#1E88E5zz", 0xFFE0E0E0}, {"#00ff00 and more", 0xFF00FF00},
        {"#+12345", 0xFFE0E0E0},   {"", 0xFFE0E0E0},          {"#GG0000", 0xFFE0E0E0},
        {"#+1234567", 0xFFE0E0E0}, {"# 1234567", 0xFFE0E0E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseColor(c.text), c.expected);
    }
}

TEST(NodeBoxGeometry, FontSizeFollowsTheBox)
{
    struct Case {
        int length;
        double w, h, expected;
    };
    // For 5 characters in 300 x 100 the size is (100 - 24) * 0.4 = 30.4, and the estimated width
    // of 76 fits into 276. With 24 characters in 150 x 50 the estimate is 124.8 against 126, the
    // last length that keeps 10.4. The 800 x 800 box is cut to 32, and the 80 x 40 one is raised
    // from 6.4 to 10.
    const std::vector<Case> cases = {
        {10, 150, 50, 10.4}, {24, 150, 50, 10.4}, {25, 150, 50, 10.0}, {5, 300, 100, 30.4},
        {3, 800, 800, 32.0}, {5, 80, 40, 10.0},   {0, 150, 50, 10.4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(optimalFontSize(c.length, c.w, c.h), c.expected, 1e-9) << c.length;
}

// A child's id is its index in `notes`, so expected sides can be read off the list. No positions
// are set, which makes the children inherit the root's centre.
MindMapData geometryMapWithChildren(const QStringList& notes)
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("T"));
    for (int i = 0; i < notes.size(); ++i) {
        MindMapNode child;
        child.id = QStringLiteral("c%1").arg(i);
        child.parentId = mindmap::kRootId;
        child.label = child.id;
        child.notes = notes[i];
        map.rootNode().childrenIds.append(child.id);
        map.insertNode(child);
    }
    return map;
}

TEST(NodeBoxGeometry, ChildrenGoToTheirSides)
{
    // "Left" and "west" are not exact side words, so their indexes decide: 5 mod 4 puts c5 on the
    // right and 6 mod 4 puts c6 at the bottom. c3 would be on the left by either rule.
    const MindMapData map = geometryMapWithChildren({"", "", "", "left", "", "Left", "west"});
    const ChildrenBySide groups = groupChildrenBySide(map.rootNode(), map.nodesMap());
    EXPECT_EQ(groups[size_t(Side::top)], (QStringList{"c0", "c4"}));
    EXPECT_EQ(groups[size_t(Side::right)], (QStringList{"c1", "c5"}));
    EXPECT_EQ(groups[size_t(Side::bottom)], (QStringList{"c2", "c6"}));
    EXPECT_EQ(groups[size_t(Side::left)], (QStringList{"c3"}));
}

TEST(NodeBoxGeometry, ARepeatedChildKeepsTheSideOfItsFirstPlace)
{
    // With the repeat appended the lists hold 4 and 13 ids, one on each side of the length at
    // which the search for repeats switches method. By its own index the repeat would go left (3)
    // or to the top (12 mod 4 = 0), so finding both entries on the right proves that the first
    // place counts.
    for (const int count : {3, 12}) {
        SCOPED_TRACE(count);
        MindMapData map = geometryMapWithChildren(QStringList(count, QString()));
        map.rootNode().childrenIds.append(QStringLiteral("c1")); // first at index 1: right
        const ChildrenBySide groups = groupChildrenBySide(map.rootNode(), map.nodesMap());
        EXPECT_EQ(groups[size_t(Side::right)].count(QStringLiteral("c1")), 2);
    }
}

TEST(NodeBoxGeometry, FoldedSidesAndMissingChildrenAreNotDrawn)
{
    MindMapData map = geometryMapWithChildren({"right", "left"});
    MindMapNode grandchild;
    grandchild.id = QStringLiteral("g");
    grandchild.parentId = QStringLiteral("c0");
    grandchild.label = QStringLiteral("g");
    grandchild.notes = QStringLiteral("right");
    grandchild.xPosition = 400;
    grandchild.yPosition = 10;
    // "gone" has no record in the map; the walk has to pass over it without an entry.
    map.node(QStringLiteral("c0"))->childrenIds = {QStringLiteral("g"), QStringLiteral("gone")};
    map.insertNode(grandchild);

    const auto ids = [](const std::vector<VisibleNode>& nodes) {
        QStringList out;
        for (const VisibleNode& n : nodes)
            out.append(n.node->id);
        return out;
    };
    EXPECT_EQ(ids(walkDrawnTree(map)), (QStringList{"root", "c0", "g", "c1"}));
    const auto drawn = walkDrawnTree(map);
    // Without its own position a node stands where its parent does.
    EXPECT_EQ(drawn[1].centre, QPointF(2500, 2500));
    // The map's origin lies at (2500, 2500) on the canvas, so the grandchild's own (400, 10)
    // becomes (2900, 2510), whatever its parent's position.
    EXPECT_EQ(drawn[2].centre, QPointF(2900, 2510));
    EXPECT_EQ(drawn[2].depth, 2);

    // Folding the root's right side hides c0 and, with it, g. The whole walk must still list both.
    map.rootNode().foldedDirections.insert(QStringLiteral("right"), true);
    EXPECT_EQ(ids(walkDrawnTree(map)), (QStringList{"root", "c1"}));
    EXPECT_EQ(ids(walkWholeTree(map)), (QStringList{"root", "c0", "g", "c1"}));
}

TEST(NodeBoxGeometry, DecorAndHitOrder)
{
    const MindMapData map = geometryMapWithChildren({"right"});
    const MindMapNode& root = map.rootNode();
    const ChildrenBySide groups = groupChildrenBySide(root, map.nodesMap());
    const QPointF c(2500, 2500);
    const QSizeF box(150, 50);

    // The root always shows its "+" buttons, which cover the fold handle of the same side.
    NodeDecor decor = nodeDecor(root, groups, {.depth = 0, .selected = true});
    EXPECT_TRUE(decor.plusButtons);
    EXPECT_TRUE(decor.foldHandles[size_t(Side::right)]);
    EXPECT_FALSE(decor.foldHandles[size_t(Side::left)]);
    // The middle of the right edge belongs to both the button and the fold handle; the button has
    // to win.
    EXPECT_EQ(hitTestNode(decor, c, box, QPointF(2575, 2500)),
              (NodeHit{HitKind::plusButton, Side::right}));
    // Offset (3, 3) from the top left corner at (2425, 2475): 18 is within the squared radius of
    // 36, and the point is inside the box.
    EXPECT_EQ(hitTestNode(decor, c, box, QPointF(2428, 2478)),
              (NodeHit{HitKind::resizeHandle, Side::top, Corner::topLeft}));
    // Every handle is a circle: a press in the corner of its square misses it, and falls to
    // the box beneath when the box is there.
    struct Near {
        QPointF point;
        HitKind kind;
    };
    // The side handles have radius 10, so (7, 7) hits and (8, 8) misses. What a miss returns
    // depends on the box: 8 to the left of the right edge is still inside, 8 above the top edge is
    // not. The resize circle has radius 6, so (5, 5) with 50 against 36 falls through to the box.
    for (const Near& near :
         {Near{{2575 + 7, 2500 + 7}, HitKind::plusButton},
          Near{{2575 + 8, 2500 + 8}, HitKind::none}, Near{{2575 - 8, 2500 - 8}, HitKind::box},
          Near{{2500 + 8, 2475 - 8}, HitKind::none}, Near{{2425 + 5, 2475 + 5}, HitKind::box}}) {
        SCOPED_TRACE(near.point.x());
        EXPECT_EQ(hitTestNode(decor, c, box, near.point).kind, near.kind);
    }
    // Handles are hit only where they overlap the box.
    EXPECT_EQ(hitTestNode(decor, c, box, QPointF(2422, 2472)).kind, HitKind::none);
    EXPECT_EQ(hitTestNode(decor, c, box, QPointF(2500, 2500)).kind, HitKind::box);

    // A hovered child that is neither selected nor the toolbar node shows fold handles only.
    MindMapNode child = *map.node(QStringLiteral("c0"));
    child.childrenIds = {QStringLiteral("c0")};
    // The decor just asks whether a side's list is empty, so "x" need not exist in the map, and
    // the child's own list plays no part.
    const ChildrenBySide own{QStringList{}, QStringList{"x"}, QStringList{}, QStringList{}};
    decor = nodeDecor(child, own, {.depth = 1, .hovered = true});
    EXPECT_FALSE(decor.plusButtons);
    EXPECT_TRUE(decor.foldHandles[size_t(Side::right)]);
    EXPECT_EQ(hitTestNode(decor, c, box, QPointF(2575, 2500)),
              (NodeHit{HitKind::foldHandle, Side::right}));

    // A floating text never has "+" buttons, fold handles or a marker.
    child.style.backgroundColor = QStringLiteral("Transparent");
    child.style.borderColor = QStringLiteral("transparent");
    child.style.borderWidth = 0;
    child.textBlock = QStringLiteral("notes");
    // Depth 0 and selection would each bring the "+" buttons for a node with a box, so this input
    // shows that floating takes precedence over both.
    decor = nodeDecor(child, own, {.depth = 0, .selected = true});
    EXPECT_TRUE(decor.floating);
    EXPECT_TRUE(decor.dragHandle);
    EXPECT_FALSE(decor.plusButtons || decor.textBlockMarker || decor.foldHandles[1]);
    // The drag handle covers y 2527 to 2555 here, so the point is 1 unit from its centre at 2541
    // and well below the box.
    EXPECT_EQ(hitTestNode(decor, c, box, QPointF(2500, 2540)).kind, HitKind::dragHandle);
}

TEST(NodeBoxGeometry, ResizeKeepsTheOppositeCorner)
{
    struct Case {
        Corner corner;
        QPointF delta;
        QSizeF size;
        QPointF shift;
    };
    // The shift is half of the size change that was really made. Dragging bottomRight by -500
    // stops at 80 x 40, so the centre moves by (-35, -5) and not by -250. For bottomLeft a large
    // move to the right shrinks the width to 80 and pushes the centre right by 35, while the
    // height stays at 50.
    const std::vector<Case> cases = {
        {Corner::bottomRight, {30, 20}, {180, 70}, {15, 10}},
        {Corner::bottomRight, {-500, -500}, {80, 40}, {-35, -5}},
        {Corner::topLeft, {30, 20}, {120, 40}, {15, 5}},
        {Corner::topRight, {10, -10}, {160, 60}, {5, -5}},
        {Corner::bottomLeft, {5000, 0}, {80, 50}, {35, 0}},
        {Corner::bottomRight, {5000, 5000}, {1200, 800}, {525, 375}},
    };
    for (const Case& c : cases) {
        const ResizeResult r = resizeBy(c.corner, QSizeF(150, 50), c.delta);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.centreShift, c.shift);
    }
}

} // namespace
} // namespace tavora::mindmaps
