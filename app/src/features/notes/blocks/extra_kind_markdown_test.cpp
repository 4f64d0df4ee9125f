// The test-only sticker kind in the Markdown export: the export writes what the kind gives,
// with no change outside the kind's header.

#include <gtest/gtest.h>

#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {
namespace {

using test_kinds::StickerContent;

// Content that no kind owns, as a block of a newer App would be held by an older one.
class KindlessContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "KindlessContent"; }
};

BlockNode numberedItem(const QString& id, const QString& text)
{
    TextContent::Style style;
    style.blockType = TextBlockType::numberedList;
    return BlockNode(id, std::make_unique<TextContent>(id + "-c", text, style));
}

TEST(ExtraKindMarkdown, AStickerIsWrittenWithItsLabelAmongTheOtherBlocks)
{
    std::vector<BlockNode> nodes;
    nodes.push_back(numberedItem("n1", "first"));
    nodes.emplace_back(QStringLiteral("s"),
                       std::make_unique<StickerContent>("s-c", QStringLiteral("Gold star")));
    nodes.emplace_back(QStringLiteral("k"), std::make_unique<KindlessContent>("k-c"),
                       BlockType::other);
    nodes.emplace_back(QStringLiteral("u"),
                       std::make_unique<UnknownContent>(
                           "u-c", R"({"kind":"comet","id":"u-c","label":"Comet"})", "comet"));
    nodes.push_back(numberedItem("n2", "second"));
    nodes.emplace_back(QStringLiteral("c"), std::make_unique<CodeContent>("c-c", "x", "dart"));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p"), QStringLiteral("Page"), std::move(nodes));

    // The sticker ends the numbered run like any block that is no list item; the block without
    // a kind, and the one of a kind this build does not read, leave nothing, not even a blank
    // line.
    EXPECT_EQ(exporting::MarkdownExportService::buildDocument(pages, QStringLiteral("Board")),
              "# Board\n\n\n1. first\n\nGold star\n\n1. second\n\n```dart\nx\n```\n");
}

} // namespace
} // namespace tavora::notes
