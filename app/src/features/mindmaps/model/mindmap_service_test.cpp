/*
 * Exercises MindMapService through its public calls, with a small five-node tree as the usual
 * starting point. A test builds or alters a MindMapData, moves it into a service, calls the
 * service, and compares returned values, stored data, undo and redo counts, the revision number or
 * emitted signals. Changes to the starting map must come before the move, since the service owns
 * it afterwards and hands it back through data(). Several tests run a table of cases with a fresh
 * service per case, so that one case cannot influence the next.
 */
#include "src/features/mindmaps/model/mindmap_service.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tavora::mindmap {
namespace {

// The label is the id in capitals, so "a" starts as "A"; the undo and duplicate tests rely on
// that. The two directions of a link are given separately, and a caller has to keep parentId and
// the parent's childrenIds in agreement itself.
MindMapNode serviceNode(const QString& id, std::optional<QString> parent, QStringList children = {})
{
    MindMapNode node;
    node.id = id;
    node.label = id.toUpper();
    node.parentId = std::move(parent);
    node.childrenIds = std::move(children);
    return node;
}

// The root with children "a" and "b"; "a" has "a1" and "a2".
MindMapData smallMap()
{
    MindMapData::Fields fields;
    fields.title = QStringLiteral("Plan");
    // Insertion order matters here: the deletion tests compare nodesMap().keys() with lists in
    // this order, the root first and then "a", "a1", "a2", "b".
    NodeMap nodes;
    nodes.insert(kRootId, serviceNode(kRootId, std::nullopt, {"a", "b"}));
    nodes.insert("a", serviceNode("a", kRootId, {"a1", "a2"}));
    nodes.insert("a1", serviceNode("a1", "a"));
    nodes.insert("a2", serviceNode("a2", "a"));
    nodes.insert("b", serviceNode("b", kRootId));
    fields.nodesMap = std::move(nodes);
    return MindMapData(std::move(fields));
}

// Returns the raw stored list, whereas getHiddenTreeConnections returns a cleaned one. A test that
// must prove a key was stored only once has to look here. The result is a null value when the key
// is absent.
Json hiddenOf(const MindMapService& service)
{
    return service.data().metadata.value("hiddenTreeConnections", Json());
}

TEST(MindMapService, RootWithoutBothCoordinatesStartsAtTheOrigin)
{
    struct Case {
        std::optional<double> x, y;
        QPointF expected;
    };
    // One coordinate counts as none: x 5 without y gives (0, 0), not (5, 0). Only the last case,
    // with both set, uses the stored values.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, {0, 0}},
        {5.0, std::nullopt, {0, 0}},
        {std::nullopt, 7.0, {0, 0}},
        {5.0, 7.0, {5, 7}},
    };
    for (const Case& c : cases) {
        MindMapData map = smallMap();
        map.rootNode().xPosition = c.x;
        map.rootNode().yPosition = c.y;
        // Taking over a map and reading a position are not changes, so the revision stays 0 and
        // there is nothing to undo.
        MindMapService service(std::move(map));
        EXPECT_EQ(service.getNodeAbsolutePosition(kRootId), c.expected);
        EXPECT_EQ(service.revision(), 0u);
        EXPECT_FALSE(service.canUndo());
    }
}

TEST(MindMapService, ReadsCountsCompletionAndConnections)
{
    // The edits leave root, "a", "b" and "c", with root and "a" completed. That is 2 of 4, hence
    // 50 percent below; the root counts like the other nodes.
    MindMapData map = smallMap();
    map.rootNode().isCompleted = true;
    map.node("a")->isCompleted = true;
    map.removeNode("a1");
    map.removeNode("a2");
    // The removed ids are taken out of the child list by hand, so that "a" does not go on naming
    // nodes that are gone.
    map.node("a")->childrenIds.clear();
    map.insertNode(serviceNode("c", kRootId));
    map.rootNode().childrenIds.append("c");
    NodeConnection::Fields link;
    link.sourceNodeId = "a";
    link.targetNodeId = "b";
    map.connections.append(NodeConnection(link));
    MindMapService service(std::move(map));

    EXPECT_DOUBLE_EQ(service.completionPercentage(), 50.0);
    EXPECT_EQ(service.totalNodeCount(), 4);
    EXPECT_EQ(service.totalConnectionCount(), 1);
    // A connection has a direction: the link from "a" to "b" is not found when asked for from "b"
    // to "a".
    EXPECT_TRUE(service.hasConnection("a", "b"));
    EXPECT_FALSE(service.hasConnection("b", "a"));
}

TEST(MindMapService, MalformedTreeLinkMetadataReadsAsAbsent)
{
    struct Case {
        const char* name;
        Json metadata;
        Json expectedStyle;
        QStringList expectedHidden;
    };
    Json stored = Json::object();
    stored["color"] = "#FF0000";
    // A stored style entry comes back as it is, without defaults filled in, so the last case
    // expects just its colour. In a hidden list the first occurrence keeps its place, a repeat is
    // dropped and the number 3 reads as the text "3". A plain text where a list belongs gives an
    // empty list.
    const std::vector<Case> cases{
        {"absent", Json::object(), MindMapService::defaultTreeLinkStyle(), {}},
        {"styles not an object",
         Json{{"treeLinkStyles", Json::array({1})}, {"hiddenTreeConnections", "a->b"}},
         MindMapService::defaultTreeLinkStyle(),
         {}},
        {"entry not an object",
         Json{{"treeLinkStyles", Json{{"root->a", "red"}}}},
         MindMapService::defaultTreeLinkStyle(),
         {}},
        {"stored entry, repeated and odd hidden keys",
         Json{{"treeLinkStyles", Json{{"root->a", stored}}},
              {"hiddenTreeConnections", Json::array({"root->a", 3, "root->a", "a->a1"})}},
         stored,
         {"root->a", "3", "a->a1"}},
    };
    for (const Case& c : cases) {
        MindMapData map = smallMap();
        map.metadata = c.metadata;
        // The service is const here, which proves that both getters work without altering the map.
        const MindMapService service(std::move(map));
        EXPECT_EQ(service.getTreeLinkStyle(kRootId, "a"), c.expectedStyle) << c.name;
        EXPECT_EQ(service.getHiddenTreeConnections(), c.expectedHidden) << c.name;
    }
}

TEST(MindMapService, EveryChangeCountsAndSignalsOnce)
{
    struct Case {
        const char* name;
        std::function<void(MindMapService&)> change;
    };
    // Each entry must really alter smallMap(), since a call without effect would neither signal
    // nor count. Compound operations such as deleteNodes with two ids, or a branch copy, still
    // have to report a single change.
    const std::vector<Case> cases{
        {"updateNode", [](MindMapService& s) { s.updateNode("a", {.label = "A!"}); }},
        {"addTag", [](MindMapService& s) { s.addTagToNode("a", "x"); }},
        {"createConnection", [](MindMapService& s) { s.createConnection("a", "b"); }},
        {"hide link", [](MindMapService& s) { s.hideTreeConnection(kRootId, "a"); }},
        {"link style",
         [](MindMapService& s) { s.updateTreeLinkStyle(kRootId, "a", {.color = "#123456"}); }},
        {"deleteNode", [](MindMapService& s) { s.deleteNode("a"); }},
        {"deleteNodes",
         [](MindMapService& s) {
             s.deleteNodes({"a1", "b"});
         }},
        {"duplicate", [](MindMapService& s) { s.duplicateNode("a"); }},
        {"move",
         [](MindMapService& s) {
             s.moveNodePosition("b", {3, 4});
         }},
        {"addNode", [](MindMapService& s) { s.addNode("N", "a", "", {.direction = "left"}); }},
        {"organise", [](MindMapService& s) { s.organiseLayout(); }},
        {"undo",
         [](MindMapService& s) {
             // Recording a step is not itself a change. The case therefore totals two, one for
             // undo and one for redo, and this first call adds nothing.
             s.saveToUndoStack();
             const quint64 before = s.revision();
             s.undo();
             EXPECT_EQ(s.revision(), before + 1);
             s.redo();
         }},
    };
    for (const Case& c : cases) {
        MindMapService service(smallMap());
        int emitted = 0;
        QObject::connect(&service, &MindMapService::changed, [&] { ++emitted; });
        const quint64 before = service.revision();
        c.change(service);
        // Only the undo case performs two changes; the others must report exactly one signal and
        // one revision step.
        const int expected = std::string_view(c.name) == "undo" ? 2 : 1;
        EXPECT_EQ(emitted, expected) << c.name;
        EXPECT_EQ(service.revision(), before + quint64(expected)) << c.name;
    }
}

TEST(MindMapService, TitleAndSettingsChangeWithoutAStepAndOnlyWhenDifferent)
{
    MindMapService service(smallMap());
    int emitted = 0;
    QObject::connect(&service, &MindMapService::changed, [&] { ++emitted; });
    // Taken before the first change, to show at the end that setting a metadata value does not
    // reach into an object obtained earlier.
    const Json shared = service.data().metadata;

    service.setTitle(QStringLiteral("Plan")); // unchanged
    service.setMetadataValue("cleanMode", true);
    service.setMetadataValue("cleanMode", true); // unchanged
    service.setTitle(QStringLiteral("Plan B"));

    // Of the four calls above, two repeat the present value and are ignored. That leaves one
    // signal for cleanMode and one for "Plan B".
    EXPECT_EQ(emitted, 2);
    EXPECT_EQ(service.revision(), 2u);
    EXPECT_FALSE(service.canUndo());
    EXPECT_EQ(service.data().title, QStringLiteral("Plan B"));
    EXPECT_EQ(service.data().metadata.value("cleanMode", false), true);
    EXPECT_FALSE(shared.contains("cleanMode")); // the old object is left as it was
}

TEST(MindMapService, RefusalsLeaveTheMapAndSayWhy)
{
    MindMapService service(smallMap());
    // A copy for comparison, so that the refused calls can be shown to have left the whole map
    // equal, not just the nodes they named.
    const MindMapData before = service.data();

    EXPECT_FALSE(service.deleteNode(kRootId));
    EXPECT_EQ(service.lastError(), "Cannot delete root node");
    EXPECT_FALSE(service.canUndo()) << "refusing the root records nothing";
    EXPECT_EQ(service.revision(), 0u);

    EXPECT_FALSE(service.createConnection("a", "nowhere"));
    EXPECT_EQ(service.lastError(), "Source or target node not found");

    EXPECT_FALSE(service.addNode("N", "nowhere", ""));
    EXPECT_EQ(service.lastError(), "Parent node not found: nowhere");

    // The two steps come from createConnection and addNode, which record before they check the
    // ids. Deleting the root is refused earlier and adds none. The revision stays 0 in spite of
    // the recorded steps.
    EXPECT_EQ(service.undoCount(), 2) << "both record before they look";
    EXPECT_EQ(service.data(), before);
    EXPECT_EQ(service.revision(), 0u);

    // A successful call clears the message left by the earlier refusal.
    EXPECT_TRUE(service.updateNode("a", {.notes = "n"}));
    EXPECT_TRUE(service.lastError().isEmpty());
}

TEST(MindMapService, UpdatingAMissingNodeStillLeavesAnUndoStep)
{
    MindMapService service(smallMap());
    const MindMapData before = service.data();
    // The refused update has already recorded a step. Undoing it succeeds and yields an equal map,
    // so a caller may see an undo that changes nothing visible.
    EXPECT_FALSE(service.updateNode("nowhere", {.label = "x"}));
    ASSERT_EQ(service.undoCount(), 1);
    EXPECT_TRUE(service.undo());
    EXPECT_EQ(service.data(), before);
}

TEST(MindMapService, UpdatingTheRootUpdatesRootNodeAndStamps)
{
    MindMapData map = smallMap();
    // An old date makes the comparison below certain: the new stamp is later than 2020 however
    // coarse the clock is.
    map.modifiedAt = Timestamp::fromParts(2020, 1, 1);
    MindMapService service(std::move(map));
    ASSERT_TRUE(service.updateNode(kRootId, {.label = "Centre", .isCompleted = true}));
    EXPECT_EQ(service.data().rootNode().label, "Centre");
    EXPECT_TRUE(service.data().rootNode().isCompleted);
    EXPECT_GT(service.data().modifiedAt.microsecondsSinceEpoch(),
              Timestamp::fromParts(2020, 1, 1).microsecondsSinceEpoch());
}

TEST(MindMapService, UndoKeepsFiftyStepsAndANewStepEndsRedo)
{
    MindMapService service(smallMap());
    // The loop runs one time more than the depth, for i from 0 to 50 with a depth of 50. The step
    // that held the starting label "A" is pushed out, so undoing everything ends at "0", the
    // result of the first update.
    for (int i = 0; i <= kUndoDepth; ++i)
        service.updateNode("a", {.label = QString::number(i)});
    int undone = 0;
    while (service.undo())
        ++undone;
    EXPECT_EQ(undone, kUndoDepth);
    EXPECT_EQ(service.getNode("a")->label, "0") << "the oldest step fell off";
    EXPECT_EQ(service.redoCount(), kUndoDepth);

    // Two redos leave 2 steps to undo and 48 to redo. The update that follows must discard those
    // 48, which is why the next redo fails.
    service.redo();
    service.redo();
    service.updateNode("b", {.label = "new"});
    EXPECT_FALSE(service.redo());
    EXPECT_LE(service.undoCount() + service.redoCount(), kUndoDepth);
}

TEST(MindMapService, UndoPutsAnotherRecordInPlace)
{
    MindMapService service(smallMap());
    service.updateNode("a", {.label = "changed"});
    // Held by value, so that undo and redo on the service cannot alter it; it still reads
    // "changed" after the stored node has gone back to "A".
    const MindMapNode before = *service.getNode("a");
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.getNode("a")->label, "A");
    EXPECT_EQ(before.label, "changed");
    ASSERT_TRUE(service.redo());
    EXPECT_EQ(service.getNode("a")->label, "changed");
}

TEST(MindMapService, RecordingOffKeepsNoHistory)
{
    MindMapService service(smallMap(), MindMapService::UndoRecording::off);
    // The two edits count as changes even though nothing is recorded, giving revision 2. The
    // explicit saveToUndoStack is ignored in this mode as well and does not raise the revision.
    service.addNode("N", kRootId, "", {.direction = "right"});
    service.updateNode("a", {.label = "x"});
    service.saveToUndoStack();
    EXPECT_FALSE(service.canUndo());
    EXPECT_EQ(service.revision(), 2u);
}

TEST(MindMapService, DeletingALargeBranchIsOneStepWithItsLinks)
{
    MindMapData map = smallMap();
    // A branch of 60 under "a2": a chain of 20, each link of which carries two leaves.
    QString parent = "a2";
    QStringList branch{"a2"};
    // Each round adds one spine node and two leaves, so the branch has 1 + 20 * 3 = 61 ids
    // including "a2". With root, "a", "a1" and "b" the map holds 65 nodes, and 4 remain after the
    // deletion.
    for (int i = 0; i < 20; ++i) {
        const QString spine = QStringLiteral("s%1").arg(i);
        map.insertNode(serviceNode(spine, parent));
        map.node(parent)->childrenIds.append(spine);
        branch.append(spine);
        for (int leaf = 0; leaf < 2; ++leaf) {
            const QString id = QStringLiteral("s%1-%2").arg(i).arg(leaf);
            map.insertNode(serviceNode(id, spine));
            map.node(spine)->childrenIds.append(id);
            branch.append(id);
        }
        parent = spine;
    }
    ASSERT_EQ(branch.size(), 61);
    // Writes into the map by reference, so it may be used only before the map is moved into the
    // service.
    auto connect = [&](const QString& from, const QString& to) {
        NodeConnection::Fields f;
        f.id = from + "~" + to;
        f.sourceNodeId = from;
        f.targetNodeId = to;
        map.connections.append(NodeConnection(f));
    };
    // The first link starts inside the branch and the second ends inside it, so both must go with
    // it. The third touches only "a1" and "b" and has to survive.
    connect("s3-1", "b");
    connect("b", "s19");
    connect("a1", "b");
    // Three of these keys name a branch node on one side or both. Only "a->a1" joins two nodes
    // that remain.
    map.metadata["hiddenTreeConnections"] = Json::array({"a->a2", "s4->s5", "a->a1", "b->s7-0"});

    MindMapService service(std::move(map));
    service.updateNode("b", {.label = "earlier 1"});
    service.updateNode("b", {.label = "earlier 2"});
    // Taken after both label edits, since the first undo must come back to exactly this state,
    // with nodes, connections and hidden keys restored together.
    const MindMapData before = service.data();

    ASSERT_TRUE(service.deleteNode("a2"));
    EXPECT_EQ(service.totalNodeCount(), 4);
    for (const QString& id : std::as_const(branch))
        EXPECT_FALSE(service.getNode(id)) << id.toStdString();
    EXPECT_EQ(service.getNode("a")->childrenIds, QStringList{"a1"});
    EXPECT_EQ(service.totalConnectionCount(), 1);
    EXPECT_TRUE(service.hasConnection("a1", "b"));
    EXPECT_EQ(service.getHiddenTreeConnections(), QStringList{"a->a1"});
    EXPECT_EQ(service.data().nodesMap().keys(), (QStringList{kRootId, "a", "a1", "b"}));

    // Two label edits and one deletion make three steps, although the deletion touched 61 nodes.
    // The second undo then takes back "earlier 2" and shows "earlier 1".
    EXPECT_EQ(service.undoCount(), 3);
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.data(), before);
    EXPECT_TRUE(service.undo());
    EXPECT_EQ(service.getNode("b")->label, "earlier 1");
}

TEST(MindMapService, DeletingSeveralNodesIsOneStep)
{
    struct Case {
        const char* name;
        QStringList ids;
        int removed;
        QStringList left;
        int steps;
    };
    // The removed figure counts the requested ids that could be deleted, not the nodes that
    // disappear. Deleting "a", "a1" and "b" returns 3 although "a2" goes too, and "a1" counts even
    // though its parent came first. A repeated id counts once, the root and unknown ids count
    // nothing, and a call that deletes nothing records no step.
    const std::vector<Case> cases{
        {"parent then its child", {"a", "a1", "b"}, 3, {kRootId}, 1},
        {"child then its parent", {"a1", "a"}, 2, {kRootId, "b"}, 1},
        {"root, missing and repeats skipped",
         {kRootId, "x", "b", "b"},
         1,
         {kRootId, "a", "a1", "a2"},
         1},
        {"nothing to delete", {kRootId, "x"}, 0, {kRootId, "a", "a1", "a2", "b"}, 0},
    };
    for (const Case& c : cases) {
        MindMapService service(smallMap());
        const MindMapData before = service.data();
        EXPECT_EQ(service.deleteNodes(c.ids), c.removed) << c.name;
        EXPECT_EQ(service.data().nodesMap().keys(), c.left) << c.name;
        EXPECT_EQ(service.undoCount(), c.steps) << c.name;
        if (c.steps > 0) {
            service.undo();
            EXPECT_EQ(service.data(), before) << c.name;
        }
    }
}

TEST(MindMapService, DuplicatingCopiesTheBranchWithoutPositions)
{
    MindMapData map = smallMap();
    map.removeNode("a2");
    MindMapNode& a = *map.node("a");
    // Keeps the child list in line with the removal of "a2", so that the branch to copy is just
    // "a" and "a1" and the total rises from 4 to 6.
    a.childrenIds = {"a1"};
    a.notes = "left";
    a.xPosition = 10;
    a.yPosition = 20;
    a.tags = {"t"};
    a.textBlock = "block";
    a.foldedDirections.insert("left", true);
    a.style.isUnderline = true;
    a.style.isBold = true;
    // A formatted label: the shown text, then a NUL and "SPANS:", then the formatting data. It
    // tests where the copy suffix is put.
    map.node("a1")->label =
        QStringLiteral(u"Bold\u0000SPANS:[{\"s\":0,\"e\":4,\"attrs\":[\"b\"]}]");
    MindMapService service(std::move(map));

    const std::optional<MindMapNode> copy = service.duplicateNode("a");
    ASSERT_TRUE(copy);
    EXPECT_EQ(service.totalNodeCount(), 6);
    // The copy is placed after the existing children of the original's own parent, here the root.
    EXPECT_EQ(service.data().rootNode().childrenIds.last(), copy->id);
    EXPECT_EQ(copy->label, "A (Copy)");
    EXPECT_EQ(copy->notes, "left");
    EXPECT_EQ(copy->tags, QStringList{"t"});
    // The copy is selective: notes, tags and bold are carried over, while the text block, folded
    // directions, position and underline are not.
    EXPECT_TRUE(copy->textBlock.isEmpty());
    EXPECT_TRUE(copy->foldedDirections.isEmpty());
    EXPECT_FALSE(copy->xPosition);
    EXPECT_FALSE(copy->style.isUnderline);
    EXPECT_TRUE(copy->style.isBold);
    ASSERT_EQ(copy->childrenIds.size(), 1);
    const MindMapNode* childCopy = service.getNode(copy->childrenIds[0]);
    ASSERT_TRUE(childCopy);
    EXPECT_EQ(childCopy->parentId, copy->id);
    // The suffix belongs to the shown text; the formatting behind the marker stays readable.
    EXPECT_EQ(plainLabelOf(childCopy->label), "Bold (Copy)");
    EXPECT_TRUE(childCopy->label.endsWith(QStringLiteral("[\"b\"]}]")));

    const int steps = service.undoCount();
    EXPECT_FALSE(service.duplicateNode(kRootId));
    EXPECT_FALSE(service.duplicateNode("nowhere"));
    // Both refusals return nothing and yet record a step each, hence the two extra.
    EXPECT_EQ(service.undoCount(), steps + 2);
}

TEST(MindMapService, TagsAreKeptOnceAndMissingNodesRecordNothing)
{
    MindMapService service(smallMap());
    EXPECT_TRUE(service.addTagToNode("a", "x"));
    // Adding a tag the node already has succeeds and leaves a single "x", but it still records a
    // step. The calls on a missing node record none, so the count below is 2.
    EXPECT_TRUE(service.addTagToNode("a", "x"));
    EXPECT_EQ(service.getNode("a")->tags, QStringList{"x"});
    EXPECT_FALSE(service.addTagToNode("nowhere", "x"));
    EXPECT_FALSE(service.removeTagFromNode("nowhere", "x"));
    EXPECT_EQ(service.undoCount(), 2);
    // Removing a tag the node lacks returns false and still adds a step, unlike the same call on a
    // missing node.
    EXPECT_FALSE(service.removeTagFromNode("a", "y"));
    EXPECT_EQ(service.undoCount(), 3);
    EXPECT_TRUE(service.removeTagFromNode("a", "x"));
    EXPECT_TRUE(service.getNode("a")->tags.isEmpty());
}

TEST(MindMapService, TreeLinksAreHiddenOnceAndStyledWhole)
{
    MindMapService service(smallMap());
    service.hideTreeConnection(kRootId, "a");
    service.hideTreeConnection(kRootId, "a");
    EXPECT_EQ(hiddenOf(service), Json::array({"root->a"}));

    // The first style change on a link stores a complete entry, the defaults with the new colour
    // laid over them.
    service.updateTreeLinkStyle(kRootId, "b", {.color = "#00FF00"});
    Json expected = MindMapService::defaultTreeLinkStyle();
    expected["color"] = "#00FF00";
    EXPECT_EQ(service.data().metadata.at("treeLinkStyles").at("root->b"), expected);

    // The second change starts from the stored entry, so the colour it does not name stays
    // "#00FF00". All nine fields are still present afterwards.
    service.updateTreeLinkStyle(
        kRootId, "b",
        {.arrowStyle = ConnectionArrowStyle::both, .linePattern = ConnectionLinePattern::dotted});
    const Json style = service.getTreeLinkStyle(kRootId, "b");
    EXPECT_EQ(style["color"], "#00FF00");
    EXPECT_EQ(style["arrowStyle"], "both");
    EXPECT_EQ(style["linePattern"], "dotted");
    EXPECT_EQ(style.size(), 9u);
}

TEST(MindMapService, ConnectionsFollowTheirPattern)
{
    MindMapService service(smallMap());
    const std::optional<NodeConnection> made = service.createConnection(
        "a", "b", "#111111", ConnectionArrowStyle::forward, ConnectionLinePattern::dashed);
    ASSERT_TRUE(made);
    // isDashed is derived from the line pattern: dashed sets it here, and the update to solid
    // below clears it.
    EXPECT_TRUE(made->isDashed);
    EXPECT_EQ(made->type, ConnectionType::related);
    EXPECT_EQ(made->color, "#111111");

    ASSERT_TRUE(service.updateConnection(made->id, {.linePattern = ConnectionLinePattern::solid}));
    EXPECT_FALSE(service.data().connections[0].isDashed);
    // Fields left out of an update keep their values, so the arrow style is still the one given at
    // creation.
    EXPECT_EQ(service.data().connections[0].arrowStyle, ConnectionArrowStyle::forward);
    EXPECT_FALSE(service.updateConnection("nowhere", {}));

    EXPECT_TRUE(service.deleteConnection(made->id));
    EXPECT_FALSE(service.deleteConnection(made->id));
    EXPECT_EQ(service.totalConnectionCount(), 0);
    // Create, update, delete: three steps; the misses record none.
    EXPECT_EQ(service.undoCount(), 3);
    // The first undo brings the deleted connection back as solid, and the second takes back the
    // pattern change, which makes it dashed again.
    ASSERT_TRUE(service.undo());
    ASSERT_TRUE(service.undo());
    EXPECT_TRUE(service.data().connections[0].isDashed);
}

TEST(MindMapService, MovingStartsFromWhereTheNodeStandsWithoutAStep)
{
    MindMapData map = smallMap();
    map.node("a")->xPosition = 100;
    map.node("a")->yPosition = 50;
    map.node("a1")->xPosition = 7; // one coordinate alone does not count
    MindMapService service(std::move(map));
    // Having only x, "a1" stands at its parent's (100, 50), so the offset takes it to (110, 40).
    // This move must come before that of "a"; the other way round it would start from (101, 51).
    service.moveNodePosition("a1", {10, -10});
    service.moveNodePosition("a", {1, 1});
    service.moveNodePosition("nowhere", {1, 1});
    // An infinite offset is ignored, as is an unknown id. Only the first two moves count, which
    // gives revision 2.
    service.moveNodePosition("b", {qInf(), 0});
    EXPECT_EQ(service.getNodeAbsolutePosition("a1"), QPointF(110, 40));
    EXPECT_EQ(service.getNodeAbsolutePosition("a"), QPointF(101, 51));
    // Without a position of its own, "a2" is found where its parent now stands.
    EXPECT_EQ(service.getNodeAbsolutePosition("a2"), QPointF(101, 51));
    EXPECT_FALSE(service.getNode("b")->xPosition);
    EXPECT_FALSE(service.canUndo());
    EXPECT_EQ(service.revision(), 2u);
}

// Child lists and parent links that loop, as a map built by hand may hold: every walk ends.
TEST(MindMapService, WalksEndOnLoopingLinks)
{
    MindMapData map = smallMap();
    // "a1" lists its parent, the root and itself as children, while "p" and "q" are each other's
    // parent. A walk down or up these links ends only if it remembers where it has been.
    map.node("a1")->childrenIds = {"a", kRootId, "a1"};
    map.insertNode(serviceNode("p", "q"));
    map.insertNode(serviceNode("q", "p", {"p"}));
    MindMapService service(std::move(map));

    EXPECT_EQ(service.getNodeAbsolutePosition("p"), QPointF(0, 0));
    service.organiseLayout();
    EXPECT_TRUE(service.getNode("a1")->xPosition);
    const std::optional<MindMapNode> copy = service.duplicateNode("a");
    ASSERT_TRUE(copy);
    // Five nodes plus "p" and "q" make 7. The copy adds "a", "a1" and "a2" once each, and does not
    // follow the loop back to the root.
    EXPECT_EQ(service.totalNodeCount(), 7 + 3);
    service.addNode("N", "q", "", {.direction = "right"});
    EXPECT_TRUE(service.deleteNode("q"));
    EXPECT_TRUE(service.deleteNode("a"));
    // "a1" names the root as a child, so deleting the branch of "a" must stop short of the root.
    EXPECT_TRUE(service.getNode(kRootId));
    EXPECT_FALSE(service.getNode("a1"));
}

} // namespace
} // namespace tavora::mindmap
