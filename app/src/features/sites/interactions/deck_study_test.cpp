/*
 * Checks where a deck's cards come from and how studying them behaves. The DeckSources tests build
 * widgets and snapshots with the helpers below and pass them through resolveDeck; the DeckStudy
 * tests drive the study object directly with small generated sets. Most tests loop over a table of
 * named cases, with SCOPED_TRACE putting the case name into a failure message. The helpers number
 * cards from 1, so an expected id or position can be read straight from the set size.
 */
#include "deck_study.h"
#include "src/features/sites/picker/public_deck_snapshot.h"

#include <functional>
#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

using studysite::StudySiteWidget;
using studysite::StudySiteWidgetType;

// An empty answer is replaced by a generated one, so id "2" gives "Q 2" and "A 2". Without options
// the card has no choices to tap.
FlashCard deckCard(const QString& id, const QString& answer = {}, QStringList options = {})
{
    FlashCard card;
    card.id = id;
    card.question = QStringLiteral("Q ") + id;
    card.answer = answer.isEmpty() ? QStringLiteral("A ") + id : answer;
    card.options = std::move(options);
    return card;
}

// Ids run from "1" to the number of cards, so the card at index i has id i + 1. Zero gives an
// empty deck that still has an id and a name.
FlashSet deckSet(int cards, const QString& id = QStringLiteral("set-1"))
{
    FlashSet set;
    set.id = id;
    set.name = QStringLiteral("Capitals");
    for (int i = 1; i <= cards; ++i)
        set.cards.append(deckCard(QString::number(i)));
    return set;
}

QStringList cardIdsOf(const FlashSet& set)
{
    QStringList ids;
    for (const FlashCard& card : set.cards)
        ids.append(card.id);
    return ids;
}

// Passing nullopt leaves out the set id or the snapshot, which lets a case exercise one source on
// its own. The default empty cardIds means the whole set.
StudySiteWidget deckWidget(std::optional<QString> deckId, std::optional<Json> snapshot,
                           QStringList cardIds = {})
{
    StudySiteWidget widget(QStringLiteral("w"), StudySiteWidgetType::deck, QStringLiteral("Deck"));
    widget.deckId = std::move(deckId);
    widget.deckSnapshot = std::move(snapshot);
    widget.cardIds = std::move(cardIds);
    return widget;
}

TEST(DeckSources, LiveSetOnlyFromTheVisitorsOwnLibrary)
{
    // Both sets share an id but differ in size, so the resulting cards tell which source was used.
    FlashSet live = deckSet(10, QStringLiteral("mine"));
    FlashSet snapshotSet = deckSet(3, QStringLiteral("mine"));
    // These three fields are filled so that the loop further down can prove the snapshot path
    // drops them.
    snapshotSet.cards[0].savedHints = {QStringLiteral("private hint")};
    snapshotSet.cards[0].attachments.append(CardAttachment{});
    snapshotSet.cards[0].isFlagged = true;
    const Json snapshot = snapshotSet.toJson();
    // Answers for one id only, so the owner also fails to find the unknown set.
    const OwnSetLookup owner = [&live](const QString& id) -> std::optional<FlashSet> {
        if (id == live.id)
            return live;
        return std::nullopt;
    };
    // Has a lookup that finds nothing, unlike the case with no lookup at all, where the function
    // object is empty.
    const OwnSetLookup stranger = [](const QString&) -> std::optional<FlashSet> {
        return std::nullopt;
    };
    const std::optional<QString> mine = QStringLiteral("mine");
    const std::optional<QString> unknown = QStringLiteral("deleted-or-private");

    // Two cases fail inside the snapshot reader: an array is no object, and a card without an id
    // is rejected while parsing. Where no chosen card exists, the deck is still available, only
    // empty, and can still be opened.
    const struct {
        const char* name;
        StudySiteWidget widget;
        OwnSetLookup lookup;
        bool available;
        std::optional<ResolvedDeck::Source> source;
        QStringList cards;
        bool canOpen;
    } cases[] = {
        {"owner sees the live set over a differing snapshot", deckWidget(mine, snapshot), owner,
         true, ResolvedDeck::Source::ownLibrary, cardIdsOf(live), true},
        {"a visitor without the set sees the snapshot",
         deckWidget(mine, snapshot),
         stranger,
         true,
         ResolvedDeck::Source::siteSnapshot,
         {"1", "2", "3"},
         false},
        {"deleted or private set without snapshot",
         deckWidget(unknown, std::nullopt),
         owner,
         false,
         std::nullopt,
         {},
         false},
        {"no lookup at all",
         deckWidget(mine, std::nullopt),
         OwnSetLookup(),
         false,
         std::nullopt,
         {},
         false},
        {"unreadable snapshot counts as none",
         deckWidget(unknown, Json::array()),
         stranger,
         false,
         std::nullopt,
         {},
         false},
        {"snapshot with a card lacking its id",
         deckWidget(unknown, Json::parse(R"({"cards":[{}]})")),
         stranger,
         false,
         std::nullopt,
         {},
         false},
        {"two chosen cards keep the set's order",
         deckWidget(mine, snapshot, {"7", "2"}),
         owner,
         true,
         ResolvedDeck::Source::ownLibrary,
         {"2", "7"},
         true},
        {"chosen cards none of which exist",
         deckWidget(mine, snapshot, {"x"}),
         owner,
         true,
         ResolvedDeck::Source::ownLibrary,
         {},
         true},
        {"chosen cards from the snapshot",
         deckWidget(unknown, snapshot, {"3", "1"}),
         stranger,
         true,
         ResolvedDeck::Source::siteSnapshot,
         {"1", "3"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ResolvedDeck> deck = resolveDeck(c.widget, c.lookup);
        // ASSERT stops the test here, as the checks below dereference the deck.
        ASSERT_EQ(deck.has_value(), c.available);
        if (!deck)
            continue;
        // Only cases marked available get here, and each of those names a source.
        EXPECT_EQ(deck->source, *c.source);
        EXPECT_EQ(cardIdsOf(deck->set), c.cards);
        EXPECT_EQ(deck->canOpen(), c.canOpen);
        // The live set is the visitor's own and keeps its private fields, so only snapshot results
        // are checked.
        if (deck->source == ResolvedDeck::Source::siteSnapshot) {
            for (const FlashCard& card : deck->set.cards) {
                EXPECT_TRUE(card.savedHints.isEmpty());
                EXPECT_TRUE(card.attachments.isEmpty());
                EXPECT_FALSE(card.isFlagged);
            }
        }
    }
    EXPECT_EQ(live.cards.size(), 10); // narrowing works on a copy
}

TEST(DeckSources, SnapshotCardsAreCapped)
{
    // Five over each limit: 5005 cards, and 55 options on the first card.
    FlashSet big = deckSet(kMaxSnapshotCards + 5);
    for (int i = 0; i < kMaxSnapshotOptions + 5; ++i)
        big.cards[0].options.append(QString::number(i));
    // No set id and an empty lookup force the snapshot path, the only one with caps.
    const auto deck = resolveDeck(deckWidget(std::nullopt, big.toJson()), OwnSetLookup());
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->set.cards.size(), kMaxSnapshotCards);
    EXPECT_EQ(deck->set.cards[0].options.size(), kMaxSnapshotOptions);
}

TEST(DeckSources, APublishedSnapshotShowsExactlyItsCards)
{
    const FlashSet set = deckSet(5);
    // The ticks are given as 4 then 2, against the order of the set, to show that the order of
    // selection has no effect.
    const Json published = publicDeckSnapshot(
        set, LinkedFlashcardSelection{set.id, {QStringLiteral("4"), QStringLiteral("2")}});
    // The widget passes no cardIds, so the two remaining cards come from the published snapshot
    // itself.
    const auto deck = resolveDeck(deckWidget(std::nullopt, published), OwnSetLookup());
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->source, ResolvedDeck::Source::siteSnapshot);
    ASSERT_EQ(deck->set.cards.size(), 2);
    // The set's order, whatever the order of the ticks.
    EXPECT_EQ(deck->set.cards[0].question, QStringLiteral("Q 2"));
    EXPECT_EQ(deck->set.cards[1].question, QStringLiteral("Q 4"));
    EXPECT_EQ(deck->set.name, QStringLiteral("Capitals"));
    // A snapshot is never the visitor's own set, so it cannot be opened.
    EXPECT_FALSE(deck->canOpen());
}

TEST(DeckStudy, ChoicesAndChecking)
{
    // The choices column is the full expected list in order, and tap is an index into it. In the
    // first case four options become three choices: the padded "  Paris  " merges with the answer
    // and the empty one is dropped.
    const struct {
        const char* name;
        QString answer;
        QStringList options;
        QStringList choices;
        int tap;
        DeckStudy::ChoiceLook look;
    } cases[] = {
        {"answer first, trimmed, distinct, non-empty",
         "Paris",
         {"Rome", "  Paris  ", "Oslo", ""},
         {"Paris", "Rome", "Oslo"},
         0,
         DeckStudy::ChoiceLook::right},
        {"a wrong tap",
         "Paris",
         {"Rome", "Oslo"},
         {"Paris", "Rome", "Oslo"},
         2,
         DeckStudy::ChoiceLook::wrong},
        {"blanks around the stored answer",
         "  Paris ",
         {"Rome"},
         {"Paris", "Rome"},
         0,
         DeckStudy::ChoiceLook::right},
        {"case counts as written",
         "Paris",
         {"paris"},
         {"Paris", "paris"},
         1,
         DeckStudy::ChoiceLook::wrong},
        {"options that repeat the answer leave one choice",
         "Paris",
         {"Paris", " Paris"},
         {"Paris"},
         0,
         DeckStudy::ChoiceLook::untouched},
        {"no options", "Paris", {}, {}, 0, DeckStudy::ChoiceLook::untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlashSet set;
        set.cards.append(deckCard(QStringLiteral("1"), c.answer, c.options));
        DeckStudy study(set);
        EXPECT_EQ(study.choices(), c.choices);
        EXPECT_EQ(study.offersChoices(), c.choices.size() >= 2);
        // With fewer than two choices the answer must be reachable by revealing instead, so
        // exactly one of the two ways is open.
        EXPECT_EQ(study.canReveal(), c.choices.size() < 2);
        // A tap counts only when choices are offered; with a single choice, index 0 is refused
        // even though it exists.
        EXPECT_EQ(study.choose(c.tap), study.offersChoices());
        EXPECT_EQ(study.lookOf(c.tap), c.look);
        if (study.offersChoices()) {
            EXPECT_TRUE(study.isAnswerShown());
            // The second tap goes to a different, valid index, so only the earlier tap can be the
            // reason for refusal. After tap 2 of 3 choices it tries (2 + 1) % 3 = 0.
            EXPECT_FALSE(
                study.choose((c.tap + 1) % int(c.choices.size()))); // the first tap is final
            EXPECT_EQ(study.selectedChoice(), c.tap);
        } else {
            // The refused tap must not have shown the answer; after revealing, there is nothing
            // left to reveal.
            EXPECT_FALSE(study.isAnswerShown());
            study.reveal();
            EXPECT_TRUE(study.isAnswerShown());
            EXPECT_FALSE(study.canReveal());
        }
    }
}

// Each case replays its steps on a fresh deck and checks only the final state.
TEST(DeckStudy, Navigation)
{
    using Step = std::function<void(DeckStudy&)>;
    const Step next = [](DeckStudy& s) { s.next(); };
    const Step previous = [](DeckStudy& s) { s.previous(); };
    const Step reveal = [](DeckStudy& s) { s.reveal(); };
    // done depends on which cards were shown, not on how many steps were taken. Going back from
    // the first of 3 cards reaches the third with the second still unseen, so the deck is not
    // done. A single card is done from the start, and an empty deck never is.
    const struct {
        const char* name;
        int cards;
        std::vector<Step> steps;
        int index;
        QString position;
        bool revealed;
        bool done;
    } cases[] = {
        {"starts on the first card", 5, {}, 0, "1/5", false, false},
        {"last card is followed by the first",
         5,
         {next, next, next, next, next},
         0,
         "1/5",
         false,
         true},
        {"next hides the answer", 3, {reveal, next}, 1, "2/3", false, false},
        {"previous wraps to the last", 3, {previous}, 2, "3/3", false, false},
        {"back and forth", 4, {next, next, previous}, 1, "2/4", false, false},
        {"revealed stays until moving", 2, {next, reveal}, 1, "2/2", true, true},
        {"one card is done at once", 1, {}, 0, "1/1", false, true},
        {"one card wraps onto itself", 1, {reveal, next}, 0, "1/1", false, true},
        {"empty deck", 0, {next, previous, reveal}, 0, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeckStudy study(deckSet(c.cards));
        for (const Step& step : c.steps)
            step(study);
        EXPECT_EQ(study.index(), c.index);
        EXPECT_EQ(study.position(), c.position);
        EXPECT_EQ(study.isRevealed(), c.revealed);
        EXPECT_EQ(study.isDone(), c.done);
        // current() returns null for an empty deck only, even after steps were tried on it.
        EXPECT_EQ(study.current() == nullptr, c.cards == 0);
    }
}

TEST(DeckStudy, NewSetClampsAndNeverCarriesAnAnswerToAnotherCard)
{
    // Each card gets three choices, its own answer followed by x and y, so index 1 is a valid tap
    // on every card.
    const auto withChoices = [](int cards) {
        FlashSet set = deckSet(cards);
        for (FlashCard& card : set.cards)
            card.options = {QStringLiteral("x"), QStringLiteral("y")};
        return set;
    };
    // moves sets the index before the swap. Removing the first card puts card 3 where card 2 was,
    // so the index stays 1 but the tap is dropped. In the last case the card id stays and only the
    // list changes, which also drops the tap.
    const struct {
        const char* name;
        FlashSet before;
        int moves;
        FlashSet after;
        int index;
        bool keepsChoice;
    } cases[] = {
        {"card 4 of 5 loses two cards", withChoices(5), 3, withChoices(3), 2, false},
        {"same card still there keeps its choice", withChoices(5), 1, withChoices(5), 1, true},
        {"set emptied", withChoices(5), 2, FlashSet{}, 0, false},
        {"another card now at the same place", withChoices(5), 1,
         [&] {
             FlashSet s = withChoices(5);
             s.cards.removeAt(0);
             return s;
         }(),
         1, false},
        {"same card, its choices changed", withChoices(3), 0,
         [&] {
             FlashSet s = withChoices(3);
             s.cards[0].options = {QStringLiteral("only")};
             return s;
         }(),
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeckStudy study(c.before);
        for (int i = 0; i < c.moves; ++i)
            study.next();
        // The tap must count, or the later checks for a dropped choice would pass without testing
        // anything.
        ASSERT_TRUE(study.choose(1));
        study.setSet(c.after);
        EXPECT_EQ(study.index(), c.index);
        EXPECT_EQ(study.selectedChoice().has_value(), c.keepsChoice);
        // No case reveals an answer, so it can be showing only because of a kept tap.
        EXPECT_EQ(study.isAnswerShown(), c.keepsChoice);
        if (study.selectedChoice()) {
            // A kept index must still fit the rebuilt choice list, since lookOf uses it to read
            // from that list.
            EXPECT_LT(*study.selectedChoice(), study.choices().size());
        }
    }
}

} // namespace
} // namespace tavora::sites
