/*
 * Plays the four grid games through their public calls and checks input, clashes, undoing and
 * winning. Cells are numbered row by row from 0, so on a board of width n cell i sits in row i / n
 * and column i % n. Some tests use daily boards made from fixed arguments, others build a board by
 * hand so that a single rule can be shown alone. Within a test the steps build on each other,
 * since a game object carries its state from one check to the next.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "queens/queens_game.h"
#include "sudoku/sudoku_game.h"
#include "tango/tango_game.h"
#include "zip/zip_game.h"

namespace tavora::games {
namespace {

// Walks one 6×6 board from no selection to a win. The hint count at the end includes the hint
// given to the cell `open` along the way.
TEST(SudokuGameTest, SelectionInputNotesAndHints)
{
    SudokuGame game(SudokuPuzzle::daily(95386365, 2, 10));
    const auto& given = game.puzzle().puzzle();
    const auto& solution = game.puzzle().solution();
    int open = 0;
    // Finds the first empty cell, and the loop after it finds the first given. Neither loop has a
    // bound, so the board needs at least one of each.
    while (given[static_cast<size_t>(open)] != 0)
        ++open;
    int givenCell = 0;
    while (given[static_cast<size_t>(givenCell)] == 0)
        ++givenCell;

    EXPECT_EQ(game.input(3), SudokuGame::Effect::ignored) << "nothing selected";
    game.moveSelection(0, -1);
    EXPECT_EQ(game.selected(), 0) << "an arrow with nothing selected picks the top-left cell";
    game.moveSelection(0, -1);
    game.moveSelection(-1, 0);
    EXPECT_EQ(game.selected(), 0) << "no wrap-around";
    // 35 is the bottom-right cell, so moves beyond the far edges are tried too.
    game.select(35);
    game.moveSelection(1, 1);
    EXPECT_EQ(game.selected(), 35);

    // A given takes neither a digit nor a hint.
    game.select(givenCell);
    EXPECT_EQ(game.input(1), SudokuGame::Effect::ignored);
    EXPECT_EQ(game.useHint(), SudokuGame::Effect::ignored);
    EXPECT_EQ(game.input(7), SudokuGame::Effect::ignored);

    game.select(open);
    game.setNotesMode(true);
    // Each input in notes mode toggles its digit, so 2, 5, 2 leaves only 5.
    game.input(2);
    game.input(5);
    game.input(2);
    EXPECT_FALSE(game.hasNote(open, 2));
    EXPECT_TRUE(game.hasNote(open, 5));
    game.setNotesMode(false);
    // Turns the right digit into a different one that is still in 1 to 6: 4 becomes 5, and 6
    // becomes 1. input() places a wrong digit just like a right one.
    const int wrong = solution[static_cast<size_t>(open)] % 6 + 1;
    EXPECT_EQ(game.input(wrong), SudokuGame::Effect::placed);
    EXPECT_FALSE(game.hasNotes(open)) << "entering a digit empties the notes";
    game.setNotesMode(true);
    game.input(4);
    EXPECT_FALSE(game.hasNotes(open)) << "notes on a filled cell change nothing";
    EXPECT_EQ(game.input(0), SudokuGame::Effect::cleared) << "Erase works in notes mode";
    EXPECT_EQ(game.value(open), 0);
    game.setNotesMode(false);

    // The hint fills the erased cell with its solution digit. Once the cell is right, a second
    // hint changes nothing and the count stays at 1.
    EXPECT_EQ(game.useHint(), SudokuGame::Effect::hinted);
    EXPECT_EQ(game.value(open), solution[static_cast<size_t>(open)]);
    EXPECT_EQ(game.useHint(), SudokuGame::Effect::ignored) << "a correct cell is not counted";
    EXPECT_EQ(game.hintsUsed(), 1);

    // Filling the rest by hints wins on the last open cell.
    for (int i = 0; i < 36 && !game.won(); ++i) {
        // Givens and the cell already hinted ignore the hint, so going through the board uses
        // exactly one hint per open cell.
        game.select(i);
        game.useHint();
    }
    EXPECT_TRUE(game.won());
    const auto openCells = std::count(given.begin(), given.end(), 0);
    EXPECT_EQ(game.hintsUsed(), openCells);
    EXPECT_EQ(game.input(0), SudokuGame::Effect::ignored) << "a won board takes no input";
}

// A full board wins only without repeats. The wrong last digit can be overwritten directly,
// without erasing it first.
TEST(SudokuGameTest, ClashesAndWinsFollowTheRules)
{
    SudokuGame game(SudokuPuzzle::daily(95386365, 2, 10));
    const auto& given = game.puzzle().puzzle();
    const auto& solution = game.puzzle().solution();
    // Fill every open cell correctly except one, which gets the digit of a given in its row.
    int last = -1;
    // Leaves the highest open index in last.
    for (int i = 0; i < 36; ++i) {
        if (given[static_cast<size_t>(i)] != 0)
            continue;
        last = i;
    }
    for (int i = 0; i < 36; ++i) {
        if (given[static_cast<size_t>(i)] == 0 && i != last) {
            game.select(i);
            game.input(solution[static_cast<size_t>(i)]);
        }
    }
    ASSERT_FALSE(game.won());
    const int row = last / 6;
    // Takes the first cell of the row, or the second when last is itself the first. Its digit is
    // bound to repeat, because all cells except last already hold the solution.
    int other = row * 6;
    while (other == last)
        ++other;
    game.select(last);
    game.input(game.value(other));
    EXPECT_FALSE(game.won()) << "a full grid with a repeat is no win";
    EXPECT_TRUE(game.isConflict(row, last % 6));
    EXPECT_TRUE(game.isConflict(row, other % 6)) << "the cell it clashes with is marked too";
    EXPECT_TRUE(game.isRelated(row * 6 + 5));
    // row ^ 1 flips between the two rows of a box, and / 3 * 3 goes to the box's first column. For
    // last = 34, in row 5 and column 4, that gives row 4 and column 3, which is cell 27.
    EXPECT_TRUE(game.isRelated((row ^ 1) * 6 + last % 6 / 3 * 3)) << "same 2×3 box";
    game.input(solution[static_cast<size_t>(last)]);
    EXPECT_TRUE(game.won());
}

// A tap takes a cell from empty (-1) to sun (0) to moon (1) and back to empty, and each tap is one
// undo step.
TEST(TangoGameTest, TapsUndoClearAndClashes)
{
    TangoPuzzle::Givens givens(36);
    givens[35] = 1;
    // = between cells 0 and 1, × between 6 and 12.
    TangoGame game(TangoPuzzle::fromParts(givens, {{0, 1, true}, {6, 12, false}}));
    EXPECT_FALSE(game.canUndo());
    EXPECT_FALSE(game.tap(35)) << "a given never changes";
    game.tap(2);
    game.tap(2);
    game.tap(2);
    EXPECT_EQ(game.value(2), -1);
    EXPECT_EQ(game.historySize(), 3);
    game.undo();
    EXPECT_EQ(game.value(2), 1);
    game.undo();
    game.undo();
    EXPECT_EQ(game.value(2), -1);
    EXPECT_FALSE(game.canUndo());

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells; // index, value
        std::vector<int> clashing;
        std::vector<int> calm;
    };
    // Four suns in a row clash even when no three of them touch, since a row holds three of each
    // kind. A pair joined by = or × is judged only once both of its cells are filled.
    const Case cases[] = {
        {"three suns in a row", {{8, 0}, {9, 0}, {10, 0}}, {8, 9, 10}, {}},
        {"a sun between two suns", {{13, 0}, {15, 0}, {14, 0}}, {13, 14, 15}, {}},
        {"four suns in a row apart", {{18, 0}, {19, 0}, {21, 0}, {22, 0}}, {18, 19, 21, 22}, {}},
        {"three moons in a column", {{3, 1}, {9, 1}, {15, 1}}, {3, 9, 15}, {}},
        {"= broken", {{0, 0}, {1, 1}}, {0, 1}, {}},
        {"× broken", {{6, 1}, {12, 1}}, {6, 12}, {}},
        {"a mark to an empty cell", {{0, 0}}, {}, {0}},
        {"two suns", {{24, 0}, {25, 0}}, {}, {24, 25}},
    };
    for (const Case& c : cases) {
        // Removes the marks of the case before. The given at 35 stays, but it shares no row or
        // column with the cells used here.
        game.clear();
        for (const auto& [index, value] : c.cells) {
            // This ends because the tap cycle passes through both 0 and 1.
            while (game.value(index) != value)
                game.tap(index);
        }
        for (int index : c.clashing)
            EXPECT_TRUE(game.hasConflict(index)) << c.what << " " << index;
        for (int index : c.calm)
            EXPECT_FALSE(game.hasConflict(index)) << c.what << " " << index;
    }
    game.clear();
    EXPECT_FALSE(game.canUndo()) << "a clear cannot be undone";
    EXPECT_EQ(game.value(35), 1) << "the given survives a clear";
}

TEST(TangoGameTest, TheDailyBoardIsWonByTheRules)
{
    const TangoPuzzle puzzle = TangoPuzzle::daily(800755783);
    // The one filling, found by the counter's rules, cell by cell.
    TangoPuzzle::Givens known = puzzle.givens();
    // Tries 0 in each open cell and keeps it if exactly one solution remains; otherwise the cell
    // must be 1. This relies on the board having a single solution: a right value leaves the count
    // at 1, a wrong one brings it to 0.
    for (int i = 0; i < 36; ++i) {
        // Asks whether the optional holds a value, so a given 0 counts as known.
        if (known[static_cast<size_t>(i)])
            continue;
        known[static_cast<size_t>(i)] = 0;
        if (TangoPuzzle::countSolutions(known, puzzle.constraints()) != 1)
            known[static_cast<size_t>(i)] = 1;
    }
    TangoGame game(puzzle);
    for (int i = 0; i < 36; ++i) {
        if (game.isGiven(i))
            continue;
        while (game.value(i) != *known[static_cast<size_t>(i)]) {
            // Also runs on a board that is full but wrong: when the last cell needs 1, its first
            // tap puts 0 there, and that must not win.
            ASSERT_FALSE(game.won()) << "won before the board was full";
            game.tap(i);
        }
    }
    EXPECT_TRUE(game.won());
    EXPECT_FALSE(game.tap(game.isGiven(0) ? 1 : 0)) << "a won board takes no taps";
}

// A tap takes a cell from empty (0) to queen (1) to cross (2) and back to empty. Undo goes back
// one tap, while clear drops the history along with the marks.
TEST(QueensGameTest, CycleUndoClearShareAndWin)
{
    QueensGame game(QueensPuzzle::daily(5, 12345)); // its only solution: 2, 0, 3, 1, 4
    EXPECT_FALSE(game.canUndo());
    game.tap(0, 0);
    EXPECT_EQ(game.mark(0, 0), 1);
    game.tap(0, 0);
    EXPECT_EQ(game.mark(0, 0), 2);
    game.tap(0, 0);
    EXPECT_EQ(game.mark(0, 0), 0);
    game.undo();
    EXPECT_EQ(game.mark(0, 0), 2);
    game.clear();
    EXPECT_FALSE(game.canUndo());

    EXPECT_FALSE(game.tap(0, 2).clash);
    const QueensGame::Tap clash = game.tap(1, 3);
    EXPECT_TRUE(clash.clash) << "touching queens";
    // The queens touch diagonally. Their cell indices are 0 * 5 + 2 = 2 and 1 * 5 + 3 = 8.
    EXPECT_EQ(game.conflicts(), (std::vector<int>{2, 8}));
    // Places a queen that the next tap turns into a cross. That tap reports no clash although the
    // queens at 2 and 8 still clash.
    game.tap(4, 0);
    EXPECT_FALSE(game.tap(4, 0).clash) << "a cross while a clash remains is no error";
    game.clear();

    const int columns[] = {2, 0, 3, 1, 4};
    for (int r = 0; r < 5; ++r) {
        EXPECT_FALSE(game.won());
        // The win must come with the fifth queen and not before. The other cells stay empty, so
        // crosses are not needed to win.
        game.tap(r, columns[r]);
    }
    EXPECT_TRUE(game.won());
    EXPECT_FALSE(game.tap(0, 0).changed);
    EXPECT_FALSE(game.undo());
    // The 102 seconds are written as 1:42. The six lines are the heading and one for each row, and
    // row 0 shows its queen in column 2.
    const QString share = game.shareText(20437, 102);
    const QStringList lines = share.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Queens #20437 (5×5) · 1:42"));
    EXPECT_EQ(lines[1], QStringLiteral("⬜⬜👑⬜⬜"));
    EXPECT_FALSE(share.endsWith(QLatin1Char('\n')));
}

// The path starts on the cell of 1 and grows by one neighbouring cell at a time. Going back to the
// cell just before the end removes the end.
TEST(ZipGameTest, DrawingRetractingAndTheLastNumber)
{
    // 3×3:  1 . .      wall between 4 and 5
    //       . . .
    //       . . 2
    const ZipPuzzle puzzle =
        ZipPuzzle::fromParts(3, {{0, 1}, {8, 2}}, {ZipPuzzle::edgeKey(4, 5, 3)});
    ZipGame game(puzzle);
    EXPECT_EQ(game.path(), std::vector<int>{0});
    EXPECT_EQ(game.cellsLeft(), 8);
    EXPECT_EQ(game.tryContinuePath(0), ZipGame::Step::none) << "still on the end";
    EXPECT_EQ(game.tryContinuePath(2), ZipGame::Step::none) << "two steps away";
    EXPECT_EQ(game.tryContinuePath(4), ZipGame::Step::none) << "diagonal";
    EXPECT_EQ(game.tryContinuePath(1), ZipGame::Step::extended);
    EXPECT_EQ(game.tryContinuePath(0), ZipGame::Step::retracted);
    EXPECT_EQ(game.tryContinuePath(0), ZipGame::Step::none) << "the cell of 1 stays";
    for (int cell : {1, 4})
        EXPECT_EQ(game.tryContinuePath(cell), ZipGame::Step::extended);
    EXPECT_EQ(game.tryContinuePath(5), ZipGame::Step::none) << "a wall";
    EXPECT_EQ(game.tryContinuePath(0), ZipGame::Step::none) << "an older path cell";
    for (int cell : {3, 6, 7})
        EXPECT_EQ(game.tryContinuePath(cell), ZipGame::Step::extended);
    // Reaches the highest number while cells 2 and 5 are still unvisited, which is not enough to
    // win.
    EXPECT_EQ(game.tryContinuePath(8), ZipGame::Step::extended);
    EXPECT_FALSE(game.won());

    // A full path through the numbers in order that ends beside the highest number is no win.
    ZipGame late(ZipPuzzle::fromParts(3, {{0, 1}, {5, 2}}, {}));
    // Passes the number 2 on cell 5 and goes on, so the numbers are in order but the board fills
    // up on cell 8.
    for (int cell : {1, 2, 5, 4, 3, 6, 7})
        late.tryContinuePath(cell);
    EXPECT_TRUE(late.waypointsInOrder());
    EXPECT_EQ(late.tryContinuePath(8), ZipGame::Step::extended);
    EXPECT_EQ(late.cellsLeft(), 0);
    EXPECT_FALSE(late.won());

    // Numbers only in turn: 3 cannot come before 2.
    ZipGame order(ZipPuzzle::fromParts(3, {{0, 1}, {1, 3}, {8, 2}}, {}));
    // Cell 1 adjoins the start but holds 3 while 2 is still due. Cell 3 has no number and may be
    // entered.
    EXPECT_EQ(order.tryContinuePath(1), ZipGame::Step::none);
    EXPECT_EQ(order.tryContinuePath(3), ZipGame::Step::extended);

    // The winning order: 0 1 2 5 4 3 6 7 8.
    ZipGame win(ZipPuzzle::fromParts(3, {{0, 1}, {8, 2}}, {}));
    // Visits all nine cells and ends on the highest number.
    for (int cell : {1, 2, 5, 4, 3, 6, 7, 8})
        win.tryContinuePath(cell);
    EXPECT_TRUE(win.won());
    // Cell 7 is the one before the end, so on a board still in play this step would retract the
    // path.
    EXPECT_EQ(win.tryContinuePath(7), ZipGame::Step::none) << "a won board ignores the pointer";
}

} // namespace
} // namespace tavora::games
