/*
 * Plays one puzzle from a shuffled grid of words to a win or a loss. toggle builds a selection of
 * up to four words; submit judges it against the puzzle and either moves a solved group from
 * m_grid to m_solved or counts a mistake. end closes the game once all groups are found or the
 * mistakes run out. After that m_finished makes toggle and submit do nothing, while the recorded
 * guesses still feed shareText.
 */
#include "category_sort_game.h"

#include <algorithm>

#include "src/features/games/model/seeded_random.h"

namespace tavora::games {

CategorySortGame::CategorySortGame(const SortPuzzle& puzzle, std::int64_t gridSeed, int dailySeed)
    : m_puzzle(puzzle), m_dailySeed(dailySeed)
{
    for (const SortGroup& group : m_puzzle.groups)
        m_grid.append(group.words);
    SeededRandom random(gridSeed);
    random.shuffle(m_grid);
}

const SortGroup* CategorySortGame::groupOf(const QString& word) const
{
    for (const SortGroup& group : m_puzzle.groups)
        if (group.words.contains(word))
            return &group;
    return nullptr;
}

void CategorySortGame::toggle(const QString& word)
{
    if (m_finished || !m_grid.contains(word))
        return;
    if (m_selection.removeOne(word))
        return;
    if (m_selection.size() < 4)
        m_selection.append(word);
}

void CategorySortGame::deselect()
{
    m_selection.clear();
}

// The seed is the daily seed plus the mistakes plus the solved groups: 5 + 0 + 1 = 6 after one
// solved group. Until one of these counts changes, another call reuses the seed, but on the grid
// as the last call left it.
void CategorySortGame::shuffle()
{
    const std::int64_t seed = static_cast<std::int64_t>(m_dailySeed) + m_mistakes +
                              static_cast<std::int64_t>(m_solved.size());
    // The mask keeps the low 31 bits, so the seed is never negative.
    SeededRandom random(seed & 0x7fffffff);
    random.shuffle(m_grid);
}

CategorySortGame::SubmitResult CategorySortGame::submit()
{
    SubmitResult result;
    if (m_finished || m_selection.size() != 4)
        return result;
    std::vector<const SortGroup*> groups;
    std::vector<int> guess;
    for (const QString& word : m_selection) {
        const SortGroup* group = groupOf(word);
        groups.push_back(group);
        guess.push_back(group ? group->colorIndex : 0);
    }
    // Recorded before the verdict, so misses reach the share text too, and a repeated wrong guess
    // is stored again.
    m_guesses.push_back(guess);
    const bool correct = std::all_of(groups.begin(), groups.end(), [&](const SortGroup* g) {
        return g && groups.front() && g->title == groups.front()->title;
    });
    if (correct) {
        ++m_combo;
        m_solved.push_back(*groups.front());
        for (const QString& word : groups.front()->words)
            m_grid.removeAll(word);
        m_selection.clear();
        result.verdict = Verdict::Correct;
        if (m_solved.size() == m_puzzle.groups.size())
            end(true);
    } else {
        bool oneAway = false;
        // One away means three words from the same group; two and two is a plain miss.
        for (const SortGroup& group : m_puzzle.groups) {
            const auto held = std::count_if(m_selection.begin(), m_selection.end(),
                                            [&](const QString& w) { return group.words.contains(w); });
            oneAway = oneAway || held == 3;
        }
        // A miss leaves m_selection as it is, so a single word can be swapped for the next try.
        m_combo = 0;
        ++m_mistakes;
        result.verdict = oneAway ? Verdict::OneAway : Verdict::NotAGroup;
        if (m_mistakes >= kAllowedMistakes)
            end(false);
    }
    result.combo = m_combo;
    result.ended = m_finished;
    result.won = m_won;
    return result;
}

void CategorySortGame::end(bool won)
{
    m_finished = true;
    m_won = won;
    // Groups not found yet go after the found ones, by colour, so m_solved holds the whole puzzle
    // after a loss as well. After a win nothing is left to add.
    std::vector<SortGroup> rest;
    for (const SortGroup& group : m_puzzle.groups) {
        const bool found = std::any_of(m_solved.begin(), m_solved.end(),
                                       [&](const SortGroup& s) { return s.title == group.title; });
        if (!found)
            rest.push_back(group);
    }
    std::sort(rest.begin(), rest.end(),
              [](const SortGroup& a, const SortGroup& b) { return a.colorIndex < b.colorIndex; });
    m_solved.insert(m_solved.end(), rest.begin(), rest.end());
    m_grid.clear();
    m_selection.clear();
}

QString CategorySortGame::squareOf(int colorIndex)
{
    switch (colorIndex) {
    case 0: return QStringLiteral("🟩");
    case 1: return QStringLiteral("🟨");
    case 2: return QStringLiteral("🟧");
    default: return QStringLiteral("🟥");
    }
}

QString CategorySortGame::shareText(int dayNumber) const
{
    QString text = QStringLiteral("Category Sort #") + QString::number(dayNumber);
    for (const auto& guess : m_guesses) {
        text += u'\n';
        for (int index : guess)
            text += squareOf(index);
    }
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace tavora::games
