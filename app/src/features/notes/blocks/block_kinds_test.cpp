/*
 * Checks that the built-in set and the content classes agree, and that a window's set follows what
 * its registry holds. The first test goes from each content to its kind and back by stored name;
 * the second lets a foreign entry take a name before the built-in kinds are registered.
 */
#include "src/features/notes/blocks/block_kinds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/core/engine_context.h"
#include "src/features/notes/blocks/block_kind_registration.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/model/document_model.h"
#include "src/shell/feature_registry.h"

namespace tavora::notes {
namespace {

TEST(BlockKinds, EveryContentClassHasItsKindInTheBuiltInSet)
{
    const BlockKinds& kinds = BlockKinds::builtIn();
    std::vector<std::unique_ptr<BlockContent>> contents;
    contents.push_back(std::make_unique<TextContent>("c"));
    contents.push_back(std::make_unique<TableContent>("c", 1, 1));
    contents.push_back(std::make_unique<FlashcardContent>("c"));
    contents.push_back(std::make_unique<ImageContent>("c", "p.png"));
    contents.push_back(std::make_unique<FileContent>("c"));
    contents.push_back(std::make_unique<CodeContent>("c", "x", "dart"));
    contents.push_back(std::make_unique<QuoteContent>("c", "q"));
    contents.push_back(std::make_unique<DividerContent>("c"));
    contents.push_back(std::make_unique<MathContent>("c", "x"));
    contents.push_back(std::make_unique<GraphContent>("c"));
    contents.push_back(std::make_unique<ChartContent>("c", ChartType::pie, QStringList(),
                                                      std::vector<ChartSeries>()));
    contents.push_back(std::make_unique<DiagramContent>("c"));
    contents.push_back(std::make_unique<DrawingContent>("c"));
    contents.push_back(std::make_unique<MindmapContent>("c"));
    contents.push_back(std::make_unique<SmartArtContent>("c"));
    contents.push_back(std::make_unique<SpacerContent>("c"));
    contents.push_back(std::make_unique<UnknownContent>("c", R"({"kind":"comet","id":"c"})",
                                                        QStringLiteral("comet")));
    // Kept last because the pagebreak check below takes its content from contents.back().
    contents.push_back(std::make_unique<PageBreakContent>("c"));
    // A kind added to the built-in set without a content in the list above fails here, so the loop
    // cannot quietly miss it.
    ASSERT_EQ(kinds.all().size(), contents.size());
    for (const auto& content : contents) {
        const BlockKind* kind = content->kind();
        ASSERT_NE(kind, nullptr) << content->typeName();
        // Compares pointers: the lookup must give the very object the content names, not an equal
        // one. A kind left out for a repeated stored name would fail here.
        EXPECT_EQ(kinds.find(kind->storedKind()), kind) << content->typeName();
    }
    EXPECT_EQ(kinds.find("pagebreak")->blockType(*contents.back()), BlockType::pageBreak);
    EXPECT_EQ(kinds.find("nothing"), nullptr);
}

TEST(BlockKinds, AWindowReadsTheKindsItsFeaturesRegistered)
{
    QTemporaryDir dir;
    EngineContext engine{QStringLiteral("main"), AppPaths::under(dir.path())};
    FeatureRegistry registry{engine};
    // Another feature took "table" first, with an object that is no kind of this document.
    NoteBlockKind foreign;
    foreign.kind = QStringLiteral("table");
    // An int in the slot, so the cast to `const BlockKind*` fails and the entry is skipped when
    // the window's set is made.
    foreign.behaviour = 3;
    ASSERT_TRUE(registry.addNoteBlockKind(foreign));
    // Must come after the foreign entry, since the first to take a name keeps it.
    registerBlockKinds(registry);

    const BlockKinds window = registeredBlockKinds(registry);
    EXPECT_EQ(window.find("table"), nullptr);
    // One less than the built-in set: "table" is lost, and the foreign entry adds nothing in its
    // place.
    EXPECT_EQ(window.all().size(), BlockKinds::builtIn().all().size() - 1);
    EXPECT_EQ(window.find("text"), BlockKinds::builtIn().find("text"));
    EXPECT_EQ(registry.noteBlockKind(QStringLiteral("mindmap"))->title, "Mind map");
}

} // namespace
} // namespace tavora::notes
