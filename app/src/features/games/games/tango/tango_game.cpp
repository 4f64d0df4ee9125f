/*
 * Keeps one play of a puzzle: tap, undo and clear change the board, hasConflict judges a single
 * cell of an unfinished board, and checkSolved judges the full one. The puzzle stays untouched and
 * supplies the givens, which tap and clear leave alone. A tap that completes a valid board sets
 * m_won, and from then on tap, undo and clear do nothing, so a new round needs a new object.
 */
#include "tango_game.h"

#include <cstddef>
#include <utility>

namespace tavora::games {
namespace {

constexpr int kSide = TangoPuzzle::kSize;

} // namespace

TangoGame::TangoGame(TangoPuzzle puzzle) : m_puzzle(std::move(puzzle))
{
    m_board.reserve(static_cast<size_t>(TangoPuzzle::kCells));
    for (const auto& given : m_puzzle.givens())
        m_board.push_back(given.value_or(-1));
}

bool TangoGame::tap(int index)
{
    if (m_won || index < 0 || index >= TangoPuzzle::kCells || isGiven(index))
        return false;
    // The copy is taken after the refusals and before the change, so each entry is the board
    // before one accepted tap, and a refused tap adds no undo step.
    m_history.push_back(m_board);
    int& cell = m_board[static_cast<size_t>(index)];
    cell = cell == -1 ? 0 : cell == 0 ? 1 : -1;
    if (checkSolved())
        m_won = true;
    return true;
}

void TangoGame::undo()
{
    if (m_won || m_history.empty())
        return;
    m_board = std::move(m_history.back());
    m_history.pop_back();
}

void TangoGame::clear()
{
    if (m_won)
        return;
    for (int i = 0; i < TangoPuzzle::kCells; ++i) {
        if (!isGiven(i))
            m_board[static_cast<size_t>(i)] = -1;
    }
    // Older boards would bring the cleared values back through undo.
    m_history.clear();
}

bool TangoGame::hasConflict(int index) const
{
    const int v = value(index);
    if (v < 0)
        return false;
    const int row = index / kSide;
    const int col = index % kSide;
    const auto at = [&](int r, int c) { return value(r * kSide + c); };
    int inRow = 0;
    int inCol = 0;
    for (int k = 0; k < kSide; ++k) {
        // The cell counts itself, so the limit of 3 is passed when a fourth equal value appears,
        // and all four cells then report a clash.
        inRow += at(row, k) == v ? 1 : 0;
        inCol += at(k, col) == v ? 1 : 0;
    }
    if (inRow > kSide / 2 || inCol > kSide / 2)
        return true;
    // Every run of three equal values through this cell, along the row and the column.
    for (int start = -2; start <= 0; ++start) {
        // c0 is the left end of a window of three that contains this cell. For column 1 the
        // windows start at -1, 0 and 1, and the first is skipped as off the board.
        const int c0 = col + start;
        if (c0 >= 0 && c0 + 2 < kSide && at(row, c0) == v && at(row, c0 + 1) == v &&
            at(row, c0 + 2) == v)
            return true;
        const int r0 = row + start;
        if (r0 >= 0 && r0 + 2 < kSide && at(r0, col) == v && at(r0 + 1, col) == v &&
            at(r0 + 2, col) == v)
            return true;
    }
    for (const TangoConstraint& mark : m_puzzle.constraints()) {
        if (mark.cellA != index && mark.cellB != index)
            continue;
        const int other = value(mark.cellA == index ? mark.cellB : mark.cellA);
        // An empty partner cannot break a mark yet.
        if (other >= 0 && (other == v) != mark.equal)
            return true;
    }
    return false;
}

bool TangoGame::checkSolved() const
{
    for (int v : m_board) {
        if (v < 0)
            return false;
    }
    for (int line = 0; line < kSide; ++line) {
        // Counting suns is enough: the board is full here, so three suns leave three moons.
        int rowSuns = 0;
        int colSuns = 0;
        for (int k = 0; k < kSide; ++k) {
            const int r = value(line * kSide + k);
            const int c = value(k * kSide + line);
            rowSuns += r == 0 ? 1 : 0;
            colSuns += c == 0 ? 1 : 0;
            if (k >= 2 && r == value(line * kSide + k - 1) && r == value(line * kSide + k - 2))
                return false;
            if (k >= 2 && c == value((k - 1) * kSide + line) && c == value((k - 2) * kSide + line))
                return false;
        }
        if (rowSuns != kSide / 2 || colSuns != kSide / 2)
            return false;
    }
    for (const TangoConstraint& mark : m_puzzle.constraints()) {
        if ((value(mark.cellA) == value(mark.cellB)) != mark.equal)
            return false;
    }
    return true;
}

} // namespace tavora::games
