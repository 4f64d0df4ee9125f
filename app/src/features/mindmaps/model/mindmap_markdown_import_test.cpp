// Reading Markdown outlines into maps: the dialect line by line, where nodes land, limits on
// hostile outlines, and reading back the Markdown export.

#include <QHash>
#include <gtest/gtest.h>

#include "src/features/mindmaps/model/mindmap_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmap::markdown_import_test {
namespace {

// One line per node, two spaces per depth: "[x] " when completed, the emoji and a space, the
// label, and " > " with the text block (line breaks as "|").
QString outlineOf(const MindMapData& map)
{
    QStringList lines;
    // Depth-first walk on an explicit stack, so a very deep map cannot exhaust the call stack. The
    // entries point into the map, which must outlive the walk unchanged.
    std::vector<std::pair<const MindMapNode*, int>> stack{{&map.rootNode(), 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        QString line = QString(2 * depth, u' ');
        if (node->isCompleted)
            line += u"[x] "_s;
        if (!node->emoji.isEmpty())
            line += node->emoji + u' ';
        line += node->label;
        // replace() edits in place, so it runs on a copy and the node keeps its line breaks. Text
        // "a\n\nb" prints as "a||b", which keeps each node on one output line.
        if (!node->textBlock.isEmpty())
            line += u" > "_s + QString(node->textBlock).replace(u'\n', u'|');
        lines << line;
        // Pushed last to first, so the first child is popped next and its whole subtree is printed
        // before its sibling. With children a and b, the stack holds b below a, and a1 lands above
        // b.
        for (qsizetype i = node->childrenIds.size() - 1; i >= 0; --i)
            stack.push_back({map.node(node->childrenIds[i]), depth + 1});
    }
    return lines.join(u'\n');
}

// Scans the nodes and returns the first match in the map's own iteration order, or null when none
// matches. Callers need labels that are unique in their outline, and the pointer is good only
// while the map lives.
const MindMapNode* byLabel(const MindMapData& map, const QString& label)
{
    for (const auto& [key, node] : map.nodesMap())
        if (node.label == label)
            return &node;
    return nullptr;
}

TEST(MindMapMarkdownImport, Outlines)
{
    struct Case {
        const char* name;
        QString markdown;
        QString title;
        QString outline;
        // Comes last with a default, so a row names it only to switch headings off.
        bool readHeadings = true;
    };
    // Expected outlines follow from the level arithmetic. "### H" sits at level 1 and sets the
    // offset to 2, so an unindented bullet gets level 0 + 2 and goes under H. After "## A" (level
    // 0) and "###### deep" (level 4), "### B" (level 1) pops only deep and stays under A. Three
    // spaces give 3 / 2 = 1 and four give 2, so b nests in a. An emoji is split off only when a
    // space and some text follow it directly, so a lone one stays the label, as does one followed
    // by a variation selector or a joiner.
    const QList<Case> cases = {
        {"empty text", u""_s, u"Imported Map"_s, u"Imported Map"_s},
        {"title alone", u"# Cell Biology\n"_s, u"Cell Biology"_s, u"Cell Biology"_s},
        {"empty title", u"# \n"_s, u""_s, u""_s},
        {"a later title wins", u"# One\n#   Two  \n"_s, u"Two"_s, u"Two"_s},
        {"one top-level item is the root", u"# T\n\n---\n\n- Root\n  - a\n  - b\n"_s, u"T"_s,
         u"Root\n  a\n  b"_s},
        {"several top-level items hang under the title", u"# T\n- A\n  - a1\n- B\n"_s, u"T"_s,
         u"T\n  A\n    a1\n  B"_s},
        {"several top-level items without a title", u"- A\n- B\n"_s, u"Imported Map"_s,
         u"Imported Map\n  A\n  B"_s},
        {"headings", u"# T\n## One\n- a\n## Two\n- b\n"_s, u"T"_s,
         u"T\n  One\n    a\n  Two\n    b"_s},
        {"headings switched off", u"# T\n## One\n- a\n## Two\n- b\n"_s, u"T"_s, u"T\n  a\n  b"_s,
         false},
        {"a bullet under a third-level heading", u"### H\n- x\n"_s, u"Imported Map"_s, u"H\n  x"_s},
        {"a title line resets the heading offset", u"## H\n# New\n- a\n"_s, u"New"_s,
         u"New\n  H\n  a"_s},
        {"heading levels", u"## A\n###### deep\n### B\n"_s, u"Imported Map"_s, u"A\n  deep\n  B"_s},
        {"not headings", u"- R\n####### seven\n##none\n#none\n"_s, u"Imported Map"_s, u"R"_s},
        {"a deep first bullet is the root", u"    - Deep\n      - child\n"_s, u"Imported Map"_s,
         u"Deep\n  child"_s},
        {"a much deeper bullet is a child", u"- R\n          - far\n  - near\n"_s,
         u"Imported Map"_s, u"R\n  far\n  near"_s},
        {"odd indentation rounds down", u"- R\n   - a\n    - b\n"_s, u"Imported Map"_s,
         u"R\n  a\n    b"_s},
        {"boxes and emoji",
         u"- R\n"
         u"  - [x] 🎯 Goal\n"
         u"  - [x]Goal\n"
         u"  - 🎯\n"
         u"  - 🎯 \n"
         u"  - ☀️ Sun\n"
         u"  - [ ] ☀ Sun\n"
         u"  - [X] [ ] x\n"
         u"  - x 🎯 y\n"
         u"  - 👩‍🔬 Lab\n"_s,
         u"Imported Map"_s,
         u"R\n"
         u"  [x] 🎯 Goal\n"
         u"  [x]Goal\n"
         u"  🎯\n"
         u"  🎯\n"
         u"  ☀️ Sun\n"
         u"  ☀ Sun\n"
         u"  [x] [ ] x\n"
         u"  x 🎯 y\n"
         u"  👩‍🔬 Lab"_s},
        {"an emoji root", u"- 📌 Pin\n"_s, u"Imported Map"_s, u"📌 Pin"_s},
        {"quote lines", u"> before\n- A\n  > a\n  >\n  > b\n- B\n  >\n  > x\n"_s, u"Imported Map"_s,
         u"Imported Map\n  A > a||b\n  B > x"_s},
        {"quote lines keep their text and go to the last node",
         u"- A\n  - B\n>   two spaces kept \n"_s, u"Imported Map"_s,
         u"A\n  B >   two spaces kept "_s},
        {"CRLF line ends", u"# T \r\n---\r\n- A\r\n  - [x] 🎯 B \r\n    > q\r\n## H\r\n"_s, u"T"_s,
         u"T\n  A\n    [x] 🎯 B > q\n  H"_s},
        {"other lines are ignored",
         u"- R\nplain text\n* star\n+ plus\n1. numbered\n\t- tab\nTags: a, b\n  ---  \n"_s,
         u"Imported Map"_s, u"R"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MindMapData map = MindMapService::importFromMarkdown(
            c.markdown, MindMapService::ImportOptions{.readHeadings = c.readHeadings});
        EXPECT_EQ(map.title, c.title);
        EXPECT_EQ(outlineOf(map), c.outline);
        EXPECT_TRUE(map.description.isEmpty());
        // The root keeps this id even when its content comes from a bullet or a heading, since the
        // import fills the existing root node and creates none for it.
        EXPECT_EQ(map.rootNode().id, kRootId);
    }
}

// With no items, the root is filled from a title node whose emoji is never set, and that empty
// value is written over the map's root.
TEST(MindMapMarkdownImport, ATitleRootHasNoEmoji)
{
    const MindMapData map = MindMapService::importFromMarkdown(u""_s);
    EXPECT_TRUE(map.rootNode().emoji.isEmpty());
    EXPECT_TRUE(map.rootNode().childrenIds.isEmpty());
}

// The import writes positions in one pass at the end, while addNode with a direction arranges the
// side at each step; both must agree. With equal heights h and gap g, the right side a, c, e is
// centred at -(h + g), 0 and h + g, and the left side b, d at -(h + g) / 2 and (h + g) / 2.
TEST(MindMapMarkdownImport, SidesAlternateAndNodesStandWhereAddingPutsThem)
{
    const QString markdown = u"- R\n"
                             u"  - a\n    - a1\n    - a2\n      - a21\n    - a3\n"
                             u"  - b\n    - b1\n    - b2\n"
                             u"  - c\n"
                             u"  - d\n    - d1\n"
                             u"  - e\n"_s;
    const MindMapData imported = MindMapService::importFromMarkdown(markdown);

    // The same outline added node by node with the directions the import gives.
    MindMapService stepwise(MindMapData::withTitle(u"R"_s));
    // Top-level items alternate by index, right for even and left for odd, and deeper nodes
    // inherit their branch's side. A parent must come before its children here, because its id is
    // looked up when the child is added.
    const QList<std::tuple<QString, QString, QString>> steps = {
        {u"a"_s, u"R"_s, u"right"_s},  {u"a1"_s, u"a"_s, u"right"_s},
        {u"a2"_s, u"a"_s, u"right"_s}, {u"a21"_s, u"a2"_s, u"right"_s},
        {u"a3"_s, u"a"_s, u"right"_s}, {u"b"_s, u"R"_s, u"left"_s},
        {u"b1"_s, u"b"_s, u"left"_s},  {u"b2"_s, u"b"_s, u"left"_s},
        {u"c"_s, u"R"_s, u"right"_s},  {u"d"_s, u"R"_s, u"left"_s},
        {u"d1"_s, u"d"_s, u"left"_s},  {u"e"_s, u"R"_s, u"right"_s},
    };
    QHash<QString, QString> ids{{u"R"_s, kRootId}};
    for (const auto& [label, parent, side] : steps) {
        MindMapService::AddOptions options;
        options.direction = side;
        const std::optional<MindMapNode> node = stepwise.addNode(label, ids[parent], {}, options);
        ASSERT_TRUE(node);
        ids[label] = node->id;
    }

    for (const auto& [label, parent, side] : steps) {
        SCOPED_TRACE(label.toStdString());
        const MindMapNode* got = byLabel(imported, label);
        // Fetched again after all steps: a later sibling moves the earlier ones, so the copy
        // addNode returned may hold an outdated position.
        const MindMapNode* want = stepwise.getNode(ids[label]);
        ASSERT_TRUE(got && want);
        EXPECT_EQ(got->notes, side);
        EXPECT_EQ(got->style, want->style);
        ASSERT_TRUE(got->xPosition && got->yPosition);
        EXPECT_NEAR(*got->xPosition, *want->xPosition, 0.05);
        EXPECT_NEAR(*got->yPosition, *want->yPosition, 0.05);
    }
    // An unset optional never equals 0.0, so this also requires the root to have a position.
    EXPECT_EQ(imported.rootNode().xPosition, 0.0);
    EXPECT_EQ(imported.rootNode().yPosition, 0.0);
}

TEST(MindMapMarkdownImport, HostileOutlinesStayWithinTheModelsLimits)
{
    // Every line one level deeper than the one before.
    constexpr int kLevels = 3'000;
    QString deep;
    // Line i is indented by 2 * i spaces, about nine million in total, so the text grows with the
    // square of the level count.
    for (int i = 0; i < kLevels; ++i)
        deep += QString(2 * i, u' ') + u"- L"_s + QString::number(i) + u'\n';
    MindMapData deepMap = MindMapService::importFromMarkdown(deep);
    EXPECT_EQ(deepMap.nodeCount(), kLevels);
    ASSERT_TRUE(byLabel(deepMap, u"L2999"_s));
    int depth = 0;
    for (const MindMapNode* at = byLabel(deepMap, u"L2999"_s); at->parentId;
         at = deepMap.node(*at->parentId))
        ++depth;
    // Once the reader's stack holds kMaxTreeDepth entries, it drops the top one before adding the
    // next node. Each further line therefore becomes a sibling at depth kMaxTreeDepth - 1,
    // counting the root as 0.
    EXPECT_EQ(depth, kMaxTreeDepth - 1);
    EXPECT_FALSE(deepMap.repairTree().changedAnything());

    // More bullets than a map may hold.
    QString many;
    for (int i = 0; i < kMaxNodes + 100; ++i)
        many += u"- n\n  > t\n"_s;
    MindMapData manyMap = MindMapService::importFromMarkdown(many);
    // The reader stops at kMaxNodes - 1 items, and the title root takes the last place.
    EXPECT_EQ(manyMap.nodeCount(), kMaxNodes);
    EXPECT_EQ(manyMap.rootNode().label, u"Imported Map"_s);
    EXPECT_TRUE(manyMap.rootNode().textBlock.isEmpty());
    EXPECT_FALSE(manyMap.repairTree().changedAnything());
    EXPECT_EQ(MindMapData::fromJson(manyMap.toJson()).nodeCount(), kMaxNodes);
}

TEST(MindMapMarkdownImport, ReadsBackTheMarkdownExport)
{
    MindMapService service(MindMapData::withTitle(u"Plan"_s));
    const auto add = [&](const QString& label, const QString& parent, const QString& emoji = {}) {
        return service.addNode(label, parent, emoji)->id;
    };
    const QString a = add(u"Cells"_s, kRootId, u"🧬"_s);
    const QString a1 = add(u"Membrane"_s, a);
    const QString b = add(u"Tissue & <organs>"_s, kRootId);
    const QString b1 = add(u"Muscle"_s, b, u"💪"_s);
    add(u"Heart"_s, b1);
    // The empty middle line must survive: an empty quote line still adds a line break once the
    // block has text.
    service.updateNode(a, {.textBlock = u"line one\n\nline three"_s});
    service.updateNode(a1, {.isCompleted = true});
    // The reader strips just one space after ">", so the two leading spaces belong to the text and
    // must come back.
    service.updateNode(b1, {.textBlock = u"  indented"_s, .isCompleted = true});

    const QString markdown = service.exportToMarkdown();
    const MindMapData back = MindMapService::importFromMarkdown(markdown);
    EXPECT_EQ(back.title, u"Plan"_s);
    EXPECT_EQ(outlineOf(back), outlineOf(service.data()));
    // Comparing the second export with the first also covers exported details that outlineOf does
    // not print.
    EXPECT_EQ(MindMapService(back).exportToMarkdown(), markdown);
}

TEST(MindMapMarkdownImport, ExportedNotesReturnAsTextAndTagsAreDropped)
{
    MindMapService service(MindMapData::withTitle(u"Plan"_s));
    const QString id = service.addNode(u"Step"_s, kRootId, {})->id;
    // The block opens with an empty line on purpose. Reading it leaves the block empty, so "body"
    // is then stored as the first line with no break before it.
    service.updateNode(id, {.notes = u"check twice"_s, .textBlock = u"\nbody"_s});
    service.addTagToNode(id, u"exam"_s);

    // The import stores the side word in notes, so exported notes cannot return to that field and
    // arrive as quoted text instead.
    const MindMapData back = MindMapService::importFromMarkdown(service.exportToMarkdown());
    const MindMapNode* step = byLabel(back, u"Step"_s);
    ASSERT_TRUE(step);
    // The text block's leading empty line is lost; the notes follow as one more line.
    EXPECT_EQ(step->textBlock, u"body\ncheck twice"_s);
    EXPECT_TRUE(step->tags.isEmpty());
}

} // namespace
} // namespace tavora::mindmap::markdown_import_test
