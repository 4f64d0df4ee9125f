#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "word_ladder_data.h"

namespace tavora::games {

// The rules of one word ladder without widgets: rows of four slots, the active rung, hints,
// "Show answer" and the check that the ladder is solved (any valid ladder counts).
class WordLadderGame {
public:
    enum class Status { Empty, Typing, Good, Bad };
    // What a change did, for the page's sounds and its finish.
    enum class Change { None, Filled, Advanced, Solved };

    WordLadderGame(const WordLadderData& data, WordLadderPuzzle puzzle);

    const WordLadderPuzzle& puzzle() const { return m_puzzle; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int lastEditable() const { return rowCount() - 2; }
    int activeRow() const { return m_active; }
    int hints() const { return m_hints; }
    bool finished() const { return m_finished; }
    bool revealed() const { return m_revealed; }
    const std::array<QString, 4>& row(int i) const { return m_rows[static_cast<std::size_t>(i)]; }

    QString word(int i) const;
    bool complete(int i) const;
    Status status(int i) const;
    bool solved() const;

    Change type(QChar letter);
    void backspace();
    // Puts the stored solution's letter into the active rung's first slot that does not hold
    // it (an empty one or a wrong letter); every press counts, also when nothing changes.
    Change hint();
    // Fills every rung with the stored solution and finishes without a win.
    void reveal();
    // Makes a rung the active row (no effect on start, target or after the finish).
    void selectRow(int i);
    // Marks the ladder done (after a solving change).
    void finish() { m_finished = true; }

    // The word a tap on a row saves as a flashcard: what the row holds, or the solution's.
    QString flashcardWord(int i) const;

    QString shareText(int dayNumber) const;
    static QString hintText(int hints);

private:
    bool isDuplicate(int i) const;
    Change afterChange();

    const WordLadderData& m_data;
    WordLadderPuzzle m_puzzle;
    std::vector<std::array<QString, 4>> m_rows;
    int m_active = 1;
    int m_hints = 0;
    bool m_finished = false;
    bool m_revealed = false;
};

// True when both words have four characters and exactly one position differs.
bool differByOneLetter(const QString& a, const QString& b);

} // namespace tavora::games
