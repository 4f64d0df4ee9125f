/*
 * Tests the mind-map model without its JSON form: the root rule, node insertion and removal, the
 * copy methods, and the repair of broken trees. Most tests build small maps with nodeOf and a
 * fixed time, then compare fields or keys in map order. The repair tests feed in damaged links,
 * check the reported counts, and use expectSoundTree to check the result as a whole. The last one
 * repeats this near the node limit, where a recursive walk could exhaust the stack.
 */
#include "src/features/mindmaps/model/mindmap_model.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavora::mindmap {
namespace {

// A fixed time lets the tests compare timestamps exactly, without depending on the clock.
Timestamp morning()
{
    return Timestamp::fromParts(2024, 5, 1, 9, 30);
}

// The label is the id in capitals, so a node built here can be told from a root the constructor
// made, which is labelled with the title. Links are taken as given, even contradictory ones, which
// the repair cases rely on.
MindMapNode nodeOf(const QString& id, std::optional<QString> parent, QStringList children = {})
{
    MindMapNode node;
    node.id = id;
    node.label = id.toUpper();
    node.parentId = std::move(parent);
    node.childrenIds = std::move(children);
    return node;
}

// Depth of every node along its parent links, walked without recursion; -1 when the walk
// does not reach the root within the node count (a cycle or a dangling link).
int depthOf(const MindMapData& map, const QString& key)
{
    int depth = 0;
    const MindMapNode* at = map.node(key);
    while (at && at->parentId) {
        at = map.node(*at->parentId);
        // A path without repeats has fewer links than the map has nodes, so a larger count proves
        // a cycle and ends the walk.
        if (++depth > map.nodeCount())
            return -1;
    }
    // A dangling parent link leaves a null pointer here and gives -1; the root itself gives 0.
    return at && at->id == kRootId ? depth : -1;
}

// Every node reaches the root, and every child list holds exactly the nodes naming it as
// parent.
void expectSoundTree(const MindMapData& map)
{
    int listed = 0;
    for (const auto& [key, node] : map.nodesMap()) {
        if (key == kRootId) {
            EXPECT_FALSE(node.parentId) << "the root has a parent";
        } else {
            // The lower bound of 1 also catches the -1 that depthOf returns for a node cut off
            // from the root.
            EXPECT_GE(depthOf(map, key), 1) << key.toStdString() << " does not reach the root";
            EXPECT_LE(depthOf(map, key), kMaxTreeDepth) << key.toStdString();
        }
        for (const QString& child : node.childrenIds) {
            ++listed;
            // A fatal check, because the next line dereferences the child. It leaves only this
            // helper; the calling test goes on.
            ASSERT_TRUE(map.contains(child)) << child.toStdString();
            EXPECT_EQ(map.node(child)->parentId, key) << child.toStdString();
        }
    }
    // Each node but the root should add one entry, so a map of four nodes needs three entries over
    // all its child lists.
    EXPECT_EQ(listed, map.nodeCount() - 1) << "a node is listed twice or not at all";
}

TEST(MindMapData, TitleAloneMakesOnlyTheRoot)
{
    const MindMapData map = MindMapData::withTitle(kDefaultMapTitle, morning());
    ASSERT_EQ(map.nodesMap().keys(), QList<QString>{"root"});
    const MindMapNode& root = map.rootNode();
    EXPECT_EQ(root.id, "root");
    EXPECT_EQ(root.label, "Mind Map");
    EXPECT_EQ(root.emoji, QStringLiteral("🎯"));
    EXPECT_FALSE(root.parentId || root.xPosition || root.yPosition);
    EXPECT_EQ(root.createdAt, morning());
    EXPECT_EQ(map.title, "Mind Map");
    // The id is newly made for each map, so only its form can be checked.
    EXPECT_TRUE(isUuidText(map.id));
    EXPECT_EQ(map.defaultStyle, MindMapStyle());
    EXPECT_TRUE(map.metadata.is_object() && map.metadata.empty());
}

TEST(MindMapData, RootRuleFilesTheRootUnderItsKey)
{
    // A node map without "root": the given root node is filed under it, whatever its id.
    MindMapData::Fields fields{.title = "T"};
    fields.rootNode = nodeOf("r-7", std::nullopt, {"a"});
    fields.nodesMap.insert("a", nodeOf("a", "r-7"));
    const MindMapData filed(std::move(fields));
    // The root comes last because it was inserted after "a" was already in the map. The
    // constructor runs no repair, so "a" still names "r-7" as its parent.
    EXPECT_EQ(filed.nodesMap().keys(), (QList<QString>{"a", "root"}));
    EXPECT_EQ(filed.rootNode().id, "r-7");

    // A node map with "root": that entry is the root and the given root node is dropped.
    MindMapData::Fields both{.title = "T"};
    both.rootNode = nodeOf("other", std::nullopt);
    both.nodesMap.insert("root", nodeOf("root", std::nullopt));
    const MindMapData taken(std::move(both));
    EXPECT_EQ(taken.nodeCount(), 1);
    EXPECT_EQ(taken.rootNode().id, "root");
    // The capitals show that the entry from the node map was kept; a root made by the constructor
    // would be labelled "T".
    EXPECT_EQ(taken.rootNode().label, "ROOT");
}

TEST(MindMapData, RootCannotBeRemovedAndInsertFilesByIdInPlace)
{
    MindMapData map = MindMapData::withTitle("T", morning());
    map.insertNode(nodeOf("a", "root"));
    map.insertNode(nodeOf("b", "root"));
    MindMapNode renamed = nodeOf("a", "root");
    renamed.label = "again";
    map.insertNode(renamed);
    // Inserting "a" a second time replaced the node but kept its place before "b".
    EXPECT_EQ(map.nodesMap().keys(), (QList<QString>{"root", "a", "b"}));
    EXPECT_EQ(map.node("a")->label, "again");
    EXPECT_FALSE(map.removeNode("root"));
    EXPECT_TRUE(map.removeNode("a"));
    // The second removal finds nothing and reports false, the same answer as the refusal to remove
    // the root.
    EXPECT_FALSE(map.removeNode("a"));
    EXPECT_EQ(map.nodesMap().keys(), (QList<QString>{"root", "b"}));
}

TEST(NodeConnection, FlagAlwaysMirrorsThePattern)
{
    struct Case {
        ConnectionLinePattern pattern;
        bool isDashed;
        ConnectionLinePattern wantPattern;
        bool wantDashed;
    };
    using P = ConnectionLinePattern;
    // Covers all six pairs of pattern and flag. Only solid with the flag set changes its pattern;
    // in the other pairs the flag gives way to the pattern.
    const std::vector<Case> cases = {
        {P::solid, false, P::solid, false},  {P::solid, true, P::dashed, true},
        {P::dashed, false, P::dashed, true}, {P::dashed, true, P::dashed, true},
        {P::dotted, false, P::dotted, true}, {P::dotted, true, P::dotted, true},
    };
    for (const Case& c : cases) {
        const NodeConnection link({.sourceNodeId = "a",
                                   .targetNodeId = "b",
                                   .linePattern = c.pattern,
                                   .isDashed = c.isDashed});
        EXPECT_EQ(link.linePattern, c.wantPattern) << int(c.pattern) << c.isDashed;
        EXPECT_EQ(link.isDashed, c.wantDashed) << int(c.pattern) << c.isDashed;
    }
}

TEST(NodeConnection, CopyWithKeepsIdentityAndResetsTheFlag)
{
    const NodeConnection dashed({.id = "c1",
                                 .sourceNodeId = "a",
                                 .targetNodeId = "b",
                                 .label = "why",
                                 .linePattern = ConnectionLinePattern::dashed,
                                 .createdAt = morning()});
    // The source has its flag set to true, so this fails if copyWith lets the old flag turn the
    // new solid pattern back to dashed.
    const NodeConnection solid = dashed.copyWith({.linePattern = ConnectionLinePattern::solid});
    EXPECT_EQ(solid.linePattern, ConnectionLinePattern::solid);
    EXPECT_FALSE(solid.isDashed);
    EXPECT_EQ(solid.id, "c1");
    EXPECT_EQ(solid.createdAt, morning());
    EXPECT_EQ(solid.label, "why");

    const NodeConnection red = solid.copyWith({.color = "#FF0000"});
    EXPECT_EQ(red.color, "#FF0000");
    EXPECT_EQ(red.linePattern, ConnectionLinePattern::solid);
    // With no changes given, the copy equals its source in every field, id and creation time
    // included.
    EXPECT_EQ(dashed.copyWith({}), dashed);
}

TEST(NodeStyle, CopyWithKeepsTheFontFamily)
{
    NodeStyle style;
    // Differs from the default family, so a copy that fell back to the defaults would be noticed.
    style.fontFamily = "Serif";
    const NodeStyle copy = style.copyWith({.fontSize = 20.0, .isBold = true});
    EXPECT_EQ(copy.fontFamily, "Serif");
    EXPECT_EQ(copy.fontSize, 20.0);
    EXPECT_TRUE(copy.isBold);
    EXPECT_EQ(copy.width, 150.0);
}

TEST(MindMapNode, CopyWithReplacesOnlyEditableFields)
{
    // Fields that Changes does not offer get values other than their defaults, so that losing one
    // in the copy shows up below.
    MindMapNode node = nodeOf("n", "root", {"c"});
    node.tags = {"t"};
    node.isFolded = true;
    node.priority = 3;
    node.xPosition = 5.0;
    node.createdAt = morning();
    node.foldedDirections.insert("left", true);

    const MindMapNode copy = node.copyWith(
        {.label = "new", .isCompleted = true, .yPosition = 7.0, .modifiedAt = morning()});
    EXPECT_EQ(copy.label, "new");
    EXPECT_TRUE(copy.isCompleted);
    EXPECT_EQ(copy.xPosition, 5.0); // not given: kept, never cleared
    EXPECT_EQ(copy.yPosition, 7.0);
    EXPECT_EQ(copy.id, "n");
    EXPECT_EQ(copy.parentId, "root");
    EXPECT_EQ(copy.childrenIds, QStringList{"c"});
    EXPECT_EQ(copy.tags, QStringList{"t"});
    EXPECT_TRUE(copy.isFolded);
    EXPECT_EQ(copy.priority, 3);
    EXPECT_EQ(copy.foldedDirections, node.foldedDirections);
}

TEST(MindMapNode, PlainLabelDropsTheRichTextSuffix)
{
    MindMapNode node;
    node.label = QStringLiteral("Cells <b>") + QChar(u'\0') + "SPANS:[{\"start\":0}]";
    EXPECT_EQ(node.plainLabel(), "Cells <b>");
    // Without a NUL there is no suffix, and text that looks like markup stays as typed.
    node.label = "<i>not markup</i>";
    EXPECT_EQ(node.plainLabel(), "<i>not markup</i>");
}

TEST(MindMapData, DeepCopySharesNothingChangeable)
{
    MindMapData map = MindMapData::withTitle("T", morning());
    map.rootNode().childrenIds = {"a"};
    map.insertNode(nodeOf("a", "root"));
    map.node("a")->tags = {"x"};
    map.node("a")->foldedDirections.insert("left", false);
    map.tags.insert("x", "#FF0000");
    map.connections.append(NodeConnection({.sourceNodeId = "root", .targetNodeId = "a"}));
    map.metadata["cleanMode"] = true;

    // This second copy is the reference: after the edits below, comparing map with itself would
    // prove nothing.
    const MindMapData before = map.deepCopy();
    MindMapData copy = map.deepCopy();
    ASSERT_EQ(copy, map);
    copy.node("a")->tags.append("y");
    // The key already exists, so this changes false to true in the copy; the original must keep
    // false.
    copy.node("a")->foldedDirections.insert("left", true);
    copy.rootNode().childrenIds.append("b");
    copy.rootNode().label = "changed";
    copy.tags.insert("y", "#00FF00");
    copy.connections[0] = copy.connections[0].copyWith({.color = "#000000"});
    copy.metadata["cleanMode"] = false;
    EXPECT_EQ(map, before);
    EXPECT_EQ(copy.connections[0].id, map.connections[0].id);
}

// ---- the tree rule

struct RepairCase {
    const char* name;
    // Inserted after the root in this order, which therefore decides where a cycle is cut and how
    // unlisted children are sorted.
    std::vector<MindMapNode> nodes; // besides the root
    QStringList rootChildren;
    std::vector<std::pair<QString, QString>> wantParents; // node -> parent after repair
    QStringList wantRootChildren;
    TreeRepair wantRepair;
};

TEST(MindMapTree, RepairMakesParentLinksATree)
{
    // The count of fixed lists includes the root's. In the case of two nodes parenting each other,
    // "a" goes under the root, so the root gains "a" and "b" loses it, while the list of "a" was
    // already right: two lists fixed. In the three-node cycle the root gains "c", "c" gains "d"
    // and "d" gains "e", which makes three.
    const std::vector<RepairCase> cases = {
        {"sound tree is left alone",
         {nodeOf("a", "root", {"b"}), nodeOf("b", "a")},
         {"a"},
         {{"a", "root"}, {"b", "a"}},
         {"a"},
         {}},
        {"two nodes parenting each other: cut at the earlier one",
         {nodeOf("a", "b", {"b"}), nodeOf("b", "a", {"a"})},
         {},
         {{"a", "root"}, {"b", "a"}},
         {"a"},
         {.cyclesCut = 1, .childListsFixed = 2}},
        {"three-node cycle hanging below a sound node",
         {nodeOf("x", "root"), nodeOf("c", "e"), nodeOf("d", "c"), nodeOf("e", "d")},
         {"x"},
         {{"x", "root"}, {"c", "root"}, {"d", "c"}, {"e", "d"}},
         {"x", "c"},
         {.cyclesCut = 1, .childListsFixed = 3}},
        {"own parent",
         {nodeOf("a", "a", {"a"})},
         {},
         {{"a", "root"}},
         {"a"},
         {.orphansAdopted = 1, .childListsFixed = 2}},
        {"missing parent and no parent",
         {nodeOf("a", "gone"), nodeOf("b", std::nullopt)},
         {},
         {{"a", "root"}, {"b", "root"}},
         {"a", "b"},
         {.orphansAdopted = 2, .childListsFixed = 1}},
        {"listed under two parents, twice, or not at all; dangling child ids dropped",
         {nodeOf("a", "root", {"c", "c", "ghost"}), nodeOf("b", "root", {"c"}), nodeOf("c", "a"),
          nodeOf("d", "root")},
         {"b", "a", "root", "b"},
         {{"a", "root"}, {"b", "root"}, {"c", "a"}, {"d", "root"}},
         {"b", "a", "d"},
         {.childListsFixed = 3}},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        MindMapData map = MindMapData::withTitle("T", morning());
        // Set by hand because insertNode does not add a node to its parent's child list.
        map.rootNode().childrenIds = c.rootChildren;
        for (const MindMapNode& node : c.nodes)
            map.insertNode(node);
        EXPECT_EQ(map.repairTree(), c.wantRepair);
        for (const auto& [key, parent] : c.wantParents)
            EXPECT_EQ(map.node(key)->parentId, parent) << key.toStdString();
        EXPECT_EQ(map.rootNode().childrenIds, c.wantRootChildren);
        expectSoundTree(map);
        // A second run must report zeros, which shows that the first one left nothing half
        // repaired.
        EXPECT_EQ(map.repairTree(), TreeRepair{}) << "a repaired tree needs no more repair";
    }
}

TEST(MindMapTree, RootLosesAParent)
{
    MindMapData map = MindMapData::withTitle("T", morning());
    // The two nodes now name each other, yet this is not cut as a cycle: repair never follows the
    // root's own parent link and simply clears it.
    map.rootNode().parentId = "a";
    map.insertNode(nodeOf("a", "root"));
    map.repairTree();
    EXPECT_FALSE(map.rootNode().parentId);
    EXPECT_EQ(map.rootNode().childrenIds, QStringList{"a"});
}

// A chain as deep as the node cap allows, and one long cycle: both are repaired without
// recursion, and no node is left deeper than the cap.
TEST(MindMapTree, LongChainsAreFlattenedAndLongCyclesCut)
{
    // The root takes one of the allowed nodes.
    constexpr int kChain = kMaxNodes - 1;
    MindMapData chain = MindMapData::withTitle("T", morning());
    QString parent = kRootId;
    for (int i = 0; i < kChain; ++i) {
        const QString id = QString::number(i);
        // The parent is looked up anew and changed before the insertion, since pointers to nodes
        // are valid only until a node is added.
        chain.node(parent)->childrenIds = {id};
        chain.insertNode(nodeOf(id, parent));
        parent = id;
    }
    const TreeRepair repair = chain.repairTree();
    // Node "0" stands at depth 1, so "255" is the last within the limit and "256", "512" and so on
    // are moved. For 49999 chain nodes that is 49999 / 256 = 195 moves. An exact multiple needs
    // one fewer: 512 nodes end at "511", so only "256" moves.
    EXPECT_EQ(repair.flattened, kChain / kMaxTreeDepth - (kChain % kMaxTreeDepth == 0 ? 1 : 0));
    EXPECT_EQ(repair.cyclesCut + repair.orphansAdopted, 0);
    expectSoundTree(chain);
    EXPECT_EQ(chain.node("0")->parentId, "root");
    EXPECT_EQ(chain.node(QString::number(kMaxTreeDepth))->parentId, "root");
    // The next node stays where it was, because a moved node takes its subtree along.
    EXPECT_EQ(chain.node(QString::number(kMaxTreeDepth + 1))->parentId,
              QString::number(kMaxTreeDepth));

    constexpr int kCycle = 40'000;
    MindMapData cycle = MindMapData::withTitle("T", morning());
    for (int i = 0; i < kCycle; ++i)
        cycle.insertNode(nodeOf(QString::number(i), QString::number((i + 1) % kCycle)));
    // Only the cut is counted here. The cycle opens into a chain of 40000 nodes, which the same
    // call must also flatten, and expectSoundTree checks that depth.
    EXPECT_EQ(cycle.repairTree().cyclesCut, 1);
    // Node "0" was inserted first of the cycle, so it is the earliest in map order and the one
    // that is cut.
    EXPECT_EQ(cycle.node("0")->parentId, "root");
    expectSoundTree(cycle);
}

} // namespace
} // namespace tavora::mindmap
