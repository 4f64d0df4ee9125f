/*
 * Keeps the state of one game and applies the rules to it. m_puzzle retains the givens and the
 * solution, while m_board starts as a copy of the givens and takes the entries. input() and
 * useHint() change cells and pass through settle(), which records a win; from then on entries,
 * hints and selection moves are refused.
 */
#include "sudoku_game.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tavora::games {

// The board is read from m_puzzle, not from the moved-from parameter, so m_puzzle must stay
// declared before m_board, and m_board before m_notes.
SudokuGame::SudokuGame(SudokuPuzzle puzzle)
    : m_puzzle(std::move(puzzle)), m_board(m_puzzle.puzzle()),
      m_notes(m_board.size(), std::uint16_t{0})
{
}

bool SudokuGame::hasNote(int index, int digit) const
{
    return ((m_notes[static_cast<size_t>(index)] >> digit) & 1U) != 0;
}

// An index off the board leaves the previous selection in place.
void SudokuGame::select(int index)
{
    if (index >= 0 && index < n() * n())
        m_selected = index;
}

void SudokuGame::moveSelection(int dRow, int dColumn)
{
    if (m_won)
        return;
    if (m_selected < 0) {
        m_selected = 0;
        return;
    }
    // Row and column are clamped separately, so moving right from index 8 on a 9x9 board stays at
    // 8 and does not wrap to the next row.
    const int row = std::clamp(m_selected / n() + dRow, 0, n() - 1);
    const int column = std::clamp(m_selected % n() + dColumn, 0, n() - 1);
    m_selected = row * n() + column;
}

SudokuGame::Effect SudokuGame::input(int digit)
{
    if (m_selected < 0 || m_won || isGiven(m_selected) || digit < 0 || digit > n())
        return Effect::ignored;
    const auto cell = static_cast<size_t>(m_selected);
    // Digit 0 bypasses notes mode, so erasing works in either mode.
    if (m_notesMode && digit != 0) {
        if (m_board[cell] != 0)
            return Effect::noted;
        // Toggles the note: digit 4 flips bit 4 (value 16), and entering it again removes it.
        // Digits up to 9 fit in the 16 bits.
        m_notes[cell] ^= static_cast<std::uint16_t>(1U << digit);
        return Effect::noted;
    }
    m_board[cell] = digit;
    m_notes[cell] = 0;
    return settle(digit == 0 ? Effect::cleared : Effect::placed);
}

SudokuGame::Effect SudokuGame::useHint()
{
    if (m_selected < 0 || m_won || isGiven(m_selected))
        return Effect::ignored;
    const auto cell = static_cast<size_t>(m_selected);
    const int answer = m_puzzle.solution()[cell];
    if (m_board[cell] == answer)
        return Effect::ignored;
    m_board[cell] = answer;
    m_notes[cell] = 0;
    ++m_hintsUsed;
    return settle(Effect::hinted);
}

// m_won is never reset; playing again takes a new SudokuGame.
SudokuGame::Effect SudokuGame::settle(Effect effect)
{
    if (isSolved())
        m_won = true;
    return effect;
}

// The cell itself is skipped in each scan, since it would match its own digit.
bool SudokuGame::isConflict(int row, int column) const
{
    const int digit = value(row * n() + column);
    if (digit == 0)
        return false;
    const int top = row / boxRows() * boxRows();
    const int left = column / SudokuPuzzle::kBoxCols * SudokuPuzzle::kBoxCols;
    for (int k = 0; k < n(); ++k) {
        if ((k != column && value(row * n() + k) == digit) ||
            (k != row && value(k * n() + column) == digit))
            return true;
    }
    for (int r = top; r < top + boxRows(); ++r) {
        for (int c = left; c < left + SudokuPuzzle::kBoxCols; ++c) {
            if ((r != row || c != column) && value(r * n() + c) == digit)
                return true;
        }
    }
    return false;
}

// The selected cell counts as related to itself.
bool SudokuGame::isRelated(int index) const
{
    if (m_selected < 0)
        return false;
    const int row = index / n();
    const int column = index % n();
    const int sRow = m_selected / n();
    const int sColumn = m_selected % n();
    return row == sRow || column == sColumn ||
           (row / boxRows() == sRow / boxRows() &&
            column / SudokuPuzzle::kBoxCols == sColumn / SudokuPuzzle::kBoxCols);
}

bool SudokuGame::isSolved() const
{
    for (int i = 0; i < n() * n(); ++i) {
        if (value(i) == 0 || isConflict(i / n(), i % n()))
            return false;
    }
    return true;
}

} // namespace tavora::games
