/*
 * Grows or shortens a path one cell at a time from the cell numbered 1. Each step is checked
 * against the path, the walls and the number order, and the step that solves the puzzle sets
 * m_won, after which no step is accepted.
 */
#include "zip_game.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tavora::games {

ZipGame::ZipGame(ZipPuzzle puzzle) : m_puzzle(std::move(puzzle))
{
    const int start = m_puzzle.cellOf(1);
    if (start >= 0)
        m_path.push_back(start);
}

ZipGame::Step ZipGame::tryContinuePath(int cell)
{
    if (m_won || m_path.empty() || cell < 0 || cell >= n() * n())
        return Step::none;
    const int end = m_path.back();
    if (cell == end)
        return Step::none;
    // Tested before the search below, which would refuse the previous cell as already used.
    if (m_path.size() >= 2 && cell == m_path[m_path.size() - 2]) {
        m_path.pop_back();
        return Step::retracted;
    }
    if (std::find(m_path.begin(), m_path.end(), cell) != m_path.end())
        return Step::none;
    // Row and column distances must add up to 1. With n = 6, cells 5 and 6 give 1 + 5 and are
    // refused.
    if (std::abs(cell / n() - end / n()) + std::abs(cell % n() - end % n()) != 1)
        return Step::none;
    if (m_puzzle.wallBetween(end, cell))
        return Step::none;
    const int number = m_puzzle.numberAt(cell);
    if (number != 0) {
        const auto met = std::count_if(m_path.begin(), m_path.end(),
                                       [&](int c) { return m_puzzle.numberAt(c) != 0; });
        // After meeting 1 and 2, only 3 may be entered.
        if (number != met + 1)
            return Step::none;
    }
    m_path.push_back(cell);
    if (isSolved())
        m_won = true;
    return Step::extended;
}

bool ZipGame::waypointsInOrder() const
{
    int expected = 1;
    for (int cell : m_path) {
        const int number = m_puzzle.numberAt(cell);
        if (number == 0)
            continue;
        if (number != expected)
            return false;
        ++expected;
    }
    // Also false when the path stops short of the highest number.
    return expected == m_puzzle.maxNumber() + 1;
}

bool ZipGame::isSolved() const
{
    return cellsLeft() == 0 && waypointsInOrder() &&
           m_puzzle.numberAt(m_path.back()) == m_puzzle.maxNumber();
}

} // namespace tavora::games
