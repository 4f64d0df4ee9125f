#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace tavora::games {

class SeededRandom;

// A Queens board built from a size and one seed: n coloured regions such that exactly one
// way exists to place one queen per row, column and region with no two queens touching.
// The same size and seed give the same regions on every device.
class QueensPuzzle {
public:
    using Grid = std::vector<std::vector<int>>; // [row][column]
    using Placement = std::vector<int>;         // the column of each row's queen

    // Boards of side 2 and 3 have no solution at all: sides are kept within kMinSize..kMaxSize.
    static constexpr int kMinSize = 4;
    static constexpr int kMaxSize = 10;
    static constexpr int kPlacementAttempts = 40;
    static constexpr int kRegionAttempts = 12;
    static constexpr int kRepairPasses = 300;

    static QueensPuzzle daily(int size, int seed);
    // A square region map as given.
    static QueensPuzzle fromRegions(Grid regions)
    {
        const int size = static_cast<int>(regions.size());
        return QueensPuzzle(size, std::move(regions));
    }

    // Solutions of a region map: 0, 1, or 2 for two or more.
    static int countSolutions(int size, const Grid& regions);

    int size() const { return m_size; }
    const Grid& regions() const { return m_regions; }

    // Cell values of a marks grid: 0 empty, 1 queen, 2 cross. Only queens count.
    // Every queen that clashes with another one, as row * n + column, in first-seen order.
    std::vector<int> conflicts(const Grid& marks) const;
    bool isWin(const Grid& marks) const;

    // The steps of `daily`, open for the tests.
    static std::optional<Placement> tryPlace(int size, SeededRandom& random);
    static Grid growRegions(int size, const Placement& placement, SeededRandom& random);
    static void refineToUnique(int size, Grid& regions, const Placement& placement,
                               SeededRandom& random);
    static std::vector<Placement> solve(int size, const Grid& regions);
    static bool regionContiguous(int size, const Grid& regions, int region, int column, int row);
    static Placement fallback(int size);
    // The last resort: every queen but the last alone in its region, so the placement is
    // the only solution.
    static Grid forcedRegions(int size, const Placement& placement);

private:
    QueensPuzzle(int size, Grid regions) : m_size(size), m_regions(std::move(regions)) {}

    int m_size;
    Grid m_regions;
};

} // namespace tavora::games
