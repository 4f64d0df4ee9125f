#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "src/core/json.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/services/ai_results.h"

namespace tavora::sets {

// What the duplicates dialog shows: the pairs the model found among the cards sent, less
// those that name a card deleted meanwhile. Cards are known by the copies sent, so a pair
// always shows the two cards it was found for.
class DuplicateReview {
public:
    DuplicateReview(QList<DuplicatePair> pairs, QList<FlashCard> sentCards);

    // The cards with a question, in set order, and their request items.
    static QList<FlashCard> cardsToSend(const QList<FlashCard>& cards);
    static QList<Json> items(const QList<FlashCard>& sent);

    // Counts every pair received, also those resolved since.
    QString title() const;
    QList<DuplicatePair> shownPairs() const;
    const FlashCard& card(int index) const { return m_sent.at(index); }
    void markDeleted(const QString& cardId) { m_deleted.insert(cardId); }

    static bool isNearDuplicate(const DuplicatePair& pair);
    static QString label(const DuplicatePair& pair);

private:
    QList<DuplicatePair> m_pairs;
    QList<FlashCard> m_sent;
    QSet<QString> m_deleted;
};

} // namespace tavora::sets
