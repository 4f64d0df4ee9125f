/*
 * Builds a board from a seed: a random full grid is made first, marks and givens are taken from it
 * until one filling is left, and then those not needed are removed. tangoPlace and TangoCounter
 * both fill cells in index order and share tangoFits; the first stops at one grid, the second
 * counts up to two. All random choices come from one generator, so changing the order or number of
 * draws changes the board a seed gives.
 */
#include "tango_puzzle.h"

#include <array>
#include <cstddef>
#include <numeric>

#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

constexpr int kTangoN = TangoPuzzle::kSize;
constexpr int kTangoCells = TangoPuzzle::kCells;

// The four rules a value must pass in a grid filled in index order up to cell a.
bool tangoFits(const std::array<int, kTangoCells>& grid, int a, int v)
{
    const int row = a / kTangoN;
    const int col = a % kTangoN;
    // Looking back is enough, as later cells are not placed yet; a run is caught when its third
    // cell is tried.
    if (col >= 2 && grid[static_cast<size_t>(a - 1)] == v && grid[static_cast<size_t>(a - 2)] == v)
        return false;
    if (row >= 2 && grid[static_cast<size_t>(a - kTangoN)] == v &&
        grid[static_cast<size_t>(a - 2 * kTangoN)] == v)
        return false;
    int inRow = 0;
    for (int c = 0; c < col; ++c)
        inRow += grid[static_cast<size_t>(row * kTangoN + c)] == v ? 1 : 0;
    // With at most three of each value in six cells, a full row holds exactly three of each; the
    // column count below works the same way.
    if (inRow >= 3)
        return false;
    int inCol = 0;
    for (int r = 0; r < row; ++r)
        inCol += grid[static_cast<size_t>(r * kTangoN + col)] == v ? 1 : 0;
    return inCol < 3;
}

bool tangoPlace(std::array<int, kTangoCells>& grid, SeededRandom& random, int a)
{
    if (a == kTangoCells)
        return true;
    // Bit 29 of a 30-bit draw: one advance, as the lowest bit would be, but not alternating.
    const int r = (random.nextInt(1 << 30) >> 29) & 1;
    // r decides which value is tried first, not which is allowed: 1 gives moon, then sun. The
    // other is still tried when the first leads to a dead end.
    const int order[2] = {r != 0 ? 1 : 0, r != 0 ? 0 : 1};
    for (int v : order) {
        if (!tangoFits(grid, a, v))
            continue;
        grid[static_cast<size_t>(a)] = v;
        if (tangoPlace(grid, random, a + 1))
            return true;
        grid[static_cast<size_t>(a)] = -1;
    }
    return false;
}

// Counts fillings by backtracking over the cells and stops at two, which is enough to tell a
// unique filling from several. It refers to the caller's givens, which must outlive it.
struct TangoCounter {
    const TangoPuzzle::Givens& givens;
    // Marks filed under their cellB, the later of the two cells, so that cellA already has its
    // value when solve reaches them.
    std::array<std::vector<TangoConstraint>, kTangoCells> endingAt;
    std::array<int, kTangoCells> grid{};
    int count = 0;

    void solve(int b)
    {
        if (count >= 2)
            return;
        if (b == kTangoCells) {
            ++count;
            return;
        }
        const auto& given = givens[static_cast<size_t>(b)];
        int values[2] = {0, 1};
        int valueCount = 2;
        // A given leaves one value to try, but that value still has to pass the rules and marks,
        // so contradictory givens count as 0 fillings.
        if (given.has_value()) {
            values[0] = *given;
            valueCount = 1;
        }
        for (int k = 0; k < valueCount; ++k) {
            const int v = values[k];
            if (!tangoFits(grid, b, v))
                continue;
            bool broken = false;
            for (const TangoConstraint& mark : endingAt[static_cast<size_t>(b)]) {
                const int other = grid[static_cast<size_t>(mark.cellA)];
                if ((mark.equal && other != v) || (!mark.equal && other == v)) {
                    broken = true;
                    break;
                }
            }
            if (broken)
                continue;
            grid[static_cast<size_t>(b)] = v;
            solve(b + 1);
            grid[static_cast<size_t>(b)] = -1;
            if (count > 1)
                break;
        }
    }
};

} // namespace

std::vector<int> TangoPuzzle::generateSolution(SeededRandom& random)
{
    std::array<int, kTangoCells> grid;
    grid.fill(-1);
    tangoPlace(grid, random, 0);
    return {grid.begin(), grid.end()};
}

int TangoPuzzle::countSolutions(const Givens& givens, const std::vector<TangoConstraint>& marks)
{
    if (givens.size() != static_cast<size_t>(kTangoCells))
        return 0;
    TangoCounter counter{givens, {}, {}, 0};
    for (const TangoConstraint& mark : marks) {
        // Only marks between neighbours in index order can be judged when cellB is placed.
        if (mark.cellA < 0 || mark.cellB >= kTangoCells || mark.cellA >= mark.cellB)
            continue;
        counter.endingAt[static_cast<size_t>(mark.cellB)].push_back(mark);
    }
    counter.grid.fill(-1);
    counter.solve(0);
    return counter.count;
}

TangoPuzzle TangoPuzzle::daily(int seed)
{
    SeededRandom random(seed);
    const std::vector<int> solution = generateSolution(random);

    std::vector<TangoConstraint> candidates;
    // Five pairs in each of six rows and in each of six columns: 30 + 30 = 60.
    candidates.reserve(60);
    for (int row = 0; row < kTangoN; ++row) {
        for (int col = 0; col < kTangoN; ++col) {
            const int i = row * kTangoN + col;
            const auto at = [&](int cell) { return solution[static_cast<size_t>(cell)]; };
            if (col < kTangoN - 1)
                candidates.push_back({i, i + 1, at(i) == at(i + 1)});
            if (row < kTangoN - 1)
                candidates.push_back({i, i + kTangoN, at(i) == at(i + kTangoN)});
        }
    }
    random.shuffle(candidates);
    std::vector<int> cellOrder(static_cast<size_t>(kTangoCells));
    std::iota(cellOrder.begin(), cellOrder.end(), 0);
    random.shuffle(cellOrder);

    std::vector<TangoConstraint> chosen;
    Givens givens(static_cast<size_t>(kTangoCells));
    size_t k = 0;
    size_t g = 0;
    // Ends at the latest with every mark and every cell given, which leaves one filling.
    while (countSolutions(givens, chosen) != 1) {
        // Swapping all suns and moons keeps the rules and the marks intact, so marks alone leave
        // at least two fillings. All 60 are therefore taken before the first given, and that one
        // given then settles every cell, since the marks link the whole grid.
        if (k < candidates.size()) {
            chosen.push_back(candidates[k++]);
        } else if (g < cellOrder.size()) {
            const int cell = cellOrder[g++];
            givens[static_cast<size_t>(cell)] = solution[static_cast<size_t>(cell)];
        } else {
            break;
        }
    }
    for (int cell : cellOrder) {
        auto& given = givens[static_cast<size_t>(cell)];
        if (!given.has_value())
            continue;
        const std::optional<int> kept = given;
        given.reset();
        if (countSolutions(givens, chosen) != 1)
            given = kept;
    }
    // Going from the back keeps the indices still to be visited valid after an erase. One pass is
    // enough: dropping marks can only add fillings, so a mark found necessary stays necessary.
    for (auto l = static_cast<std::ptrdiff_t>(chosen.size()) - 1; l >= 0; --l) {
        const TangoConstraint mark = chosen[static_cast<size_t>(l)];
        chosen.erase(chosen.begin() + l);
        if (countSolutions(givens, chosen) != 1)
            chosen.insert(chosen.begin() + l, mark);
    }
    return TangoPuzzle(std::move(givens), std::move(chosen));
}

} // namespace tavora::games
