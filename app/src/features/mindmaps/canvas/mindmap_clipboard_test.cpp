/*
 * Exercises the clipboard round trip and the limits on what it accepts. A small fixed map is
 * turned into a clip by clipOfBranches, passed through encodeClip and decodeClip, and pasted into
 * a MindMapService. Trees are then compared as outlines, because pasted nodes do not keep their
 * source ids. Later tests feed decodeClip and clipOfText broken or huge input and check the caps
 * from the header, then paste the capped clips to show that the service accepts them. Each test
 * builds its own service, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "mindmap_clipboard.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// root -> a (300, 0) -> a1 (500, -50), a2 (500, 50) -> a2x; root -> b (-300, 0).
MindMapData branchMap()
{
    // The root is placed at (0, 0) explicitly, so the positions expected further down can be
    // worked out from the table below.
    MindMapData map = MindMapData::withTitle(QStringLiteral("Clip"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    // A parent must be listed before its children: the loop dereferences the parent's record to
    // append to its child list, and that record exists only once its own row has been inserted.
    const struct {
        const char *id, *parent;
        double x, y;
    } nodes[] = {{"a", "root", 300, 0},
                 {"a1", "a", 500, -50},
                 {"a2", "a", 500, 50},
                 {"a2x", "a2", 700, 50},
                 {"b", "root", -300, 0}};
    for (const auto& n : nodes) {
        MindMapNode node;
        node.id = QString::fromLatin1(n.id);
        node.parentId = QString::fromLatin1(n.parent);
        node.label = node.id.toUpper();
        node.xPosition = n.x;
        node.yPosition = n.y;
        map.node(*node.parentId)->childrenIds.append(node.id);
        map.insertNode(node);
    }
    // Emoji and bold are set on one inner node so the round trip has something besides label and
    // position to lose.
    map.node("a2")->emoji = QStringLiteral("⭐");
    map.node("a2")->style.isBold = true;
    return map;
}

// Labels under a node as an outline, to compare trees whatever their ids.
QString outlineUnder(const MindMapService& service, const QString& id, int level = 0)
{
    // Starts with the children of `id`, not with `id` itself, and recurses two spaces deeper per
    // level. Both lookups are dereferenced unchecked, so every listed child must exist. Emojis are
    // not written here, which is why a pasted "⭐ A2" shows as plain "A2".
    QString out;
    for (const QString& child : service.getNode(id)->childrenIds) {
        out += QString(level * 2, u' ') + service.getNode(child)->label + u'\n';
        out += outlineUnder(service, child, level + 1);
    }
    return out;
}

TEST(MindMapClipboard, ABranchPastedElsewhereKeepsItsTreeInOneUndoStep)
{
    MindMapService service(branchMap());
    // "a1" lies inside "a": it adds nothing of its own.
    const NodeClip clip = clipOfBranches(service, {"a", "a1"});
    // Pre-order gives a, a1, a2, a2x at indexes 0 to 3; the index lookups after the paste rely on
    // this order.
    ASSERT_EQ(clip.nodes.size(), 4);
    EXPECT_EQ(clip.topCount(), 1);
    EXPECT_EQ(outlineOfClip(clip), "- A\n  - A1\n  - ⭐ A2\n    - A2X\n");

    const std::optional<NodeClip> back = decodeClip(encodeClip(clip));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, clip);

    const int steps = service.undoCount();
    const int count = service.totalNodeCount();
    // The point is where the first top lands. Node a2x stood at (700, 50) and a at (300, 0), so
    // its offset is (400, 50) and it must end at (-600 + 400, 100 + 50) = (-200, 150).
    const auto ids = service.pasteNodes("b", QPointF(-600, 100), back->nodes);
    ASSERT_TRUE(ids);
    EXPECT_EQ(service.undoCount(), steps + 1);
    EXPECT_EQ(outlineUnder(service, "b"), "A\n  A1\n  A2\n    A2X\n");
    // The source branch is still in the map, so the pasted top must have an id of its own rather
    // than reuse "a".
    EXPECT_FALSE(service.getNode("b")->childrenIds.contains("a"));
    const MindMapNode* a2 = service.getNode(ids->at(2));
    EXPECT_EQ(a2->emoji, QStringLiteral("⭐"));
    EXPECT_TRUE(a2->style.isBold);
    // Where they stand relative to each other is kept.
    EXPECT_EQ(service.getNodeAbsolutePosition(ids->at(3)), QPointF(-200, 150));
    // One undo must take back all four nodes, which the total count shows.
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.totalNodeCount(), count);
}

TEST(MindMapClipboard, APasteIsRefusedWholeOrMadeWhole)
{
    MindMapService service(branchMap());
    const NodeClip clip = clipOfBranches(service, {"a"});
    // Undo count and revision are recorded before the refused pastes; if either moved, a refused
    // paste would have left a trace in the history or the map.
    const int steps = service.undoCount();
    const quint64 revision = service.revision();
    EXPECT_FALSE(service.pasteNodes("gone", {}, clip.nodes));
    EXPECT_EQ(service.lastError(), "Parent node not found: gone");
    // Works on a copy in which node 1 (a1) names node 3 (a2x) as its parent. This breaks the rule
    // that each parent precedes its children, and the paste must fail before "b" gains any child.
    QList<MindMapService::PasteNode> forward = clip.nodes;
    forward[1].parent = 3; // a parent that comes later
    EXPECT_FALSE(service.pasteNodes("b", {}, forward));
    EXPECT_EQ(service.undoCount(), steps);
    EXPECT_EQ(service.revision(), revision);
    EXPECT_TRUE(service.getNode("b")->childrenIds.isEmpty());
}

TEST(MindMapClipboard, ForeignAndHostileDataStaysBounded)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    // The brackets balance, so the nesting depth of 100000 is what strains the reader; it must
    // give none instead of running out of stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // Node 0 naming parent 0 refers to itself, which counts as a parent that does not come
    // earlier. A parent of -1 marks a top. Structural errors make the clip unreadable, while
    // numbers out of range are accepted and pulled back into range.
    const std::vector<Case> cases = {
        {"plain text", "hello", false},
        {"other json", R"({"nodes":[]})", false},
        {"deep nesting", deep, false},
        {"wrong kinds", R"({"format":"tavora-mindmap-nodes","nodes":[{"parent":"x","label":1}]})",
         false},
        {"parent after child",
         R"({"format":"tavora-mindmap-nodes","nodes":[{"parent":0,"label":"a"}]})", false},
        {"not utf-8", "{\"format\":\"tavora-mindmap-nodes\",\"nodes\":[{\"label\":\"\xff\"}]}",
         false},
        {"too large", QByteArray(kMaxClipBytes + 1, ' '), false},
        {"odd numbers",
         R"({"format":"tavora-mindmap-nodes","nodes":[{"parent":-1,"label":"a","dx":1e308,)"
         R"("dy":-1e308,"style":{"width":-5,"opacity":7}}]})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NodeClip> clip = decodeClip(c.bytes);
        ASSERT_EQ(clip.has_value(), c.readable);
        if (clip) {
            // An offset of 1e308 must come back within 20000, a width of -5 as at least 10 and an
            // opacity of 7 as at most 1.
            EXPECT_LE(std::abs(clip->nodes[0].offset.x()), 20000);
            EXPECT_GE(clip->nodes[0].style->width, 10);
            EXPECT_LE(clip->nodes[0].style->opacity, 1);
        }
    }

    // Many nodes: at most one paste's worth, each a child of the one before.
    QByteArray many = R"({"format":"tavora-mindmap-nodes","nodes":[)";
    // Node 0 gets parent -1 and node i gets i - 1, so the 2050 nodes form a single chain, too long
    // for one paste and far deeper than kMaxClipDepth.
    for (int i = 0; i < kMaxClipNodes + 50; ++i)
        many += QByteArray(i ? "," : "") + R"({"parent":)" + QByteArray::number(i - 1) +
                R"(,"label":"n"})";
    many += "]}";
    const std::optional<NodeClip> chain = decodeClip(many);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->nodes.size(), kMaxClipNodes);
    EXPECT_TRUE(chain->truncated);
    EXPECT_GT(chain->topCount(), 1); // depth is capped: deep nodes start new branches
    MindMapService service(branchMap());
    EXPECT_TRUE(service.pasteNodes("root", {}, chain->nodes));
}

TEST(MindMapClipboard, TextFromOtherProgramsBecomesNodes)
{
    struct Case {
        const char* name;
        QString text;
        QString outline;
    };
    // Eight spaces after "a" still go just one level down, since a line cannot skip levels, and
    // one tab equals two spaces, so "c" becomes a sibling of "b". The label with U+0000 is a
    // QStringLiteral because a plain C string would end at that character.
    const std::vector<Case> cases = {
        {"outline", "- A\n  - B\n    - C\n  - D\n- E\n", "- A\n  - B\n    - C\n  - D\n- E\n"},
        {"plain lines and blanks", "one\n\n   \ntwo\r\n", "- one\n- two\n"},
        {"indent jumps", "a\n        b\n\tc\n", "- a\n  - b\n  - c\n"},
        {"control characters", QStringLiteral("x\u0000SPANS:[]\u0007y"), "- xSPANS:[]y\n"},
        {"nothing", "\n \n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outlineOfClip(clipOfText(c.text)), c.outline);
    }

    // Huge inputs: bounded lines, label length and work.
    const QString longLine(10'000'000, u'x');
    const NodeClip one = clipOfText(longLine);
    ASSERT_EQ(one.nodes.size(), 1);
    EXPECT_EQ(one.nodes[0].label.size(), kMaxClipLabelLength);
    QString lines;
    // Three times the line limit, 6000 lines, so the reader has to stop at 2000 and say so through
    // `truncated`.
    for (int i = 0; i < 3 * kMaxClipTextLines; ++i)
        lines += QStringLiteral("line\n");
    const NodeClip many = clipOfText(lines);
    EXPECT_EQ(many.nodes.size(), kMaxClipTextLines);
    EXPECT_TRUE(many.truncated);
    QString stairs;
    // Line i is indented by i levels, which asks for a depth of 500. The check is that the
    // resulting clip can still be pasted, so depth and parent order must both be in order.
    for (int i = 0; i < 500; ++i)
        stairs += QString(i * 2, u' ') + QStringLiteral("s\n");
    const NodeClip deep = clipOfText(stairs);
    MindMapService service(branchMap());
    ASSERT_TRUE(service.pasteNodes("root", {}, deep.nodes));
}

TEST(MindMapClipboard, BracesAreLeftOutOfShownLabels)
{
    // The spaces on both sides of the removed segment stay, which leaves two in a row. A brace
    // without its partner encloses nothing and is kept.
    EXPECT_EQ(labelWithoutBraces("Idea {note} one"), "Idea  one");
    EXPECT_EQ(labelWithoutBraces("Open { brace"), "Open { brace");
}

} // namespace
} // namespace tavora::mindmaps
