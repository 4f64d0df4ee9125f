/*
 * Checks the text form from both sides: maps built in code are written, read back and compared,
 * while hand-made texts go straight to the reader. Small helpers build the maps with a fixed id,
 * time and root position, so the written text can be compared line by line. The same fixed time is
 * handed to the reader as the current time, because node and connection times are absent from the
 * text and would otherwise differ. Further tests pin the exact layout, the refusal of incomplete
 * texts, the repair of damaged trees and the handling of very large input.
 */
#include "src/features/mindmaps/model/mindmap_text_format.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tavora::mindmap::mirel_test {
namespace {

Timestamp may1()
{
    return Timestamp::fromParts(2024, 5, 1, 9, 30);
}

// The title also becomes the label of the root node, which is why the layout test expects "Plan"
// twice. The id and root position are overwritten because both appear in the written text.
MindMapData mapTitled(const QString& title)
{
    MindMapData map = MindMapData::withTitle(title, may1());
    map.id = "m1";
    map.rootNode().xPosition = 0.0;
    map.rootNode().yPosition = 0.0;
    return map;
}

// Records the link on both sides, in the child's parentId and the parent's childrenIds. The parent
// must already be in the map, since the lookup is dereferenced unchecked. The returned reference
// points at the stored node, so callers can set more fields on it; the tests here finish with it
// before adding another node.
MindMapNode& addChild(MindMapData& map, const QString& parent, const QString& id,
                      const QString& label)
{
    MindMapNode node;
    node.id = id;
    node.parentId = parent;
    node.label = label;
    node.createdAt = may1();
    node.modifiedAt = may1();
    map.insertNode(node);
    map.node(parent)->childrenIds << id;
    return *map.node(id);
}

// The id is fixed, so a second connection in the same map needs its own id from the caller. The
// ends are not checked, which lets tests build a connection to a node that does not exist.
NodeConnection link(const QString& from, const QString& to)
{
    return NodeConnection(
        {.id = "c1", .sourceNodeId = from, .targetNodeId = to, .createdAt = may1()});
}

// A text ending in a line break yields one last empty entry, which counts in the size of the list.
QStringList linesOf(const QString& text)
{
    return text.split(u'\n');
}

// One case of the round trip: build changes a fresh map titled "Plan", and name labels a failure.
struct RoundTrip {
    const char* name;
    std::function<void(MindMapData&)> build;
};

TEST(MindMapTextFormat, WrittenMapsReadBackUnchanged)
{
    // Joined in as a QString because a NUL inside a plain C string would end the conversion early.
    const QString nul(QChar(u'\0'));
    const std::vector<RoundTrip> cases = {
        {"new map", [](MindMapData&) {}},
        {"plain labels",
         [](MindMapData& m) {
             addChild(m, kRootId, "a", "Alpha").notes = "left";
             addChild(m, "a", "b", "Beta").notes = "why not";
             addChild(m, kRootId, "c", "Gamma");
         }},
        {"line breaks everywhere",
         [](MindMapData& m) {
             m.title = "two\nlines";
             m.description = "one\r\ntwo";
             m.rootNode().label = "root\nlabel";
             MindMapNode& a = addChild(m, kRootId, "a", "x\ny");
             a.notes = "n\nn";
             // The reader also takes CRLF line ends, so a carriage return before a break would be
             // lost if it were written raw. The empty third line must survive too.
             a.textBlock = "first\nsecond\r\n\nfourth";
             a.assignedTo = "me\nyou";
         }},
        {"structure look-alikes",
         [](MindMapData& m) {
             // These values equal section markers, direction tags, field lines or quote lines, and
             // would change the structure if written unescaped.
             m.rootNode().label = "---";
             m.description = "---connections";
             addChild(m, kRootId, "a", "---connections");
             addChild(m, "a", "b", "  [left] node-id: x");
             addChild(m, kRootId, "c", "");
             m.rootNode().emoji = "> quote";
         }},
        {"root label that is empty", [](MindMapData& m) { m.rootNode().label = ""; }},
        {"root label with leading space", [](MindMapData& m) { m.rootNode().label = "  x"; }},
        {"root label like a child", [](MindMapData& m) { m.rootNode().label = "[right] x"; }},
        {"backslashes",
         [](MindMapData& m) {
             m.rootNode().label = "C:\\new\\table\\";
             addChild(m, kRootId, "a", "\\n is not a break, \\\\ two").notes = "\\e";
         }},
        {"NUL and rich text",
         [nul](MindMapData& m) {
             m.rootNode().label = "a" + nul + "b";
             addChild(m, kRootId, "a", "bold" + nul + "SPANS:[{\"s\":0,\"e\":4}]");
             addChild(m, kRootId, "b", nul);
         }},
        {"emoji",
         [](MindMapData& m) {
             addChild(m, kRootId, "a", "🎉 party 👩‍👩‍👧").emoji = "🚀";
         }},
        {"every node field",
         [](MindMapData& m) {
             MindMapNode& a = addChild(m, kRootId, "id with: colon", "A");
             a.xPosition = -12.5;
             a.yPosition = -kMaxCoordinate;
             // The first tag holds the separator of the tag list itself; unescaped, "x, y" would
             // come back as two tags.
             a.tags = {"x, y", "z", "back\\slash"};
             a.style.isBold = true;
             a.style.isStrikethrough = true;
             a.style.backgroundColor = "#ffffff";
             a.style.borderWidth = 3.0;
             // 0.1 has no exact binary form, so the text needs enough digits to give back the very
             // same double.
             a.style.fontSize = 0.1;
             a.style.fontFamily = "Noto Sans";
             a.style.shape = NodeShape::star;
             a.style.opacity = 0.25;
             a.priority = -3;
             a.isCompleted = true;
             a.isFolded = true;
             a.foldedDirections.insert("left", true);
             a.foldedDirections.insert("odd key", true);
             a.assignedTo = "Ann";
             a.dueDate = Timestamp::fromParts(2024, 6, 2, 8, 0, 0, 0, 250, true);
         }},
        {"theme, palette and metadata",
         [](MindMapData& m) {
             m.defaultStyle.themeName = "Dark";
             m.defaultStyle.layoutType = LayoutType::radial;
             m.defaultStyle.showConnectionLabels = false;
             m.defaultStyle.enableAnimations = false;
             m.tags.insert("work: urgent", "#FF0000");
             m.tags.insert(" padded", "#00FF00");
             m.metadata["cleanMode"] = true;
             m.metadata["hiddenTreeConnections"] = Json::array({"p->c", "1->2"});
             m.metadata["treeLinkStyles"] =
                 Json::object({{"a", Json::object({{"width", 2.5}, {"dash", Json::array()}})}});
             m.metadata["count"] = 7;
             // Metadata values are written without a type, so strings that look like a bool, a
             // number, a list or a map must be marked in the text to come back as strings.
             m.metadata["texts"] = Json::array({"true", "12", "", "a, b", "[x]", "{y: z}", " 5"});
             m.metadata["top text"] = "[not a list]";
             m.metadata["number text"] = "3.5";
             m.metadata["nothing"] = nullptr;
             m.metadata["key: with colon"] = "v";
         }},
        {"connections",
         [](MindMapData& m) {
             addChild(m, kRootId, "a", "A");
             NodeConnection c = link(kRootId, "a");
             c.label = "causes\nthis";
             c.type = ConnectionType::extendsTo;
             c.color = "#123456";
             c.arrowStyle = ConnectionArrowStyle::both;
             c.linePattern = ConnectionLinePattern::dotted;
             c.isDashed = true;
             c.labelMode = ConnectionLabelMode::inlineText;
             c.labelPosition = 0.75;
             c.labelOffset = -4.0;
             c.labelTextColor = "#111111";
             c.labelBackgroundColor = "#222222";
             m.connections << c;
             // The source node is missing on purpose: reading repairs the tree but must keep such
             // a connection.
             NodeConnection dangling = link("gone", "a");
             dangling.id = "c2";
             m.connections << dangling;
         }},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        MindMapData map = mapTitled("Plan");
        c.build(map);
        const QString text = writeMirel(map);
        const std::optional<MindMapData> back = readMirel(text, may1());
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        // The JSON forms first, for a readable difference.
        EXPECT_EQ(dumpJson(back->toJson(), 1), dumpJson(map.toJson(), 1));
        EXPECT_TRUE(*back == map) << text.toStdString();
        // Writing the map that was read must give the same text again, so repeated saving does not
        // drift.
        EXPECT_EQ(writeMirel(*back).toStdString(), text.toStdString());
    }
}

// With nothing but defaults, the theme, metadata and connection parts vanish entirely. The root
// still gets its position line at 0.0 0.0 and its emoji.
TEST(MindMapTextFormat, NewMapIsHeaderAndRootOnly)
{
    MindMapData map = mapTitled("Plan");
    const QString created = may1().toIsoText();
    EXPECT_EQ(writeMirel(map).toStdString(),
              ("VAZOVIRAZEVA 1.0\nmap-id: m1\ntitle: Plan\ncreated: " + created + "\nmodified: " +
               created + "\n\n---\n\nPlan\n  node-id: root\n  position: 0.0 0.0\n  emoji: 🎯\n")
                  .toStdString());
}

// The direction tag comes from the notes: "left" gives [left], while "remember" or no notes gives
// [right]. Each level indents by two more spaces, and a node's fields sit two deeper than its
// label.
TEST(MindMapTextFormat, NodeLinesFollowNotesPositionAndStyleDefaults)
{
    MindMapData map = mapTitled("Plan");
    addChild(map, kRootId, "a", "Left one").notes = "left";
    MindMapNode& b = addChild(map, "a", "b", "Deep");
    b.notes = "remember";
    b.xPosition = 4.0;
    b.style.borderWidth = 3;
    MindMapNode& c = addChild(map, "b", "c", "Plain");
    // Border width 2.0 and font size 14.0 are the defaults, so they leave no line, unlike the 3
    // set on b.
    c.style.borderWidth = 2.0;
    c.style.fontSize = 14.0;
    c.style.width = std::numeric_limits<double>::infinity();
    // One coordinate that is not finite drops the whole position line, even though y is a usable
    // 3.0. The infinite width is left out likewise.
    c.xPosition = std::numeric_limits<double>::quiet_NaN();
    c.yPosition = 3.0;
    const QStringList lines = linesOf(writeMirel(map));
    const qsizetype a = lines.indexOf("  [left] Left one");
    // Stops the test here, since a result of -1 would make the indexes below meaningless.
    ASSERT_GE(a, 0);
    EXPECT_EQ(lines[a + 1], "    node-id: a");
    EXPECT_EQ(lines[a + 2], "    notes: left");
    EXPECT_EQ(lines[a + 3], "");
    EXPECT_EQ(lines[a + 4], "    [right] Deep");
    EXPECT_EQ(lines[a + 5], "      node-id: b");
    EXPECT_EQ(lines[a + 6], "      position: 4.0 0.0");
    EXPECT_EQ(lines[a + 7], "      notes: remember");
    EXPECT_EQ(lines[a + 8], "      border-width: 3.0");
    EXPECT_EQ(lines[a + 9], "");
    EXPECT_EQ(lines[a + 10], "      [right] Plain");
    EXPECT_EQ(lines[a + 11], "        node-id: c");
    EXPECT_EQ(lines[a + 12], "");
    // Entry a + 12 is the empty piece after the final line break, so the text ends right after the
    // last field with no blank line.
    EXPECT_EQ(a + 13, lines.size());
}

TEST(MindMapTextFormat, MetadataAndConnectionsAsDescribed)
{
    MindMapData map = mapTitled("Plan");
    addChild(map, kRootId, "a", "A");
    map.metadata["cleanMode"] = true;
    map.metadata["hiddenTreeConnections"] = Json::array({"root->a"});
    map.connections << link(kRootId, "a");
    NodeConnection dangling = link("gone", "a");
    dangling.id = "c2";
    map.connections << dangling;
    const QString text = writeMirel(map);
    EXPECT_TRUE(text.contains("\n\nmetadata:\n  cleanMode: true\n"
                              "  hiddenTreeConnections: [root->a]\n\n---\n"));
    // The # line shows the labels of both ends for human readers. It is left out for c2, whose
    // source has no node and hence no label.
    EXPECT_TRUE(text.endsWith("\n\n---connections\n\n"
                              "  conn-id: c1\n  from: root\n  to: a\n  # \"Plan\" -> \"A\"\n\n"
                              "  conn-id: c2\n  from: gone\n  to: a\n\n"));
}

// Covers a leading byte order mark, CRLF line ends and an unknown field, which is skipped. A value
// starts after the first colon, so "title: A: b" gives "A: b".
TEST(MindMapTextFormat, TextWithoutEscapesReadsAsWritten)
{
    const QString text = QString(QChar(0xFEFF)) +
                         "VAZOVIRAZEVA 1.0\r\nmap-id: m9\r\ntitle: A: b\r\n"
                         "created: 2024-05-01T09:30:00.000Z\r\n\r\ntheme:\r\n  layout: tree\r\n"
                         "\r\n---\r\n\r\nTop: level\r\n  node-id: root\r\n\r\n"
                         "  [up] Child [x] y\r\n    node-id: k\r\n    > line one\r\n"
                         "    > \r\n    unknown: ignored\r\n    tags: a, b\r\n";
    const std::optional<MindMapData> map = readMirel(text, may1());
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->id, "m9");
    EXPECT_EQ(map->title, "A: b");
    EXPECT_TRUE(map->createdAt.isUtc());
    // The text has no modified line, so the time passed to the reader stands in.
    EXPECT_EQ(map->modifiedAt, may1());
    EXPECT_EQ(map->defaultStyle.layoutType, LayoutType::tree);
    EXPECT_EQ(map->rootNode().label, "Top: level");
    ASSERT_EQ(map->rootNode().childrenIds, QStringList{"k"});
    const MindMapNode& k = *map->node("k");
    EXPECT_EQ(k.label, "Child [x] y");
    // Two quote lines, the second empty, join with one break between them.
    EXPECT_EQ(k.textBlock, "line one\n");
    EXPECT_EQ(k.tags, (QStringList{"a", "b"}));
    EXPECT_EQ(k.parentId, kRootId);
}

TEST(MindMapTextFormat, UnreadableTextIsRefusedOrRepaired)
{
    struct Case {
        const char* name;
        QString text;
        bool readable;
    };
    const QString head = "VAZOVIRAZEVA 1.0\n---\nR\n";
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"no header", "title: x\n---\nR\n", false},
        {"no node section", "VAZOVIRAZEVA 1.0\ntitle: x\n", false},
        {"no root", "VAZOVIRAZEVA 1.0\n---\n\n", false},
        {"indented root", "VAZOVIRAZEVA 1.0\n---\n  R\n", false},
        {"bare minimum", head, true},
        {"repeated and missing ids",
         head + "  [right] a\n    node-id: root\n  [right] b\n    node-id: x\n  [right] c\n"
                "    node-id: x\n  [",
         true},
        {"bad numbers and names",
         head + "  node-id: root\n  position: nan 1\n  width: inf\n  shape: blob\n"
                "  priority: 99999999999\n  due: never\n",
         true},
        {"stray connections", head + "---connections\n  from: a\n  conn-id: c\n  to: b\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<MindMapData> map = readMirel(c.text, may1());
        EXPECT_EQ(map.has_value(), c.readable);
        if (map) {
            // The reader has already repaired the tree, so a second repair finds nothing to do,
            // even after duplicate ids or a child claiming the id root.
            EXPECT_FALSE(map->repairTree().changedAnything());
        }
    }
}

TEST(MindMapTextFormat, FarPositionsAreHeldNearThePlane)
{
    MindMapData map = mapTitled("T");
    addChild(map, kRootId, "far", "Far").xPosition = 1.0;
    QString text = writeMirel(map);
    const qsizetype at = text.indexOf(QStringLiteral("position: 1.0 0.0"));
    ASSERT_GE(at, 0) << text.toStdString();
    // The searched text is 17 characters long. Both new numbers are finite, so they are clamped to
    // the coordinate limit rather than dropped.
    text.replace(at, 17, QStringLiteral("position: -1e300 1e300"));
    const std::optional<MindMapData> read = readMirel(text, may1());
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->node("far"));
    EXPECT_EQ(read->node("far")->xPosition, -kMaxCoordinate);
    EXPECT_EQ(read->node("far")->yPosition, kMaxCoordinate);
}

TEST(MindMapTextFormat, HostileTextStaysCheap)
{
    const QString head = "VAZOVIRAZEVA 1.0\nmetadata:\n  deep: " + QString(100'000, u'[') +
                         "\n  long: " + QString(1'000'000, u'\\') + "\n---\nR\n";
    QString deep = head;
    // Chains deeper than the tree may stand, one after another.
    for (int i = 0; i < 10'000; ++i) {
        const int depth = 1 + i % 400;
        deep += QString(2 * depth, u' ') + "[right] n\n" + QString(2 * depth + 2, u' ') + "x: y\n";
    }
    std::optional<MindMapData> map = readMirel(deep, may1());
    ASSERT_TRUE(map.has_value());
    // The 10,000 nodes have no node-id lines, yet each is kept; the root makes one more.
    EXPECT_EQ(map->nodeCount(), 10'001);
    // The run of unclosed brackets comes back as plain text, not as nested lists.
    EXPECT_TRUE(map->metadata["deep"].is_string());
    EXPECT_FALSE(map->repairTree().changedAnything());
    EXPECT_FALSE(writeMirel(*map).isEmpty());

    QString garbage = "VAZOVIRAZEVA 1.0\n";
    for (int i = 0; i < 10'000; ++i)
        garbage += QString(i % 37, u' ') + QString(i % 5, u'-') + "\\:[{" + QChar(u'\0') +
                   "\xF0\x9F\x8E\xAF: ] \\\n";
    // The header line with its break is 17 characters, so the slice repeats just the garbage
    // lines. They thus land before the node section, inside it and among the connections.
    garbage += "---\nR\n" + garbage.sliced(17) + "---connections\n" + garbage;
    map = readMirel(garbage, may1());
    ASSERT_TRUE(map.has_value());
    // Whatever was salvaged from the garbage must itself survive being written and read.
    EXPECT_EQ(readMirel(writeMirel(*map), may1()), map);

    QString wide = "VAZOVIRAZEVA 1.0\n---\nR\n";
    // Together with the root this is two nodes above the limit, and the whole text is refused
    // instead of being cut short.
    for (int i = 0; i < kMaxNodes + 1; ++i)
        wide += "  [right] n\n";
    EXPECT_FALSE(readMirel(wide, may1()).has_value());
}

} // namespace
} // namespace tavora::mindmap::mirel_test
