/*
 * Builds Queens boards from a size and a seed and judges the marks made on them. A queen placement
 * is drawn first, regions are grown around its queens, and cells then change region until the
 * solver finds a single solution; when no attempt gets there, a fixed placement takes over. The
 * solver stops at two solutions, enough to tell unique from ambiguous and to hand the repair a
 * rival to break. The random steps share a generator passed by reference, so the number and order
 * of draws are part of the result: changing either changes the boards a seed gives.
 */
#include "queens_puzzle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <set>

#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

constexpr int kQueensDirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}; // up, down, left, right

bool inside(int size, int row, int col)
{
    return row >= 0 && row < size && col >= 0 && col < size;
}

// Keeps the low 31 bits, so the result lies in 0..2147483647 even for a negative value: -1 becomes
// 2147483647.
std::int64_t startState(std::int64_t value)
{
    return value & 0x7FFFFFFF;
}

// Fills the rows from row downwards by backtracking. Each call shuffles a fresh column order, also
// when a row is entered again after a dead end, so the number of draws depends on the path taken.
// On false, used and placement are back as the caller left them, ready for its next column.
bool placeRow(int size, SeededRandom& random, int row, std::vector<bool>& used,
              QueensPuzzle::Placement& placement)
{
    if (row == size)
        return true;
    std::vector<int> columns(static_cast<size_t>(size));
    std::iota(columns.begin(), columns.end(), 0);
    random.shuffle(columns);
    for (int c : columns) {
        if (used[static_cast<size_t>(c)])
            continue;
        // Only the row above matters, since queens two or more rows apart cannot touch. With the
        // previous queen in column 2, columns 1 and 3 are ruled out here, and column 2 is already
        // used.
        if (row >= 1 && std::abs(c - placement[static_cast<size_t>(row - 1)]) <= 1)
            continue;
        placement[static_cast<size_t>(row)] = c;
        used[static_cast<size_t>(c)] = true;
        if (placeRow(size, random, row + 1, used, placement))
            return true;
        used[static_cast<size_t>(c)] = false;
        placement[static_cast<size_t>(row)] = -1;
    }
    return false;
}

// Rows from the top, columns in ascending order: the order decides which second solution
// the repair sees first.
struct QueensSearch {
    int size;
    std::vector<int> regionOf;       // row * size + column
    std::vector<unsigned> columnsOf; // region * size + row: the region's columns in that row
    // Bit c is set while column c holds a queen on the current branch, and regionsUsed does the
    // same for region ids. One unsigned holds a whole row, so the side must not exceed its number
    // of bits; daily stays at 10 or below.
    unsigned columnsUsed = 0;
    unsigned regionsUsed = 0;
    QueensPuzzle::Placement current;
    std::vector<QueensPuzzle::Placement> solutions;

    // Tries each column of row, with previous as the column chosen in the row above. The limit of
    // two is tested on entry and again after each recursion, so the whole search unwinds as soon
    // as a second solution is stored.
    void run(int row, int previous)
    {
        if (solutions.size() >= 2)
            return;
        if (row == size) {
            solutions.push_back(current);
            return;
        }
        if (!everyRegionHasRoom(row, previous))
            return;
        for (int c = 0; c < size; ++c) {
            if ((columnsUsed >> c) & 1U)
                continue;
            if (row >= 1 && std::abs(c - previous) <= 1)
                continue;
            const int region = regionOf[static_cast<size_t>(row * size + c)];
            // The range test has to come before the shift, because shifting by a negative or too
            // large id is undefined. A cell with such an id can never hold a queen.
            if (region < 0 || region >= size || ((regionsUsed >> region) & 1U))
                continue;
            columnsUsed |= 1U << c;
            regionsUsed |= 1U << region;
            current[static_cast<size_t>(row)] = c;
            run(row + 1, c);
            columnsUsed &= ~(1U << c);
            regionsUsed &= ~(1U << region);
            current[static_cast<size_t>(row)] = -1;
            if (solutions.size() >= 2)
                return;
        }
    }

    // A branch where some open region has no free column left below cannot hold a solution;
    // cutting it leaves the order of the solutions found unchanged.
    bool everyRegionHasRoom(int row, int previous) const
    {
        // Masks the columns previous - 1 to previous + 1: for previous = 3, 7 << 3 is 56 and half
        // of that is 28, bits 2, 3 and 4. Shifting left before right also handles column 0, where
        // 7 >> 1 = 3 leaves columns 0 and 1.
        const unsigned touching = row >= 1 ? (7U << previous) >> 1 : 0U;
        for (int g = 0; g < size; ++g) {
            if ((regionsUsed >> g) & 1U)
                continue;
            bool room = false;
            for (int r = row; r < size && !room; ++r) {
                unsigned free = columnsOf[static_cast<size_t>(g * size + r)] & ~columnsUsed;
                // Only this row borders the queen just placed; the rows below lose nothing but the
                // used columns.
                if (r == row)
                    free &= ~touching;
                room = free != 0;
            }
            if (!room)
                return false;
        }
        return true;
    }
};

// Lists the cells marked 1 row by row, which gives conflicts its first-seen order. Rows or cells
// missing from marks count as empty, and those beyond size are ignored.
std::vector<std::pair<int, int>> queensOf(const QueensPuzzle::Grid& marks, int size)
{
    std::vector<std::pair<int, int>> queens;
    for (int r = 0; r < size && r < static_cast<int>(marks.size()); ++r) {
        const auto& line = marks[static_cast<size_t>(r)];
        for (int c = 0; c < size && c < static_cast<int>(line.size()); ++c) {
            if (line[static_cast<size_t>(c)] == 1)
                queens.emplace_back(r, c);
        }
    }
    return queens;
}

// Returns 0 outside the grid, so isWin can look around a queen on the edge without bounds tests of
// its own.
int markAt(const QueensPuzzle::Grid& marks, int row, int col)
{
    if (row < 0 || col < 0 || row >= static_cast<int>(marks.size()))
        return 0;
    const auto& line = marks[static_cast<size_t>(row)];
    return col < static_cast<int>(line.size()) ? line[static_cast<size_t>(col)] : 0;
}

} // namespace

// The backtracking in placeRow tries every column, so nullopt means that this size has no
// placement at all, as with side 3, and not that the draw was unlucky.
std::optional<QueensPuzzle::Placement> QueensPuzzle::tryPlace(int size, SeededRandom& random)
{
    std::vector<bool> used(static_cast<size_t>(size), false);
    Placement placement(static_cast<size_t>(size), -1);
    if (!placeRow(size, random, 0, used, placement))
        return std::nullopt;
    return placement;
}

// Region r starts as the cell of the queen in row r, so a region id is also the row of its queen;
// refineToUnique relies on this. Every later cell joins a region it borders, which keeps each
// region in one piece.
QueensPuzzle::Grid QueensPuzzle::growRegions(int size, const Placement& placement,
                                             SeededRandom& random)
{
    Grid regions(static_cast<size_t>(size), std::vector<int>(static_cast<size_t>(size), -1));
    for (int r = 0; r < size; ++r)
        regions[static_cast<size_t>(r)][static_cast<size_t>(placement[static_cast<size_t>(r)])] = r;
    std::vector<std::pair<int, int>> frontier;
    std::vector<int> ids;
    // One cell is filled per step, and size cells already hold queens: side 5 needs 25 - 5 = 20
    // steps.
    for (int step = 0; step < size * size - size; ++step) {
        frontier.clear();
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                if (regions[static_cast<size_t>(r)][static_cast<size_t>(c)] != -1)
                    continue;
                for (const auto& d : kQueensDirs) {
                    const int nr = r + d[0];
                    const int nc = c + d[1];
                    if (inside(size, nr, nc) &&
                        regions[static_cast<size_t>(nr)][static_cast<size_t>(nc)] != -1) {
                        frontier.emplace_back(r, c);
                        // One filled neighbour is enough. Without the break a cell would be listed
                        // once for each filled neighbour and drawn more often.
                        break;
                    }
                }
            }
        }
        if (frontier.empty())
            break;
        const auto [r, c] =
            frontier[static_cast<size_t>(random.nextInt(static_cast<int>(frontier.size())))];
        // Repeats are kept on purpose of weight: a cell with neighbours in regions 0, 0 and 3 has
        // two entries out of three for region 0.
        ids.clear();
        for (const auto& d : kQueensDirs) {
            const int nr = r + d[0];
            const int nc = c + d[1];
            if (inside(size, nr, nc) &&
                regions[static_cast<size_t>(nr)][static_cast<size_t>(nc)] != -1)
                ids.push_back(regions[static_cast<size_t>(nr)][static_cast<size_t>(nc)]);
        }
        regions[static_cast<size_t>(r)][static_cast<size_t>(c)] =
            ids[static_cast<size_t>(random.nextInt(static_cast<int>(ids.size())))];
    }
    return regions;
}

// Needs regions to be size rows of size cells, as the indexing below has no checks; countSolutions
// tests this before it calls.
std::vector<QueensPuzzle::Placement> QueensPuzzle::solve(int size, const Grid& regions)
{
    QueensSearch search;
    search.size = size;
    search.regionOf.reserve(static_cast<size_t>(size * size));
    for (const auto& line : regions)
        search.regionOf.insert(search.regionOf.end(), line.begin(), line.end());
    search.columnsOf.assign(static_cast<size_t>(size * size), 0U);
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            const int g = search.regionOf[static_cast<size_t>(r * size + c)];
            // Sets bit c for region g in row r. On side 5, a region 2 that covers columns 2 to 4
            // of row 3 gets 4 + 8 + 16 = 28 at entry 2 * 5 + 3 = 13.
            if (g >= 0 && g < size)
                search.columnsOf[static_cast<size_t>(g * size + r)] |= 1U << c;
        }
    }
    search.current.assign(static_cast<size_t>(size), -1);
    // Row 0 has no row above it, and -10 is never used as a column because both touching tests ask
    // for row >= 1 first.
    search.run(0, -10);
    return search.solutions;
}

// A map that is not size by size counts as having no solution, which keeps the indexing in solve
// within range.
int QueensPuzzle::countSolutions(int size, const Grid& regions)
{
    if (size < 1 || static_cast<int>(regions.size()) != size)
        return 0;
    for (const auto& line : regions) {
        if (static_cast<int>(line.size()) != size)
            return 0;
    }
    return static_cast<int>(solve(size, regions).size());
}

// Flood fills from the given cell and compares the cells reached with all cells of the region. An
// empty region, or a start cell outside it, gives false, so a region cannot lose its queen's cell
// unnoticed. The column comes before the row in the parameters.
bool QueensPuzzle::regionContiguous(int size, const Grid& regions, int region, int column, int row)
{
    int total = 0;
    for (const auto& line : regions)
        total += static_cast<int>(std::count(line.begin(), line.end(), region));
    if (total == 0 || !inside(size, row, column) ||
        regions[static_cast<size_t>(row)][static_cast<size_t>(column)] != region)
        return false;
    std::vector<bool> visited(static_cast<size_t>(size * size), false);
    std::vector<std::pair<int, int>> stack{{row, column}};
    visited[static_cast<size_t>(row * size + column)] = true;
    int popped = 0;
    while (!stack.empty()) {
        const auto [r, c] = stack.back();
        stack.pop_back();
        ++popped;
        for (const auto& d : kQueensDirs) {
            const int nr = r + d[0];
            const int nc = c + d[1];
            if (!inside(size, nr, nc) || visited[static_cast<size_t>(nr * size + nc)] ||
                regions[static_cast<size_t>(nr)][static_cast<size_t>(nc)] != region)
                continue;
            // Marked when pushed rather than when popped, so a cell reached from two sides is
            // counted once and popped can match total.
            visited[static_cast<size_t>(nr * size + nc)] = true;
            stack.emplace_back(nr, nc);
        }
    }
    return popped == total;
}

// Each pass finds a solution other than placement and gives one of its queen cells to a
// neighbouring region. That rival then has two queens in one region and none in another, while
// placement keeps all its cells. A move can let in new rivals, hence the loop; it may also end
// without success, so callers must count the solutions again.
void QueensPuzzle::refineToUnique(int size, Grid& regions, const Placement& placement,
                                  SeededRandom& random)
{
    for (int pass = 0; pass < kRepairPasses; ++pass) {
        const std::vector<Placement> solutions = solve(size, regions);
        if (solutions.size() < 2)
            return;
        // Only two solutions are returned, so placement may be the first, the second or, when
        // there are more, neither of them.
        const auto other = std::find_if(solutions.begin(), solutions.end(),
                                        [&](const Placement& s) { return s != placement; });
        if (other == solutions.end())
            return;
        std::vector<int> rows;
        // Only rows where the two differ may change: moving a cell that holds a queen in both
        // would break placement as well.
        for (int r = 0; r < size; ++r) {
            if ((*other)[static_cast<size_t>(r)] != placement[static_cast<size_t>(r)])
                rows.push_back(r);
        }
        random.shuffle(rows);
        bool moved = false;
        for (int r : rows) {
            const int c = (*other)[static_cast<size_t>(r)];
            int& cell = regions[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const int old = cell;
            std::vector<int> candidates;
            for (const auto& d : kQueensDirs) {
                const int nr = r + d[0];
                const int nc = c + d[1];
                if (!inside(size, nr, nc))
                    continue;
                const int id = regions[static_cast<size_t>(nr)][static_cast<size_t>(nc)];
                if (id != old &&
                    std::find(candidates.begin(), candidates.end(), id) == candidates.end())
                    candidates.push_back(id);
            }
            random.shuffle(candidates);
            for (int id : candidates) {
                cell = id;
                // The old region must stay in one piece around its own queen, found in row old at
                // column placement[old]. The gaining region needs no test, since the cell borders
                // it.
                if (regionContiguous(size, regions, old, placement[static_cast<size_t>(old)],
                                     old)) {
                    moved = true;
                    break;
                }
                cell = old;
            }
            if (moved)
                break;
        }
        // With no move made the map is unchanged, and another pass would meet the same rival and
        // the same blocked cells.
        if (!moved)
            return;
    }
}

// Side 5 gives {0, 2, 4, 1, 3}. Neighbouring rows differ by 2, except at the change from even to
// odd, where the drop from 4 or more to 1 is at least 3. Side 4 would go from 2 to 1 there and
// touch.
QueensPuzzle::Placement QueensPuzzle::fallback(int size)
{
    // Even columns then odd ones, valid from side 5; side 4 has its own.
    if (size == 4)
        return {1, 3, 0, 2};
    Placement placement;
    for (int c = 0; c < size; c += 2)
        placement.push_back(c);
    for (int c = 1; c < size; c += 2)
        placement.push_back(c);
    return placement;
}

// Single-cell regions force the queens of all rows but the last, which leaves one row and one
// column for region size - 1. With {1, 3, 0, 2} that is row 3, column 2.
QueensPuzzle::Grid QueensPuzzle::forcedRegions(int size, const Placement& placement)
{
    // The queens never touch, so the cells left over form one connected region.
    Grid regions(static_cast<size_t>(size), std::vector<int>(static_cast<size_t>(size), size - 1));
    for (int r = 0; r + 1 < size; ++r)
        regions[static_cast<size_t>(r)][static_cast<size_t>(placement[static_cast<size_t>(r)])] = r;
    return regions;
}

// Sizes out of range are clamped, so -1 gives side 4 and 12 gives side 10. Up to 40 * 12 = 480
// region maps are tried before the fallback, and the first one with a single solution wins.
QueensPuzzle QueensPuzzle::daily(int size, int seed)
{
    size = std::clamp(size, kMinSize, kMaxSize);
    // Widened before multiplying, since an int would overflow: 300000 * 7919 is 2375700000, above
    // 2147483647.
    const std::int64_t s = seed;
    for (int i = 0; i < kPlacementAttempts; ++i) {
        // Every attempt has its own generator, so its outcome does not depend on how many draws
        // earlier ones used. Seed 12345 starts its first placement at 12345 * 131 = 1617195.
        SeededRandom p(startState(s * 131 + i));
        const std::optional<Placement> placement = tryPlace(size, p);
        if (!placement)
            continue;
        for (int j = 0; j < kRegionAttempts; ++j) {
            // As j stays below 97, no two pairs of i and j share a start value under one seed. The
            // repair goes on with the same generator where the growth stopped.
            SeededRandom r(startState(s * 7919 + i * 97 + j));
            Grid regions = growRegions(size, *placement, r);
            refineToUnique(size, regions, *placement, r);
            if (solve(size, regions).size() == 1)
                return QueensPuzzle(size, std::move(regions));
        }
    }
    const Placement placement = fallback(size);
    SeededRandom f(startState(s));
    Grid regions = growRegions(size, placement, f);
    refineToUnique(size, regions, placement, f);
    if (solve(size, regions).size() == 1)
        return QueensPuzzle(size, std::move(regions));
    return QueensPuzzle(size, forcedRegions(size, placement));
}

// Compares each pair of queens once and reports both ends of a clash. A queen in several clashes
// is listed once, at the place of its first.
std::vector<int> QueensPuzzle::conflicts(const Grid& marks) const
{
    const auto queens = queensOf(marks, m_size);
    std::vector<int> result;
    const auto add = [&](int index) {
        if (std::find(result.begin(), result.end(), index) == result.end())
            result.push_back(index);
    };
    const auto regionOf = [&](int r, int c) {
        return m_regions[static_cast<size_t>(r)][static_cast<size_t>(c)];
    };
    for (size_t i = 0; i < queens.size(); ++i) {
        for (size_t j = i + 1; j < queens.size(); ++j) {
            const auto [ri, ci] = queens[i];
            const auto [rj, cj] = queens[j];
            const bool clash = ri == rj || ci == cj || regionOf(ri, ci) == regionOf(rj, cj) ||
                               (std::abs(ri - rj) <= 1 && std::abs(ci - cj) <= 1);
            if (clash) {
                add(ri * m_size + ci);
                add(rj * m_size + cj);
            }
        }
    }
    return result;
}

// Compares with no stored solution: any marks that keep the rules win. With exactly m_size queens,
// no repeated row, column or region means that each of them is filled.
bool QueensPuzzle::isWin(const Grid& marks) const
{
    const auto queens = queensOf(marks, m_size);
    if (static_cast<int>(queens.size()) != m_size)
        return false;
    std::set<int> rows;
    std::set<int> columns;
    std::set<int> regions;
    for (const auto& [r, c] : queens) {
        if (!rows.insert(r).second || !columns.insert(c).second ||
            !regions.insert(m_regions[static_cast<size_t>(r)][static_cast<size_t>(c)]).second)
            return false;
    }
    // Rows and columns are distinct by now, so within a board-sized grid only diagonal neighbours
    // can still fail.
    for (const auto& [r, c] : queens) {
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dr != 0 || dc != 0) && markAt(marks, r + dr, c + dc) == 1)
                    return false;
            }
        }
    }
    return true;
}

} // namespace tavora::games
