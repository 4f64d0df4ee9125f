/*
 * Runs one review session in memory: it picks the due cards, turns each rating into the values to
 * write and decides which card comes next. rate leaves the position alone, so callers follow it
 * with next, which moves on and restarts the time on the card. Bad cards go back into the running
 * queue, average ones wait in a second list that is joined on when the queue runs out, and perfect
 * ones climb the interval ladder. When both lists are used up, current returns null.
 */
#include "session_queue.h"

#include <algorithm>

namespace tavora::learn {

namespace {

constexpr std::int64_t kMicrosPerDay = std::int64_t(24) * 3600 * 1000 * 1000;

CardStatus statusOf(Rating rating)
{
    switch (rating) {
    case Rating::bad:
        return CardStatus::bad;
    case Rating::average:
        return CardStatus::average;
    case Rating::perfect:
        return CardStatus::good;
    }
    return CardStatus::bad;
}

} // namespace

QString ratingName(Rating rating)
{
    switch (rating) {
    case Rating::bad:
        return QStringLiteral("Bad");
    case Rating::average:
        return QStringLiteral("Average");
    case Rating::perfect:
        return QStringLiteral("Perfect");
    }
    return {};
}

std::optional<Rating> ratingFromName(QStringView name)
{
    for (Rating r : {Rating::bad, Rating::average, Rating::perfect}) {
        if (name == ratingName(r))
            return r;
    }
    return std::nullopt;
}

QString ratingUiLabel(const QString& rating)
{
    if (rating == u"Bad")
        return QStringLiteral("Again");
    if (rating == u"Average")
        return QStringLiteral("Hard");
    if (rating == u"Perfect")
        return QStringLiteral("Got it");
    return rating;
}

std::int64_t nextSessionInterval(std::int64_t currentDays)
{
    switch (currentDays) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 3:
        return 7;
    case 7:
        return 28;
    case 28:
        return 84;
    // 84 and 168 have no case of their own and land here, so 168 is the ceiling and repeats.
    default:
        return 168;
    }
}

bool streakStampDue(int streak)
{
    return streak == 3 || streak == 5 || streak == 10 || (streak > 10 && streak % 5 == 0);
}

// Meant for streaks that streakStampDue accepts: the limits are ranges, so 4 would read as three
// in a row.
QString streakStampLabel(int streak)
{
    if (streak < 5)
        return QStringLiteral("3 in a row!");
    if (streak < 10)
        return QStringLiteral("On fire! 🔥");
    return QString::number(streak) + QStringLiteral("× streak!");
}

SessionQueue::SessionQueue(const QList<FlashCard>& cards, const Timestamp& now)
    : m_hasCards(!cards.isEmpty()), m_sessionStart(now), m_cardShownAt(now)
{
    for (const FlashCard& card : cards) {
        if (isDue(card, now))
            m_queue.append(card);
    }
    // With nothing due the whole set is practised in its given order; an empty set leaves the
    // queue empty.
    if (m_queue.isEmpty())
        m_queue = cards;
}

bool SessionQueue::isDue(const FlashCard& card, const Timestamp& now)
{
    return !card.nextReviewDate ||
           card.nextReviewDate->microsecondsSinceEpoch() <= now.microsecondsSinceEpoch();
}

const FlashCard* SessionQueue::current() const
{
    if (m_finished || m_index < 0 || m_index >= m_queue.size())
        return nullptr;
    return &m_queue[m_index];
}

int SessionQueue::ghostCount() const
{
    // Cards waiting for the final round count too: at index 2 of 3 with one waiting, 3 + 1 - 2 - 1
    // = 1. An empty queue gives -1, clamped to 0.
    return std::clamp(int(m_queue.size()) + int(m_againLater.size()) - m_index - 1, 0, 2);
}

int SessionQueue::count(Rating rating) const
{
    return m_counts[int(rating)];
}

ReviewWrite SessionQueue::rate(Rating rating, const Timestamp& now)
{
    // There must be a current card, since the pointer is used unchecked. The copy is needed
    // because the insert or append below can move the list's storage, and card.id is read after
    // that.
    const FlashCard card = *current();
    ReviewWrite write;
    write.cardId = card.id;
    write.rating = rating;
    write.status = statusOf(rating);
    write.isCorrect = rating == Rating::perfect;
    const std::int64_t onCard =
        (now.microsecondsSinceEpoch() - m_cardShownAt.microsecondsSinceEpoch()) / 1000000;
    write.seconds = int(std::clamp<std::int64_t>(onCard, 0, 3600));
    m_counts[int(rating)] += 1;

    switch (rating) {
    case Rating::bad:
        write.nextReview = now;
        write.intervalDays = 0;
        // At index 0 of 10 the copy lands at index 5, behind four other cards; at index 0 of 3 it
        // goes to the end.
        if (m_index + 5 < m_queue.size())
            m_queue.insert(m_index + 5, card);
        else
            m_queue.append(card);
        m_streak = 0;
        break;
    case Rating::average:
        write.nextReview = now;
        write.intervalDays = 0;
        m_againLater.append(card);
        m_streak += 1;
        break;
    case Rating::perfect:
        // The interval last written here wins over the card's own, which a rating does not update:
        // a 28-day card rated bad and then perfect gets 1, not 84.
        write.intervalDays =
            nextSessionInterval(m_writtenIntervals.value(card.id, card.reviewInterval));
        write.nextReview = now.addMicroseconds(write.intervalDays * kMicrosPerDay);
        m_streak += 1;
        break;
    }
    m_writtenIntervals.insert(card.id, write.intervalDays);
    write.stampDue = streakStampDue(m_streak);
    return write;
}

bool SessionQueue::next(const Timestamp& now)
{
    if (m_finished)
        return false;
    if (m_index < m_queue.size())
        m_history.append(m_queue[m_index]);
    m_cardShownAt = now;
    if (m_index < m_queue.size() - 1) {
        ++m_index;
        return true;
    }
    if (!m_againLater.isEmpty()) {
        // The index stood on the last card, so one step leads to the first waiting card. The
        // exchange empties the waiting list, so cards rated average again form a further round.
        m_queue += std::exchange(m_againLater, {});
        ++m_index;
        return true;
    }
    m_finished = true;
    return false;
}

bool SessionQueue::previous()
{
    if (m_history.isEmpty() || m_finished)
        return false;
    // The index stays and the old card slides in under it, pushing the present one back a place:
    // with c4 at index 3, c3 takes that index and c4 follows.
    m_queue.insert(m_index, m_history.takeLast());
    return true;
}

void SessionQueue::replaceCard(const FlashCard& card)
{
    for (FlashCard& entry : m_queue) {
        // No early exit: after a bad rating or a step back the same card can stand in the queue
        // several times.
        if (entry.id == card.id)
            entry = card;
    }
    for (FlashCard& entry : m_againLater) {
        if (entry.id == card.id)
            entry = card;
    }
}

Json SessionQueue::stats(const QString& deck, const Timestamp& now) const
{
    const std::int64_t minutes =
        (now.microsecondsSinceEpoch() - m_sessionStart.microsecondsSinceEpoch()) / 60000000;
    Json out = Json::object();
    out["total_cards"] = m_counts[0] + m_counts[1] + m_counts[2];
    out["perfect"] = m_counts[int(Rating::perfect)];
    out["average"] = m_counts[int(Rating::average)];
    out["bad"] = m_counts[int(Rating::bad)];
    out["duration_minutes"] = std::max<std::int64_t>(minutes, 0);
    out["deck"] = deck.toStdString();
    return out;
}

} // namespace tavora::learn
