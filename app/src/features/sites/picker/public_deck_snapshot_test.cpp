/*
 * Checks both directions of the deck snapshot: what publishing lets out and what reading lets in.
 * The helpers build a set whose private texts all contain PRIVATE, so one search of the dumped
 * JSON shows a leak under whatever key it appears. The remaining tests publish and read back a
 * deck, then feed the reader malformed and oversized JSON to check its fallbacks and limits.
 */
#include "public_deck_snapshot.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;

// A card with every private field filled with a marker text that must never be published.
FlashCard snapshotCard(const QString& id, const QString& question, const QString& answer,
                       QStringList options = {})
{
    FlashCard card;
    card.id = id;
    card.question = question;
    card.answer = answer;
    card.options = std::move(options);
    // These values carry no marker text, so the search of the dump cannot find them. The exact
    // comparison of each card's keys is what would catch them.
    card.status = CardStatus::good;
    card.isFlagged = true;
    card.reviewInterval = 42;
    card.nextReviewDate = Timestamp::fromMillisecondsSinceEpoch(1'800'000'000'000, true);
    card.updatedAt = Timestamp::fromMillisecondsSinceEpoch(1'800'000'000'000, true);
    card.aiVerdict = u"PRIVATE-verdict"_s;
    card.aiVerdictNote = u"PRIVATE-note"_s;
    card.savedHints = {u"PRIVATE-hint"_s};
    card.mnemonicImageUrl = u"PRIVATE-mnemonic"_s;
    CardAttachment attachment;
    attachment.path = u"/home/user/PRIVATE-local.png"_s;
    attachment.storageKey = u"PRIVATE-storage-key"_s;
    attachment.label = u"PRIVATE-label"_s;
    card.attachments = {attachment};
    return card;
}

// Three cards, of which only the second has options. Name, emoji, questions, answers and options
// are the texts without the marker; a new private text field needs a marked value here to be
// covered.
FlashSet snapshotSet()
{
    FlashSet set;
    set.id = u"PRIVATE-set-id"_s;
    set.name = u"Cells"_s;
    set.emoji = u"🧬"_s;
    set.context = u"PRIVATE-context"_s;
    set.folderId = u"PRIVATE-folder"_s;
    set.tags = {u"PRIVATE-tag"_s};
    set.sharedBy = u"PRIVATE-sharer"_s;
    set.cards = {snapshotCard(u"PRIVATE-c1"_s, u"Q1"_s, u"A1"_s),
                 snapshotCard(u"PRIVATE-c2"_s, u"Q2"_s, u"A2"_s, {u"B"_s, u"C"_s}),
                 snapshotCard(u"PRIVATE-c3"_s, u"Q3"_s, u"A3"_s)};
    return set;
}

std::set<std::string> snapshotKeys(const Json& obj)
{
    // A sorted set makes the comparison independent of the order in which the keys were written.
    std::set<std::string> keys;
    for (const auto& [key, value] : obj.items())
        keys.insert(key);
    return keys;
}

TEST(PublicDeckSnapshot, HoldsOnlyTheChosenCardsAndTheirPublicFields)
{
    struct Case {
        const char* name;
        QStringList cardIds;
        QStringList questions;
    };
    // The ids in the first case are given as c3, c1 while Q1, Q3 is expected, which tells set
    // order from ticking order. The last case guards the difference between no ids, meaning the
    // whole set, and ids that match nothing, meaning an empty deck.
    const QList<Case> cases = {
        {"two chosen cards, in the set's order", {u"PRIVATE-c3"_s, u"PRIVATE-c1"_s}, {u"Q1"_s, u"Q3"_s}},
        {"whole set", {}, {u"Q1"_s, u"Q2"_s, u"Q3"_s}},
        {"unknown and repeated ids skipped",
         {u"nope"_s, u"PRIVATE-c1"_s, u"PRIVATE-c1"_s},
         {u"Q1"_s}},
        {"only unknown ids", {u"nope"_s}, {}},
    };
    const FlashSet set = snapshotSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json snapshot = publicDeckSnapshot(set, {set.id, c.cardIds});
        // Equality fails on an extra key as well as on a missing one, so a newly published field
        // has to be added here on purpose.
        EXPECT_EQ(snapshotKeys(snapshot), (std::set<std::string>{"name", "emoji", "cards"}));
        EXPECT_EQ(snapshot["name"], "Cells");
        EXPECT_EQ(snapshot["emoji"], "🧬");
        QStringList questions;
        for (const Json& card : snapshot["cards"]) {
            EXPECT_EQ(snapshotKeys(card), (std::set<std::string>{"question", "answer", "options"}));
            questions << QString::fromStdString(card["question"].get<std::string>());
        }
        EXPECT_EQ(questions, c.questions);
        // Nothing private anywhere, whatever the key.
        EXPECT_EQ(snapshot.dump().find("PRIVATE"), std::string::npos) << snapshot.dump();
    }
}

TEST(PublicDeckSnapshot, KeepsAnswerAndOptions)
{
    const FlashSet set = snapshotSet();
    const Json snapshot = publicDeckSnapshot(set, {set.id, {u"PRIVATE-c2"_s}});
    ASSERT_EQ(snapshot["cards"].size(), 1u);
    const Json& card = snapshot["cards"][0];
    EXPECT_EQ(card["question"], "Q2");
    EXPECT_EQ(card["answer"], "A2");
    // Two plain strings in braces make a JSON array; an object would need every element to be a
    // pair that starts with a string.
    EXPECT_EQ(card["options"], (Json{"B", "C"}));
}

TEST(PublicDeckSnapshot, ReadsBackWhatWasPublished)
{
    const FlashSet set = snapshotSet();
    // The ids name c2 before c1, yet c1 comes back first and is numbered "card-1", because
    // numbering follows the published order and the original ids are gone.
    const auto read = readPublicDeckSnapshot(
        publicDeckSnapshot(set, {set.id, {u"PRIVATE-c2"_s, u"PRIVATE-c1"_s}}));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->name, u"Cells"_s);
    EXPECT_EQ(read->emoji, u"🧬"_s);
    ASSERT_EQ(read->cards.size(), 2);
    EXPECT_EQ(read->cards[0].id, u"card-1"_s);
    EXPECT_EQ(read->cards[0].answer, u"A1"_s);
    EXPECT_TRUE(read->cards[0].attachments.isEmpty());
    EXPECT_EQ(read->cards[1].question, u"Q2"_s);
    EXPECT_EQ(read->cards[1].options, (QStringList{u"B"_s, u"C"_s}));
}

TEST(PublicDeckSnapshot, ReadingOtherUsersContentIsCapped)
{
    // The three ways to get no set at all: not an object, no "cards" key, and "cards" that is not
    // an array.
    EXPECT_EQ(readPublicDeckSnapshot(Json::array()), std::nullopt);
    EXPECT_EQ(readPublicDeckSnapshot(Json{{"name", "x"}}), std::nullopt);
    EXPECT_EQ(readPublicDeckSnapshot(Json{{"cards", "not a list"}}), std::nullopt);

    Json cards = Json::array();
    cards.push_back(42);                                         // skipped
    cards.push_back(Json{{"question", 7}, {"answer", nullptr}}); // texts read as empty
    Json options = Json::array();
    // Odd positions hold strings, so 25 of the 50 are usable. The twelfth is at position 23, where
    // the limit of 12 is reached.
    for (int i = 0; i < 50; ++i)
        options.push_back(i % 2 ? Json("opt") : Json(i));
    // This entry has no answer and becomes the second card, since the number 42 above was skipped.
    cards.push_back(Json{{"question", std::string(100'000, 'q')}, {"options", options}});
    // With two cards already taken, the reader accepts 1998 of these 2010 entries before it stops
    // at 2000.
    for (int i = 0; i < kSnapshotMaxCards + 10; ++i)
        cards.push_back(Json{{"question", "q"}, {"answer", "a"}});
    const auto read = readPublicDeckSnapshot(
        Json{{"name", Json::array()}, {"emoji", std::string(500, 'e')}, {"cards", cards}});
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->name.isEmpty());
    EXPECT_EQ(read->emoji.size(), kSnapshotMaxEmojiChars);
    EXPECT_EQ(read->cards.size(), kSnapshotMaxCards);
    EXPECT_TRUE(read->cards[0].question.isEmpty());
    EXPECT_TRUE(read->cards[0].answer.isEmpty());
    EXPECT_EQ(read->cards[1].question.size(), kSnapshotMaxTextChars);
    EXPECT_EQ(read->cards[1].options.size(), kSnapshotMaxOptions);
    EXPECT_EQ(read->cards.last().id, u"card-%1"_s.arg(kSnapshotMaxCards));

    // An emoji is not cut in half at the limit.
    std::string emojis;
    // One unit for "x" and two for each of 15 emojis make 31 units. Unit 15, the last within the
    // limit of 16, is then the first half of a pair, so the cut has to fall at 15.
    for (int i = 0; i < kSnapshotMaxEmojiChars; ++i)
        emojis += (i == 0 ? "x" : "🧬");
    const auto emojiRead =
        readPublicDeckSnapshot(Json{{"emoji", emojis}, {"cards", Json::array()}});
    ASSERT_TRUE(emojiRead.has_value());
    EXPECT_EQ(emojiRead->emoji.size(), kSnapshotMaxEmojiChars - 1);
    EXPECT_FALSE(emojiRead->emoji.back().isHighSurrogate());
}

} // namespace
} // namespace tavora::sites
