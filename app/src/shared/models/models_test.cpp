/*
 * Checks the view models built from library sets and folders by filling an entity, converting it
 * and comparing the result with literal values. The set tests run toSummary with and without
 * previews and cover default texts, counts, choices, tint and sharing flags, with direct calls to
 * scaleAlpha beside them. The folder test compares a whole FolderNode, so a field that toNode left
 * out would show. The tests share no state; each builds its own data.
 */
#include "src/shared/models/models.h"

#include <gtest/gtest.h>
#include <vector>

#include "src/shared/models/folder_node.h"

namespace tavora {
namespace {

// Question and answer follow from the id: card("a") asks "a?" and answers "a!", so a preview can
// be traced back to its card.
FlashCard card(const QString& id, CardStatus status = CardStatus::neutral)
{
    return FlashCard{.id = id, .question = id + "?", .answer = id + "!", .status = status};
}

TEST(SetSummary, ContextLineStatusAndCounts)
{
    // With neither context nor cards, both fallback texts are chosen.
    const FlashSet empty{.id = "s", .name = "Empty"};
    const SetSummary none = empty.toSummary();
    EXPECT_EQ(none.context, "Personal deck");
    EXPECT_EQ(none.statusText, "No cards yet");
    EXPECT_EQ(none.subtitle(), "Personal deck • 0 cards");
    EXPECT_EQ(none.goodCount, 0);
    EXPECT_EQ(none.cardCount, 0);

    FlashSet set{.id = "s",
                 .name = "Verbs",
                 .context = "Irregular",
                 .color = 0xFF112233,
                 .emoji = "🇪🇸",
                 .folderId = "f",
                 .isPublic = true};
    // Two good cards out of three keep goodCount (2) and cardCount (3) distinguishable.
    set.cards = {card("a", CardStatus::good), card("b", CardStatus::bad),
                 card("c", CardStatus::good)};
    const SetSummary summary = set.toSummary();
    EXPECT_EQ(summary.id, QString("s"));
    EXPECT_EQ(summary.folderId, QString("f"));
    EXPECT_EQ(summary.name, "Verbs");
    EXPECT_EQ(summary.context, "Irregular");
    EXPECT_EQ(summary.statusText, "Updated just now");
    EXPECT_EQ(summary.color, 0xFF112233u);
    EXPECT_EQ(summary.emoji, "🇪🇸");
    EXPECT_EQ(summary.goodCount, 2);
    EXPECT_EQ(summary.cardCount, 3);
    EXPECT_TRUE(summary.isPublic);
    EXPECT_EQ(summary.subtitle(), "Irregular • 3 cards");

    // The subtitle counts the previews a screen put in, not cardCount.
    SetSummary trimmed = summary;
    // cardCount stays at 3 here, so a subtitle that read it would still say 3 cards.
    trimmed.cards.removeLast();
    EXPECT_EQ(trimmed.subtitle(), "Irregular • 2 cards");

    // Without previews the summary is the same but for them.
    SetSummary bare = set.toSummary(SummaryPreviews::none);
    EXPECT_TRUE(bare.cards.isEmpty());
    EXPECT_EQ(bare.goodCount, 2);
    EXPECT_EQ(bare.cardCount, 3);
    // Once the previews are put back, one whole-struct comparison covers the other fields too.
    bare.cards = summary.cards;
    EXPECT_EQ(bare, summary);
}

TEST(SetSummary, CardPreviewsCarryChoicesTableAttachmentsAndTint)
{
    FlashSet set{.name = "S"};
    FlashCard multiple = card("m");
    // The spaces matter: the expected choices hold "yes" once, first and trimmed, while the
    // preview's answer keeps its spaces.
    multiple.answer = " yes ";
    multiple.options = {"no", "yes"};
    multiple.table = FlashTable{.rows = 1, .cols = 2};
    multiple.attachments = {CardAttachment{.path = "/tmp/a.png"}};
    set.cards = {multiple, card("plain")};

    const SetSummary summary = set.toSummary();
    // ASSERT ends the test here on a wrong size, before the list is indexed.
    ASSERT_EQ(summary.cards.size(), 2);
    const CardPreviewData& first = summary.cards[0];
    EXPECT_EQ(first.question, "m?");
    EXPECT_EQ(first.answer, " yes ");
    EXPECT_EQ(first.choices, (QStringList{"yes", "no"}));
    EXPECT_EQ(first.table, multiple.table);
    EXPECT_EQ(first.attachments, multiple.attachments);
    EXPECT_EQ(first.tint, 0x335E8BFFu); // alpha 0.2 × 255 = 51, colour kept
    EXPECT_EQ(summary.cards[1].choices, QStringList{});
    EXPECT_EQ(summary.cards[1].table, std::nullopt);

    // 0x80 is 128, and 128 × 0.5 = 64 = 0x40.
    EXPECT_EQ(scaleAlpha(0x80FFFFFF, 0.5), 0x40FFFFFFu);
    EXPECT_EQ(scaleAlpha(0x00ABCDEF, 0.2), 0x00ABCDEFu);
}

TEST(SetSummary, SharingFlags)
{
    struct Case {
        const char* what;
        bool isShared;
        std::optional<QString> sharedMode;
        std::optional<QString> originSharedId;
        bool isReceivedCopy;
    };
    // A received copy must be unshared, have a mode and have an origin other than the set's own id
    // "s". Each row that expects false breaks exactly one of these conditions.
    const std::vector<Case> cases = {
        {"received share", true, QString("collaborate"), QString("o"), false},
        {"own set naming itself", false, QString("collaborate"), QString("s"), false},
        {"collaborative copy", false, QString("collaborate"), QString("o"), true},
        {"view copy", false, QString("view"), QString("o"), true},
        {"no mode", false, std::nullopt, QString("o"), false},
        {"no origin", false, QString("collaborate"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        FlashSet set{.id = "s", .name = "S"};
        set.isShared = c.isShared;
        set.sharedMode = c.sharedMode;
        set.originSharedId = c.originSharedId;
        // The same in each case, to show that the flag is copied whatever the other three are.
        set.isActiveSharer = true;
        const SetSummary summary = set.toSummary();
        EXPECT_EQ(summary.isReceivedCopy, c.isReceivedCopy) << c.what;
        EXPECT_EQ(summary.isShared, c.isShared) << c.what;
        EXPECT_EQ(summary.sharedMode, c.sharedMode) << c.what;
        EXPECT_TRUE(summary.isActiveSharer) << c.what;
    }
}

TEST(FolderNode, BuiltFromAFolderCountingEverySetId)
{
    FlashFolder folder{
        .id = "f", .name = "Bio", .subtitle = "Cells", .color = 0xFF00FF00, .icon = "🧪"};
    // The names are plain ids to toNode, which looks up no set, hence a setCount of 2.
    folder.setIds = {"live", "deleted"};
    const library::FolderNode node = folder.toNode();
    EXPECT_EQ(node, (library::FolderNode{.id = "f",
                                         .name = "Bio",
                                         .subtitle = "Cells",
                                         .setCount = 2,
                                         .color = 0xFF00FF00,
                                         .icon = QString("🧪")}));
}

} // namespace
} // namespace tavora
