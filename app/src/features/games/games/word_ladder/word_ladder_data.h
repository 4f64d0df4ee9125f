#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavora::games {

// One ladder: start and target with the stored solution between them (steps + 1 words).
struct WordLadderPuzzle {
    QString start;
    QString target;
    int steps = 0;
    QStringList solution;
};

// The word ladder's words, ladders and clues.
class WordLadderData {
public:
    WordLadderData() = default;
    // Throws std::runtime_error on a malformed file or a ladder that breaks the rules.
    WordLadderData(QByteArrayView words, QByteArrayView ladders, QByteArrayView clues);
    // The three compiled-in assets.
    static WordLadderData fromAssets();

    bool isWord(const QString& word) const { return m_words.contains(word.toLower()); }
    std::optional<QString> clueFor(const QString& word) const;
    const std::vector<WordLadderPuzzle>& ladders() const { return m_ladders; }
    qsizetype wordCount() const { return m_words.size(); }

    // The ladder of a day number (or of any count, such as a practice clock).
    const WordLadderPuzzle& ladderFor(std::int64_t number) const;

private:
    QSet<QString> m_words;
    std::vector<WordLadderPuzzle> m_ladders;
    QHash<QString, QString> m_clues;
};

} // namespace tavora::games
