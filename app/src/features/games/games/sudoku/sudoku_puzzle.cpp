/*
 * Generates boards in two stages: randomised backtracking fills a complete grid, then cells are
 * blanked in shuffled order as long as the solution stays unique. allows() is the rule check
 * behind both the filling and the counting. All random draws come from one SeededRandom in a fixed
 * sequence, so adding, removing or reordering a shuffle changes the board that a seed produces.
 */
#include "sudoku_puzzle.h"

#include <cstddef>
#include <numeric>

#include "src/features/games/model/seeded_random.h"

namespace tavora::games {
namespace {

// Fills cells in index order from i. On failure the cell is back at 0 and false makes the caller
// try its next digit; on success the grid stays filled.
bool fillFrom(std::vector<int>& grid, int n, int boxRows, SeededRandom& random, int i)
{
    if (i == n * n)
        return true;
    if (grid[static_cast<size_t>(i)] != 0)
        return fillFrom(grid, n, boxRows, random, i + 1);
    std::vector<int> candidates(static_cast<size_t>(n));
    std::iota(candidates.begin(), candidates.end(), 1);
    random.shuffle(candidates);
    for (int digit : candidates) {
        if (!SudokuPuzzle::allows(grid, n, boxRows, i, digit))
            continue;
        grid[static_cast<size_t>(i)] = digit;
        if (fillFrom(grid, n, boxRows, random, i + 1))
            return true;
        grid[static_cast<size_t>(i)] = 0;
    }
    return false;
}

// Branches on the blank with the fewest candidates to keep the search small, and stops at two
// completions. Digits already in the grid are not checked against each other, so a full grid
// counts as one.
void sudokuSolve(std::vector<int>& grid, int n, int boxRows, int& count)
{
    if (count >= 2)
        return;
    int best = -1;
    std::vector<int> bestDigits;
    std::vector<int> digits;
    digits.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n * n; ++i) {
        if (grid[static_cast<size_t>(i)] != 0)
            continue;
        digits.clear();
        for (int d = 1; d <= n; ++d) {
            if (SudokuPuzzle::allows(grid, n, boxRows, i, d))
                digits.push_back(d);
        }
        // A blank that takes no digit rules out any completion of this grid.
        if (digits.empty())
            return;
        if (best < 0 || digits.size() < bestDigits.size()) {
            best = i;
            bestDigits = digits;
        }
        // One candidate is enough to stop looking; a dead cell further on is found in a deeper
        // call.
        if (bestDigits.size() == 1)
            break;
    }
    if (best < 0) {
        ++count;
        return;
    }
    for (int d : bestDigits) {
        grid[static_cast<size_t>(best)] = d;
        sudokuSolve(grid, n, boxRows, count);
        // Undone even when the count ends the loop, so the grid leaves as it came.
        grid[static_cast<size_t>(best)] = 0;
        if (count >= 2)
            break;
    }
}

} // namespace

// The cell's own content is compared too, so it must be blank when a digit is tried.
bool SudokuPuzzle::allows(const std::vector<int>& grid, int n, int boxRows, int index, int digit)
{
    // Boxes must tile the board, or the box scan would step past its edge.
    if (n <= 0 || boxRows <= 0 || n % boxRows != 0 || n % kBoxCols != 0 || index < 0 ||
        index >= n * n || grid.size() != static_cast<size_t>(n * n))
        return false;
    const int row = index / n;
    const int col = index % n;
    for (int k = 0; k < n; ++k) {
        if (grid[static_cast<size_t>(row * n + k)] == digit ||
            grid[static_cast<size_t>(k * n + col)] == digit)
            return false;
    }
    // Integer division finds the box's first row: row 5 with boxRows 2 gives 4.
    const int top = row / boxRows * boxRows;
    const int left = col / kBoxCols * kBoxCols;
    for (int r = top; r < top + boxRows; ++r) {
        for (int c = left; c < left + kBoxCols; ++c) {
            if (grid[static_cast<size_t>(r * n + c)] == digit)
                return false;
        }
    }
    return true;
}

std::vector<int> SudokuPuzzle::fullGrid(SeededRandom& random, int n, int boxRows)
{
    std::vector<int> grid(static_cast<size_t>(n * n), 0);
    fillFrom(grid, n, boxRows, random, 0);
    return grid;
}

int SudokuPuzzle::countSolutions(const std::vector<int>& grid, int n, int boxRows)
{
    std::vector<int> work = grid;
    int count = 0;
    sudokuSolve(work, n, boxRows, count);
    return count;
}

SudokuPuzzle SudokuPuzzle::daily(int seed, int boxRows, int givens)
{
    if (boxRows != 2)
        boxRows = 3;
    const int n = boxRows * kBoxCols;
    SeededRandom random(seed);
    std::vector<int> solution = fullGrid(random, n, boxRows);
    std::vector<int> puzzle = solution;
    int filled = n * n;
    std::vector<int> order(static_cast<size_t>(n * n));
    std::iota(order.begin(), order.end(), 0);
    random.shuffle(order);
    // Each cell is tried once. Further blanks can only add completions, so a cell that had to be
    // put back would fail again later. The loop may therefore end with more than `givens` cells
    // filled.
    for (int d : order) {
        if (filled <= givens)
            break;
        const int digit = puzzle[static_cast<size_t>(d)];
        puzzle[static_cast<size_t>(d)] = 0;
        if (countSolutions(puzzle, n, boxRows) == 1)
            --filled;
        else
            puzzle[static_cast<size_t>(d)] = digit;
    }
    return SudokuPuzzle(std::move(puzzle), std::move(solution), boxRows);
}

} // namespace tavora::games
