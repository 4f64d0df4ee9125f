/*
 * Checks node placement against worked-out coordinates, mostly by adding nodes through the service
 * and asking where they stand. The earlier tests cover the sibling spread, branch moves and
 * fallback sides; the later ones cover inherited positions and the organise layout with its undo
 * and extreme box sizes. The expected numbers follow from default boxes of 150 by 50, a sibling
 * gap of 20, a distance of 200 from the parent when adding, and a margin of 60 between boxes when
 * organising.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "src/features/mindmaps/model/mindmap_service.h"

namespace tavora::mindmap {
namespace {

using Positions = std::vector<QPointF>;

QPointF placedAt(const MindMapService& service, const QString& id)
{
    return service.getNodeAbsolutePosition(id);
}

// Reports a refused add as a test failure and returns an empty id. Without a direction the node
// gets no coordinates and stands on its parent.
QString addOn(MindMapService& service, const QString& parent, std::optional<QString> direction)
{
    const std::optional<MindMapNode> node =
        service.addNode("N", parent, "", {.direction = std::move(direction)});
    EXPECT_TRUE(node) << service.lastError().toStdString();
    return node ? node->id : QString();
}

TEST(MindMapPlacement, NewNodesTakeTheThemesLook)
{
    const NodeStyle style = toNodeStyle(MindMapStyle());
    EXPECT_EQ(style.backgroundColor, "#FAFAFA");
    EXPECT_EQ(style.textColor, "#212121");
    EXPECT_EQ(style.borderColor, "#2196F3");
    EXPECT_EQ(style.width, 150.0);
    EXPECT_EQ(style.height, 50.0);

    MindMapData map = MindMapData::withTitle("Map");
    map.defaultStyle.primaryColor = "#000001";
    MindMapService service(std::move(map));
    const std::optional<MindMapNode> node = service.addNode("N", kRootId, "x", {.tags = {"t"}});
    ASSERT_TRUE(node);
    EXPECT_EQ(node->style.borderColor, "#000001");
    EXPECT_EQ(node->tags, QStringList{"t"});
    EXPECT_EQ(node->emoji, "x");
    EXPECT_FALSE(node->xPosition) << "without a side it stands on its parent";
    EXPECT_EQ(service.data().rootNode().childrenIds, QStringList{node->id});
}

TEST(MindMapPlacement, ChildrenOnASideAreSpreadAroundTheParent)
{
    struct Case {
        const char* side;
        QPointF parent;
        Positions expected; // after the last one was added
    };
    // Left and right stack by height, 70 from centre to centre; top and bottom stack by width, 170
    // apart. For "top" at (100, 100) the total is 320, so x starts at -60 and the centres are 15
    // and 185.
    const std::vector<Case> cases{
        {"right", {0, 0}, {{200, 0}}},
        {"left", {0, 0}, {{-200, 0}}},
        {"top", {0, 0}, {{0, -200}}},
        {"bottom", {0, 0}, {{0, 200}}},
        {"right", {0, 0}, {{200, -35}, {200, 35}}},
        {"right", {0, 0}, {{200, -70}, {200, 0}, {200, 70}}},
        {"left", {10, 10}, {{-190, -25}, {-190, 45}}},
        {"top", {100, 100}, {{15, -100}, {185, -100}}},
        {"bottom", {0, 0}, {{-170, 200}, {0, 200}, {170, 200}}},
    };
    for (const Case& c : cases) {
        MindMapData map = MindMapData::withTitle("Map");
        map.insertNode([&] {
            MindMapNode p;
            p.id = "p";
            p.label = "P";
            p.parentId = kRootId;
            p.xPosition = c.parent.x();
            p.yPosition = c.parent.y();
            return p;
        }());
        map.rootNode().childrenIds = {"p"};
        MindMapService service(std::move(map));
        QStringList ids;
        for (size_t i = 0; i < c.expected.size(); ++i)
            ids.append(addOn(service, "p", QString::fromLatin1(c.side)));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(placedAt(service, ids[qsizetype(i)]), c.expected[i])
                << c.side << " " << c.expected.size() << " child " << i;
        EXPECT_EQ(service.getNode(ids.last())->notes, c.side);
        // Placing and recentring belong to the add, so each node costs one undo step.
        EXPECT_EQ(service.undoCount(), qsizetype(c.expected.size()));
    }
}

TEST(MindMapPlacement, RecentringMovesWholeBranches)
{
    MindMapService service(MindMapData::withTitle("Map"));
    const QString first = addOn(service, kRootId, "right");
    const QString grandchild = addOn(service, first, "right");
    const QString loose = addOn(service, first, std::nullopt);
    EXPECT_EQ(placedAt(service, grandchild), QPointF(400, 0));
    // A second child on the right recentres the pair and moves `first` from 0 to -35, taking its
    // branch along.
    addOn(service, kRootId, "right");
    EXPECT_EQ(placedAt(service, first), QPointF(200, -35));
    EXPECT_EQ(placedAt(service, grandchild), QPointF(400, -35));
    // The shift gave the loose child a y of its own but no x, so it still inherits the whole
    // position of `first`.
    EXPECT_EQ(placedAt(service, loose), QPointF(200, -35));
}

TEST(MindMapPlacement, AnUnknownDirectionStandsOnTheParent)
{
    MindMapService service(MindMapData::withTitle("Map"));
    const QString first = addOn(service, kRootId, "right");
    // At index 1 this child would count for the right, yet `first` stays put, as an unknown word
    // triggers no recentring.
    const QString odd = addOn(service, kRootId, "diagonal");
    EXPECT_EQ(placedAt(service, odd), QPointF(0, 0));
    EXPECT_TRUE(service.getNode(odd)->xPosition);
    EXPECT_EQ(service.getNode(odd)->notes, "diagonal");
    EXPECT_EQ(placedAt(service, first), QPointF(200, 0));
}

// A child without a direction word of its own counts for a side: under the root by its index,
// deeper by the direction word of its first-level ancestor, else "right".
TEST(MindMapPlacement, ChildrenWithoutAWordCountForTheirFallbackSide)
{
    struct Case {
        const char* name;
        QString firstLevelNotes;
        int looseChildren;
        // Where the one added on the right stands relative to its parent.
        double addedY;
    };
    const std::vector<Case> cases{
        // The loose child counts for the right: two re-centred.
        {"no word", "", 1, 35},
        {"some other text", "idea", 1, 35},
        // The loose child grows on the left like its ancestor: the new one is alone.
        {"left branch", "left", 1, 0},
    };
    for (const Case& c : cases) {
        MindMapService service(MindMapData::withTitle("Map"));
        const QString branch = addOn(service, kRootId, std::nullopt);
        // The branch gets the origin as its own place, so `mid`, which has no coordinates, stands
        // there too and the expected points are relative to (0, 0).
        service.updateNode(branch, {.notes = c.firstLevelNotes, .xPosition = 0, .yPosition = 0});
        const QString mid = addOn(service, branch, std::nullopt);
        for (int i = 0; i < c.looseChildren; ++i)
            addOn(service, mid, std::nullopt);
        // `mid` has no word either, so the side of its loose child comes from `branch`. Two on the
        // right stand at -35 and 35, and the added one is the second.
        const QString added = addOn(service, mid, "right");
        EXPECT_EQ(placedAt(service, added), QPointF(200, c.addedY)) << c.name;
    }

    // Under the root the index decides: 1 and 5 are on the right.
    MindMapService service(MindMapData::withTitle("Map"));
    QStringList loose;
    for (int i = 0; i < 6; ++i)
        loose.append(addOn(service, kRootId, std::nullopt));
    // The added child joins 1 and 5: three boxes of 50 and two gaps make 190, so the centres are
    // -70, 0 and 70.
    const QString added = addOn(service, kRootId, "right");
    // Read from the node itself: it has no x, so placedAt would give the root's position instead.
    EXPECT_EQ(service.getNode(loose[1])->yPosition, -70.0);
    EXPECT_EQ(placedAt(service, added), QPointF(200, 70));
}

TEST(MindMapPlacement, AbsolutePositionComesFromTheNearestPlacedAncestor)
{
    MindMapData map = MindMapData::withTitle("Map");
    MindMapNode a;
    a.id = "a";
    a.label = "A";
    a.parentId = kRootId;
    a.xPosition = 30;
    a.yPosition = 40;
    MindMapNode half;
    half.id = "half";
    half.label = "H";
    half.parentId = "a";
    // An x alone does not place a node, so `half` and the node below it take A's position and the
    // 99 plays no part.
    half.xPosition = 99;
    MindMapNode below;
    below.id = "below";
    below.label = "B";
    below.parentId = "half";
    map.insertNode(a);
    map.insertNode(half);
    map.insertNode(below);
    map.rootNode().childrenIds = {"a"};
    map.node("a")->childrenIds = {"half"};
    map.node("half")->childrenIds = {"below"};
    MindMapService service(std::move(map));
    EXPECT_EQ(placedAt(service, "half"), QPointF(30, 40));
    EXPECT_EQ(placedAt(service, "below"), QPointF(30, 40));
    EXPECT_EQ(placedAt(service, "nowhere"), QPointF(0, 0));
}

TEST(MindMapPlacement, OrganiseLaysBranchesOutAroundTheRoot)
{
    struct Child {
        QString notes;
        int grandchildren = 0;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        Positions expected; // children in order, then the grandchildren of each in order
    };
    // In the case of the wider branch, two grandchildren of 70 give the first child a span of 140,
    // and its neighbour adds 70. The total of 210 starts at -105, which gives centres at -35 and
    // 70; the grandchildren then centre on -35, at -70 and 0. With five by index, the fifth wraps
    // round and shares the right with the first.
    const std::vector<Case> cases{
        {"two without words", {{}, {}}, {{210, 0}, {-210, 0}}},
        {"two on the right", {{"right"}, {"right"}}, {{210, -35}, {210, 35}}},
        {"five by index",
         {{}, {}, {}, {}, {}},
         {{210, -35}, {-210, 0}, {0, -110}, {0, 110}, {210, 35}}},
        {"a branch wider than its box",
         {{"right", 2}, {"right"}},
         {{210, -35}, {210, 70}, {420, -70}, {420, 0}}},
        {"top branch with children", {{"top", 2}}, {{0, -110}, {-85, -220}, {85, -220}}},
        {"word beats index", {{"bottom"}, {"bottom"}}, {{-85, 110}, {85, 110}}},
    };
    for (const Case& c : cases) {
        MindMapService service(MindMapData::withTitle("Map"));
        // The root starts away from the origin to show that the layout brings it back.
        service.updateNode(kRootId, {.xPosition = 500, .yPosition = -500});
        QStringList order;
        QList<QStringList> below;
        for (const Child& child : c.children) {
            const QString id = addOn(service, kRootId, std::nullopt);
            // These coordinates are there to be replaced by the layout. The word is set after the
            // add, so no placement has run for it.
            service.updateNode(id, {.notes = child.notes, .xPosition = 1, .yPosition = 1});
            order.append(id);
            QStringList kids;
            for (int i = 0; i < child.grandchildren; ++i)
                kids.append(addOn(service, id, std::nullopt));
            below.append(kids);
        }
        // Grandchildren come after all the children, matching the order of `expected`.
        for (const QStringList& kids : std::as_const(below))
            order.append(kids);
        service.organiseLayout();
        EXPECT_EQ(placedAt(service, kRootId), QPointF(0, 0)) << c.name;
        ASSERT_EQ(size_t(order.size()), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < order.size(); ++i)
            EXPECT_EQ(placedAt(service, order[i]), c.expected[size_t(i)])
                << c.name << " node " << i;
    }
}

TEST(MindMapPlacement, OneUndoTakesOrganiseBackWholly)
{
    MindMapService service(MindMapData::withTitle("Map"));
    const QString a = addOn(service, kRootId, "right");
    const QString b = addOn(service, a, "bottom");
    const QString loose = addOn(service, kRootId, "left");
    service.hideTreeConnection(kRootId, loose); // free-standing: laid out all the same
    service.moveNodePosition(loose, {-500, 300});
    // Taken after the manual move, so a single undo must return to the moved position and no
    // further.
    const MindMapData before = service.data();
    service.organiseLayout();
    EXPECT_EQ(placedAt(service, loose), QPointF(-210, 0));
    // Its own word is "bottom", yet organising keeps it in line with its branch on the right, at
    // 210 + 210.
    EXPECT_EQ(placedAt(service, b), QPointF(420, 0));
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.data(), before);
}

TEST(MindMapPlacement, HostileSizesStayFinite)
{
    MindMapService service(MindMapData::withTitle("Map"));
    // The width is clamped to 1e6 and the negative height to 0. The top side stacks by width and
    // the left one by height, so both extremes enter the layout.
    NodeStyle huge;
    huge.width = 1e300;
    huge.height = -5;
    for (int i = 0; i < 3; ++i)
        service.addNode("N", kRootId, "", {.direction = "top", .style = huge});
    service.addNode("N", kRootId, "", {.direction = "left", .style = huge});
    service.organiseLayout();
    for (const auto& [id, node] : service.data().nodesMap()) {
        ASSERT_TRUE(node.xPosition && node.yPosition) << id.toStdString();
        EXPECT_TRUE(std::isfinite(*node.xPosition) && std::isfinite(*node.yPosition));
    }
}

} // namespace
} // namespace tavora::mindmap
