// The references a document's blocks hold, reached through their kinds.

#include <gtest/gtest.h>

#include "src/features/notes/blocks/block_assets.h"
#include "src/features/notes/blocks/testing/sticker_kind.h"

namespace tavora::notes {
namespace {

CardAttachment attachment(const QString& path)
{
    CardAttachment out;
    out.path = path;
    return out;
}

// Builds one page of six blocks whose order matters, because the test finds them again by index.
// Names starting with "drop" are the ones its visitor refuses. The text block and the sticker hold
// strings that look like file names but must not be reported.
DocumentPages referringDocument()
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("t"), std::make_unique<TextContent>("t-c", "a.png"));
    nodes.emplace_back(QStringLiteral("i"),
                       std::make_unique<ImageContent>(
                           "i-c", QString(), QStringList{"keep.png", "drop.png", "b.png"}));
    auto file = std::make_unique<FileContent>("f-c");
    file->filePath = QStringLiteral("drop.pdf");
    nodes.emplace_back(QStringLiteral("f"), std::move(file));
    smartart::SmartArtContent diagram(QStringLiteral("s-c"),
                                      smartart::SmartArtLayout::basicProcess);
    // Leaves only the nodes added below, so that index 0 is the one with a child and index 1 the
    // one without a picture.
    diagram.nodes.clear();
    smartart::SmartArtNode child(QStringLiteral("child"));
    child.imageRef = QStringLiteral("drop.jpg");
    smartart::SmartArtNode top(QStringLiteral("top"), {});
    top.imageRef = QStringLiteral("top.jpg");
    // The child is complete before it is moved in, and the parent before it joins the diagram; the
    // local variables must not be relied on afterwards.
    top.children.push_back(std::move(child));
    diagram.nodes.push_back(std::move(top));
    diagram.nodes.emplace_back(QStringLiteral("no picture"));
    nodes.emplace_back(QStringLiteral("s"), std::make_unique<SmartArtContent>(std::move(diagram)));
    NoteFlashcard card{QStringLiteral("Q")};
    card.attachments = {attachment("drop.mp3"), attachment("https://x/a.png")};
    nodes.emplace_back(QStringLiteral("c"),
                       std::make_unique<FlashcardContent>("c-c", std::vector<NoteFlashcard>{card}));
    nodes.emplace_back(QStringLiteral("k"),
                       std::make_unique<test_kinds::StickerContent>("k-c", "drop.png"));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

TEST(BlockAssets, EachReferenceIsSeenOnceAndCanBeRewrittenOrDropped)
{
    DocumentPages pages = referringDocument();
    QStringList seen;
    visitDocumentAssets(pages, AssetVisitor([&seen](QString& reference, AssetUse use) {
                            // Recorded before any rewriting, so the list shows the original text.
                            // The number is the AssetUse value: 0 for a picture, 1 for a file, 2
                            // for a card attachment, which makes the PDF "1:drop.pdf".
                            seen << QString::number(int(use)) + u':' + reference;
                            if (reference.startsWith(QLatin1String("drop")))
                                return false;
                            reference.prepend(QStringLiteral("/new/"));
                            return true;
                        }));
    // Text and the sticker hold no references, whatever their text says.
    EXPECT_EQ(seen, (QStringList{"0:keep.png", "0:drop.png", "0:b.png", "1:drop.pdf", "0:top.jpg",
                                 "0:drop.jpg", "2:drop.mp3", "2:https://x/a.png"}));

    const std::vector<BlockNode>& nodes = pages.front().nodes;
    // The list closes up after a removal: three images became two, with "b.png" now second.
    EXPECT_EQ(ImageContent::of(nodes[1])->imagePaths, (QStringList{"/new/keep.png", "/new/b.png"}));
    // A single reference is emptied while its block stays in the page, so the indexes of later
    // blocks still hold.
    EXPECT_EQ(static_cast<const FileContent&>(*nodes[2].content).filePath, QString());
    const auto& art = static_cast<const SmartArtContent&>(*nodes[3].content).data.nodes;
    EXPECT_EQ(art[0].imageRef, std::optional<QString>("/new/top.jpg"));
    // The refused picture is cleared but the child node remains. A node that never had a picture,
    // checked next, was not visited at all.
    EXPECT_EQ(art[0].children[0].imageRef, std::nullopt);
    EXPECT_EQ(art[1].imageRef, std::nullopt);
    const auto& cards = static_cast<const FlashcardContent&>(*nodes[4].content).cards;
    // Stops the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(cards[0].attachments.size(), 1);
    // Web addresses reach the visitor like local paths, so a visitor that must leave them alone
    // has to check for them itself.
    EXPECT_EQ(cards[0].attachments[0].path, "/new/https://x/a.png");
}

} // namespace
} // namespace tavora::notes
