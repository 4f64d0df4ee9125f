// Each content class's typed access takes exactly the blocks its own kind holds, whichever way
// the block was made.

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {
namespace {

// Whether C's access takes `content`; both overloads must agree.
template <class C>
bool takes(BlockContent* content)
{
    // The cast to const picks the read-only overload; with the plain pointer the call would go to
    // the editing one.
    const C* viewed = C::of(static_cast<const BlockContent*>(content));
    C* edited = C::of(content);
    EXPECT_EQ(static_cast<const C*>(edited), viewed);
    return viewed != nullptr;
}

// A content class's name paired with its takes<> instance, so one loop can try all the classes.
struct Access {
    const char* className;
    bool (*takes)(BlockContent*);
};

// Kept by hand: a new content class needs a row here, and the name must be what its typeName()
// returns, as the test compares the two.
const Access kAccesses[] = {
    {"TextContent", takes<TextContent>},           {"TableContent", takes<TableContent>},
    {"FlashcardContent", takes<FlashcardContent>}, {"ImageContent", takes<ImageContent>},
    {"FileContent", takes<FileContent>},           {"CodeContent", takes<CodeContent>},
    {"QuoteContent", takes<QuoteContent>},         {"DividerContent", takes<DividerContent>},
    {"MathContent", takes<MathContent>},           {"GraphContent", takes<GraphContent>},
    {"ChartContent", takes<ChartContent>},         {"DiagramContent", takes<DiagramContent>},
    {"DrawingContent", takes<DrawingContent>},     {"MindmapContent", takes<MindmapContent>},
    {"SmartArtContent", takes<SmartArtContent>},   {"SpacerContent", takes<SpacerContent>},
    {"PageBreakContent", takes<PageBreakContent>},
};

TEST(ContentOf, EachClassTakesItsOwnKindsBlocksOnly)
{
    QFile file(QStringLiteral(TAVORA_NOTES_CORPUS "/defaults.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::optional<DocumentPages> pages = PersistenceService::decode(file.readAll());
    ASSERT_TRUE(pages.has_value());

    // Class names met in the document, compared with the table afterwards so that no row passes
    // just because its kind never came up.
    QSet<QString> seen;
    for (BlockNode& node : pages->front().nodes) {
        const QString className = QString::fromLatin1(node.content->typeName());
        seen.insert(className);
        // Checks both directions: the class named by the block must take it, and the other rows
        // must refuse it.
        for (const Access& access : kAccesses)
            EXPECT_EQ(access.takes(node.content.get()), className == access.className)
                << access.className << " on " << node.id.toStdString();
    }
    // The document holds a block of every built-in kind.
    for (const Access& access : kAccesses)
        EXPECT_TRUE(seen.contains(QString::fromLatin1(access.className))) << access.className;

    // A kind outside the table, so no row may accept it. Null is tried in the same loop.
    test_kinds::StickerContent sticker("s", QStringLiteral("Gold star"));
    for (const Access& access : kAccesses) {
        EXPECT_FALSE(access.takes(&sticker)) << access.className;
        EXPECT_FALSE(access.takes(nullptr)) << access.className;
    }
}

} // namespace
} // namespace tavora::notes
