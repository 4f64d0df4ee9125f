// The four text exports of a map: exact texts of a small map, the rules each export shares,
// and maps that a walk must survive.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "src/features/mindmaps/model/mindmap_service.h"
#include "src/features/mindmaps/model/mindmap_text_format.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmap::exports_test {
namespace {

// Keeps both sides of the link in step: the node names its parent, and the parent's list gets the
// id at its end. The parent must already be in the map, since its lookup is dereferenced. The
// callers here finish with the returned reference before they add another node.
MindMapNode& addChild(MindMapData& map, const QString& parent, const QString& id,
                      const QString& label)
{
    MindMapNode node;
    node.id = id;
    node.parentId = parent;
    node.label = label;
    map.insertNode(node);
    map.node(parent)->childrenIds << id;
    return *map.node(id);
}

// Biology (description) -> Cells (done, emoji, text block, direction, tags) -> Membrane;
// Biology -> Tissue (notes); a connection Cells -> Tissue and one from a deleted node.
MindMapData biology()
{
    MindMapData map = MindMapData::withTitle(u"Biology"_s);
    map.description = u"Week 3"_s;
    // withTitle gives the root an emoji, which the Markdown cases further down show as `- 🎯`;
    // without it the expected texts here stay plain.
    map.rootNode().emoji.clear();
    MindMapNode& cells = addChild(map, kRootId, u"cells"_s, u"Cells"_s);
    cells.isCompleted = true;
    cells.emoji = u"🎯"_s;
    cells.textBlock = u"first\nsecond"_s;
    // A direction word, so none of the four expected texts may show it.
    cells.notes = u"right"_s;
    cells.tags = {u"exam"_s, u"lab"_s};
    addChild(map, u"cells"_s, u"membrane"_s, u"Membrane"_s);
    addChild(map, kRootId, u"tissue"_s, u"Tissue"_s).notes = u"Ask \"why\""_s;
    // No type is given, so the default applies, which the Markdown export names `related`.
    NodeConnection related({.sourceNodeId = u"cells"_s, .targetNodeId = u"tissue"_s});
    related.label = u"builds"_s;
    map.connections << related;
    // No node has the id `gone`, so this connection stands for one whose source was deleted and
    // must come out as `Unknown`.
    map.connections << NodeConnection(
        {.sourceNodeId = u"gone"_s, .targetNodeId = u"tissue"_s, .type = ConnectionType::supports});
    return map;
}

// Compares whole texts, so a change to any space, comma or line break in a format fails here. The
// map holds at least one node with and one without each optional field.
TEST(MindMapExports, SmallMapInEachFormat)
{
    const MindMapService service(biology());
    // Cells has notes and tags in the map, but neither appears: the notes are a direction word and
    // tags are not part of the JSON. The line break in the text block must come out as the two
    // characters `\n`.
    EXPECT_EQ(service.exportToJson(), uR"({
  "title": "Biology",
  "description": "Week 3",
  "root": {
    "label": "Biology",
    "children": [
      {
        "label": "Cells",
        "emoji": "🎯",
        "completed": true,
        "textBlock": "first\nsecond",
        "children": [
          {
            "label": "Membrane"
          }
        ]
      },
      {
        "label": "Tissue",
        "notes": "Ask \"why\""
      }
    ]
  }
})"_s);

    // Cells brings together the box, the emoji, the quoted block and the tags, in that order and
    // before its child Membrane. Tissue shows that a real note is quoted without the empty lines a
    // text block gets.
    EXPECT_EQ(service.exportToMarkdown(), u"# Biology\n"
                                          u"\n"
                                          u"Week 3\n"
                                          u"\n"
                                          u"---\n"
                                          u"\n"
                                          u"- Biology\n"
                                          u"  - [x] 🎯 Cells\n"
                                          u"\n"
                                          u"    > first\n"
                                          u"    > second\n"
                                          u"\n"
                                          u"    Tags: exam, lab\n"
                                          u"    - Membrane\n"
                                          u"  - Tissue\n"
                                          u"    > Ask \"why\"\n"
                                          u"\n"
                                          u"## Connections\n"
                                          u"\n"
                                          u"- **Cells** related **Tissue**\n"
                                          u"  - builds\n"
                                          u"- **Unknown** supports **Tissue**\n"_s);

    // Membrane and Tissue list no children and close themselves; the root and Cells get a closing
    // tag.
    EXPECT_EQ(service.exportToOpml(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      u"<opml version=\"2.0\">\n"
                                      u"  <head><title>Biology</title></head>\n"
                                      u"  <body>\n"
                                      u"    <outline text=\"Biology\">\n"
                                      u"      <outline text=\"Cells\">\n"
                                      u"        <outline text=\"Membrane\"/>\n"
                                      u"      </outline>\n"
                                      u"      <outline text=\"Tissue\"/>\n"
                                      u"    </outline>\n"
                                      u"  </body>\n"
                                      u"</opml>\n"_s);

    // Biology stands twice because the first is the map's title and the second the root's label,
    // which withTitle made the same.
    EXPECT_EQ(service.exportToPlainText(), u"Biology\n"
                                           u"\n"
                                           u"Biology\n"
                                           u"  Cells\n"
                                           u"    first\n"
                                           u"    second\n"
                                           u"    Membrane\n"
                                           u"  Tissue\n"_s);

    // Checks only that the service passes its own map on; the form itself is not compared with a
    // fixed text.
    EXPECT_EQ(service.exportToMirel(), writeMirel(service.data()));
}

// Each case changes one thing in a fresh map titled `T`, runs one export and looks for parts of
// the text. Parts are enough here, as the test above fixes the complete layouts.
TEST(MindMapExports, SharedRules)
{
    // A rich label: the visible text, a null character, then formatting data. The null is added as
    // a QChar between the literals, and the exports must keep only `Zelle`.
    const QString rich = u"Zelle"_s + QChar(u'\0') + u"SPANS:[{\"s\":0}]"_s;
    // `build` alters the map before the export; `present` and `absent` list what the text must and
    // must not contain. An empty list checks nothing.
    struct Case {
        const char* name;
        std::function<void(MindMapData&)> build;
        std::function<QString(const MindMapService&)> exporter;
        QStringList present;
        QStringList absent;
    };
    const auto json = [](const MindMapService& s) { return s.exportToJson(); };
    const auto markdown = [](const MindMapService& s) { return s.exportToMarkdown(); };
    const auto opml = [](const MindMapService& s) { return s.exportToOpml(); };
    const auto plain = [](const MindMapService& s) { return s.exportToPlainText(); };
    // Some cases come in pairs that show where formats differ. The same title is escaped in OPML
    // but written unchanged in Markdown, JSON and plain text. The same missing child `ghost` gives
    // an outline with separate opening and closing tags in OPML, but no `children` member in JSON.
    // The lambdas that use `rich` capture by reference, which holds as they run within this test.
    const QList<Case> cases = {
        {"root alone: title and root with its label only",
         [](MindMapData& m) { m.rootNode().emoji.clear(); },
         json,
         {u"{\n  \"title\": \"T\",\n  \"root\": {\n    \"label\": \"T\"\n  }\n}"_s},
         {}},
        {"a direction word is no note",
         [](MindMapData& m) { m.rootNode().notes = u"right"_s; },
         json,
         {},
         {u"notes"_s}},
        {"a capital letter makes it a note",
         [](MindMapData& m) { m.rootNode().notes = u"Right"_s; },
         json,
         {u"\"notes\": \"Right\""_s},
         {}},
        {"direction words in Markdown",
         [](MindMapData& m) { m.rootNode().notes = u"left"_s; },
         markdown,
         {},
         {u"> left"_s}},
        {"control characters in JSON",
         [](MindMapData& m) { m.rootNode().label = u"a\u0001b\tc\\d"_s; },
         json,
         {u"\"label\": \"a\\u0001b\\tc\\\\d\""_s},
         {}},
        {"rich label in JSON",
         [&](MindMapData& m) { m.rootNode().label = rich; },
         json,
         {u"\"label\": \"Zelle\","_s},
         {u"SPANS"_s, u"\\u0000"_s}},
        {"rich label in Markdown",
         [&](MindMapData& m) { m.rootNode().label = rich; },
         markdown,
         {u"- 🎯 Zelle\n"_s},
         {u"SPANS"_s, QString(QChar(u'\0'))}},
        {"rich label in OPML",
         [&](MindMapData& m) { m.rootNode().label = rich; },
         opml,
         {u"<outline text=\"Zelle\"/>"_s},
         {u"SPANS"_s}},
        {"rich label in plain text",
         [&](MindMapData& m) { m.rootNode().label = rich; },
         plain,
         {u"\nZelle\n"_s},
         {u"SPANS"_s}},
        {"title escaped in OPML",
         [](MindMapData& m) { m.title = u"R&D <2> \"x\" 'y'"_s; },
         opml,
         {u"<title>R&amp;D &lt;2&gt; &quot;x&quot; 'y'</title>"_s},
         {}},
        {"title as written in Markdown",
         [](MindMapData& m) { m.title = u"R&D <2>"_s; },
         markdown,
         {u"# R&D <2>\n"_s},
         {u"&amp;"_s}},
        {"title as written in JSON",
         [](MindMapData& m) { m.title = u"R&D <2>"_s; },
         json,
         {u"\"title\": \"R&D <2>\""_s},
         {u"&amp;"_s}},
        {"title as written in plain text",
         [](MindMapData& m) { m.title = u"R&D <2>"_s; },
         plain,
         {u"R&D <2>\n\n"_s},
         {}},
        {"children that are all missing open and close an outline",
         [](MindMapData& m) { m.rootNode().childrenIds = {u"ghost"_s}; },
         opml,
         {u"    <outline text=\"T\">\n    </outline>\n"_s},
         {u"/>"_s}},
        {"missing children are skipped in JSON",
         [](MindMapData& m) { m.rootNode().childrenIds = {u"ghost"_s}; },
         json,
         {},
         {u"children"_s, u"ghost"_s}},
        {"an uncompleted node has no box",
         [](MindMapData& m) { m.rootNode().emoji.clear(); },
         markdown,
         {u"\n- T\n"_s},
         {u"[ ]"_s, u"[x]"_s}},
        {"line breaks and controls in an OPML label survive XML",
         [](MindMapData& m) { m.rootNode().label = u"a\nb\u0001c"_s; },
         opml,
         {u"text=\"a&#10;bc\""_s},
         {QString(QChar(u'\u0001'))}},
    };
    for (const Case& c : cases) {
        // The name is printed with a failed check, which would otherwise show only the shared line
        // in the loop.
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no change carries over to the next.
        MindMapData map = MindMapData::withTitle(u"T"_s);
        c.build(map);
        const MindMapService service(map);
        const QString text = c.exporter(service);
        for (const QString& part : c.present)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << text.toStdString();
    }
}

TEST(MindMapExports, ChildOrderAndCompletedEmojiNodeInMarkdown)
{
    MindMapData map = MindMapData::withTitle(u"T"_s);
    addChild(map, kRootId, u"b"_s, u"Second"_s);
    MindMapNode& goal = addChild(map, kRootId, u"a"_s, u"Goal"_s);
    goal.isCompleted = true;
    goal.emoji = u"🎯"_s;
    // The nodes were added as b, then a; the list is turned round here to show that the output
    // follows childrenIds and not the order of insertion.
    map.rootNode().childrenIds = {u"a"_s, u"b"_s};
    const MindMapService service(map);
    // Comparing only the end skips the heading, and also shows that no connections section follows
    // the tree.
    EXPECT_TRUE(service.exportToMarkdown().endsWith(u"- 🎯 T\n  - [x] 🎯 Goal\n  - Second\n"_s))
        << service.exportToMarkdown().toStdString();
}

TEST(MindMapExports, BrokenAndDeepTreesAreWalkedOnce)
{
    // Child lists naming an ancestor and a node twice: each node is written once, under the
    // first parent reached that lists it.
    MindMapData loop = MindMapData::withTitle(u"T"_s);
    addChild(loop, kRootId, u"a"_s, u"A"_s);
    addChild(loop, u"a"_s, u"b"_s, u"B"_s);
    // b now lists the root, its own parent and itself, three ways for a careless walk to go round
    // for ever.
    loop.node(u"b"_s)->childrenIds << kRootId << u"a"_s << u"b"_s;
    loop.rootNode().childrenIds << u"b"_s;
    const MindMapService loopService(loop);
    // Entering the root claims both a and b, as it lists both. When a is entered, b is already
    // taken, so B is written at the same depth as A and not below it; b finds all three of its ids
    // claimed and has no children.
    EXPECT_EQ(loopService.exportToPlainText(), u"T\n\nT\n  A\n  B\n"_s);
    // One opening tag each for T, A and B.
    EXPECT_EQ(loopService.exportToOpml().count(u"<outline"_s), 3);

    // A chain far deeper than the model lets a stored map be (built without repair).
    constexpr int kChain = 2'000;
    MindMapData chain = MindMapData::withTitle(u"T"_s);
    QString parent = kRootId;
    // Each round hangs a new node below the previous one, giving a single line of nodes with ids 0
    // to 1999. `id` is kept apart because `node` is moved into the map before the parent's list is
    // extended.
    for (int i = 0; i < kChain; ++i) {
        const QString id = QString::number(i);
        MindMapNode node;
        node.id = id;
        node.parentId = parent;
        node.label = u"n"_s;
        chain.insertNode(std::move(node));
        chain.node(parent)->childrenIds << id;
        parent = id;
    }
    const MindMapService chainService(chain);
    // One label for each link of the chain and one for the root.
    EXPECT_EQ(chainService.exportToJson().count(u"\"label\""_s), kChain + 1);
    // The root and the nodes 0 to 1998 have a child and need a closing tag, 1 + 1999 = 2000; the
    // last node closes itself.
    EXPECT_EQ(chainService.exportToOpml().count(u"</outline>"_s), kChain);
    // The root's label is `T`, so it does not match here or in the plain text below, and only the
    // chain is counted.
    EXPECT_EQ(chainService.exportToMarkdown().count(u"- n\n"_s), kChain);
    EXPECT_EQ(chainService.exportToPlainText().count(u"n\n"_s), kChain);
}

// An independent XML reader: python3's ElementTree, which prints the outline tree it reads.
TEST(MindMapExports, OpmlReadsBackWithAnIndependentXmlReader)
{
    // Without the interpreter the test is skipped and not failed, so the suite still runs on
    // machines that lack it.
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";

    // The title and labels bring the characters that must be escaped, plus emoji, which are
    // surrogate pairs in a QString and must reach the file whole.
    MindMapData map = MindMapData::withTitle(u"Q&A <\"Zellen\"> 🧬"_s);
    map.rootNode().label = u"R&D <lab> \"x\""_s;
    addChild(map, kRootId, u"a"_s, u"Cells & Tissue 🎯"_s);
    addChild(map, u"a"_s, u"a1"_s, u"x < y > z"_s);
    addChild(map, u"a"_s, u"a2"_s, u"it's \"quoted\""_s);
    // A line break and a tab in an attribute would be read back as spaces unless written as
    // character references.
    addChild(map, kRootId, u"b"_s, u"two\nlines\tand tab"_s);
    const MindMapService service(map);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"map.opml"_s);
    {
        // The inner block destroys the QFile before the reader starts, which flushes and closes
        // it, so python3 sees the complete text.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(service.exportToOpml().toUtf8());
    }
    // Prints the title, then each outline's text indented by two spaces per level, so the output
    // shows the nesting as well as the labels. Writing UTF-8 bytes to the buffer keeps the result
    // independent of the console's encoding.
    const QString script = uR"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
out = ["title=" + root.find("head/title").text]
def walk(node, depth):
    for child in node.findall("outline"):
        out.append("  " * depth + child.get("text"))
        walk(child, depth + 1)
walk(root.find("body"), 0)
sys.stdout.buffer.write("\n".join(out).encode("utf-8"))
)"_s;
    QProcess process;
    // With `-c` the script itself takes the place of argv[0], so the path arrives as argv[1].
    process.start(python, {u"-c"_s, script, path});
    // Also false when the process could not be started; the limit of 60 seconds keeps a hanging
    // reader from blocking the suite.
    ASSERT_TRUE(process.waitForFinished(60'000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The last label must come back with its real line break and tab. Its second line has no
    // indent because the script indents only the start of a label.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), u"title=Q&A <\"Zellen\"> 🧬\n"
                                                                  u"R&D <lab> \"x\"\n"
                                                                  u"  Cells & Tissue 🎯\n"
                                                                  u"    x < y > z\n"
                                                                  u"    it's \"quoted\"\n"
                                                                  u"  two\nlines\tand tab"_s);
}

} // namespace
} // namespace tavora::mindmap::exports_test
