// The test-only sticker kind in the navigator: its outline line comes from its kind alone.

#include <gtest/gtest.h>

#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/editor/navigator/navigator_model.h"

namespace tavora::notes {
namespace {

using test_kinds::StickerContent;

// Does not override kind(), so the outline has no kind to ask for a line. The tests use it as the
// block that must stay out.
class KindlessOutlineContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "KindlessOutlineContent"; }
};

BlockNode headingBlock(const QString& id, const QString& text, int level)
{
    TextContent::Style style;
    style.headingLevel = level;
    return BlockNode(id, std::make_unique<TextContent>(id + "-c", text, style));
}

BlockNode stickerBlock(const QString& id, const QString& label)
{
    return BlockNode(id, std::make_unique<StickerContent>(id + "-c", label));
}

BlockNode kindlessBlock(const QString& id)
{
    // The type is given by hand here, while stickerBlock leaves it to the constructor.
    return BlockNode(id, std::make_unique<KindlessOutlineContent>(id + "-c"), BlockType::other);
}

DocumentPageData pageWith(std::vector<BlockNode> nodes)
{
    return DocumentPageData(QStringLiteral("p"), QStringLiteral("Page"), std::move(nodes));
}

// Four blocks go in and three lines come out: the heading and the two stickers.
TEST(ExtraKindOutline, StickersTakeTheirLineUnderTheLastHeading)
{
    std::vector<BlockNode> nodes;
    nodes.push_back(headingBlock("h", "Topic", 2));
    nodes.push_back(stickerBlock("s1", "Gold star"));
    nodes.push_back(kindlessBlock("k"));
    // A label of spaces alone falls back to a numbered title. It is "Sticker 2" because the first
    // sticker counts too, though it shows its own label; the kindless block between them does not.
    nodes.push_back(stickerBlock("s2", "  "));
    const QList<OutlineItem> lines = buildOutline(pageWith(std::move(nodes)));

    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].title, "Topic");
    EXPECT_TRUE(lines[0].isHeading);
    // Both stickers are expected at level 2, the level of the heading above them.
    const std::tuple<QString, QString, int, QString> stickers[] = {{"s1", "Gold star", 2, "sell"},
                                                                   {"s2", "Sticker 2", 2, "sell"}};
    for (int i = 0; i < 2; ++i) {
        const auto& [id, title, level, icon] = stickers[i];
        EXPECT_EQ(lines[i + 1].blockId, id);
        EXPECT_EQ(lines[i + 1].title, title);
        EXPECT_EQ(lines[i + 1].level, level);
        EXPECT_EQ(lines[i + 1].icon, icon);
        EXPECT_EQ(lines[i + 1].tint, OutlineTint::orange);
    }
}

// The kindless block is on both pages, so the sticker alone makes the difference between them.
TEST(ExtraKindOutline, APageUnfoldsOnlyWhenOneOfItsBlocksHasALine)
{
    std::vector<BlockNode> sticker;
    sticker.push_back(kindlessBlock("k"));
    sticker.push_back(stickerBlock("s", "Gold star"));
    EXPECT_TRUE(hasOutlineLines(pageWith(std::move(sticker))));

    std::vector<BlockNode> kindless;
    kindless.push_back(kindlessBlock("k"));
    EXPECT_FALSE(hasOutlineLines(pageWith(std::move(kindless))));
}

} // namespace
} // namespace tavora::notes
