/*
 * Checks the generator and its solution counter against a second, simpler solver. BruteZip builds
 * its own neighbour tables and walks paths cell by cell, using ZipPuzzle only to read the board,
 * so a mistake in the bit masks of countSolutions() would not be repeated here. The tests cover a
 * long run of daily seeds, boards pinned to exact values, and small hand-made boards where the
 * answer can be worked out on paper.
 */
#include "zip_puzzle.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "src/features/games/model/daily_seed.h"
#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

// Walks every self-avoiding path from the cell of 1 through open edges, with its own rule
// check at the end; cut only where a number comes out of turn or a cell is cut off. Counts
// up to 2. The board is read into plain tables once: the walk visits millions of cells.
class BruteZip {
public:
    explicit BruteZip(const ZipPuzzle& puzzle)
        : m_n(puzzle.size()), m_max(puzzle.maxNumber()), m_start(puzzle.cellOf(1))
    {
        const int total = m_n * m_n;
        m_open.resize(static_cast<size_t>(total));
        m_number.resize(static_cast<size_t>(total));
        for (int cell = 0; cell < total; ++cell) {
            m_number[static_cast<size_t>(cell)] = puzzle.numberAt(cell);
            const int r = cell / m_n;
            const int c = cell % m_n;
            // Neighbours are worked out here rather than taken from ZipPuzzle::neighbours(), which
            // keeps the check independent of it.
            const int candidates[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& rc : candidates) {
                if (rc[0] < 0 || rc[0] >= m_n || rc[1] < 0 || rc[1] >= m_n)
                    continue;
                const int b = rc[0] * m_n + rc[1];
                if (!puzzle.wallBetween(cell, b))
                    m_open[static_cast<size_t>(cell)].push_back(b);
            }
        }
    }

    // Resets the path, the marks and the count before each walk, so it can be called again. A
    // board without a 1 has no solution.
    int count()
    {
        if (m_start < 0)
            return 0;
        m_path = {m_start};
        m_on.assign(static_cast<size_t>(m_n * m_n), 0);
        m_on[static_cast<size_t>(m_start)] = 1;
        m_count = 0;
        run(2);
        return m_count;
    }

private:
    // A free cell with no free neighbour and not next to the end can never be visited.
    bool stranded() const
    {
        for (int cell = 0; cell < m_n * m_n; ++cell) {
            if (m_on[static_cast<size_t>(cell)])
                continue;
            bool reachable = false;
            // The end of the path is itself marked as used, so it has to be allowed by name: a
            // free cell beside it can still be the next step.
            for (int b : m_open[static_cast<size_t>(cell)])
                reachable = reachable || !m_on[static_cast<size_t>(b)] || b == m_path.back();
            if (!reachable)
                return true;
        }
        return false;
    }

    // next is the number due. Each step is undone after the recursive call, so m_path and m_on are
    // the same for every neighbour tried.
    void run(int next)
    {
        if (m_count >= 2)
            return;
        if (static_cast<int>(m_path.size()) == m_n * m_n) {
            // A full path counts only if it met all the numbers and stops on the highest.
            if (next == m_max + 1 && m_number[static_cast<size_t>(m_path.back())] == m_max)
                ++m_count;
            return;
        }
        if (stranded())
            return;
        for (int b : m_open[static_cast<size_t>(m_path.back())]) {
            const int number = m_number[static_cast<size_t>(b)];
            if (m_on[static_cast<size_t>(b)] || (number != 0 && number != next))
                continue;
            m_on[static_cast<size_t>(b)] = 1;
            m_path.push_back(b);
            run(number != 0 ? next + 1 : next);
            m_path.pop_back();
            m_on[static_cast<size_t>(b)] = 0;
        }
    }

    int m_n;
    int m_max;
    int m_start;
    std::vector<std::vector<int>> m_open;
    std::vector<int> m_number;
    std::vector<int> m_path;
    std::vector<char> m_on;
    int m_count = 0;
};

TEST(ZipPuzzleTest, EveryDailyBoardOfAYearHasOneSolutionAndIsStable)
{
    struct Difficulty {
        const char16_t* key;
        int size;
    };
    // The same keys and sizes that ZipPage uses for its three levels.
    for (const auto [key, size] :
         {Difficulty{u"zip_easy", 4}, Difficulty{u"zip_medium", 5}, Difficulty{u"zip_hard", 6}}) {
        for (int day = 0; day < 365; ++day) {
            const int seed = DailySeed::seedFor(key, 20802 + day);
            const ZipPuzzle a = ZipPuzzle::daily(size, seed);
            const ZipPuzzle b = ZipPuzzle::daily(size, seed);
            // Building twice from one seed must give the same board, as a restart relies on it.
            ASSERT_EQ(a.numbers(), b.numbers()) << seed;
            ASSERT_EQ(a.walls(), b.walls()) << seed;
            ASSERT_EQ(static_cast<int>(a.numbers().size()), a.maxNumber());
            ASSERT_EQ(BruteZip(a).count(), 1) << size << " " << seed;
            // Every wall is needed: without it a second path exists.
            for (int wall : a.walls()) {
                std::set<int> fewer = a.walls();
                fewer.erase(wall);
                // The expected 2 stands for two or more, because the counter stops there. The
                // intended path stays open, so at least one other must have appeared.
                ASSERT_EQ(ZipPuzzle::countSolutions(size, a.numbers(), a.maxNumber(), fewer), 2)
                    << seed;
            }
        }
    }
}

// Pins exact output for one seed. A change to the order of draws, the order of neighbours, the
// rounding or the shuffle shows up here even if the new boards are still valid.
TEST(ZipPuzzleTest, WorkedExamplesAreReproducedBitForBit)
{
    SeededRandom random(12345);
    EXPECT_EQ(ZipPuzzle::randomHamiltonian(random, 5),
              (std::vector<int>{16, 17, 12, 7,  8,  9,  4,  3,  2,  1,  0,  5, 6,
                                11, 10, 15, 20, 21, 22, 23, 24, 19, 14, 13, 18}));
    const ZipPuzzle five = ZipPuzzle::daily(5, 12345);
    // These are the path cells above at positions 0, 6, 12, 18 and 24.
    EXPECT_EQ(five.numbers(), (std::map<int, int>{{16, 1}, {4, 2}, {6, 3}, {22, 4}, {18, 5}}));
    EXPECT_EQ(five.walls(),
              (std::set<int>{ZipPuzzle::edgeKey(5, 10, 5), ZipPuzzle::edgeKey(8, 13, 5),
                             ZipPuzzle::edgeKey(12, 13, 5)}));
    EXPECT_TRUE(five.wallBetween(13, 8));
    EXPECT_TRUE(five.wallBetween(8, 13));
    EXPECT_EQ(five.cellOf(1), 16);

    const ZipPuzzle four = ZipPuzzle::daily(4, 12345);
    EXPECT_EQ(four.numbers(), (std::map<int, int>{{10, 1}, {4, 2}, {15, 3}, {6, 4}}));
    // Here the numbers alone allow one solution, so no wall is added.
    EXPECT_TRUE(four.walls().empty());
}

TEST(ZipPuzzleTest, SmallSidesAreGuardedAndCountingFollowsTheRules)
{
    // -3, 0 and 1 are raised to a side of 2, and 9 is lowered to 7.
    for (const int size : {-3, 0, 1, 2, 3, 9}) {
        const ZipPuzzle puzzle = ZipPuzzle::daily(size, 5);
        EXPECT_GE(puzzle.size(), ZipPuzzle::kMinSize);
        EXPECT_LE(puzzle.size(), ZipPuzzle::kMaxSize);
        EXPECT_EQ(BruteZip(puzzle).count(), 1) << size;
    }
    // 2x2, path 0 1 3 2: ending anywhere but the highest number is no solution.
    EXPECT_EQ(ZipPuzzle::countSolutions(2, {{0, 1}, {2, 2}}, 2, {}), 1); // 0 1 3 2
    // Cells 0 and 3 are diagonal. A path over all four cells of a 2x2 board ends beside its start,
    // so it cannot end on 3.
    EXPECT_EQ(ZipPuzzle::countSolutions(2, {{0, 1}, {3, 2}}, 2, {}), 0);
    // The highest number is also the start, and a path of four cells cannot end where it began.
    EXPECT_EQ(ZipPuzzle::countSolutions(2, {{0, 1}}, 1, {}), 0);
    // The walk starts on cell 3, which holds the 1, and would have to end on the diagonal cell 0.
    EXPECT_EQ(ZipPuzzle::countSolutions(2, {{0, 2}, {3, 1}}, 2, {}), 0) << "no 1 at the start";
    EXPECT_EQ(ZipPuzzle::countSolutions(2, {{1, 2}}, 2, {}), 0) << "no 1";
    // Corner to corner on 3x3 can be filled by rows, 0 1 2 5 4 3 6 7 8, or by columns, 0 3 6 7 4 1
    // 2 5 8.
    EXPECT_EQ(ZipPuzzle::countSolutions(3, {{0, 1}, {8, 2}}, 2, {}), 2);
}

} // namespace
} // namespace tavora::games
