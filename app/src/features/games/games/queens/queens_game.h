#pragma once

#include <QString>
#include <vector>

#include "queens_puzzle.h"

namespace tavora::games {

// One Queens board being played: 0 empty, 1 queen, 2 cross per cell, with undo.
class QueensGame {
public:
    struct Tap {
        bool changed = false;
        // A queen was placed while some queens clash: the error sound instead of the placing one.
        bool clash = false;
    };

    explicit QueensGame(QueensPuzzle puzzle);

    const QueensPuzzle& puzzle() const { return m_puzzle; }
    int n() const { return m_puzzle.size(); }
    const QueensPuzzle::Grid& marks() const { return m_marks; }
    int mark(int row, int column) const
    {
        return m_marks[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    bool canUndo() const { return !m_history.empty(); }
    bool won() const { return m_won; }
    std::vector<int> conflicts() const { return m_puzzle.conflicts(m_marks); }

    // Empty -> queen -> cross -> empty; one undo step each.
    Tap tap(int row, int column);
    bool undo();
    void clear();

    // "Queens #<day> (n×n) · m:ss" and a line of 👑 / ⬜ per row, no trailing line break.
    QString shareText(int dayNumber, qint64 seconds) const;

private:
    struct Change {
        int row;
        int column;
        int previous;
    };

    QueensPuzzle m_puzzle;
    QueensPuzzle::Grid m_marks;
    std::vector<Change> m_history;
    bool m_won = false;
};

} // namespace tavora::games
