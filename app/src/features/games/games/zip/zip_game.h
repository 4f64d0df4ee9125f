#pragma once

#include <vector>

#include "zip_puzzle.h"

namespace tavora::games {

// One Zip board being played: the path drawn from the cell of 1.
class ZipGame {
public:
    enum class Step { none, retracted, extended };

    explicit ZipGame(ZipPuzzle puzzle);

    const ZipPuzzle& puzzle() const { return m_puzzle; }
    int n() const { return m_puzzle.size(); }
    const std::vector<int>& path() const { return m_path; }
    int cellsLeft() const { return n() * n() - static_cast<int>(m_path.size()); }
    bool won() const { return m_won; }

    // Onto a free neighbour of the end extends the path (numbers only in turn, never through
    // a wall); onto the cell before the end takes the end back.
    Step tryContinuePath(int cell);
    // Every number met along the path in order from 1, so far.
    bool waypointsInOrder() const;
    // Every cell, the numbers in order, and the last cell holding the highest number.
    bool isSolved() const;

private:
    ZipPuzzle m_puzzle;
    std::vector<int> m_path;
    bool m_won = false;
};

} // namespace tavora::games
