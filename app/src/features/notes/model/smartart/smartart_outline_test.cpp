/*
 * Exercises the outline reader and writer, parseMarkdown and toMarkdown, in both directions. Small
 * helpers build expected trees and measure their depth and size; table-driven tests then compare
 * trees, written text and the result of reading that text again. Some trees do not survive the
 * trip unchanged, and those have their own table with the expected loss. The remaining tests push
 * long, deep or odd input against the depth and node caps, and check that what was read also
 * passes through the JSON form uncut.
 */
#include "src/features/notes/model/smartart/smartart_parser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavora::notes::smartart {
namespace {

using Nodes = std::vector<SmartArtNode>;

SmartArtNode item(const char* title, Nodes children = {})
{
    return SmartArtNode(QString::fromUtf8(title), std::move(children));
}

SmartArtNode noted(const char* title, const char* note, Nodes children = {})
{
    return SmartArtNode(QString::fromUtf8(title), std::move(children), QString::fromUtf8(note));
}

// Depth of the deepest branch, with top-level nodes as level 1 and an empty list as 0, so the
// result compares directly with kMaxDepth.
int outlineLevels(const Nodes& nodes)
{
    int deepest = 0;
    for (const auto& node : nodes)
        deepest = std::max(deepest, 1 + outlineLevels(node.children));
    return deepest;
}

int outlineCount(const Nodes& nodes)
{
    int count = 0;
    for (const auto& node : nodes)
        count += 1 + outlineCount(node.children);
    return count;
}

std::string dump(const Nodes& nodes)
{
    return SmartArtParser::toMarkdown(nodes).toStdString();
}

TEST(SmartArtOutline, ReadsOutlinesAndWritesThemBack)
{
    struct Case {
        const char* name;
        const char* outline;
        Nodes tree;
        const char* written; // reads back as `tree`
    };
    // Indentation is measured in columns and halved. In the tab case, Far has 10 spaces and gets
    // level 5, while Tab (2 columns) and Mixed (3 columns) both get level 1. Level 5 is popped
    // when level 1 arrives, so the three end up as siblings under Root.
    const std::vector<Case> cases = {
        {"two items, the first with two children, one with a note",
         "- Plan\n  - Research \u2014 read papers\n  - Draft\n- Review",
         {item("Plan", {noted("Research", "read papers"), item("Draft")}), item("Review")},
         "- Plan\n  - Research \u2014 read papers\n  - Draft\n- Review"},
        {"markers go, numbers leave no trace",
         "1. One\n2) Two\n- Three\n* Four\n+ Five\n\u2022 Six\n12.\tTwelve\n3.   Spaced",
         {item("One"), item("Two"), item("Three"), item("Four"), item("Five"), item("Six"),
          item("Twelve"), item("Spaced")},
         "- One\n- Two\n- Three\n- Four\n- Five\n- Six\n- Twelve\n- Spaced"},
        {"markers without white space stay text",
         "-Dash\n-\n1.5 litres\n*bold*\n3)",
         {item("-Dash"), item("-"), item("1.5 litres"), item("*bold*"), item("3)")},
         "- -Dash\n- -\n- 1.5 litres\n- *bold*\n- 3)"},
        {"a last parenthesised part is the note",
         "Mitochondria (powerhouse of the cell)\nTerm (x) (y)  \nf(x) (a (b))\nOdd (a) b\n()",
         {noted("Mitochondria", "powerhouse of the cell"), noted("Term (x)", "y"),
          item("f(x) (a (b))"), item("Odd (a) b"), item("()")},
         "- Mitochondria \u2014 powerhouse of the cell\n- Term (x) \u2014 y\n- f(x) (a (b))\n"
         "- Odd (a) b\n- ()"},
        {"the em dash wins, and the first hyphen splits",
         "A - b \u2014 c\nA - b - c\nA \u2014 b \u2014 c",
         {noted("A - b", "c"), noted("A", "b - c"), noted("A", "b \u2014 c")},
         "- A - b \u2014 c\n- A \u2014 b - c\n- A \u2014 b \u2014 c"},
        {"blank lines, lines of spaces and carriage returns",
         "\r\n- A\r\n\r\n   \r\n\t\r\n  - B\r\n",
         {item("A", {item("B")})},
         "- A\n  - B"},
        {"an indented first line is still top level",
         "  First\nSecond\n    Deep",
         {item("First"), item("Second", {item("Deep")})},
         "- First\n- Second\n  - Deep"},
        {"any jump in indentation makes a child; tabs count two",
         "Root\n          Far\n\tTab\n \tMixed\nNext",
         {item("Root", {item("Far"), item("Tab"), item("Mixed")}), item("Next")},
         "- Root\n  - Far\n  - Tab\n  - Mixed\n- Next"},
        {"one space is no indentation", "A\n B", {item("A"), item("B")}, "- A\n- B"},
        {"nothing to read", "\n \n\t\r\n", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Nodes read = SmartArtParser::parseMarkdown(QString::fromUtf8(c.outline));
        EXPECT_EQ(read, c.tree) << dump(read);
        // The writer is given the expected tree and not the one just read, so a reader error
        // cannot hide or cause a writer error.
        EXPECT_EQ(dump(c.tree), c.written);
        EXPECT_EQ(SmartArtParser::parseMarkdown(QString::fromUtf8(c.written)), c.tree);
    }
}

TEST(SmartArtOutline, WrittenTitlesThatLookLikeNotesSplitWhenReadBack)
{
    struct Case {
        const char* name;
        Nodes tree;
        const char* written;
        Nodes readBack;
    };
    // An empty title is written as a bare marker. Once the line is trimmed no white space follows
    // the "-", so the reader keeps it as text and the title comes back as "-". Titles containing "
    // - " or ending in parentheses come back split, because the writer does not escape them.
    const std::vector<Case> cases = {
        {"an empty title", {item(""), item("x")}, "- \n- x", {item("-"), item("x")}},
        {"an empty title last", {item("x"), item("")}, "- x\n-", {item("x"), item("-")}},
        {"a title holding a hyphen", {item("a - b")}, "- a - b", {noted("a", "b")}},
        {"a title ending in parentheses",
         {item("Cell (bio)")},
         "- Cell (bio)",
         {noted("Cell", "bio")}},
        {"an empty note is not written", {noted("t", "")}, "- t", {item("t")}},
        {"trailing spaces of the last title go", {item("t  ")}, "- t", {item("t")}},
        {"line breaks inside become spaces",
         {noted("two\nlines", "a\r\nb")},
         "- two lines \u2014 a  b",
         {noted("two lines", "a  b")}},
        {"no nodes", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dump(c.tree), c.written);
        EXPECT_EQ(SmartArtParser::parseMarkdown(QString::fromUtf8(c.written)), c.readBack);
    }
}

// Line i is indented by 2 * i spaces, which the reader takes as level i, so each line is a child
// of the one before until the depth cap is reached.
QString staircase(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString(2 * i, u' ') + QStringLiteral("- L%1\n").arg(i);
    return text;
}

TEST(SmartArtOutline, HostileTextIsReadWithinTheCapsAndCanBeStored)
{
    const int maxDepth = SmartArtParser::kMaxDepth;
    const int maxNodes = SmartArtParser::kMaxNodes;
    QString manyLines;
    for (int i = 1; i <= maxNodes + 2000; ++i)
        manyLines += QStringLiteral("- Step %1\n").arg(i);
    QString deepThenBack = staircase(maxDepth + 40) + QStringLiteral("- Top");
    // The backward scan from the last ")" meets another ")" at once and gives up, so the whole
    // line stays one title.
    QString unbalanced = QString(50000, u'(') + QString(50000, u')');
    QString hyphens;
    for (int i = 0; i < 20000; ++i)
        hyphens += QStringLiteral(" -");

    struct Case {
        const char* name;
        QString text;
        int levels;
        int count;
    };
    // The counts follow from what the reader skips. U+2028 is white space, so its line is blank
    // and the control-character case yields 3 nodes, not 4. Bare markers are kept as text, which
    // gives 4 nodes. A first line stays at the top however far it is indented, while "b" after
    // 100,000 spaces has "a" above it and becomes its child.
    const std::vector<Case> cases = {
        {"lines past the deepest level join it", staircase(maxDepth + 40), maxDepth, maxDepth + 40},
        {"after the deepest level a line can go back to the top", deepThenBack, maxDepth,
         maxDepth + 41},
        {"lines past the node cap are dropped", manyLines, 1, maxNodes},
        {"a line of 100,000 spaces", QString(100000, u' ') + QStringLiteral("\n- x"), 1, 1},
        {"an item after 100,000 spaces", QStringLiteral("- a\n") + QString(100000, u' ') + u'b', 2,
         2},
        {"100,000 tabs and spaces mixed", QString(50000, u'\t') + QString(50000, u' ') + u'x', 1,
         1},
        {"parentheses only", unbalanced, 1, 1},
        {"a long run of hyphens", hyphens, 1, 1},
        {"control characters and a lone surrogate",
         QStringLiteral("- a") + QChar(0) + QStringLiteral("b\n") + QChar(0xD800) +
             QStringLiteral("\n\u2028\n\u0007"),
         1, 3},
        {"only markers", QStringLiteral("- \n* \n1. \n\u2022\t"), 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Nodes nodes = SmartArtParser::parseMarkdown(c.text);
        EXPECT_EQ(outlineLevels(nodes), c.levels);
        EXPECT_EQ(outlineCount(nodes), c.count);
        // The reader's caps are the JSON form's caps, so a tree that came from parseMarkdown must
        // pass toJson without losing nodes and fromJson without throwing.
        const SmartArtContent content(QStringLiteral("o"), SmartArtLayout::verticalList,
                                      QStringLiteral("blue"), nodes);
        // Nothing is cut on the way through the stored form (a lone surrogate is not kept
        // by UTF-8, so the trees are compared by shape).
        const Nodes stored = SmartArtParser::fromJson(SmartArtParser::toJson(content)).nodes;
        EXPECT_EQ(outlineLevels(stored), c.levels);
        EXPECT_EQ(outlineCount(stored), c.count);
    }
}

TEST(SmartArtOutline, DeepestLevelKeepsLaterLinesInOrder)
{
    const Nodes nodes = SmartArtParser::parseMarkdown(staircase(SmartArtParser::kMaxDepth + 2));
    // The staircase has 66 lines, L0 to L65. Starting from L0 at level 1, the loop takes 62 steps
    // down to L62 at level 63. Its children are L63 and the two lines that were too deep, L64 and
    // L65, which joined it as siblings.
    const SmartArtNode* parent = &nodes.front();
    for (int level = 2; level < SmartArtParser::kMaxDepth; ++level)
        parent = &parent->children.front();
    ASSERT_EQ(parent->children.size(), 3u);
    EXPECT_EQ(parent->children[0].text, QStringLiteral("L63"));
    EXPECT_EQ(parent->children[2].text, QStringLiteral("L65"));
}

TEST(SmartArtOutline, WritesTreesDeeperThanTheCapWithoutRecursion)
{
    // A tree built in code may be deeper than any file holds; the writer walks it with its own
    // stack and indents nodes past the cap at the deepest level, where the reader puts them.
    const int levels = 5000;
    SmartArtNode root(QStringLiteral("n0"));
    SmartArtNode* tip = &root;
    for (int i = 1; i < levels; ++i) {
        // Each child list grows once, before tip moves into it, so the pointer to its last element
        // stays valid.
        tip->children.emplace_back(QStringLiteral("n%1").arg(i));
        tip = &tip->children.back();
    }
    const QString text = SmartArtParser::toMarkdown({root});
    // The longest line takes 126 spaces, "- ", a title of up to 5 characters and a line break: 134
    // characters, under the 138 allowed per node. Indentation that kept growing would need about
    // 25 million characters instead of at most 690,000.
    EXPECT_LT(text.size(), qsizetype(levels) * (2 * SmartArtParser::kMaxDepth + 10));
    const Nodes back = SmartArtParser::parseMarkdown(text);
    EXPECT_EQ(outlineLevels(back), SmartArtParser::kMaxDepth);
    // The tree gets flatter but loses nothing: 5,000 nodes are below the node cap, and those past
    // level 64 become siblings.
    EXPECT_EQ(outlineCount(back), levels);
    // Unwind the chain iteratively so that destroying it cannot overflow the stack either.
    while (!root.children.empty()) {
        // The child is moved out first because it lives inside root.children, which the assignment
        // to root replaces.
        SmartArtNode child = std::move(root.children.front());
        root = std::move(child);
    }
}

} // namespace
} // namespace tavora::notes::smartart
