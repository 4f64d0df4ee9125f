#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shared/models/card_status.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

// The three ratings of the spaced-repetition session, stored by the names "Bad", "Average"
// and "Perfect".
enum class Rating { bad, average, perfect };

QString ratingName(Rating rating);
std::optional<Rating> ratingFromName(QStringView name);
// "Again", "Hard" or "Got it"; any other text comes back unchanged.
QString ratingUiLabel(const QString& rating);

// The session's ladder: 0→1→3→7→28→84→168 days; an interval off the ladder goes to 168.
std::int64_t nextSessionInterval(std::int64_t currentDays);
// A stamp at 3, 5, 10 and every further multiple of 5.
bool streakStampDue(int streak);
QString streakStampLabel(int streak);

// What one rating writes: the card's status and schedule, and the review record.
struct ReviewWrite {
    QString cardId;
    Rating rating = Rating::bad;
    CardStatus status = CardStatus::bad;
    Timestamp nextReview;
    std::int64_t intervalDays = 0;
    int seconds = 0; // on the card, 0..3600
    bool isCorrect = false;
    bool stampDue = false; // the streak reached a stamp
};

// The queue, ratings, streak and history of one session over a set's cards. Pure: every
// moment is handed in, so tests run on a fake clock.
class SessionQueue {
public:
    SessionQueue(const QList<FlashCard>& cards, const Timestamp& now);

    // No next review date, or one at or before `now` (date and time compared).
    static bool isDue(const FlashCard& card, const Timestamp& now);

    bool hasCards() const { return m_hasCards; }
    bool isFinished() const { return m_finished; }
    const QList<FlashCard>& queue() const { return m_queue; }
    int currentIndex() const { return m_index; }
    const FlashCard* current() const;
    int againLaterCount() const { return int(m_againLater.size()); }
    int historyCount() const { return int(m_history.size()); }
    // Cards still to come behind the current one, 0..2.
    int ghostCount() const;
    int streak() const { return m_streak; }
    int count(Rating rating) const;
    const Timestamp& cardShownAt() const { return m_cardShownAt; }

    // Rates the current card: counts, streak, queue and the schedule to write. The interval
    // climbs from what this session last wrote for the card, so a lapse is not forgotten.
    ReviewWrite rate(Rating rating, const Timestamp& now);
    // Moves past the current card; false when the session is over.
    bool next(const Timestamp& now);
    // Shows the card last moved past again; false when there is none.
    bool previous();
    // Replaces every queue entry of the card (an edit or a flag toggle).
    void replaceCard(const FlashCard& card);

    // The statistics sent with the insight request.
    Json stats(const QString& deck, const Timestamp& now) const;

private:
    QList<FlashCard> m_queue;
    QList<FlashCard> m_againLater;
    QList<FlashCard> m_history;
    QHash<QString, std::int64_t> m_writtenIntervals;
    int m_index = 0;
    int m_counts[3] = {0, 0, 0};
    int m_streak = 0;
    bool m_hasCards = false;
    bool m_finished = false;
    Timestamp m_sessionStart;
    Timestamp m_cardShownAt;
};

} // namespace tavora::learn
