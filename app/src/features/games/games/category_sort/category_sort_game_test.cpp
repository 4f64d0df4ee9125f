/*
 * Checks the puzzle table and the game rules by playing CategorySortGame without a window.
 * sortPick plays a whole guess through the public calls, and sortWords turns literals into the
 * lists it takes. The tests on submitting, selecting and reshuffling use puzzle 0 with both seeds
 * at 5 and name words by their text, so their guesses do not depend on the shuffled order.
 */
#include "category_sort_game.h"

#include <gtest/gtest.h>

#include "src/features/games/model/daily_seed.h"

namespace tavora::games {
namespace {

// deselect comes first because a miss keeps its selection; without it the next toggles would drop
// or refuse words. toggle ignores words no longer in the grid, so a list with a solved word ends
// as Ignored.
CategorySortGame::SubmitResult sortPick(CategorySortGame& game, const QStringList& words)
{
    game.deselect();
    for (const QString& word : words)
        game.toggle(word);
    return game.submit();
}

QStringList sortWords(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* w : list)
        out.append(QString::fromUtf8(w));
    return out;
}

TEST(CategorySortTest, PuzzlesComeFromTheDayNumber)
{
    ASSERT_EQ(sortPuzzles().size(), 36u);
    EXPECT_EQ(dailySortPuzzle(36).groups[0].title, QStringLiteral("Citrus fruits"));
    EXPECT_EQ(dailySortPuzzle(37).groups[0].title, QStringLiteral("Oceans"));
    // Day -1 wraps round to the last of the 36 puzzles, the same one as day 35.
    EXPECT_EQ(dailySortPuzzle(-1).groups[0].title, dailySortPuzzle(35).groups[0].title);
    // Every puzzle: four groups of four, sixteen different words; the days are weekdays.
    for (const SortPuzzle& puzzle : sortPuzzles()) {
        QStringList all;
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(puzzle.groups[static_cast<std::size_t>(g)].colorIndex, g);
            all += puzzle.groups[static_cast<std::size_t>(g)].words;
        }
        // A word used twice in a puzzle would leave 15 here and fail the check below.
        all.removeDuplicates();
        EXPECT_EQ(all.size(), 16);
    }
    EXPECT_EQ(sortPuzzles()[6].groups[0].words, sortWords({"Monday", "Tuesday", "Friday", "Sunday"}));
}

TEST(CategorySortTest, TheGridIsShuffledFromTheSeedOfEachDay)
{
    struct Case {
        int day;
        const char* first;
        const char* last;
    };
    // These days fall on puzzles 30, 31 and 32, as 20802 % 36 = 30. The expected words depend on
    // the seed, the shuffle and the table together, so a change to one of them can show up here.
    const Case cases[] = {{20802, "Dew", "Soda"}, {20803, "Cashew", "Pecan"}, {20804, "Superior", "Yoda"}};
    for (const Case& c : cases) {
        const int seed = DailySeed::seedFor(u"category_sort", c.day);
        CategorySortGame game(dailySortPuzzle(c.day), seed, seed);
        CategorySortGame again(dailySortPuzzle(c.day), seed, seed);
        EXPECT_EQ(game.grid(), again.grid());
        EXPECT_EQ(game.grid().front().toStdString(), c.first);
        EXPECT_EQ(game.grid().back().toStdString(), c.last);
    }
    const int seed = DailySeed::seedFor(u"category_sort", 20802);
    CategorySortGame daily(sortPuzzles()[0], seed, seed);
    // Puzzle and daily seed are the same as above, so only the grid seed can make the first order
    // differ.
    CategorySortGame practice(sortPuzzles()[0], 987654321, seed);
    EXPECT_NE(daily.grid(), practice.grid());
}

TEST(CategorySortTest, SubmissionsCountGroupsMistakesAndCombos)
{
    CategorySortGame game(sortPuzzles()[0], 5, 5);
    EXPECT_EQ(sortPick(game, sortWords({"Lemon", "Lime", "Orange", "Mars"})).verdict,
              CategorySortGame::Verdict::OneAway);
    EXPECT_EQ(game.selection().size(), 4); // the selection stays after a miss
    // Lemon and Lime share a group, but Mars and Ruby come from two others, so no group holds
    // three.
    EXPECT_EQ(sortPick(game, sortWords({"Lemon", "Lime", "Mars", "Ruby"})).verdict,
              CategorySortGame::Verdict::NotAGroup);
    EXPECT_EQ(game.mistakes(), 2);

    auto r = sortPick(game, sortWords({"Mars", "Venus", "Saturn", "Neptune"}));
    EXPECT_EQ(r.verdict, CategorySortGame::Verdict::Correct);
    EXPECT_EQ(r.combo, 1);
    r = sortPick(game, sortWords({"Knight", "Bishop", "Rook", "Pawn"}));
    EXPECT_EQ(r.combo, 2);
    // Two solved groups have left the grid: 16 - 4 - 4 = 8.
    EXPECT_EQ(game.grid().size(), 8);
    // The third mistake takes the combo from 2 to 0 but leaves the game open, since only the
    // fourth ends it.
    EXPECT_EQ(sortPick(game, sortWords({"Lemon", "Lime", "Orange", "Ruby"})).combo, 0);
    r = sortPick(game, sortWords({"Ruby", "Pearl", "Opal", "Jade"}));
    EXPECT_EQ(r.combo, 1);
    r = sortPick(game, sortWords({"Lemon", "Lime", "Orange", "Grapefruit"}));
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.won);
    EXPECT_EQ(game.mistakes(), 3);
    // One row per submission, misses included, with each word coloured by its true group in the
    // order it was selected. Lemon, Lime, Orange, Mars gives three green squares and a yellow one.
    EXPECT_EQ(game.shareText(20000), QStringLiteral("Category Sort #20000\n🟩🟩🟩🟨\n🟩🟩🟨🟥\n"
                                                    "🟨🟨🟨🟨\n🟧🟧🟧🟧\n🟩🟩🟩🟥\n🟥🟥🟥🟥\n🟩🟩🟩🟩"));
    EXPECT_EQ(sortPick(game, sortWords({"Lemon"})).verdict, CategorySortGame::Verdict::Ignored);
}

TEST(CategorySortTest, SelectionRulesAndTheFourthMistake)
{
    CategorySortGame game(sortPuzzles()[0], 5, 5);
    for (const QString& w : sortWords({"Lemon", "Mars", "Rook", "Ruby", "Lime"}))
        game.toggle(w);
    EXPECT_EQ(game.selection(), sortWords({"Lemon", "Mars", "Rook", "Ruby"})); // no fifth
    game.toggle(QStringLiteral("Mars"));
    EXPECT_EQ(game.selection().size(), 3);
    EXPECT_EQ(game.submit().verdict, CategorySortGame::Verdict::Ignored); // needs four

    sortPick(game, sortWords({"Knight", "Bishop", "Rook", "Pawn"}));
    for (int i = 0; i < 3; ++i) // the same wrong guess counts again
        EXPECT_FALSE(sortPick(game, sortWords({"Lemon", "Mars", "Ruby", "Opal"})).ended);
    // The fourth mistake ends the game; the correct guess before the loop did not count towards
    // the limit.
    const auto r = sortPick(game, sortWords({"Lemon", "Mars", "Ruby", "Opal"}));
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.won);
    ASSERT_EQ(game.solved().size(), 4u);
    EXPECT_EQ(game.solved()[0].colorIndex, 2); // found first, then the rest by colour
    EXPECT_EQ(game.solved()[1].colorIndex, 0);
    EXPECT_EQ(game.solved()[3].colorIndex, 3);
    EXPECT_TRUE(game.grid().isEmpty());
    // One correct guess and four wrong ones, with the repeats stored separately.
    EXPECT_EQ(game.guesses().size(), 5u);
    game.toggle(QStringLiteral("Lemon"));
    EXPECT_TRUE(game.selection().isEmpty());
}

TEST(CategorySortTest, ShuffleMovesOnlyTheWordsLeft)
{
    CategorySortGame game(sortPuzzles()[0], 5, 5);
    sortPick(game, sortWords({"Mars", "Venus", "Saturn", "Neptune"}));
    QStringList before = game.grid();
    // The seed here is 5 + 0 mistakes + 1 solved group = 6. The twin below reaches the same state,
    // so it must get the same order.
    game.shuffle();
    QStringList after = game.grid();
    EXPECT_NE(before, after);
    EXPECT_EQ(after.size(), 12);
    // Sorting both lists removes the order, so equality shows that no word was lost or added.
    before.sort();
    after.sort();
    EXPECT_EQ(before, after);
    // The same permutation again without a submission in between.
    CategorySortGame twin(sortPuzzles()[0], 5, 5);
    sortPick(twin, sortWords({"Mars", "Venus", "Saturn", "Neptune"}));
    twin.shuffle();
    EXPECT_EQ(twin.grid(), game.grid());
    EXPECT_EQ(game.solved().size(), 1u);
}

} // namespace
} // namespace tavora::games
