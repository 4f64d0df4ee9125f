#include "word_ladder_game.h"

#include <gtest/gtest.h>

#include "src/features/games/model/daily_seed.h"

namespace tavora::games {
namespace {

// cold → cord → card → ward → warm, with "wold" and "word" as other ways.
WordLadderData ladderFixture()
{
    return WordLadderData(
        R"(["cold","cord","card","ward","warm","wold","word","worm","bold","cart"])",
        R"([{"start":"cold","target":"warm","steps":4,"solution":["cold","cord","card","ward","warm"]}])",
        R"({"cord":"A line made of twisted strands","card":"","ward":"A district of a city"})");
}

WordLadderGame::Change typeWord(WordLadderGame& game, const char* word)
{
    WordLadderGame::Change last = WordLadderGame::Change::None;
    for (const char* c = word; *c; ++c)
        last = game.type(QChar::fromLatin1(*c));
    return last;
}

TEST(WordLadderTest, RowsAreJudgedByTheWordListAndTheirNeighbours)
{
    const WordLadderData data = ladderFixture();
    WordLadderGame game(data, data.ladderFor(0));
    ASSERT_EQ(game.rowCount(), 5);
    EXPECT_EQ(game.status(1), WordLadderGame::Status::Empty);
    game.type(u'c');
    EXPECT_EQ(game.status(1), WordLadderGame::Status::Typing);
    game.backspace();
    game.backspace(); // on an empty row: nothing
    EXPECT_EQ(game.word(1), QString());

    struct Case {
        const char* word;
        WordLadderGame::Status status;
    };
    const Case cases[] = {
        {"colx", WordLadderGame::Status::Bad},  // not a word
        {"cold", WordLadderGame::Status::Bad},  // repeats the start
        {"card", WordLadderGame::Status::Bad},  // two letters from the start
        {"bold", WordLadderGame::Status::Good}, // a word one letter away
    };
    for (const Case& c : cases) {
        WordLadderGame fresh(data, data.ladderFor(0));
        typeWord(fresh, c.word);
        EXPECT_EQ(fresh.status(1), c.status) << c.word;
        EXPECT_EQ(fresh.activeRow(), c.status == WordLadderGame::Status::Good ? 2 : 1) << c.word;
    }
}

TEST(WordLadderTest, AnyValidLadderSolvesItAndTheLastRungNeverAdvances)
{
    const WordLadderData data = ladderFixture();
    // Another ladder than the stored one: cold cord word worm warm.
    WordLadderGame other(data, data.ladderFor(7));
    EXPECT_EQ(typeWord(other, "cord"), WordLadderGame::Change::Advanced);
    EXPECT_EQ(typeWord(other, "word"), WordLadderGame::Change::Advanced);
    EXPECT_EQ(typeWord(other, "worm"), WordLadderGame::Change::Solved);

    // A wrong last rung stays where it is, shown bad, until letters are deleted.
    WordLadderGame game(data, data.ladderFor(0));
    typeWord(game, "cordcard");
    EXPECT_EQ(game.activeRow(), 3);
    EXPECT_EQ(typeWord(game, "cart"), WordLadderGame::Change::Filled); // three letters from warm
    EXPECT_EQ(game.status(3), WordLadderGame::Status::Bad);
    EXPECT_EQ(game.activeRow(), 3);
    for (int i = 0; i < 4; ++i)
        game.backspace();
    EXPECT_EQ(typeWord(game, "ward"), WordLadderGame::Change::Solved);

    // Rungs filled out of order: the change that completes the ladder solves it.
    WordLadderGame outOfOrder(data, data.ladderFor(0));
    outOfOrder.selectRow(3);
    typeWord(outOfOrder, "ward");
    outOfOrder.selectRow(2);
    typeWord(outOfOrder, "card");
    outOfOrder.selectRow(1);
    EXPECT_EQ(typeWord(outOfOrder, "cord"), WordLadderGame::Change::Solved);
    outOfOrder.selectRow(0); // start and target are never edited
    EXPECT_EQ(outOfOrder.activeRow(), 1);
}

TEST(WordLadderTest, HintFillsTheFirstWrongSlot)
{
    const WordLadderData data = ladderFixture();
    struct Case {
        const char* typed;   // into rung 1, whose solution is "cord"
        const char* after;
    };
    const Case cases[] = {
        {"", "c"},        // the first empty slot
        {"co", "cor"},    // right so far: the next empty slot
        {"cold", "cord"}, // a full row: its first wrong letter, not slot 0
        {"xo", "co"},     // a wrong first letter
    };
    for (const Case& c : cases) {
        WordLadderGame game(data, data.ladderFor(0));
        for (const char* p = c.typed; *p; ++p)
            game.type(QChar::fromLatin1(*p));
        game.hint();
        EXPECT_EQ(game.word(1), QString::fromLatin1(c.after)) << c.typed;
        EXPECT_EQ(game.hints(), 1);
    }
    // A hint that completes a right rung advances; every press counts.
    WordLadderGame game(data, data.ladderFor(0));
    typeWord(game, "cor");
    EXPECT_EQ(game.hint(), WordLadderGame::Change::Advanced);
    EXPECT_EQ(game.activeRow(), 2);
    EXPECT_EQ(game.shareText(20802),
              QStringLiteral("Word Ladder #20802\nCOLD → WARM\n4 rungs · 1 hint(s) 🟨"));
    EXPECT_EQ(WordLadderGame::hintText(0), QStringLiteral("no hints"));
    EXPECT_EQ(WordLadderGame::hintText(1), QStringLiteral("1 hint"));
    EXPECT_EQ(WordLadderGame::hintText(2), QStringLiteral("2 hints"));
}

TEST(WordLadderTest, RevealFinishesWithTheStoredSolution)
{
    const WordLadderData data = ladderFixture();
    WordLadderGame game(data, data.ladderFor(0));
    EXPECT_EQ(game.flashcardWord(2), QStringLiteral("card")); // an empty rung offers the solution
    typeWord(game, "co");
    EXPECT_EQ(game.flashcardWord(1), QStringLiteral("co"));
    game.reveal();
    EXPECT_TRUE(game.finished());
    EXPECT_TRUE(game.revealed());
    EXPECT_EQ(game.word(3), QStringLiteral("ward"));
    EXPECT_EQ(game.type(u'a'), WordLadderGame::Change::None);
    EXPECT_EQ(game.hint(), WordLadderGame::Change::None);
    EXPECT_EQ(game.hints(), 0);
    EXPECT_EQ(data.clueFor(QStringLiteral("WARD")), QStringLiteral("A district of a city"));
    EXPECT_FALSE(data.clueFor(QStringLiteral("warm")));
    EXPECT_EQ(WordLadderGame(data, data.ladderFor(0)).shareText(1),
              QStringLiteral("Word Ladder #1\nCOLD → WARM\n4 rungs · no hints 🟩"));
}

TEST(WordLadderTest, BrokenFilesAreRefused)
{
    const char* words = R"(["cold","cord","card","ward","warm"])";
    const char* ladders[] = {
        R"([])",
        R"([{"start":"cold","target":"warm","steps":"4","solution":[]}])",
        R"([{"start":"cold","target":"warm","steps":4,"solution":["cold","cord","ward","warm"]}])",
        R"([{"start":"cold","target":"warm","steps":4,"solution":["cold","cord","cxrd","ward","warm"]}])",
        R"([{"start":"cold","target":"warm","steps":1,"solution":["cold","warm"]}])",
    };
    for (const char* ladder : ladders)
        EXPECT_THROW(WordLadderData(words, ladder, "{}"), std::runtime_error) << ladder;
    EXPECT_THROW(WordLadderData(words, "[", "{}"), std::exception);
}

TEST(WordLadderTest, TheShippedLaddersAreSound)
{
    const WordLadderData data = WordLadderData::fromAssets(); // checks every ladder on load
    EXPECT_GE(data.ladders().size(), 365u);
    EXPECT_GT(data.wordCount(), 2000);
    int withClues = 0, rungs = 0;
    for (const WordLadderPuzzle& ladder : data.ladders())
        for (int i = 1; i < ladder.steps; ++i, ++rungs)
            withClues += data.clueFor(ladder.solution[i]).has_value();
    EXPECT_EQ(withClues, rungs); // every rung has a clue
    struct Case {
        int day;
        const char* start;
        const char* target;
    };
    const Case cases[] = {{20802, "wand", "folk"}, {20803, "pond", "sore"}, {20804, "cyst", "maze"}};
    for (const Case& c : cases) {
        const WordLadderPuzzle& ladder = data.ladderFor(c.day);
        EXPECT_EQ(ladder.start.toStdString(), c.start);
        EXPECT_EQ(ladder.target.toStdString(), c.target);
    }
}

} // namespace
} // namespace tavora::games
