/*
 * Runs a study round over a fixed list of cards. The cards are copied once into m_cards and keep
 * their places there; the queue and the history hold positions in that list, so a rating or a step
 * back mostly moves integers. Rating takes the front of the queue, moves that card along the
 * ladder and hands back a DueWrite for the caller to store, as nothing here stores or reads a
 * clock. The moment a card was shown carries over from one call to the next.
 */
#include "due_session.h"

#include <algorithm>
#include <array>

namespace tavora::learn {

namespace {

// The clamps to 1 and 6 in goodButtonLabel() and rate() rely on these seven steps, so a change of
// length must change them too.
constexpr std::array<std::int64_t, 7> kLadder = {0, 1, 3, 7, 28, 84, 168};
constexpr std::int64_t kMicrosPerDay = std::int64_t(24) * 3600 * 1000 * 1000;

QString twoDigits(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

StudyCard studyCardOf(const FlashCard& card)
{
    StudyCard study;
    study.id = card.id;
    study.question = card.question;
    study.answer = card.answer;
    study.status = card.status;
    study.options = card.options;
    study.table = card.table;
    study.attachments = card.attachments;
    study.intervalIndex = DueSession::intervalToIndex(card.reviewInterval);
    return study;
}

} // namespace

DueSession::DueSession(const QList<FlashCard>& cards, const Timestamp& now) : m_cardShownAt(now)
{
    for (const FlashCard& card : cards) {
        m_queue.append(int(m_cards.size()));
        m_cards.append(studyCardOf(card));
    }
}

bool DueSession::isDue(const FlashCard& card, const QDate& today)
{
    return !card.nextReviewDate || card.nextReviewDate->date() <= today;
}

QList<FlashCard> DueSession::dueCards(const FlashSet& set, const QDate& today)
{
    QList<FlashCard> due;
    for (const FlashCard& card : set.cards) {
        if (isDue(card, today))
            due.append(card);
    }
    return due;
}

int DueSession::intervalToIndex(std::int64_t days)
{
    const auto found = std::find(kLadder.begin(), kLadder.end(), days);
    return found == kLadder.end() ? 0 : int(found - kLadder.begin());
}

QString DueSession::elapsedText(std::chrono::milliseconds elapsed)
{
    // Part seconds are dropped and a negative span shows as 00:00.
    const std::int64_t total = std::max<std::int64_t>(elapsed.count() / 1000, 0);
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = (total / 60) % 60;
    const std::int64_t seconds = total % 60;
    if (hours > 0)
        return twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
    return twoDigits(minutes) + u':' + twoDigits(seconds);
}

const StudyCard* DueSession::current() const
{
    return m_queue.isEmpty() ? nullptr : &m_cards[m_queue.first()];
}

StudyCard* DueSession::current()
{
    return m_queue.isEmpty() ? nullptr : &m_cards[m_queue.first()];
}

QString DueSession::goodButtonLabel() const
{
    // Takes the same step as rate() without storing it, so the label names the interval a good
    // rating would give: index 3 (7 days) promises 28 days, and index 6 stays at 168.
    const int index = current() ? current()->intervalIndex : 0;
    const std::int64_t days = kLadder[std::clamp(index + 1, 1, 6)];
    if (days == 1)
        return QStringLiteral("See you tomorrow");
    return QStringLiteral("Next in ") + QString::number(days) + QStringLiteral(" days");
}

std::optional<DueWrite> DueSession::rate(CardStatus status, const Timestamp& now)
{
    if (m_queue.isEmpty())
        return std::nullopt;
    const int position = m_queue.takeFirst();
    m_history.append(position);
    StudyCard& card = m_cards[position];
    card.rated = true;
    const auto elapsed = m_cardShownAt
                             ? std::chrono::microseconds(now.microsecondsSinceEpoch() -
                                                         m_cardShownAt->microsecondsSinceEpoch())
                             : std::chrono::microseconds(0);
    DueWrite write;
    write.cardId = card.id;
    write.status = status;
    if (status == CardStatus::good) {
        // A good rating under one millisecond still climbs the ladder but stays out of the
        // average, as does one with a negative span.
        if (elapsed >= std::chrono::milliseconds(1)) {
            m_goodTotal += elapsed;
            ++m_goodCount;
        }
        card.intervalIndex = std::clamp(card.intervalIndex + 1, 1, 6);
        write.intervalDays = kLadder[card.intervalIndex];
        write.nextReview = now.addMicroseconds(write.intervalDays * kMicrosPerDay);
    } else {
        // Any rating but good drops the card to the foot of the ladder and leaves it due now, with
        // intervalDays at its default 0.
        card.intervalIndex = 0;
        write.nextReview = now;
        // Bad puts the card behind the next four, or last when fewer wait; average always puts it
        // last.
        if (status == CardStatus::bad)
            m_queue.insert(std::min<qsizetype>(4, m_queue.size()), position);
        else
            m_queue.append(position);
    }
    card.status = status;
    if (m_queue.isEmpty())
        m_cardShownAt.reset();
    else
        m_cardShownAt = now;
    return write;
}

bool DueSession::previous(const Timestamp& now)
{
    if (m_history.isEmpty())
        return false;
    // Only the queue goes back: the card keeps its new status and ladder place, and the time
    // already counted stays in the total.
    m_queue.prepend(m_history.takeLast());
    m_cardShownAt = now;
    return true;
}

void DueSession::applyEdit(const FlashCard& edited)
{
    for (StudyCard& card : m_cards) {
        if (card.id != edited.id)
            continue;
        card.question = edited.question;
        card.answer = edited.answer;
        card.attachments = edited.attachments;
        card.options = edited.options;
        card.table = edited.table;
    }
}

SpacedLearningResult DueSession::result() const
{
    SpacedLearningResult out;
    for (const StudyCard& card : m_cards)
        out.progress.append({card.id, card.status, card.rated});
    // Without a timed good rating the average stays unset rather than zero.
    if (m_goodCount > 0)
        out.averageGoodTime =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_goodTotal) / m_goodCount;
    return out;
}

} // namespace tavora::learn
