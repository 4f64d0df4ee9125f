#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

#include "src/core/timestamp.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

struct DueSummaryEntry {
    int count = 0;
    std::shared_ptr<const FlashSet> set;
};

// The cards due by tomorrow, set by set: what "What's due to study" lists.
class DueSummary {
public:
    // The start of the day after tomorrow, local time: a review before it counts as due.
    static Timestamp cutOffFor(const QDate& today);
    static bool isDueBy(const FlashCard& card, const Timestamp& cutOff);
    // The set's cards due before `cutOff`, in the set's order.
    static QList<FlashCard> dueCards(const FlashSet& set, const Timestamp& cutOff);

    // The sets with due cards, most first; equal counts keep the library's order.
    static DueSummary build(const QList<std::shared_ptr<FlashSet>>& sets, const QDate& today);

    // "18 cards due by tomorrow", "1 card due by tomorrow" or "Nothing due".
    QString title() const;

    Timestamp cutOff;
    QList<DueSummaryEntry> entries;
    int total = 0;
};

} // namespace tavora::learn
