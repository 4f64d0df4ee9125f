#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

#include "src/core/timestamp.h"
#include "src/shared/models/card_status.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

// One card of the due-card page as the page holds it.
struct StudyCard {
    QString id;
    QString question;
    QString answer;
    CardStatus status = CardStatus::neutral;
    QStringList options;
    std::optional<FlashTable> table;
    QHash<QString, QString> tableUserAnswers;
    QString typedAnswer;
    QList<CardAttachment> attachments;
    int intervalIndex = 0; // place on the ladder 0, 1, 3, 7, 28, 84, 168
    bool rated = false;
};

struct SpacedCardProgress {
    QString cardId;
    CardStatus status = CardStatus::neutral;
    bool rated = false;
};

struct SpacedLearningResult {
    QList<SpacedCardProgress> progress;
    std::optional<std::chrono::milliseconds> averageGoodTime;
};

// What one rating of the due-card page stores.
struct DueWrite {
    QString cardId;
    CardStatus status = CardStatus::bad;
    Timestamp nextReview;
    std::int64_t intervalDays = 0;
};

// The due-card page's queue, ladder and timing; every moment is handed in.
class DueSession {
public:
    DueSession(const QList<FlashCard>& cards, const Timestamp& now);

    // A card is due when it was never scheduled or its stored calendar day is not after today.
    static bool isDue(const FlashCard& card, const QDate& today);
    static QList<FlashCard> dueCards(const FlashSet& set, const QDate& today);
    // The ladder position of a stored interval; 0 off the ladder.
    static int intervalToIndex(std::int64_t days);
    // "mm:ss" below an hour, "hh:mm:ss" from one hour on.
    static QString elapsedText(std::chrono::milliseconds elapsed);

    const QList<StudyCard>& cards() const { return m_cards; }
    const StudyCard* current() const;
    StudyCard* current();
    const QList<int>& queue() const { return m_queue; }
    bool hasHistory() const { return !m_history.isEmpty(); }
    QString goodButtonLabel() const;

    // Rates the current card; none without one.
    std::optional<DueWrite> rate(CardStatus status, const Timestamp& now);
    bool previous(const Timestamp& now);
    // Takes an edited card's content into the page's copy.
    void applyEdit(const FlashCard& edited);

    SpacedLearningResult result() const;

private:
    QList<StudyCard> m_cards;
    QList<int> m_queue;
    QList<int> m_history;
    std::optional<Timestamp> m_cardShownAt;
    std::chrono::microseconds m_goodTotal{0};
    int m_goodCount = 0;
};

} // namespace tavora::learn
