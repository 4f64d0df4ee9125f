#pragma once

#include <cstdint>
#include <vector>

#include "sudoku_puzzle.h"

namespace tavora::games {

// One Sudoku board being played: entries, notes, the selection and hints, without widgets.
// Cells are numbered row by row; 0 is an empty cell.
class SudokuGame {
public:
    enum class Effect { ignored, noted, placed, cleared, hinted };

    explicit SudokuGame(SudokuPuzzle puzzle);

    const SudokuPuzzle& puzzle() const { return m_puzzle; }
    int n() const { return m_puzzle.size(); }
    int boxRows() const { return m_puzzle.boxRows(); }
    int value(int index) const { return m_board[static_cast<size_t>(index)]; }
    bool isGiven(int index) const { return m_puzzle.puzzle()[static_cast<size_t>(index)] != 0; }
    bool hasNote(int index, int digit) const;
    bool hasNotes(int index) const { return m_notes[static_cast<size_t>(index)] != 0; }
    int selected() const { return m_selected; }
    bool notesMode() const { return m_notesMode; }
    int hintsUsed() const { return m_hintsUsed; }
    bool won() const { return m_won; }

    void select(int index);
    // With nothing selected the top-left cell; otherwise clamped to the board.
    void moveSelection(int dRow, int dColumn);
    void setNotesMode(bool on) { m_notesMode = on; }
    // A digit 1..n, or 0 to clear the cell and its notes.
    Effect input(int digit);
    // The selected cell gets its solution digit; not counted when it already holds it.
    Effect useHint();

    bool isConflict(int row, int column) const;
    bool isRelated(int index) const;
    // Full, and no digit repeats in a row, column or box: the rules, never a count of cells.
    bool isSolved() const;

private:
    Effect settle(Effect effect);

    SudokuPuzzle m_puzzle;
    std::vector<int> m_board;
    std::vector<std::uint16_t> m_notes; // bit d for digit d
    int m_selected = -1;
    bool m_notesMode = false;
    int m_hintsUsed = 0;
    bool m_won = false;
};

} // namespace tavora::games
