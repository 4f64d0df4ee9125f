/*
 * Checks where caretAfterRestore puts the caret by building two versions of a small page and
 * comparing the result with the expected block, paragraph and offset. In the table of cases,
 * "before" is the page as it stood when undo or redo was pressed and "after" is the restored one.
 * A second test covers an unchanged page and a page without a predecessor.
 */
#include "undo_caret.h"

#include <gtest/gtest.h>

namespace tavora::notes {
namespace {

// A page of text blocks, each given as its paragraphs separated by "|"; a block written
// "#table" is a table, one written "#code:..." a code block holding the rest.
DocumentPageData pageOf(const std::vector<std::pair<const char*, const char*>>& blocks)
{
    std::vector<BlockNode> nodes;
    for (const auto& [id, text] : blocks) {
        const QString blockId = QString::fromLatin1(id);
        if (QLatin1String(text) == QLatin1String("#table")) {
            nodes.emplace_back(blockId, std::make_unique<TableContent>(blockId + "-data", 2, 2),
                               BlockType::table);
            continue;
        }
        // The text starts after the six characters of "#code:", so "#code:" alone gives an empty
        // code block.
        if (QLatin1String(text).startsWith(QLatin1String("#code:"))) {
            nodes.emplace_back(blockId,
                               std::make_unique<CodeContent>(blockId + "-data",
                                                             QString::fromUtf8(text + 6), "python"),
                               BlockType::code);
            continue;
        }
        std::vector<DocNode> paragraphs;
        int n = 0;
        // Paragraph ids follow from the block id and position: "ab|cd" in block "a" gives "a-n0"
        // and "a-n1". Equal input therefore gives equal blocks in both pages. An empty text still
        // gives one empty paragraph, because splitting an empty string yields one part.
        for (const QString& line : QString::fromUtf8(text).split(u'|'))
            paragraphs.push_back(DocNode::paragraph(blockId + QStringLiteral("-n%1").arg(n++),
                                                    AttributedText(line)));
        nodes.emplace_back(blockId,
                           std::make_unique<TextContent>(blockId + "-data", std::move(paragraphs),
                                                         TextContent::Style{}),
                           BlockType::text);
    }
    return DocumentPageData(QStringLiteral("pg"), QStringLiteral("Page"), std::move(nodes));
}

TEST(UndoCaretTest, TheCaretGoesWhereTheChangeWasUndoneOrRedone)
{
    using Blocks = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* what;
        Blocks before;
        Blocks after;
        const char* block;
        const char* node; // empty: the block is made active without a caret
        int offset;
    };
    // Offsets come from the common start and end of the two texts. Redoing "big ": the start
    // "Hello " is 6 long, the common end "world" 5, and the new text 15, so the caret is at max(6,
    // 15 - 5) = 10. In "one|two" the flat position is 7; passing "one" and its line break takes
    // off 4, which leaves offset 3 in "a-n1".
    const std::vector<Case> cases = {
        {"a typed letter undone", {{"a", "Hello Q"}}, {{"a", "Hello "}}, "a", "a-n0", 6},
        {"a word typed inside undone",
         {{"a", "Hello big world"}},
         {{"a", "Hello world"}},
         "a",
         "a-n0",
         6},
        {"the word redone: after it",
         {{"a", "Hello world"}},
         {{"a", "Hello big world"}},
         "a",
         "a-n0",
         10},
        {"a deletion undone: after what came back",
         {{"a", "Heo"}},
         {{"a", "Hello"}},
         "a",
         "a-n0",
         4},
        {"a split paragraph joined again", {{"a", "ab|cd"}}, {{"a", "abcd"}}, "a", "a-n0", 2},
        {"typing in a second paragraph", {{"a", "one|twoX"}}, {{"a", "one|two"}}, "a", "a-n1", 3},
        {"the second block changed, the first not",
         {{"a", "same"}, {"b", "more text"}},
         {{"a", "same"}, {"b", "more"}},
         "b",
         "b-n0",
         4},
        {"an added block undone: the end of the one before",
         {{"a", "first"}, {"new", ""}, {"c", "last"}},
         {{"a", "first"}, {"c", "last"}},
         "a",
         "a-n0",
         5},
        {"the first block's removal undone",
         {{"c", "last"}},
         {{"a", "first"}, {"c", "last"}},
         "a",
         "a-n0",
         5},
        {"typing in a code block undone: the block is made active",
         {{"a", "x"}, {"k", "#code:print(42)"}},
         {{"a", "x"}, {"k", "#code:"}},
         "k",
         "",
         0},
        {"a table changed",
         {{"a", "x"}, {"t", "#table"}},
         {{"a", "x"}, {"t", "#table"}},
         "a",
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DocumentPageData before = pageOf(c.before);
        DocumentPageData after = pageOf(c.after);
        // pageOf builds the same table for both pages, so the difference is made here, in the
        // block at index 1. Without it the pages would be equal and there would be no caret to
        // check.
        if (QLatin1String(c.what) == QLatin1String("a table changed"))
            TableContent::of(after.nodes[1])->cells[0][1] = QStringLiteral("=A1*2");
        const auto caret = caretAfterRestore(&before, after);
        // The checks below dereference the caret, so a case without one has to end the test here.
        ASSERT_TRUE(caret.has_value());
        if (QLatin1String(c.what) == QLatin1String("a table changed")) {
            EXPECT_EQ(caret->blockId, QStringLiteral("t"));
            EXPECT_FALSE(caret->offset.has_value());
            continue;
        }
        EXPECT_EQ(caret->blockId, QString::fromLatin1(c.block));
        EXPECT_EQ(caret->nodeId, QString::fromLatin1(c.node));
        // An empty node means the block is made active without a caret; the row's offset is then
        // not compared.
        if (*c.node)
            EXPECT_EQ(caret->offset, c.offset);
        else
            EXPECT_FALSE(caret->offset.has_value());
    }
}

// The two equal pages are built separately, so they must match by content and not by address. With
// no page before, block "a" counts as one that came back, and the caret goes to the end of "x",
// offset 1.
TEST(UndoCaretTest, AnUnchangedPageHasNoCaretAndANewPageTakesItFirst)
{
    const DocumentPageData page = pageOf({{"a", "x"}, {"b", "y"}});
    const DocumentPageData same = pageOf({{"a", "x"}, {"b", "y"}});
    EXPECT_FALSE(caretAfterRestore(&page, same).has_value());
    const auto fresh = caretAfterRestore(nullptr, same);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->blockId, QStringLiteral("a"));
    EXPECT_EQ(fresh->offset, 1);
}

} // namespace
} // namespace tavora::notes
