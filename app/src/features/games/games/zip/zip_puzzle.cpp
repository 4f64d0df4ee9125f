/*
 * Builds Zip boards from a seed and counts their solutions. daily() draws a random path through
 * every cell, spreads numbers along it, adds walls off the path until countSolutions() finds one
 * solution, then takes back the walls it can spare. The path itself is never walled, so a solution
 * always remains. Draws from the one SeededRandom happen in a fixed order, and changing that
 * order, or the order of neighbours(), changes the boards that seeds give.
 */
#include "zip_puzzle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

// Callers rely on a result from 0 up to but not including 2^30: in chooseNeighbour() a value of
// 2^30 would index one past the end of the list.
int bits(SeededRandom& random)
{
    return random.nextInt(1 << 30);
}

// Reverses path[lo..hi] in place and keeps pos its exact inverse, so that pos[path[i]] == i still
// holds for the next move. A segment of one cell is left as it is.
void reverseSegment(std::vector<int>& path, std::vector<int>& pos, int lo, int hi)
{
    while (lo < hi) {
        std::swap(path[static_cast<size_t>(lo)], path[static_cast<size_t>(hi)]);
        pos[static_cast<size_t>(path[static_cast<size_t>(lo)])] = lo;
        pos[static_cast<size_t>(path[static_cast<size_t>(hi)])] = hi;
        ++lo;
        --hi;
    }
}

int chooseNeighbour(SeededRandom& random, const std::vector<int>& list)
{
    // Scales the draw to an index: with 3 neighbours and r = 2^29 the product shifted by 30 gives
    // 1. The product can pass 2^31, hence 64 bits. The list must not be empty.
    const std::int64_t r = bits(random);
    return list[static_cast<size_t>((r * static_cast<std::int64_t>(list.size())) >> 30)];
}

// Cells as bits of one word (at most 64 cells), so a flood is a few mask operations. The
// count up to 2 does not depend on the order neighbours are tried in.
struct ZipCounter {
    int total = 0;
    int maxNumber = 0;
    std::vector<std::uint64_t> open; // per cell: neighbours not behind a wall
    std::vector<int> number;
    std::uint64_t visited = 0;
    int solutions = 0;

    // Tells whether all unvisited cells can still be reached from the end of the path. It floods
    // from the end's free neighbours and compares the number of cells reached with the number
    // left; a smaller count means some cell is cut off and the branch is dead.
    bool reachAll(int cell, int visitedCount) const
    {
        if (visitedCount == total)
            return true;
        const std::uint64_t free = ~visited;
        std::uint64_t reached = open[static_cast<size_t>(cell)] & free;
        std::uint64_t frontier = reached;
        while (frontier != 0) {
            const int b = std::countr_zero(frontier);
            // Clears the lowest set bit, the cell just taken.
            frontier &= frontier - 1;
            const std::uint64_t more = open[static_cast<size_t>(b)] & free & ~reached;
            reached |= more;
            frontier |= more;
        }
        return std::popcount(reached) == total - visitedCount;
    }

    // Extends the path by depth-first search. The caller has already marked cell in visited and
    // counted it; next is the number due. Stops at two solutions, since callers only need to tell
    // one from several.
    void dfs(int cell, int visitedCount, int next)
    {
        if (solutions >= 2)
            return;
        if (visitedCount == total) {
            if (number[static_cast<size_t>(cell)] == maxNumber && next == maxNumber + 1)
                ++solutions;
            return;
        }
        if (!reachAll(cell, visitedCount))
            return;
        std::uint64_t choices = open[static_cast<size_t>(cell)] & ~visited;
        while (choices != 0) {
            const int b = std::countr_zero(choices);
            choices &= choices - 1;
            const int nb = number[static_cast<size_t>(b)];
            // A numbered cell may be entered only when its number is due; blank cells are open at
            // any time.
            if (nb != 0 && nb != next)
                continue;
            visited |= std::uint64_t{1} << b;
            dfs(b, visitedCount + 1, nb != 0 ? next + 1 : next);
            // Undoes the mark so that the next choice starts from the same state.
            visited &= ~(std::uint64_t{1} << b);
            if (solutions > 1)
                return;
        }
    }
};

int roundHalfAway(double v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

// The smaller cell comes first, so both directions share one key. The larger cell is below size *
// size, so keys of different pairs cannot collide: for size 5, cells 8 and 13 give 8 * 25 + 13 =
// 213.
int ZipPuzzle::edgeKey(int a, int b, int size)
{
    return std::min(a, b) * size * size + std::max(a, b);
}

std::vector<int> ZipPuzzle::neighbours(int cell, int size)
{
    std::vector<int> result;
    result.reserve(4);
    const int row = cell / size;
    const int col = cell % size;
    if (row > 0)
        result.push_back(cell - size);
    if (row < size - 1)
        result.push_back(cell + size);
    if (col > 0)
        result.push_back(cell - 1);
    if (col < size - 1)
        result.push_back(cell + 1);
    return result;
}

// Starts from a snake through the rows and reshapes it by moves that each keep it a full path. A
// move links one end to a neighbour at index j and drops the link that would close a loop. On 2x2,
// path 0 1 3 2 with head 0 choosing cell 2 has j = 3; reversing indexes 0 to 2 gives 3 1 0 2. The
// size must be at least 2, since a lone cell has no neighbour to choose.
std::vector<int> ZipPuzzle::randomHamiltonian(SeededRandom& random, int size)
{
    const int length = size * size;
    std::vector<int> path;
    path.reserve(static_cast<size_t>(length));
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c)
            path.push_back(r * size + (r % 2 == 0 ? c : size - 1 - c));
    }
    std::vector<int> pos(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        pos[static_cast<size_t>(path[static_cast<size_t>(i)])] = i;
    for (int move = 0; move < 40 * length; ++move) {
        const bool head = bits(random) >= (1 << 29);
        if (head) {
            const int chosen = chooseNeighbour(random, neighbours(path.front(), size));
            const int j = pos[static_cast<size_t>(chosen)];
            // At j = 1 the chosen cell already follows the head, so there is no link to change.
            if (j != 1)
                reverseSegment(path, pos, 0, j - 1);
        } else {
            const int chosen = chooseNeighbour(random, neighbours(path.back(), size));
            const int j = pos[static_cast<size_t>(chosen)];
            if (j != length - 2)
                reverseSegment(path, pos, j + 1, length - 1);
        }
    }
    return path;
}

int ZipPuzzle::countSolutions(int size, const std::map<int, int>& numbers, int maxNumber,
                              const std::set<int>& walls)
{
    // Eight is the largest side whose cells fit the 64 bits of a mask.
    if (size < 1 || size > 8)
        return 0;
    const int total = size * size;
    ZipCounter counter;
    counter.total = total;
    counter.maxNumber = maxNumber;
    counter.number.assign(static_cast<size_t>(total), 0);
    counter.open.assign(static_cast<size_t>(total), 0);
    for (int cell = 0; cell < total; ++cell) {
        for (int b : neighbours(cell, size)) {
            if (walls.count(edgeKey(cell, b, size)) == 0)
                counter.open[static_cast<size_t>(cell)] |= std::uint64_t{1} << b;
        }
    }
    int start = -1;
    for (const auto& [cell, number] : numbers) {
        if (cell < 0 || cell >= total)
            return 0;
        counter.number[static_cast<size_t>(cell)] = number;
        if (number == 1 && start < 0)
            start = cell;
    }
    if (start < 0)
        return 0;
    counter.visited = std::uint64_t{1} << start;
    // The start is already visited, so 2 is the next number due. A second cell holding 1 could
    // never be entered, and such a board counts as 0.
    counter.dfs(start, 1, 2);
    return counter.solutions;
}

ZipPuzzle ZipPuzzle::daily(int size, int seed)
{
    size = std::clamp(size, kMinSize, kMaxSize);
    SeededRandom random(seed);
    const std::vector<int> path = randomHamiltonian(random, size);
    const int length = static_cast<int>(path.size());

    const int d = size < 7 ? 5 : 4;
    // Sides 4, 5, 6 and 7 get 4, 5, 7 and 12 numbers. The lower bound of 4 still fits the smallest
    // board, which has 4 cells.
    const int k = std::clamp(roundHalfAway(static_cast<double>(length) / d), 4, 14);
    std::set<int> positions{0, length - 1};
    for (int i = 1; i <= k - 2; ++i) {
        // Spaces the numbers evenly between the two ends: 25 cells and 5 numbers give positions 0,
        // 6, 12, 18 and 24.
        int p = roundHalfAway(static_cast<double>((length - 1) * i) / (k - 1));
        while (positions.count(p) != 0)
            p = (p + 1) % length;
        positions.insert(p);
    }
    std::map<int, int> numbers;
    int m = 1;
    // The set is walked in ascending order, so numbers rise along the path, with 1 on its first
    // cell and k on its last.
    for (int position : positions)
        numbers[path[static_cast<size_t>(position)]] = m++;

    std::set<int> pathEdges;
    for (int i = 0; i + 1 < length; ++i)
        pathEdges.insert(
            edgeKey(path[static_cast<size_t>(i)], path[static_cast<size_t>(i + 1)], size));
    std::vector<int> candidates;
    for (int c = 0; c < length; ++c) {
        for (int b : neighbours(c, size)) {
            const int key = edgeKey(c, b, size);
            // b > c takes each edge once. Edges of the path are left out, so no wall can block the
            // intended solution.
            if (b > c && pathEdges.count(key) == 0)
                candidates.push_back(key);
        }
    }
    random.shuffle(candidates);

    std::set<int> walls;
    std::vector<int> added;
    // With every candidate walled only the path's own edges are left: one solution.
    for (size_t next = 0; next < candidates.size() && countSolutions(size, numbers, k, walls) != 1;
         ++next) {
        walls.insert(candidates[next]);
        added.push_back(candidates[next]);
    }
    // One pass is enough: removing walls can only add solutions, so a wall found necessary stays
    // necessary when later ones go.
    for (int wall : added) {
        walls.erase(wall);
        if (countSolutions(size, numbers, k, walls) != 1)
            walls.insert(wall);
    }
    return ZipPuzzle(size, std::move(numbers), k, std::move(walls));
}

// The order of the cells does not matter. False says only that no wall is recorded, not that the
// cells are adjacent.
bool ZipPuzzle::wallBetween(int a, int b) const
{
    return m_walls.count(edgeKey(a, b, m_size)) != 0;
}

int ZipPuzzle::cellOf(int number) const
{
    for (const auto& [cell, n] : m_numbers) {
        if (n == number)
            return cell;
    }
    return -1;
}

int ZipPuzzle::numberAt(int cell) const
{
    const auto it = m_numbers.find(cell);
    return it == m_numbers.end() ? 0 : it->second;
}

} // namespace tavora::games
