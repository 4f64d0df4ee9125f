#pragma once

#include <utility>
#include <vector>

namespace tavora::games {

class SeededRandom;

// A Sudoku board built from one seed: the same seed, box height and givens target give the
// same board on every device, and its blanks always have exactly one completion.
// Cells are numbered row by row; 0 marks a blank. Boxes are always three columns wide.
class SudokuPuzzle {
public:
    static constexpr int kBoxCols = 3;

    // boxRows 3 gives the 9x9 board, 2 the 6x6 one (any other value is taken as 3).
    // Blanking stops once only `givens` cells are left filled; the count never drops below it.
    static SudokuPuzzle daily(int seed, int boxRows, int givens);

    // A complete grid drawn with `random`; every entry into a cell draws a fresh shuffle.
    static std::vector<int> fullGrid(SeededRandom& random, int n, int boxRows);
    // Completions of a partly filled grid: 0, 1, or 2 standing for two or more.
    static int countSolutions(const std::vector<int>& grid, int n, int boxRows);
    // True when the digit is nowhere in the cell's row, column or box; false for a cell or
    // grid that does not fit an n x n board of boxRows x 3 boxes.
    static bool allows(const std::vector<int>& grid, int n, int boxRows, int index, int digit);

    const std::vector<int>& puzzle() const { return m_puzzle; }
    const std::vector<int>& solution() const { return m_solution; }
    int boxRows() const { return m_boxRows; }
    int boxCols() const { return kBoxCols; }
    int size() const { return m_boxRows * kBoxCols; }

private:
    SudokuPuzzle(std::vector<int> puzzle, std::vector<int> solution, int boxRows)
        : m_puzzle(std::move(puzzle)), m_solution(std::move(solution)), m_boxRows(boxRows)
    {
    }

    std::vector<int> m_puzzle;
    std::vector<int> m_solution;
    int m_boxRows;
};

} // namespace tavora::games
