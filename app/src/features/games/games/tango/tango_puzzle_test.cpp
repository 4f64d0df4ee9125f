/*
 * Checks the generator against BruteTango, a second solver that builds grids from whole rows
 * instead of cell by cell and shares no rule code with TangoPuzzle. One test builds 365 daily
 * boards, twice each, and looks at givens, marks, uniqueness and the variety of solutions. The
 * other calls generateSolution and countSolutions directly.
 */
#include "tango_puzzle.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "src/features/games/model/daily_seed.h"
#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

// Builds the grid row by row from every line with three of each and no run of three, checks
// columns, givens and marks on the whole grid only. Counts up to 2.
class BruteTango {
public:
    // The givens and marks are kept by reference and must outlive this object.
    BruteTango(const TangoPuzzle::Givens& givens, const std::vector<TangoConstraint>& marks)
        : m_givens(givens), m_marks(marks)
    {
        // Bit c of the number is the value in column c, so 64 numbers cover every row of six. 19
        // gives 1 1 0 0 1 0 and passes; 7 gives 1 1 1 0 0 0 and fails on its run. 14 rows remain.
        for (int bitsOfLine = 0; bitsOfLine < 64; ++bitsOfLine) {
            std::vector<int> line(6);
            for (int c = 0; c < 6; ++c)
                line[static_cast<size_t>(c)] = (bitsOfLine >> c) & 1;
            if (lineOk(line))
                m_lines.push_back(line);
        }
    }

    static bool lineOk(const std::vector<int>& line)
    {
        int moons = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            moons += line[i];
            if (i >= 2 && line[i] == line[i - 1] && line[i] == line[i - 2])
                return false;
        }
        return moons == 3;
    }

    int count()
    {
        m_rows.clear();
        m_count = 0;
        run();
        return m_count;
    }

private:
    void run()
    {
        if (m_count >= 2)
            return;
        if (m_rows.size() == 6) {
            if (wholeGridOk())
                ++m_count;
            return;
        }
        for (const auto& line : m_lines) {
            m_rows.push_back(line);
            // Dropping a partial grid as soon as a column, given or mark fails keeps the search
            // small; 14 rows in 6 places would otherwise make about 7.5 million grids.
            if (prefixOk())
                run();
            m_rows.pop_back();
        }
    }

    // Columns, givens and marks judged on the rows placed so far.
    bool prefixOk() const
    {
        const int rows = static_cast<int>(m_rows.size());
        const auto at = [&](int r, int c) {
            return m_rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
        };
        for (int c = 0; c < 6; ++c) {
            int moons = 0;
            for (int r = 0; r < rows; ++r) {
                moons += at(r, c);
                if (r >= 2 && at(r, c) == at(r - 1, c) && at(r, c) == at(r - 2, c))
                    return false;
            }
            // Rows minus moons is the number of suns: four rows with no moon hold 4 suns and are
            // rejected before the column is complete.
            if (moons > 3 || rows - moons > 3)
                return false;
        }
        for (int cell = 0; cell < rows * 6; ++cell) {
            const auto& g = m_givens[static_cast<size_t>(cell)];
            if (g.has_value() && *g != at(cell / 6, cell % 6))
                return false;
        }
        for (const TangoConstraint& m : m_marks) {
            // A mark waits until both its rows exist, and these tests come first because at()
            // would otherwise read past m_rows. With one row placed, a mark between cells 3 and 9
            // is skipped.
            if (m.cellA / 6 < rows && m.cellB / 6 < rows &&
                (at(m.cellA / 6, m.cellA % 6) == at(m.cellB / 6, m.cellB % 6)) != m.equal)
                return false;
        }
        return true;
    }

    bool wholeGridOk() const
    {
        const auto at = [&](int cell) {
            return m_rows[static_cast<size_t>(cell / 6)][static_cast<size_t>(cell % 6)];
        };
        for (int c = 0; c < 6; ++c) {
            std::vector<int> column;
            for (int r = 0; r < 6; ++r)
                column.push_back(at(r * 6 + c));
            if (!lineOk(column))
                return false;
        }
        for (int cell = 0; cell < 36; ++cell) {
            const auto& g = m_givens[static_cast<size_t>(cell)];
            if (g.has_value() && *g != at(cell))
                return false;
        }
        for (const TangoConstraint& m : m_marks) {
            if ((at(m.cellA) == at(m.cellB)) != m.equal)
                return false;
        }
        return true;
    }

    const TangoPuzzle::Givens& m_givens;
    const std::vector<TangoConstraint>& m_marks;
    std::vector<std::vector<int>> m_lines;
    std::vector<std::vector<int>> m_rows;
    int m_count = 0;
};

TEST(TangoPuzzleTest, EveryDailyBoardOfAYearHasOneSolutionAndIsStable)
{
    std::set<std::vector<int>> solutionGrids;
    for (int day = 0; day < 365; ++day) {
        const int seed = DailySeed::seedFor(u"tango", 20802 + day);
        const TangoPuzzle a = TangoPuzzle::daily(seed);
        const TangoPuzzle b = TangoPuzzle::daily(seed);
        ASSERT_EQ(a.givens(), b.givens()) << seed;
        ASSERT_EQ(a.constraints(), b.constraints()) << seed;
        int givens = 0;
        for (const auto& g : a.givens())
            givens += g.has_value() ? 1 : 0;
        // Without a given, swapping suns and moons would yield a second filling; with one, the
        // marks can settle the rest.
        EXPECT_EQ(givens, 1) << seed;
        std::set<std::pair<int, int>> pairs;
        for (const TangoConstraint& m : a.constraints()) {
            // Checking cellA + 1 alone would also accept 5 and 6, which lie in different rows; 5 %
            // 6 is 5, so that pair fails.
            ASSERT_TRUE(m.cellB == m.cellA + 1 ? m.cellA % 6 < 5 : m.cellB == m.cellA + 6) << seed;
            ASSERT_TRUE(pairs.insert({m.cellA, m.cellB}).second) << seed;
        }
        ASSERT_EQ(BruteTango(a.givens(), a.constraints()).count(), 1) << seed;
        // A puzzle does not hand out its solution, so it is made again: daily draws the solution
        // first, and a new generator with the same seed gives the same grid.
        SeededRandom random(seed);
        solutionGrids.insert(TangoPuzzle::generateSolution(random));
    }
    // The value order comes from a high bit: days must not share one solution grid.
    EXPECT_GT(solutionGrids.size(), 300u);
}

TEST(TangoPuzzleTest, SolutionsObeyTheRulesAndTheCounterSeesTheExchange)
{
    SeededRandom random(12345);
    const std::vector<int> grid = TangoPuzzle::generateSolution(random);
    for (int r = 0; r < 6; ++r) {
        std::vector<int> row(grid.begin() + r * 6, grid.begin() + r * 6 + 6);
        EXPECT_TRUE(BruteTango::lineOk(row));
        std::vector<int> column;
        for (int k = 0; k < 6; ++k)
            column.push_back(grid[static_cast<size_t>(k * 6 + r)]);
        EXPECT_TRUE(BruteTango::lineOk(column));
    }
    std::vector<TangoConstraint> all;
    for (int i = 0; i < 36; ++i) {
        if (i % 6 < 5)
            all.push_back(
                {i, i + 1, grid[static_cast<size_t>(i)] == grid[static_cast<size_t>(i + 1)]});
        if (i < 30)
            all.push_back(
                {i, i + 6, grid[static_cast<size_t>(i)] == grid[static_cast<size_t>(i + 6)]});
    }
    TangoPuzzle::Givens none(36);
    // Every mark holds for the grid and for its swapped twin, so both count. Giving one cell then
    // picks one of them.
    EXPECT_EQ(TangoPuzzle::countSolutions(none, all), 2);
    none[17] = grid[17];
    EXPECT_EQ(TangoPuzzle::countSolutions(none, all), 1);
    // This value alone would select the swapped twin; the contradicting mark pushed next rules out
    // both.
    none[17] = 1 - grid[17];
    all.push_back({0, 1, grid[0] != grid[1]}); // contradicts the mark already there
    EXPECT_EQ(TangoPuzzle::countSolutions(none, all), 0);
    // With no givens or marks there are many fillings, and the count stops at 2.
    EXPECT_EQ(TangoPuzzle::countSolutions(TangoPuzzle::Givens(36), {}), 2);
}

} // namespace
} // namespace tavora::games
