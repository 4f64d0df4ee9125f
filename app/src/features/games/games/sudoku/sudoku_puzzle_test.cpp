/*
 * Checks the generator, the solution counter and the placement rule. BruteSudoku and validGrid()
 * apply the Sudoku rules with their own code and never call allows() or countSolutions(), so an
 * error there cannot confirm itself. The tests cover a year of daily boards in both sizes, the way
 * seeds map to boards, and hand-built grids including ones that do not fit the board.
 */
#include "sudoku_puzzle.h"

#include <gtest/gtest.h>
#include <vector>

#include "src/features/games/model/daily_seed.h"
#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

// Counts completions cell by cell in index order, with its own rule check, up to 2.
class BruteSudoku {
public:
    BruteSudoku(std::vector<int> grid, int boxRows)
        : m_grid(std::move(grid)), m_boxRows(boxRows), m_n(boxRows * 3)
    {
    }

    // Can be called repeatedly: the counter restarts at zero, and run() returns each cell it
    // filled to 0.
    int count()
    {
        m_count = 0;
        run(0);
        return m_count;
    }

private:
    // Compares the cell with every other cell on the board, skipping itself, instead of scanning
    // row, column and box separately.
    bool ok(int index, int digit) const
    {
        const int r = index / m_n;
        const int c = index % m_n;
        for (int i = 0; i < m_n * m_n; ++i) {
            if (i == index || m_grid[static_cast<size_t>(i)] != digit)
                continue;
            const int ri = i / m_n;
            const int ci = i % m_n;
            if (ri == r || ci == c || (ri / m_boxRows == r / m_boxRows && ci / 3 == c / 3))
                return false;
        }
        return true;
    }

    // Reaching the index past the last cell means that every blank took a digit, which is one
    // completion. Givens are stepped over and never changed.
    void run(int index)
    {
        if (m_count >= 2)
            return;
        if (index == m_n * m_n) {
            ++m_count;
            return;
        }
        if (m_grid[static_cast<size_t>(index)] != 0) {
            run(index + 1);
            return;
        }
        for (int d = 1; d <= m_n && m_count < 2; ++d) {
            if (!ok(index, d))
                continue;
            m_grid[static_cast<size_t>(index)] = d;
            run(index + 1);
            m_grid[static_cast<size_t>(index)] = 0;
        }
    }

    std::vector<int> m_grid;
    int m_boxRows;
    int m_n;
    int m_count = 0;
};

// Requires every cell to hold 1..n, then looks at each pair of equal digits once, since j starts
// after i.
bool validGrid(const std::vector<int>& grid, int boxRows)
{
    const int n = boxRows * 3;
    for (int i = 0; i < n * n; ++i) {
        const int d = grid[static_cast<size_t>(i)];
        if (d < 1 || d > n)
            return false;
        for (int j = i + 1; j < n * n; ++j) {
            if (grid[static_cast<size_t>(j)] != d)
                continue;
            // With n = 6 and boxRows = 2, index 20 is row 3, column 2, so its box is band 1, stack
            // 0.
            const bool sameBox = i / n / boxRows == j / n / boxRows && i % n / 3 == j % n / 3;
            if (i / n == j / n || i % n == j % n || sameBox)
                return false;
        }
    }
    return true;
}

// Runs 365 consecutive day numbers for each size, using the same box heights and givens as the two
// page configurations.
TEST(SudokuPuzzleTest, EveryDailyBoardOfAYearHasOneSolutionAndIsStable)
{
    struct Variant {
        const char16_t* key;
        int boxRows;
        int givens;
    };
    for (const Variant v : {Variant{u"sudoku", 3, 32}, Variant{u"mini_sudoku", 2, 10}}) {
        const int n = v.boxRows * 3;
        for (int day = 0; day < 365; ++day) {
            const int seed = DailySeed::seedFor(v.key, 20802 + day);
            const SudokuPuzzle a = SudokuPuzzle::daily(seed, v.boxRows, v.givens);
            // A second build from the same seed must match, which would fail if generation
            // depended on anything left over from the first.
            const SudokuPuzzle b = SudokuPuzzle::daily(seed, v.boxRows, v.givens);
            ASSERT_EQ(a.puzzle(), b.puzzle()) << seed;
            ASSERT_EQ(a.solution(), b.solution()) << seed;
            ASSERT_EQ(a.size(), n);
            ASSERT_TRUE(validGrid(a.solution(), v.boxRows)) << seed;
            int givens = 0;
            for (int i = 0; i < n * n; ++i) {
                const int d = a.puzzle()[static_cast<size_t>(i)];
                if (d != 0) {
                    ++givens;
                    // Givens taken from the solution, together with the single completion counted
                    // below, show that the stored solution is the only answer.
                    ASSERT_EQ(d, a.solution()[static_cast<size_t>(i)]);
                }
            }
            // A lower bound and not an equality, because blanking can run out of removable cells
            // before it reaches the target.
            ASSERT_GE(givens, v.givens) << seed;
            ASSERT_EQ(BruteSudoku(a.puzzle(), v.boxRows).count(), 1) << seed;
        }
    }
}

// The first two seeds differ only in bit 0 and the third adds the top bit, which makes it negative
// as an int; all three must give one board. The last pair are both odd and differ in bit 1, so
// their grids must differ.
TEST(SudokuPuzzleTest, OnlyTheLow31BitsWithBitZeroSetMatter)
{
    const SudokuPuzzle a = SudokuPuzzle::daily(1190660184, 3, 32);
    const SudokuPuzzle b = SudokuPuzzle::daily(1190660185, 3, 32);
    const SudokuPuzzle c = SudokuPuzzle::daily(static_cast<int>(1190660185u | 0x80000000u), 3, 32);
    EXPECT_EQ(a.puzzle(), b.puzzle());
    EXPECT_EQ(b.puzzle(), c.puzzle());
    EXPECT_NE(SudokuPuzzle::daily(95386365, 2, 10).solution(),
              SudokuPuzzle::daily(95386367, 2, 10).solution());
}

TEST(SudokuPuzzleTest, CounterAndRuleCheck)
{
    SeededRandom random(7);
    const std::vector<int> full = SudokuPuzzle::fullGrid(random, 6, 2);
    EXPECT_TRUE(validGrid(full, 2));
    EXPECT_EQ(SudokuPuzzle::countSolutions(full, 6, 2), 1);
    // An empty grid has many completions, but the counter stops at 2.
    EXPECT_EQ(SudokuPuzzle::countSolutions(std::vector<int>(36, 0), 6, 2), 2);

    // Cell 0 cannot take anything: its row holds 1..5 and its column a 6.
    std::vector<int> dead(36, 0);
    for (int c = 1; c < 6; ++c)
        dead[static_cast<size_t>(c)] = c;
    // Index 18 is row 3, column 0. That lies outside the box of cell 0, which covers rows 0 and 1,
    // so the 6 blocks it through the column alone.
    dead[18] = 6;
    EXPECT_EQ(SudokuPuzzle::countSolutions(dead, 6, 2), 0);
    // Counting fills and clears cells in a working copy, so the caller's grid must come out
    // unchanged.
    const std::vector<int> before = dead;
    SudokuPuzzle::countSolutions(dead, 6, 2);
    EXPECT_EQ(dead, before);

    // 6x6 boxes are two rows by three columns.
    std::vector<int> grid(36, 0);
    grid[0] = 4;                                                  // row 0, column 0
    EXPECT_FALSE(SudokuPuzzle::allows(grid, 6, 2, 1 * 6 + 2, 4)); // same box
    EXPECT_TRUE(SudokuPuzzle::allows(grid, 6, 2, 2 * 6 + 1, 4));  // next band
    EXPECT_TRUE(SudokuPuzzle::allows(grid, 6, 2, 1 * 6 + 3, 4));  // next stack
    std::vector<int> nine(81, 0);
    nine[0] = 4;
    EXPECT_FALSE(SudokuPuzzle::allows(nine, 9, 3, 2 * 9 + 2, 4)); // 9x9: same 3x3 box
    EXPECT_TRUE(SudokuPuzzle::allows(nine, 9, 3, 3 * 9 + 3, 4));  // 9x9: next band and stack

    // A cell or grid that does not fit the board is refused, never read past its end.
    const std::vector<int> empty;
    const struct {
        // A reference, so the entries use the vectors declared above without copying them; those
        // outlive the loop.
        const std::vector<int>& grid;
        int n;
        int boxRows;
        int index;
    } outside[] = {
        {grid, 9, 3, 2 * 9 + 2},                  // 36 cells asked for as 9x9
        {nine, 6, 2, 0},                          // 81 cells asked for as 6x6
        {grid, 6, 2, 36},                         // past the last cell
        {grid, 6, 2, -1},        {grid, 6, 4, 7}, // boxes that do not tile the board
        {grid, 6, 0, 7},         {grid, 0, 2, 0}, {empty, 6, 2, 0},
    };
    // Digit 5 occurs in none of these grids, so a false result has to come from the size and range
    // check and not from a clash.
    for (const auto& c : outside)
        EXPECT_FALSE(SudokuPuzzle::allows(c.grid, c.n, c.boxRows, c.index, 5))
            << c.n << " " << c.boxRows << " " << c.index;
}

} // namespace
} // namespace tavora::games
