#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "category_sort_content.h"

namespace tavora::games {

// The rules of one category-sort game without widgets: selecting, submitting, mistakes,
// combos, shuffles and the share text.
class CategorySortGame {
public:
    static constexpr int kAllowedMistakes = 4;

    enum class Verdict { Ignored, Correct, OneAway, NotAGroup };
    struct SubmitResult {
        Verdict verdict = Verdict::Ignored;
        int combo = 0;         // correct submissions in a row, after this one
        bool ended = false;    // the fourth group was found or the fourth mistake made
        bool won = false;
    };

    // `dailySeed` seeds the reshuffles (in practice games too); `gridSeed` the first order.
    CategorySortGame(const SortPuzzle& puzzle, std::int64_t gridSeed, int dailySeed);

    const SortPuzzle& puzzle() const { return m_puzzle; }
    const QStringList& grid() const { return m_grid; }
    const std::vector<SortGroup>& solved() const { return m_solved; }
    const QStringList& selection() const { return m_selection; }
    const std::vector<std::vector<int>>& guesses() const { return m_guesses; }
    int mistakes() const { return m_mistakes; }
    int mistakesRemaining() const { return std::max(0, kAllowedMistakes - m_mistakes); }
    int combo() const { return m_combo; }
    bool finished() const { return m_finished; }
    bool won() const { return m_won; }

    const SortGroup* groupOf(const QString& word) const;
    bool isSelected(const QString& word) const { return m_selection.contains(word); }

    void toggle(const QString& word);
    void deselect();
    void shuffle();
    SubmitResult submit();

    // "Category Sort #<day>" and a line of coloured squares per guess.
    QString shareText(int dayNumber) const;
    static QString squareOf(int colorIndex);

private:
    void end(bool won);

    SortPuzzle m_puzzle;
    int m_dailySeed;
    QStringList m_grid;
    std::vector<SortGroup> m_solved;
    QStringList m_selection;
    std::vector<std::vector<int>> m_guesses;
    int m_mistakes = 0;
    int m_combo = 0;
    bool m_finished = false;
    bool m_won = false;
};

} // namespace tavora::games
