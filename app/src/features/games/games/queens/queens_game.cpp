/*
 * Keeps the marks of one Queens board and the history that undoes them. Each accepted tap stores
 * the old mark, moves the cell on and checks for a win; a win then locks tap, undo and clear.
 */
#include "queens_game.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "src/features/games/model/daily_play.h"

namespace tavora::games {

QueensGame::QueensGame(QueensPuzzle puzzle)
    : m_puzzle(std::move(puzzle)),
      m_marks(static_cast<size_t>(m_puzzle.size()),
              std::vector<int>(static_cast<size_t>(m_puzzle.size()), 0))
{
}

QueensGame::Tap QueensGame::tap(int row, int column)
{
    if (m_won || row < 0 || column < 0 || row >= n() || column >= n())
        return {};
    int& cell = m_marks[static_cast<size_t>(row)][static_cast<size_t>(column)];
    m_history.push_back({row, column, cell});
    // 0 to 1 to 2 and back to 0. Clashes are looked up only when a queen was just placed, so a
    // cross never reports one.
    cell = (cell + 1) % 3;
    Tap result{true, cell == 1 && !conflicts().empty()};
    if (m_puzzle.isWin(m_marks))
        m_won = true;
    return result;
}

bool QueensGame::undo()
{
    if (m_won || m_history.empty())
        return false;
    const Change change = m_history.back();
    m_history.pop_back();
    m_marks[static_cast<size_t>(change.row)][static_cast<size_t>(change.column)] = change.previous;
    return true;
}

void QueensGame::clear()
{
    if (m_won)
        return;
    for (auto& line : m_marks)
        std::fill(line.begin(), line.end(), 0);
    // Old changes no longer fit the emptied board, so clearing cannot be undone.
    m_history.clear();
}

QString QueensGame::shareText(int dayNumber, qint64 seconds) const
{
    // %2 stands twice in the text, so one arg(n()) fills both sides of the size.
    QString text = QStringLiteral("Queens #%1 (%2×%2) · ").arg(dayNumber).arg(n()) +
                   DailyPlay::fmtTime(seconds);
    for (const auto& line : m_marks) {
        text += QLatin1Char('\n');
        for (int value : line)
            text += value == 1 ? QStringLiteral("👑") : QStringLiteral("⬜");
    }
    return text;
}

} // namespace tavora::games
