/*
 * Checks searching, stepping and refreshing against a two-page sample document with fixed block
 * ids, node ids and texts. The expected offsets are counted by hand from those texts, so changing
 * a sample string or the order of the blocks means recounting them. The refresh test edits its own
 * copy of the document step by step, and its later expectations build on the earlier edits. A last
 * test uses long repetitive text, where near matches are plentiful.
 */
#include <gtest/gtest.h>
#include <memory>

#include "document_find.h"

namespace tavora::notes::document_find_test {
namespace {

const Attribution kBoldA = NamedAttribution{kBold};

// For blocks whose nodes matter to the test, such as several paragraphs or mixed styling.
BlockNode textBlock(const QString& id, std::vector<DocNode> nodes)
{
    return BlockNode(
        id, std::make_unique<TextContent>(id + "-data", std::move(nodes), TextContent::Style{}),
        BlockType::text);
}

// The single paragraph gets the block's id with "-p" added, which the expected node ids rely on:
// block "caps" has node "caps-p".
BlockNode textBlock(const QString& id, const QString& text)
{
    return textBlock(id, {DocNode::paragraph(id + "-p", AttributedText(text))});
}

// Two pages with one block of every searchable kind and some that never match.
DocumentPages sampleDocument()
{
    std::vector<BlockNode> first;
    // "photosynthesis" written as bold "photo" + plain "synthesis".
    AttributedText split(QStringLiteral("Light drives photosynthesis in leaves"));
    // "Light drives " is 13 characters long, so "photo" takes offsets 13 to 17.
    split.addAttribution(kBoldA, 13, 17);
    first.push_back(textBlock("split", {DocNode::paragraph("split-p", split)}));
    first.push_back(textBlock("caps", "THE CELL WALL"));
    // Three occurrences in one block, to show that it yields a single match at the first of them.
    first.push_back(textBlock("thrice", "cell cell cell"));
    first.push_back(
        textBlock("second-node", {DocNode::paragraph("n1", AttributedText("intro")),
                                  DocNode::paragraph("n2", AttributedText("a Membrane"))}));
    first.push_back(BlockNode("divider", std::make_unique<DividerContent>("divider-data")));
    first.push_back(
        BlockNode("bare-image", std::make_unique<ImageContent>("bare-image-data", "x.png")));
    // The chart holds the word "cell", yet the search for it does not expect this block, because
    // chart text is not searched.
    first.push_back(BlockNode("chart", std::make_unique<ChartContent>("chart-data", ChartType::bar,
                                                                      QStringList{"cell"},
                                                                      std::vector<ChartSeries>{})));

    std::vector<BlockNode> second;
    auto table = std::make_unique<TableContent>("table-data", 2, 2);
    table->title = QStringLiteral("Organelles");
    // The other three cells stay empty but still add their separators: 10 characters of title and
    // 4 spaces put "Cell" at offset 14 and "membrane" at 19.
    table->cells[1][1] = QStringLiteral("Cell membrane");
    second.emplace_back("table", std::move(table));
    auto image = std::make_unique<ImageContent>("image-data", "y.png");
    image->caption = QStringLiteral("Plant cell, stained");
    second.emplace_back("image", std::move(image));
    second.emplace_back("code", std::make_unique<CodeContent>("code-data", "x = a.*b", "python"));
    // "Zellkern" is spelled with Z, so the search for "cell" passes this block by.
    second.emplace_back("quote", std::make_unique<QuoteContent>("quote-data", "Ärger im Zellkern"));
    second.emplace_back("math", std::make_unique<MathContent>("math-data", "\\frac{a}{b}"));

    DocumentPages pages;
    pages.emplace_back("page-a", "A", std::move(first));
    pages.emplace_back("page-b", "B", std::move(second));
    return pages;
}

// The parts of a match that are written out by hand; the node id is empty for blocks that are not
// text blocks.
struct Expected {
    QString blockId;
    QString nodeId;
    int start;
};

TEST(DocumentFind, FindsBlocksInPageOrder)
{
    struct Case {
        const char* name;
        QString query;
        std::vector<Expected> found;
        // Stays -1 in the cases that expect no match, where it is not compared.
        int pageOfLast = -1;
    };
    const std::vector<Case> cases = {
        {"lower case finds capitals in text and a capitalised cell; each block once",
         "cell",
         {{"caps", "caps-p", 4}, {"thrice", "thrice-p", 0}, {"table", "", 14}, {"image", "", 6}},
         1},
        {"a word split over bold and plain runs", "PhotoSynthesis", {{"split", "split-p", 13}}, 0},
        {"surrounding blanks are trimmed", "  photosynthesis\t", {{"split", "split-p", 13}}, 0},
        {"blanks only find nothing", "   ", {}},
        {"a later node of a text block",
         "membrane",
         {{"second-node", "n2", 2}, {"table", "", 19}},
         1},
        {"pattern characters are plain text", "a.*b", {{"code", "", 4}}, 1},
        {"nothing matches a dot pattern as a wildcard", "x.=", {}},
        {"case folding beyond ASCII", "ärger", {{"quote", "", 0}}, 1},
        {"math source", "\\frac", {{"math", "", 0}}, 1},
        {"a table title", "organelles", {{"table", "", 0}}, 1},
        {"across two text nodes is not one text", "intro a", {}},
    };
    const DocumentPages pages = sampleDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FindMatch> matches = DocumentFind::search(pages, c.query);
        // Must stop the test on a difference, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(matches.size(), c.found.size());
        for (std::size_t i = 0; i < matches.size(); ++i) {
            EXPECT_EQ(matches[i].blockId, c.found[i].blockId);
            EXPECT_EQ(matches[i].nodeId, c.found[i].nodeId);
            EXPECT_EQ(matches[i].start, c.found[i].start);
            // Measured against the trimmed needle: "  photosynthesis" with its trailing tab still
            // gives a length of 14.
            EXPECT_EQ(matches[i].length, DocumentFind::needleOf(c.query).size());
            // The page index and the page id are stored separately and must name the same page.
            EXPECT_EQ(pages[std::size_t(matches[i].pageIndex)].id, matches[i].pageId);
        }
        if (!matches.empty()) {
            EXPECT_EQ(matches.back().pageIndex, c.pageOfLast);
        }
    }
}

TEST(DocumentFind, StepsWrapAroundBothWays)
{
    DocumentFind find;
    const DocumentPages pages = sampleDocument();
    // Stepping before the first run() has no matches to move over and reports false.
    EXPECT_FALSE(find.next());
    find.run(pages, "cell");
    ASSERT_EQ(find.matches().size(), 4u);
    EXPECT_EQ(find.currentIndex(), 0);
    // From the first of four matches, one step back wraps to index 3, and the step forward returns
    // to 0.
    EXPECT_TRUE(find.previous());
    EXPECT_EQ(find.currentIndex(), 3);
    EXPECT_TRUE(find.next());
    EXPECT_EQ(find.currentIndex(), 0);
    find.run(pages, "no such words");
    EXPECT_FALSE(find.next());
    EXPECT_FALSE(find.previous());
    EXPECT_EQ(find.current(), nullptr);
    // The query is kept even when it finds nothing, so a later refresh() can search for it again.
    EXPECT_EQ(find.query(), "no such words");
}

TEST(DocumentFind, ChangedDocumentInvalidatesAndRefreshKeepsTheBlock)
{
    // Not const, unlike in the other tests, because the document is edited below.
    DocumentPages pages = sampleDocument();
    DocumentFind find;
    find.run(pages, "cell");
    // Moves from "caps" at index 0 to "thrice" at index 1; that index decides the fallback further
    // down.
    find.next(); // "thrice"
    ASSERT_EQ(find.current()->blockId, "thrice");
    EXPECT_TRUE(find.currentIsValid(pages));

    // Text put in front of the word: the old offset now points at other text.
    TextContent::of(pages[0].nodes[2])->setText("the cell cell");
    EXPECT_FALSE(find.currentIsValid(pages));
    find.refresh(pages);
    ASSERT_NE(find.current(), nullptr);
    EXPECT_EQ(find.current()->blockId, "thrice");
    // The block kept its place as the current one, but its offset is new: "the " is four
    // characters long.
    EXPECT_EQ(find.current()->start, 4);
    EXPECT_TRUE(find.currentIsValid(pages));

    // The block is gone: the match at its index is now another block's, and valid.
    pages[0].nodes.erase(pages[0].nodes.begin() + 2);
    EXPECT_FALSE(find.currentIsValid(pages));
    find.refresh(pages);
    // "caps", "table" and "image" remain, so the old index 1 now falls on "table".
    ASSERT_EQ(find.matches().size(), 3u);
    EXPECT_EQ(find.current()->blockId, "table");
    EXPECT_TRUE(find.currentIsValid(pages));

    // A page removed in front moves every index.
    pages.erase(pages.begin());
    // The match still says page index 1, which is past the end of a document with one page.
    EXPECT_FALSE(find.currentIsValid(pages));
    find.refresh(pages);
    // "table" is found again by its page and block ids, which did not change, and takes the new
    // page index 0.
    EXPECT_EQ(find.current()->blockId, "table");
    EXPECT_EQ(find.current()->pageIndex, 0);
}

TEST(DocumentFind, RepetitiveTextStillMatchesExactly)
{
    // The kind of text that makes a naive search slow; the answer must still be exact.
    const QString hay = QString(5000, QLatin1Char('a')) + QStringLiteral("b");
    DocumentPages pages;
    std::vector<BlockNode> nodes;
    nodes.push_back(textBlock("long", hay));
    pages.emplace_back("p", "P", std::move(nodes));
    // Exactly 1000 characters, the longest query that is not cut, so the final b is still part of
    // the needle.
    const QString needle = QString(999, QLatin1Char('a')) + QStringLiteral("b");
    const std::vector<FindMatch> matches = DocumentFind::search(pages, needle);
    ASSERT_EQ(matches.size(), 1u);
    // The needle fits just once, where its 999 letters end right before the b, at offset 4001.
    EXPECT_EQ(matches.front().start, 5000 - 999);
    // The same long run of letters matches again and again, but the final c is nowhere in the
    // text.
    EXPECT_TRUE(DocumentFind::search(pages, QString(999, QLatin1Char('a')) + "c").empty());
    // Queries are cut at the cap.
    EXPECT_EQ(DocumentFind::needleOf(QString(5000, QLatin1Char('x'))).size(),
              DocumentFind::kMaxQueryLength);
}

} // namespace
} // namespace tavora::notes::document_find_test
