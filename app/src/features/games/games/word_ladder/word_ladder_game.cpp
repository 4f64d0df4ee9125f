/*
 * Holds the state of one ladder as rows of four letter slots, where an empty string is a free
 * slot. Start and target fill the first and last row; typing, backspace and hints work on the
 * active row between them. After an added letter afterChange() decides whether the ladder is
 * solved, the next row becomes active or nothing more happens. Once the game is finished, the
 * editing methods leave the board as it is.
 */
#include "word_ladder_game.h"

namespace tavora::games {
namespace {

// A word shorter than four letters leaves the remaining slots empty, and an empty word gives an
// empty row.
std::array<QString, 4> lettersOf(const QString& word)
{
    std::array<QString, 4> letters;
    for (int i = 0; i < 4 && i < word.size(); ++i)
        letters[static_cast<std::size_t>(i)] = word.mid(i, 1);
    return letters;
}

} // namespace

bool differByOneLetter(const QString& a, const QString& b)
{
    if (a.size() != 4 || b.size() != 4)
        return false;
    int differences = 0;
    for (int i = 0; i < 4; ++i)
        differences += a[i] != b[i];
    return differences == 1;
}

WordLadderGame::WordLadderGame(const WordLadderData& data, WordLadderPuzzle puzzle)
    : m_data(data), m_puzzle(std::move(puzzle))
{
    // One row per word of the solution: 4 steps make 5 rows, of which 1 to 3 are to be filled. The
    // minimum of 2 keeps start and target in separate rows.
    m_rows.resize(static_cast<std::size_t>(std::max(2, m_puzzle.steps + 1)));
    m_rows.front() = lettersOf(m_puzzle.start);
    m_rows.back() = lettersOf(m_puzzle.target);
}

// Free slots add nothing, so an unfinished row gives a text shorter than four letters.
// differByOneLetter() rejects such a text.
QString WordLadderGame::word(int i) const
{
    QString text;
    for (const QString& letter : row(i))
        text += letter;
    return text;
}

bool WordLadderGame::complete(int i) const
{
    const auto& letters = row(i);
    return std::none_of(letters.begin(), letters.end(), [](const QString& l) { return l.isEmpty(); });
}

// The row counts itself, hence more than 1. Start and target are compared as well, so repeating
// either of them is a duplicate.
bool WordLadderGame::isDuplicate(int i) const
{
    if (!complete(i))
        return false;
    const QString w = word(i);
    int count = 0;
    for (int j = 0; j < rowCount(); ++j)
        if (complete(j) && word(j) == w)
            ++count;
    return count > 1;
}

// Judges a full row by the word list and duplicates first, then by its full neighbours. Neighbours
// that are not full are ignored, so a row can be good now and turn bad later. With cold and ward
// as ends, "cord" in row 1 is good while row 2 is empty; "care" in row 2 is bad, being two letters
// from "ward".
WordLadderGame::Status WordLadderGame::status(int i) const
{
    if (i == 0 || i == rowCount() - 1)
        return Status::Good;
    if (complete(i)) {
        const QString w = word(i);
        if (!m_data.isWord(w) || isDuplicate(i))
            return Status::Bad;
        if (complete(i - 1) && !differByOneLetter(w, word(i - 1)))
            return Status::Bad;
        if (complete(i + 1))
            return differByOneLetter(w, word(i + 1)) ? Status::Good : Status::Bad;
        return Status::Good;
    }
    const auto& letters = row(i);
    const bool started =
        std::any_of(letters.begin(), letters.end(), [](const QString& l) { return !l.isEmpty(); });
    return i == m_active && started ? Status::Typing : Status::Empty;
}

bool WordLadderGame::solved() const
{
    // Checks the words of the editable rows first, then each neighbouring pair including both
    // ends. Start and target are not looked up in the word list.
    for (int i = 1; i <= lastEditable(); ++i)
        if (!complete(i) || !m_data.isWord(word(i)) || isDuplicate(i))
            return false;
    for (int j = 1; j < rowCount(); ++j)
        if (!differByOneLetter(word(j), word(j - 1)))
            return false;
    return true;
}

// Solved is tested first, because the letter that completes the ladder may also complete a good
// row. A full but bad row stays active, so the player can correct it, and reports Filled.
WordLadderGame::Change WordLadderGame::afterChange()
{
    if (solved())
        return Change::Solved;
    if (m_active < lastEditable() && complete(m_active) && status(m_active) == Status::Good) {
        ++m_active;
        return Change::Advanced;
    }
    return Change::Filled;
}

// Fills the leftmost free slot, in lower case like the stored words. A full row takes no more
// letters and returns None; it has to be shortened with backspace first.
WordLadderGame::Change WordLadderGame::type(QChar letter)
{
    if (m_finished || m_active < 1 || m_active > lastEditable())
        return Change::None;
    auto& letters = m_rows[static_cast<std::size_t>(m_active)];
    for (QString& slot : letters)
        if (slot.isEmpty()) {
            slot = QString(letter.toLower());
            return afterChange();
        }
    return Change::None;
}

void WordLadderGame::backspace()
{
    if (m_finished || m_active < 1 || m_active > lastEditable())
        return;
    auto& letters = m_rows[static_cast<std::size_t>(m_active)];
    // Searches from the right, so the last filled letter goes first. An empty row stays as it is.
    for (int s = 3; s >= 0; --s)
        if (!letters[static_cast<std::size_t>(s)].isEmpty()) {
            letters[static_cast<std::size_t>(s)].clear();
            return;
        }
}

WordLadderGame::Change WordLadderGame::hint()
{
    if (m_finished || m_active < 1 || m_active > lastEditable())
        return Change::None;
    ++m_hints;
    // value() gives an empty string for an index outside the solution, and the loop then does
    // nothing.
    const QString answer = m_puzzle.solution.value(m_active);
    auto& letters = m_rows[static_cast<std::size_t>(m_active)];
    // Corrects the first slot that differs from the solution, whether it is empty or wrong. For
    // the answer "cord" and the typed "ca", the first slot matches and the second changes from a
    // to o.
    for (int s = 0; s < 4 && s < answer.size(); ++s) {
        QString& slot = letters[static_cast<std::size_t>(s)];
        const QString wanted = answer.mid(s, 1);
        if (slot != wanted) {
            slot = wanted;
            return afterChange();
        }
    }
    return Change::None;
}

// A game that is already finished is left alone, so a solved ladder cannot be marked as revealed
// afterwards.
void WordLadderGame::reveal()
{
    if (m_finished)
        return;
    m_revealed = true;
    for (int i = 1; i <= lastEditable(); ++i)
        m_rows[static_cast<std::size_t>(i)] = lettersOf(m_puzzle.solution.value(i));
    m_finished = true;
}

// The start and target rows cannot become active, which protects them from typing and hints.
void WordLadderGame::selectRow(int i)
{
    if (m_finished || i <= 0 || i > lastEditable())
        return;
    m_active = i;
}

// An empty row falls back to the solution's word, so a rung can be saved as a card before it is
// filled.
QString WordLadderGame::flashcardWord(int i) const
{
    const QString typed = word(i);
    return typed.isEmpty() ? m_puzzle.solution.value(i) : typed;
}

QString WordLadderGame::hintText(int hints)
{
    if (hints == 0)
        return QStringLiteral("no hints");
    return QString::number(hints) + (hints == 1 ? QStringLiteral(" hint") : QStringLiteral(" hints"));
}

// Names the two ends, the number of rungs and the hints used, but none of the words between, so
// sharing does not give the solution away.
QString WordLadderGame::shareText(int dayNumber) const
{
    return QStringLiteral("Word Ladder #") + QString::number(dayNumber) + u'\n' +
           m_puzzle.start.toUpper() + QStringLiteral(" → ") + m_puzzle.target.toUpper() + u'\n' +
           QString::number(m_puzzle.steps) + QStringLiteral(" rungs · ") +
           (m_hints == 0 ? QStringLiteral("no hints 🟩")
                         : QString::number(m_hints) + QStringLiteral(" hint(s) 🟨"));
}

} // namespace tavora::games
