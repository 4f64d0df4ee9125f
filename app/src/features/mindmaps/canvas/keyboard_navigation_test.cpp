#include <gtest/gtest.h>

#include "keyboard_navigation.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

struct Spot {
    const char* id;
    const char* parent;
    const char* notes;
    double x, y;
};

MindMapData mapOf(std::initializer_list<Spot> spots)
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Nav"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    for (const Spot& s : spots) {
        MindMapNode node;
        node.id = QString::fromLatin1(s.id);
        node.parentId = QString::fromLatin1(s.parent);
        node.notes = QString::fromLatin1(s.notes);
        node.label = node.id;
        node.xPosition = s.x;
        node.yPosition = s.y;
        map.node(*node.parentId)->childrenIds.append(node.id);
        map.insertNode(node);
    }
    return map;
}

// The root at the origin; r1, r2 right of it (r2 lower), l1 left, t1 above, u below without a
// direction word. r1 has r1a to its right and r1b marked "left"; l1 has two "left" children at
// equal distance and ll, unmarked, left of l1; t1 has t1a above it.
MindMapData navigationMap()
{
    return mapOf({{"r1", "root", "right", 300, 0},
                  {"r2", "root", "right", 300, 200},
                  {"l1", "root", "left", -300, 0},
                  {"t1", "root", "top", 0, -200},
                  {"u", "root", "", 0, 300},
                  {"r1a", "r1", "right", 600, 10},
                  {"r1b", "r1", "left", 150, 40},
                  {"tie1", "l1", "left", -600, -100},
                  {"tie2", "l1", "left", -600, 100},
                  {"ll", "l1", "", -450, 0},
                  {"t1a", "t1", "top", 0, -400}});
}

TEST(KeyboardNavigation, ArrowsReachTheNearestCandidate)
{
    MindMapService service(navigationMap());
    struct Case {
        const char* from;
        NavDirection direction;
        const char* expected; // "": nothing
    };
    const std::vector<Case> cases = {
        // At the root only children carrying the direction count; "u" is never reached.
        {"root", NavDirection::right, "r1"},
        {"root", NavDirection::left, "l1"},
        {"root", NavDirection::up, "t1"},
        {"root", NavDirection::down, ""},
        // Children marked with the direction first.
        {"r1", NavDirection::right, "r1a"},
        {"r1", NavDirection::left, "r1b"},
        // None marked: up and left go to the parent when it lies that way.
        {"r2", NavDirection::left, "root"},
        {"r2", NavDirection::up, "root"},
        {"ll", NavDirection::left, ""}, // the parent is to the right
        {"l1", NavDirection::up, ""},   // the parent is level, not above
        // None marked: down and right look at the siblings, every direction.
        {"r1a", NavDirection::down, "r1b"},
        {"r1b", NavDirection::right, "r1a"},
        {"r2", NavDirection::right, ""}, // every sibling lies left or level
        {"r1", NavDirection::down, "r2"},
        {"tie2", NavDirection::right, "ll"},
        // Nothing that way among those: back to the parent when it lies that way.
        {"ll", NavDirection::right, "l1"},
        {"tie1", NavDirection::right, "ll"},
        {"t1a", NavDirection::down, "t1"},
        {"r1b", NavDirection::left, ""}, // the parent is to the right
        // Equal scores: the earlier child wins.
        {"l1", NavDirection::left, "tie1"},
        {"missing", NavDirection::up, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(int(c.direction)));
        EXPECT_EQ(adjacentNode(service, QString::fromLatin1(c.from), c.direction),
                  QString::fromLatin1(c.expected));
    }
}

TEST(KeyboardNavigation, TabSideAndSpaceFolds)
{
    MindMapService service(navigationMap());
    EXPECT_EQ(sideOfParent(service, "root"), "right");
    EXPECT_EQ(sideOfParent(service, "l1"), "left");
    EXPECT_EQ(sideOfParent(service, "t1"), "right"); // level with the parent
    EXPECT_EQ(sideOfParent(service, "missing"), "right");

    EXPECT_FALSE(toggledFolds(service, "r1a")); // no children
    EXPECT_FALSE(toggledFolds(service, "missing"));
    // Partly folded: every side with children folds; a second press unfolds them all.
    OrderedMap<QString, bool> partly;
    partly.insert(QStringLiteral("right"), true);
    service.updateNode("r1", {.foldedDirections = partly});
    const auto folded = toggledFolds(service, "r1");
    ASSERT_TRUE(folded);
    EXPECT_TRUE(*folded->find("right"));
    EXPECT_TRUE(*folded->find("left"));
    EXPECT_FALSE(folded->find("top"));
    service.updateNode("r1", {.foldedDirections = *folded});
    const auto unfolded = toggledFolds(service, "r1");
    ASSERT_TRUE(unfolded);
    EXPECT_FALSE(*unfolded->find("right"));
    EXPECT_FALSE(*unfolded->find("left"));
}

} // namespace
} // namespace tavora::mindmaps
