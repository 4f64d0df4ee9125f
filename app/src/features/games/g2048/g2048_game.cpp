/*
 * Slides and merges the tiles, adds new ones and decides when the game is won or over. Whatever
 * the direction, a move reads each row or column front first, merges it with the same code and
 * writes it back through the same mapping. handleDirection is the guarded entry that also tracks
 * the won and over flags, while move changes grid and score without looking at them.
 */
#include "g2048_game.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tavora::games {

G2048Game::G2048Game(Random random, int best) : m_random(std::move(random)), m_best(best)
{
}

G2048Game::Merge G2048Game::mergeLine(const Line& line)
{
    // Dropping the zeros first lets tiles meet across gaps: 2 0 2 4 becomes 2 2 4, then 4 4.
    std::vector<int> values;
    for (int v : line)
        if (v != 0)
            values.push_back(v);
    Merge result;
    std::size_t out = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i + 1 < values.size() && values[i] == values[i + 1]) {
            // Tiles grow by doubling; a sum past the int range cannot be reached on 16 cells.
            const int sum = values[i] * 2;
            result.line[out++] = sum;
            result.points += sum;
            // Skips the partner just used. The sum is never compared again, so 4 4 8 gives 8 8 and
            // not 16.
            ++i;
        } else {
            result.line[out++] = values[i];
        }
    }
    return result;
}

void G2048Game::newGame()
{
    // Everything is reset except m_best, which outlives the single game.
    m_grid = {};
    m_score = 0;
    m_won = false;
    m_over = false;
    m_keepGoing = false;
    addRandom();
    addRandom();
}

void G2048Game::addRandom()
{
    std::vector<std::pair<int, int>> empty;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_grid[r][c] == 0)
                empty.emplace_back(r, c);
    if (empty.empty() || !m_random)
        return;
    // The cell is drawn first and the value second; scripted sources in the tests depend on that
    // order. The clamp keeps an out-of-range answer inside the list.
    const int pick = m_random(int(empty.size()));
    const auto [r, c] = empty[std::size_t(std::clamp(pick, 0, int(empty.size()) - 1))];
    // One answer in ten, the zero, makes a 4.
    m_grid[r][c] = m_random(10) != 0 ? 2 : 4;
}

// index is the column for a vertical move and the row for a horizontal one. For down, k = 0 reads
// row 3, the edge the tiles move towards. placeLine must use the same mapping, or lines would come
// back mirrored.
G2048Game::Line G2048Game::extractLine(int index, int rowStep, int columnStep) const
{
    Line line{};
    for (int k = 0; k < 4; ++k) {
        if (rowStep != 0)
            line[k] = m_grid[rowStep > 0 ? 3 - k : k][index];
        else
            line[k] = m_grid[index][columnStep > 0 ? 3 - k : k];
    }
    return line;
}

void G2048Game::placeLine(const Line& line, int index, int rowStep, int columnStep)
{
    for (int k = 0; k < 4; ++k) {
        if (rowStep != 0)
            m_grid[rowStep > 0 ? 3 - k : k][index] = line[k];
        else
            m_grid[index][columnStep > 0 ? 3 - k : k] = line[k];
    }
}

G2048Game::MoveResult G2048Game::move(int rowStep, int columnStep)
{
    const Grid before = m_grid;
    int gain = 0;
    for (int index = 0; index < 4; ++index) {
        const Merge merged = mergeLine(extractLine(index, rowStep, columnStep));
        placeLine(merged.line, index, rowStep, columnStep);
        gain += merged.points;
    }
    // Added in long long so that the sum cannot overflow before it is capped at the int maximum.
    m_score = int(std::min<long long>(std::numeric_limits<int>::max(), (long long)m_score + gain));
    if (m_score > m_best) {
        m_best = m_score;
        if (m_onBest)
            m_onBest(m_best);
    }
    // Compared before the spawn, since a new tile would make every move look like a change.
    MoveResult result{gain > 0, m_grid != before};
    if (result.moved)
        addRandom();
    return result;
}

bool G2048Game::hasWon() const
{
    for (const auto& row : m_grid)
        for (int v : row)
            if (v > 2047)
                return true;
    return false;
}

bool G2048Game::isOver() const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const int v = m_grid[r][c];
            // Looking right and down is enough: each neighbouring pair is met once, from its left
            // or upper cell.
            if (v == 0 || (c < 3 && m_grid[r][c + 1] == v) || (r < 3 && m_grid[r + 1][c] == v))
                return false;
        }
    return true;
}

G2048Game::Turn G2048Game::handleDirection(int rowStep, int columnStep)
{
    Turn turn;
    if (m_over || (m_won && !m_keepGoing))
        return turn;
    const bool wasWon = m_won;
    turn.move = move(rowStep, columnStep);
    if (!m_won && hasWon())
        m_won = true;
    // Checked after move has added its tile, because that tile may fill the last gap.
    if (isOver()) {
        turn.becameOver = !m_over;
        m_over = true;
    }
    // A win outranks a merge, and wasWon keeps it from being reported again on later moves.
    if (m_won && !wasWon)
        turn.feedback = Feedback::win;
    else if (turn.move.merged)
        turn.feedback = Feedback::correct;
    else if (turn.move.moved)
        turn.feedback = Feedback::tap;
    return turn;
}

} // namespace tavora::games
