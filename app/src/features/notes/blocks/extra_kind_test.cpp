// The test-only sticker kind: the codec, duplication and search take it with no change outside
// its own header.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/block_kind_registration.h"
#include "src/features/notes/blocks/block_kinds.h"
#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/editor/document_find.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shell/feature_registry.h"

namespace tavora::notes {
namespace {

using test_kinds::StickerContent;
using test_kinds::stickerKind;

// The page the tests share. The sticker sits at index 1 between a text and a code block, so a
// reader that lost its place in the sticker would spoil the block after it too.
DocumentPages stickerPage()
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("b1"), std::make_unique<TextContent>("t", "Before"));
    auto sticker = std::make_unique<StickerContent>("s", QStringLiteral("Gold star"));
    // 0.5 is exact in binary, so the tests can compare it with plain equality after a round trip.
    sticker->tilt = 0.5;
    nodes.emplace_back(QStringLiteral("b2"), std::move(sticker));
    nodes.emplace_back(QStringLiteral("b3"), std::make_unique<CodeContent>("c", "after", "dart"));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p"), QStringLiteral("Page"), std::move(nodes));
    return pages;
}

// Cuts from the savedAt key up to the pages key, so that two encodings can be compared without the
// part that depends on when they were made. Both keys must be present, with savedAt first.
QByteArray withoutSavedAt(QByteArray text)
{
    const qsizetype from = text.indexOf(R"("savedAt":)");
    const qsizetype to = text.indexOf(R"("pages":)");
    return text.remove(from, to - from);
}

TEST(ExtraKind, TheCodecWritesAndReadsItThroughTheSetThatHoldsIt)
{
    const QByteArray stored = PersistenceService::encode(stickerPage());
    // The stored type is "sticker", although the node in memory has BlockType::other, so the name
    // has to come from the kind.
    EXPECT_TRUE(stored.contains(
        R"({"id":"b2","type":"sticker","content":{"kind":"sticker","id":"s","label":"Gold star","tilt":0.5}})"))
        << stored.constData();

    // The sticker is added to this set alone; the decode further down, which is given no set, does
    // not know it.
    const BlockKinds kinds = BlockKinds::builtIn().with(stickerKind());
    const std::optional<DocumentPages> read = PersistenceService::decode(stored, kinds);
    ASSERT_TRUE(read.has_value());
    const std::vector<BlockNode>& nodes = read->front().nodes;
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].type, BlockType::other);
    const auto* sticker = dynamic_cast<const StickerContent*>(nodes[1].content.get());
    ASSERT_NE(sticker, nullptr);
    EXPECT_EQ(sticker->label, "Gold star");
    EXPECT_EQ(sticker->tilt, 0.5);
    // Comparing the whole encoding also covers the neighbours, whose fields are not checked one by
    // one.
    EXPECT_EQ(withoutSavedAt(PersistenceService::encode(*read)), withoutSavedAt(stored));

    // A set without the kind keeps the block unread in its place and writes it back as read.
    const std::optional<DocumentPages> without = PersistenceService::decode(stored);
    ASSERT_TRUE(without.has_value());
    ASSERT_EQ(without->front().nodes.size(), 3u);
    EXPECT_EQ(without->front().nodes[1].type, BlockType::other);
    EXPECT_EQ(dynamic_cast<const StickerContent*>(without->front().nodes[1].content.get()),
              nullptr);
    // Equal bytes show that the label and tilt survive a reader that has no class for them.
    EXPECT_EQ(withoutSavedAt(PersistenceService::encode(*without)), withoutSavedAt(stored));
}

TEST(ExtraKind, AWindowThatRegisteredItReadsIt)
{
    QTemporaryDir dir;
    // The paths lie under the temporary folder. dir is declared first and so destroyed last, after
    // the engine that uses it.
    EngineContext engine{QStringLiteral("main"), AppPaths::under(dir.path())};
    FeatureRegistry registry{engine};
    registerBlockKinds(registry, BlockKinds::builtIn().with(stickerKind()));
    const BlockKinds window = registeredBlockKinds(registry);
    // Compared by address: the registry has to hand back the very same kind object, not a copy.
    EXPECT_EQ(window.find("sticker"), &stickerKind());
    EXPECT_EQ(registry.noteBlockKind(QStringLiteral("sticker"))->title, "Sticker");

    const std::optional<DocumentPages> read =
        PersistenceService::decode(PersistenceService::encode(stickerPage()), window);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->front().nodes.size(), 3u);
}

TEST(ExtraKind, SearchFindAndCopiesReachItThroughItsKind)
{
    const DocumentPages pages = stickerPage();
    const BlockNode& sticker = pages.front().nodes[1];
    EXPECT_EQ(blockPlainText(sticker), "Gold star");
    // A sticker has plain text but no preview text, so the two must not be taken for each other.
    EXPECT_EQ(blockPreviewText(sticker), QString());

    const std::vector<FindMatch> found = DocumentFind::search(pages, QStringLiteral("gold"));
    // Lower-case "gold" matches "Gold star", so case is ignored, and neither neighbour adds a
    // match.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().blockId, "b2");
    EXPECT_EQ(found.front().start, 0);

    // The copy takes new ids for the block and for its content, while the label and tilt carry
    // over.
    const BlockNode copy = duplicateBlockNode(sticker, QStringLiteral("b9"), QStringLiteral("s9"));
    EXPECT_EQ(copy.type, BlockType::other);
    EXPECT_EQ(copy.content->id(), "s9");
    EXPECT_EQ(blockPlainText(copy), "Gold star");
    // The unchecked cast relies on the copy having the same class as its source.
    EXPECT_EQ(static_cast<const StickerContent&>(*copy.content).tilt, 0.5);
}

} // namespace
} // namespace tavora::notes
