#pragma once

#include <vector>

#include "tango_puzzle.h"

namespace tavora::games {

// One Tango board being played: -1 empty, 0 sun, 1 moon, with an undo history of boards.
class TangoGame {
public:
    explicit TangoGame(TangoPuzzle puzzle);

    const TangoPuzzle& puzzle() const { return m_puzzle; }
    int value(int index) const { return m_board[static_cast<size_t>(index)]; }
    const std::vector<int>& board() const { return m_board; }
    bool isGiven(int index) const
    {
        return m_puzzle.givens()[static_cast<size_t>(index)].has_value();
    }
    bool canUndo() const { return !m_history.empty(); }
    int historySize() const { return static_cast<int>(m_history.size()); }
    bool won() const { return m_won; }

    // Empty -> sun -> moon -> empty. False when nothing changed (won, or a given).
    bool tap(int index);
    void undo();
    // Every open cell empty; cannot be undone.
    void clear();

    bool hasConflict(int index) const;
    // Full and obeying every rule and mark: judged by the rules, not by a stored solution.
    bool checkSolved() const;

private:
    TangoPuzzle m_puzzle;
    std::vector<int> m_board;
    std::vector<std::vector<int>> m_history;
    bool m_won = false;
};

} // namespace tavora::games
