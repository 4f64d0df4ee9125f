/*
 * Checks the canvas commands in two ways: a table drives keyCommandFor directly, and the other
 * tests run commands against a small real map. CommandsFixture joins a service, the canvas
 * operations and the commands, and its hooks replace the clipboard and the notices with plain
 * members. A test selects nodes through the operations, runs a command, then reads the result from
 * the service, the selection state or the recorded messages. The tests run several commands on one
 * fixture, so later expectations depend on the earlier steps of the same test.
 */
#include <gtest/gtest.h>

#include "canvas_commands.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// The table passes false for hasToolbarNode throughout; the one binding that depends on it is
// checked after the loop.
TEST(CanvasKeys, EachPressMapsToItsCommand)
{
    // Control and Meta both occur in the table because either one counts as the command key.
    const auto C = Qt::ControlModifier;
    const auto M = Qt::MetaModifier;
    const auto S = Qt::ShiftModifier;
    const auto A = Qt::AltModifier;
    const auto N = Qt::NoModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool selected;
        KeyCommand expected;
    };
    // Pairs of rows pin down the edges: the same key with and without a selection, or with one
    // modifier more. Without a selection Ctrl+Down is consumed, while Ctrl+B and a plain Down are
    // passed on. Ctrl+Alt+Z still undoes, and only Shift turns it into redo.
    const std::vector<Case> cases = {
        {Qt::Key_C, C, false, KeyCommand::copy},
        {Qt::Key_C, M | A, true, KeyCommand::copyStyle},
        {Qt::Key_V, C, false, KeyCommand::paste},
        {Qt::Key_V, C | A, false, KeyCommand::pasteStyle},
        {Qt::Key_X, C, true, KeyCommand::cut},
        {Qt::Key_Z, C, false, KeyCommand::undo},
        {Qt::Key_Z, C | A, false, KeyCommand::undo},
        {Qt::Key_Z, C | S, false, KeyCommand::redo},
        {Qt::Key_B, C, true, KeyCommand::bold},
        {Qt::Key_B, C, false, KeyCommand::none}, // for the page
        {Qt::Key_U, M, true, KeyCommand::underline},
        {Qt::Key_Escape, N, false, KeyCommand::clearSelection},
        {Qt::Key_Backspace, N, false, KeyCommand::deleteSelection},
        {Qt::Key_Delete, N, true, KeyCommand::deleteSelection},
        {Qt::Key_Space, N, true, KeyCommand::toggleFold},
        {Qt::Key_Space, N, false, KeyCommand::consumeOnly},
        {Qt::Key_Backtab, S, true, KeyCommand::addOnOwnSide},
        {Qt::Key_Enter, N, true, KeyCommand::edit},
        {Qt::Key_Return, C, true, KeyCommand::none},
        {Qt::Key_Right, C, true, KeyCommand::addRight},
        {Qt::Key_Up, C, true, KeyCommand::addTop},
        {Qt::Key_Down, C, false, KeyCommand::consumeOnly},
        {Qt::Key_D, C | S, true, KeyCommand::duplicate},
        {Qt::Key_0, C, false, KeyCommand::fitAll},
        {Qt::Key_Plus, C, false, KeyCommand::zoomIn},
        {Qt::Key_Equal, C, false, KeyCommand::zoomIn},
        {Qt::Key_Minus, C, false, KeyCommand::zoomOut},
        {Qt::Key_E, C, false, KeyCommand::consumeOnly},
        {Qt::Key_S, C | S, false, KeyCommand::consumeOnly},
        {Qt::Key_S, C, true, KeyCommand::none},
        {Qt::Key_L, C, false, KeyCommand::toggleLinkMode},
        {Qt::Key_F, C | S, false, KeyCommand::toggleFocusMode},
        {Qt::Key_T, C | S, false, KeyCommand::toggleTestMode},
        {Qt::Key_T, C, false, KeyCommand::none},
        {Qt::Key_N, C | S, false, KeyCommand::addFloatingText},
        {Qt::Key_K, C, false, KeyCommand::palette},
        {Qt::Key_Left, N, true, KeyCommand::navigateLeft},
        {Qt::Key_Down, N, true, KeyCommand::navigateDown},
        {Qt::Key_Down, S, true, KeyCommand::none},
        {Qt::Key_Down, N, false, KeyCommand::none},
        {Qt::Key_A, N, true, KeyCommand::none},
    };
    for (const Case& c : cases) {
        // Names the key and modifiers of the failing row, since the expectation is the same source
        // line for all rows.
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(int(c.mods)));
        EXPECT_EQ(keyCommandFor(c.key, c.mods, c.selected, false), c.expected);
    }
    // The same press with no toolbar node is consumeOnly in the table, so the last argument alone
    // makes the difference.
    EXPECT_EQ(keyCommandFor(Qt::Key_S, C | S, false, true), KeyCommand::snapToolbar);
}

// root -> a (300, 0) -> a1 (500, 0); root -> b (-300, 0).
MindMapData commandsMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Keys"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    const struct {
        const char *id, *parent, *notes;
        double x;
    } nodes[] = {
        {"a", "root", "right", 300}, {"a1", "a", "right", 500}, {"b", "root", "left", -300}};
    // Parents must come before their children in the list: each node is appended to its parent's
    // childrenIds through a pointer that is null if the parent is not in the map yet.
    for (const auto& n : nodes) {
        MindMapNode node;
        node.id = QString::fromLatin1(n.id);
        node.parentId = QString::fromLatin1(n.parent);
        node.notes = QString::fromLatin1(n.notes);
        // Labels are the ids in upper case, so an expected "A" can only be a label, also for a
        // pasted node whose id the test does not know beforehand.
        node.label = node.id.toUpper();
        // Positions are map coordinates, not offsets from the parent: a1 at 500 stands 200 to the
        // right of a at 300.
        node.xPosition = n.x;
        node.yPosition = 0;
        map.node(*node.parentId)->childrenIds.append(node.id);
        map.insertNode(node);
    }
    return map;
}

// The members are built in declaration order and each needs the one before it, so service, ops and
// commands must keep their order. The callbacks capture this, so a fixture must stay where it was
// built and not be copied.
struct CommandsFixture {
    MindMapService service{commandsMap()};
    CanvasOperations ops{service};
    CanvasCommands commands{ops};
    ClipboardContent clipboard;
    QStringList messages;
    QStringList errors;
    QStringList selected;
    CommandsFixture()
    {
        CanvasOperations::Callbacks c;
        // Records each reported selection, including the empty id that reports a cleared one;
        // ops.state() shows only the current value.
        c.nodeSelected = [this](const QString& id) { selected.append(id); };
        ops.setCallbacks(c);
        ops.viewport().setViewportSize(QSizeF(800, 600));
        CanvasCommands::Hooks h;
        h.message = [this](const QString& t, int) { messages.append(t); };
        h.error = [this](const QString& t) { errors.append(t); };
        // Copy and paste meet in this member, so a test can also fill it by hand to act as another
        // program's clipboard.
        h.writeClipboard = [this](const ClipboardContent& c) { clipboard = c; };
        h.readClipboard = [this] { return clipboard; };
        commands.setHooks(h);
    }
    QStringList childLabels(const QString& id) const
    {
        QStringList out;
        for (const QString& child : service.getNode(id)->childrenIds)
            out.append(service.getNode(child)->label);
        return out;
    }
};

TEST(CanvasCommands, CopyThenPasteUnderAnotherNodeIsOneStep)
{
    CommandsFixture f;
    f.ops.selectNode("a");
    f.commands.run(KeyCommand::copy);
    // The text form is an indented list, two spaces a level, and takes the branch along although
    // only "a" was selected.
    EXPECT_EQ(f.clipboard.text, "- A\n  - A1\n");
    EXPECT_FALSE(f.clipboard.nodes.isEmpty());
    f.ops.selectNode("b");
    // Counted after the copy and the selection, so the difference of one belongs to the paste
    // alone.
    const int steps = f.service.undoCount();
    f.commands.run(KeyCommand::paste);
    EXPECT_EQ(f.service.undoCount(), steps + 1);
    ASSERT_EQ(f.childLabels("b"), QStringList{"A"});
    const QString pasted = f.service.getNode("b")->childrenIds[0];
    EXPECT_EQ(f.childLabels(pasted), QStringList{"A1"});
    // "b" stands on the left: the branch grows leftwards from it, mirrored.
    EXPECT_EQ(f.service.getNodeAbsolutePosition(pasted), QPointF(-500, 0));
    // A1 stood 200 to the right of A (500 - 300), so in the mirrored copy it stands 200 to the
    // left: -500 - 200 = -700.
    EXPECT_EQ(f.service.getNodeAbsolutePosition(f.service.getNode(pasted)->childrenIds[0]),
              QPointF(-700, 0));
    EXPECT_EQ(f.messages.last(), "2 nodes pasted");
    // A second paste goes below the first, so that neither covers the other: the lowest box
    // on that side ends at 25, the gap is 40, the new branch's top half-box is 25.
    f.ops.selectNode("b");
    f.commands.run(KeyCommand::paste);
    const QString second = f.service.getNode("b")->childrenIds[1];
    EXPECT_EQ(f.service.getNodeAbsolutePosition(second), QPointF(-500, 90));
    // Takes the second paste back before the cut is tested.
    ASSERT_TRUE(f.service.undo());
    // Cut: copied, then gone in one step; the root is never cut.
    f.ops.selectNode("a");
    f.commands.run(KeyCommand::cut);
    EXPECT_FALSE(f.service.getNode("a"));
    EXPECT_TRUE(f.ops.state().selectedNodeId.isEmpty());
    f.ops.selectNode("root");
    f.commands.run(KeyCommand::cut);
    EXPECT_TRUE(f.service.getNode("root"));
}

TEST(CanvasCommands, ForeignClipboardsPasteAsTextNodesAtTheLastTap)
{
    CommandsFixture f;
    // The tap is in canvas coordinates and the map's origin lies at (2500, 2500) on the canvas, so
    // the paste is expected at (2600 - 2500, 2400 - 2500) = (100, -100).
    f.ops.tapDown(QPointF(2600, 2400));
    f.ops.setModes({.amend = true});
    f.ops.selectNode("a");
    // Node data of an unknown format is passed over and the text is used instead; the indentation
    // makes y a child of x.
    f.clipboard = {QByteArray("{\"format\":\"nope\"}"), QStringLiteral("x\n  y")};
    f.commands.run(KeyCommand::paste);
    // In amend mode a paste goes under the root at the tap, whatever is selected.
    const QString x = f.service.getNode("root")->childrenIds.last();
    EXPECT_EQ(f.service.getNode(x)->label, "x");
    EXPECT_EQ(f.service.getNodeAbsolutePosition(x), QPointF(100, -100));
    EXPECT_EQ(f.childLabels(x), QStringList{"y"});
    // Nothing usable: nothing happens.
    const quint64 revision = f.service.revision();
    f.clipboard = {QByteArray(), QStringLiteral(" \n\t")};
    f.commands.run(KeyCommand::paste);
    EXPECT_EQ(f.service.revision(), revision);
}

TEST(CanvasCommands, RefusalsReachTheUserAndChangeNothing)
{
    CommandsFixture f;
    // A paste whose target has left the map goes under the root.
    f.clipboard = {QByteArray(), QStringLiteral("one\ntwo")};
    f.ops.selectNode("a");
    // Deleted through the service directly, so the canvas state still names "a" as selected when
    // the paste runs.
    f.service.deleteNode("a"); // the selected node went away: the paste falls back to the root
    const int count = f.service.totalNodeCount();
    f.commands.run(KeyCommand::paste);
    // Two lines of equal indentation become two sibling nodes, hence two more.
    EXPECT_EQ(f.service.totalNodeCount(), count + 2);
    EXPECT_TRUE(f.errors.isEmpty());
    // The root cannot be deleted: the service's reason is shown.
    EXPECT_FALSE(f.commands.deleteNode("root"));
    EXPECT_EQ(f.errors, QStringList{"Error: Cannot delete root node"});
    // Delete with only the root selected deletes nothing but clears the selection.
    f.ops.selectNode("root");
    const int steps = f.service.undoCount();
    f.commands.run(KeyCommand::deleteSelection);
    EXPECT_TRUE(f.service.getNode("root"));
    EXPECT_EQ(f.service.undoCount(), steps);
    // The cleared selection is reported as an empty id, as the last entry of the record.
    EXPECT_EQ(f.selected.last(), "");
}

TEST(CanvasCommands, NavigationDuplicateFoldAndStyles)
{
    CommandsFixture f;
    f.ops.selectNode("root");
    // From the root at 0, a lies to the right at 300 and b to the left at -300, so the direction
    // decides between them.
    f.commands.run(KeyCommand::navigateRight);
    EXPECT_EQ(f.ops.state().selectedNodeId, "a");
    f.commands.run(KeyCommand::navigateRight);
    EXPECT_EQ(f.selected.last(), "a1");
    f.commands.run(KeyCommand::navigateLeft);
    EXPECT_EQ(f.selected.last(), "a");
    // Duplicate selects the copy; never the root.
    f.commands.run(KeyCommand::duplicate);
    // The root began with a and b; the copy of a is the third child and stands last in the list.
    EXPECT_EQ(f.service.getNode("root")->childrenIds.size(), 3);
    EXPECT_EQ(f.ops.state().selectedNodeId, f.service.getNode("root")->childrenIds.last());
    f.ops.selectNode("root");
    f.commands.run(KeyCommand::duplicate);
    EXPECT_EQ(f.service.getNode("root")->childrenIds.size(), 3);
    // Space folds every side that has children.
    f.commands.run(KeyCommand::toggleFold);
    // find gives a pointer to the stored flag, so the side must have an entry as well as be true.
    EXPECT_TRUE(*f.service.getNode("root")->foldedDirections.find("right"));
    EXPECT_TRUE(*f.service.getNode("root")->foldedDirections.find("left"));
    // A copied style goes onto each selected node.
    f.service.updateNode("b", {.style = f.service.getNode("b")->style.copyWith({.isBold = true})});
    f.ops.selectNode("b");
    f.commands.run(KeyCommand::copyStyle);
    f.ops.selectNode("a");
    f.commands.run(KeyCommand::pasteStyle);
    EXPECT_TRUE(f.service.getNode("a")->style.isBold);
    EXPECT_EQ(f.messages.last(), "Node style pasted (Cmd+Option+V)");
}

} // namespace
} // namespace tavora::mindmaps
