#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "src/core/json.h"
#include "src/shared/models/flash_entities.h"
#include "src/shared/services/ai_results.h"

namespace tavora::sets {

struct FactCheckVerdict {
    QString cardId;
    QString verdict;
    QString note;
    bool operator==(const FactCheckVerdict&) const = default;
};

// One fact check of a set: the cards sent and what the answers mean for them. The answer
// names cards by the index sent, so each index is tied to its card's id at sending time:
// cards added or removed while the model works do not shift a verdict onto another card.
class FactCheckRun {
public:
    explicit FactCheckRun(const QList<FlashCard>& cards);

    // Cards with both sides filled, in set order; "index" is the card's place in the set.
    const QList<Json>& items() const { return m_items; }
    // The verdicts other than "correct", in answer order; none when an answer names an index
    // that was not sent.
    std::optional<QList<FactCheckVerdict>>
    verdicts(const QList<FactCheckCardResult>& results) const;

    // "All cards look correct!" and the failure are the window's texts.
    static QString flaggedMessage(qsizetype count);

private:
    QList<Json> m_items;
    QHash<int, QString> m_cardIds;
};

} // namespace tavora::sets
