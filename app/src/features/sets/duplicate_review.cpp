/*
 * Turns the raw answer of a duplicate search into what a dialog can show. cardsToSend() and
 * items() prepare the request, while a review holds the pairs received, whose indexes count
 * positions in the list of sent cards. Deletions are only noted by id and applied anew each time
 * shownPairs() runs, so the stored pairs and their indexes stay as they were.
 */
#include "duplicate_review.h"

#include <cmath>

namespace tavora::sets {

DuplicateReview::DuplicateReview(QList<DuplicatePair> pairs, QList<FlashCard> sentCards)
    : m_pairs(std::move(pairs)), m_sent(std::move(sentCards))
{
}

QList<FlashCard> DuplicateReview::cardsToSend(const QList<FlashCard>& cards)
{
    QList<FlashCard> sent;
    for (const FlashCard& card : cards)
        if (!card.question.isEmpty())
            sent.append(card);
    return sent;
}

QList<Json> DuplicateReview::items(const QList<FlashCard>& sent)
{
    QList<Json> items;
    for (const FlashCard& card : sent) {
        Json item = Json::object();
        item["id"] = toJson(card.id);
        item["prompt"] = toJson(card.question);
        item["answer"] = toJson(card.answer);
        items.append(std::move(item));
    }
    return items;
}

QString DuplicateReview::title() const
{
    const qsizetype count = m_pairs.size();
    return QString::number(count) + QStringLiteral(" card") +
           (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" flagged");
}

QList<DuplicatePair> DuplicateReview::shownPairs() const
{
    QList<DuplicatePair> shown;
    // Checked before the lookups below index m_sent: with three cards sent, -1 and 3 both drop the
    // pair.
    const auto inside = [this](int index) { return index >= 0 && index < m_sent.size(); };
    for (const DuplicatePair& pair : m_pairs) {
        if (!inside(pair.indexA) || !inside(pair.indexB))
            continue;
        // One deleted card hides each pair it is in: of (0,1), (0,2) and (1,2), deleting card 0
        // leaves (1,2).
        if (m_deleted.contains(m_sent[pair.indexA].id) ||
            m_deleted.contains(m_sent[pair.indexB].id))
            continue;
        shown.append(pair);
    }
    return shown;
}

bool DuplicateReview::isNearDuplicate(const DuplicatePair& pair)
{
    return pair.category == QStringLiteral("duplicate");
}

// The wording follows the category and the number follows the similarity; neither is checked
// against the other.
QString DuplicateReview::label(const DuplicatePair& pair)
{
    // std::round rounds halves away from zero.
    const QString percent = QString::number(qint64(std::round(pair.similarity * 100))) + u'%';
    return (isNearDuplicate(pair) ? QStringLiteral("⚠ Near-duplicate · ")
                                  : QStringLiteral("~ Similar · ")) +
           percent;
}

} // namespace tavora::sets
