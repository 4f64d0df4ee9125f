/*
 * Tests QueensPuzzle with a second solver and a connectivity check written here, so that the
 * search under test does not vouch for itself. Daily boards for 365 days at three sides must be
 * repeatable, connected and uniquely solvable, and one board is pinned cell by cell. The remaining
 * tests cover clamped sizes, the last resort layout, and the judging of marks, which are written
 * as strings and turned into grids.
 */
#include "queens_puzzle.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "src/features/games/model/daily_seed.h"
#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

using Grid = QueensPuzzle::Grid;

// Picks one cell per region, smallest regions first, and keeps a table of blocked cells
// (same row, same column, touching); a region with no open cell left ends the branch.
// Counts up to 2.
int bruteQueens(const Grid& regions)
{
    const int n = static_cast<int>(regions.size());
    std::vector<std::vector<int>> cellsOf(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const int id = regions[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // Such an id has no slot in cellsOf, so the whole map counts as having no solution.
            if (id < 0 || id >= n)
                return 0;
            cellsOf[static_cast<size_t>(id)].push_back(r * n + c);
        }
    }
    // From here on an index in cellsOf is no longer a region id; the search needs only the cells
    // of each region.
    std::sort(cellsOf.begin(), cellsOf.end(),
              [](const auto& a, const auto& b) { return a.size() < b.size(); });
    int count = 0;
    // A lambda cannot name itself, so it receives itself as self in order to recurse.
    const auto go = [&](auto&& self, size_t region, const std::vector<bool>& blocked) -> void {
        if (count >= 2)
            return;
        if (region == cellsOf.size()) {
            ++count;
            return;
        }
        // all_of is true for an empty list, so a region without cells ends the search at once and
        // the count stays 0.
        for (size_t later = region; later < cellsOf.size(); ++later) {
            const auto& cells = cellsOf[later];
            if (std::all_of(cells.begin(), cells.end(),
                            [&](int cell) { return blocked[static_cast<size_t>(cell)]; }))
                return;
        }
        for (int cell : cellsOf[region]) {
            if (blocked[static_cast<size_t>(cell)])
                continue;
            // Each branch blocks cells in its own copy, so nothing has to be undone before the
            // next cell is tried.
            std::vector<bool> next = blocked;
            for (int other = 0; other < n * n; ++other) {
                // With n = 5, cell 7 is row 1, column 2 and cell 13 is row 2, column 3: both
                // differences are 1, so they touch and 13 is blocked.
                const int dr = std::abs(other / n - cell / n);
                const int dc = std::abs(other % n - cell % n);
                if (dr == 0 || dc == 0 || (dr <= 1 && dc <= 1))
                    next[static_cast<size_t>(other)] = true;
            }
            self(self, region + 1, next);
        }
    };
    go(go, 0, std::vector<bool>(static_cast<size_t>(n * n), false));
    return count;
}

// Flood fills each id from 0 to n - 1 and compares the cells reached with all its cells. An id
// with no cells fails too, so true also means that every region exists.
bool regionsConnected(const Grid& regions)
{
    const int n = static_cast<int>(regions.size());
    for (int id = 0; id < n; ++id) {
        std::vector<std::pair<int, int>> cells;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                if (regions[static_cast<size_t>(r)][static_cast<size_t>(c)] == id)
                    cells.emplace_back(r, c);
        if (cells.empty())
            return false;
        std::set<std::pair<int, int>> seen{cells.front()};
        std::vector<std::pair<int, int>> todo{cells.front()};
        while (!todo.empty()) {
            const auto [r, c] = todo.back();
            todo.pop_back();
            for (const auto& [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nr = r + dr;
                const int nc = c + dc;
                // The insert stands last, so a cell enters seen only when it is on the board and
                // in the region; second is false for one already seen.
                if (nr >= 0 && nr < n && nc >= 0 && nc < n &&
                    regions[static_cast<size_t>(nr)][static_cast<size_t>(nc)] == id &&
                    seen.insert({nr, nc}).second)
                    todo.emplace_back(nr, nc);
            }
        }
        if (seen.size() != cells.size())
            return false;
    }
    return true;
}

// Q becomes 1, x becomes 2 and any other character 0, so "x.Q" gives {2, 0, 1}.
Grid marksFrom(std::initializer_list<const char*> rows)
{
    Grid marks;
    for (const char* row : rows) {
        std::vector<int> line;
        for (const char* p = row; *p != 0; ++p)
            line.push_back(*p == 'Q' ? 1 : *p == 'x' ? 2 : 0);
        marks.push_back(line);
    }
    return marks;
}

TEST(QueensPuzzleTest, EveryDailyBoardOfAYearHasOneSolutionAndIsStable)
{
    struct Difficulty {
        const char16_t* key;
        int size;
    };
    for (const auto [key, size] : {Difficulty{u"queens_easy", 5}, Difficulty{u"queens_medium", 7},
                                   Difficulty{u"queens_hard", 9}}) {
        // Three sides over 365 days make 1095 boards, each built twice to compare the region maps.
        // ASSERT ends the test at the first bad board, and the size or seed printed with it helps
        // to build that board again.
        for (int day = 0; day < 365; ++day) {
            const int seed = DailySeed::seedFor(key, 20802 + day);
            const QueensPuzzle a = QueensPuzzle::daily(size, seed);
            ASSERT_EQ(a.regions(), QueensPuzzle::daily(size, seed).regions()) << seed;
            ASSERT_EQ(a.size(), size);
            ASSERT_TRUE(regionsConnected(a.regions())) << size << " " << seed;
            ASSERT_EQ(bruteQueens(a.regions()), 1) << size << " " << seed;
        }
    }
}

// Pins one seed to exact values. A failure here means that the draws or their order have changed,
// and with them the boards of other seeds as well.
TEST(QueensPuzzleTest, WorkedExampleIsReproducedBitForBit)
{
    // The product 1617195 is below the mask and already odd, so neither operation alters it, and
    // this matches the start value of the first placement attempt in daily.
    SeededRandom p(((12345LL * 131 + 0) & 0x7FFFFFFF) | 1);
    EXPECT_EQ(QueensPuzzle::tryPlace(5, p), (QueensPuzzle::Placement{2, 0, 3, 1, 4}));
    const QueensPuzzle puzzle = QueensPuzzle::daily(5, 12345);
    std::vector<std::string> rows;
    for (const auto& line : puzzle.regions()) {
        std::string text;
        for (int id : line)
            text += static_cast<char>('0' + id);
        rows.push_back(text);
    }
    // Row r of the placement {2, 0, 3, 1, 4} falls in region r: row 0, column 2 is 0, row 1,
    // column 0 is 1, and so on to 4 in the last corner.
    EXPECT_EQ(rows, (std::vector<std::string>{"10000", "10000", "10222", "33222", "33324"}));
    EXPECT_EQ(QueensPuzzle::solve(5, puzzle.regions()),
              (std::vector<QueensPuzzle::Placement>{{2, 0, 3, 1, 4}}));
}

TEST(QueensPuzzleTest, SidesWithoutASolutionAreGuardedAndTheLastResortIsUnique)
{
    // Values from -1 to 3 are raised to 4 and 12 is lowered to 10, while 4 passes unchanged.
    for (const int size : {-1, 0, 1, 2, 3, 4, 12}) {
        const QueensPuzzle puzzle = QueensPuzzle::daily(size, 99);
        EXPECT_GE(puzzle.size(), QueensPuzzle::kMinSize);
        EXPECT_LE(puzzle.size(), QueensPuzzle::kMaxSize);
        EXPECT_EQ(bruteQueens(puzzle.regions()), 1) << size;
    }
    // Calls the fallback steps directly, because daily reaches them only after its other attempts
    // have failed.
    for (int size = QueensPuzzle::kMinSize; size <= QueensPuzzle::kMaxSize; ++size) {
        const QueensPuzzle::Placement placement = QueensPuzzle::fallback(size);
        const Grid forced = QueensPuzzle::forcedRegions(size, placement);
        EXPECT_TRUE(regionsConnected(forced)) << size;
        EXPECT_EQ(QueensPuzzle::solve(size, forced),
                  std::vector<QueensPuzzle::Placement>{placement})
            << size;
    }
    // A map with two solutions counts 2, never more.
    const Grid columns{{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    // Regions equal to columns add no rule of their own, and side 4 has just two placements, {1,
    // 3, 0, 2} and {2, 0, 3, 1}.
    EXPECT_EQ(QueensPuzzle::countSolutions(4, columns), 2);
}

TEST(QueensPuzzleTest, ClashesAndWins)
{
    const QueensPuzzle puzzle = QueensPuzzle::daily(5, 12345);
    // Regions: 10000 / 10000 / 10222 / 33222 / 33324.
    struct Case {
        const char* what;
        Grid marks;
        std::vector<int> conflicts;
        bool win;
    };
    // Conflicts are row * 5 + column. In "six queens" the extra queen at row 1, column 4 is cell
    // 9: it shares region 0 with cell 2, the row with 5 and column 4 with 24, and touches 13.
    // Pairs are met in board order, so 2 and 9 come first, then 5, 13 and 24; the queen at cell 16
    // clashes with none.
    const Case cases[] = {
        {"empty", marksFrom({".....", ".....", ".....", ".....", "....."}), {}, false},
        {"one queen", marksFrom({"..Q..", ".....", ".....", ".....", "....."}), {}, false},
        {"diagonal neighbours",
         marksFrom({"..Q..", "...Q.", ".....", ".....", "....."}),
         {2, 8},
         false},
        {"same row", marksFrom({"Q...Q", ".....", ".....", ".....", "....."}), {0, 4}, false},
        {"same column", marksFrom({".Q...", ".....", ".Q...", ".....", "....."}), {1, 11}, false},
        {"same region", marksFrom({"..Q..", "....Q", ".....", ".....", "....."}), {2, 9}, false},
        {"knight's move", marksFrom({"Q....", "..Q..", ".....", ".....", "....."}), {}, false},
        {"solution", marksFrom({"..Q..", "Q....", "...Q.", ".Q...", "....Q"}), {}, true},
        {"solution with crosses",
         marksFrom({"xxQxx", "Q....", "...Qx", ".Q...", "x...Q"}),
         {},
         true},
        {"four of five", marksFrom({"..Q..", "Q....", "...Q.", ".Q...", "....."}), {}, false},
        {"six queens",
         marksFrom({"..Q..", "Q...Q", "...Q.", ".Q...", "....Q"}),
         {2, 9, 5, 13, 24},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(puzzle.conflicts(c.marks), c.conflicts) << c.what;
        EXPECT_EQ(puzzle.isWin(c.marks), c.win) << c.what;
    }
}

} // namespace
} // namespace tavora::games
