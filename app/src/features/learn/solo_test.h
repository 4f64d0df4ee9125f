#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

// One card of the self-graded test, copied once when the test starts.
struct SoloCard {
    int index = 0;
    QString question;
    QString answer;
    QStringList choices;
    std::optional<FlashTable> table;
    QList<CardAttachment> attachments;

    static SoloCard fromCard(int index, const FlashCard& card);
};

// A timed pass over a set's cards in which only the learner's own Correct and Wrong presses
// count. It lives in memory only: nothing of it is ever stored.
class SoloTest {
public:
    using TableValues = QHash<QString, QString>;

    explicit SoloTest(const QList<FlashCard>& cards);

    const QList<SoloCard>& cards() const { return m_cards; }
    int total() const { return int(m_cards.size()); }
    int score() const { return m_score; }
    const SoloCard* current() const;
    bool isRevealed() const { return m_revealed; }
    bool inReview() const { return m_review; }
    const QList<SoloCard>& reviewCards() const { return m_reviewCards; }

    // Each answers whether the score rose, which the page celebrates.
    void reviewNow();
    void reviewLater();
    bool markAnswer(bool correct);
    bool toggleFinal(int index, bool correct);
    std::optional<bool> firstMark(int index) const { return m_firstMarks.value(index); }
    bool finalMark(int index) const { return m_finalMarks.value(index, false); }

    // Only the first request leads to the closing.
    bool requestFinish();
    bool isFinishing() const { return m_finishing; }

    std::optional<QString> typedAnswer(int index) const;
    void setTypedAnswer(int index, const QString& text) { m_typed.insert(index, text); }
    std::optional<QString> selectedChoice(int index) const;
    void selectChoice(int index, const QString& choice) { m_choices.insert(index, choice); }
    // Permanently visible cells start with their text, the others empty; entries stay.
    TableValues& tableValues(int index);
    const TableValues* tableValuesIfAny(int index) const;

    QString scoreText() const;
    QString completionText() const;
    QString reviewHeading() const;
    static QString titleText(std::chrono::milliseconds elapsed);

private:
    void advance();
    void startReview();

    QList<SoloCard> m_cards;
    QList<int> m_queue;
    std::optional<int> m_current;
    bool m_revealed = false;
    bool m_review = false;
    QList<SoloCard> m_reviewCards;
    int m_score = 0;
    QHash<int, QString> m_typed;
    QHash<int, QString> m_choices;
    QHash<int, TableValues> m_tables;
    QHash<int, std::optional<bool>> m_firstMarks;
    QHash<int, bool> m_finalMarks;
    QSet<int> m_saved;
    bool m_finishing = false;
};

} // namespace tavora::learn
