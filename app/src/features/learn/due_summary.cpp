/*
 * Finds which sets have cards due by the end of tomorrow. build() fixes one cut-off, counts each
 * set's cards against it and puts the fullest sets first, and title() words the total. The cut-off
 * itself is excluded, and a card without a review date counts as due.
 */
#include "due_summary.h"

#include <algorithm>

namespace tavora::learn {

Timestamp DueSummary::cutOffFor(const QDate& today)
{
    // Counted in calendar days, so a daylight-saving change does not move it by an hour.
    const QDate dayAfterTomorrow = today.addDays(2);
    // For 1 May the cut-off is 3 May at 00:00, so all of 2 May counts. If no local instant is
    // found, the date is built from its parts.
    return earliestLocalInstant(dayAfterTomorrow, QTime(0, 0))
        .value_or(Timestamp::fromParts(dayAfterTomorrow.year(), dayAfterTomorrow.month(),
                                       dayAfterTomorrow.day()));
}

bool DueSummary::isDueBy(const FlashCard& card, const Timestamp& cutOff)
{
    return !card.nextReviewDate || card.nextReviewDate->isBefore(cutOff);
}

QList<FlashCard> DueSummary::dueCards(const FlashSet& set, const Timestamp& cutOff)
{
    QList<FlashCard> due;
    for (const FlashCard& card : set.cards) {
        if (isDueBy(card, cutOff))
            due.append(card);
    }
    return due;
}

DueSummary DueSummary::build(const QList<std::shared_ptr<FlashSet>>& sets, const QDate& today)
{
    DueSummary summary;
    summary.cutOff = cutOffFor(today);
    for (const auto& set : sets) {
        const int count = int(
            std::count_if(set->cards.begin(), set->cards.end(), [&summary](const FlashCard& card) {
                return isDueBy(card, summary.cutOff);
            }));
        if (count == 0)
            continue;
        summary.entries.append({count, set});
        summary.total += count;
    }
    // Stable, so sets with equal counts keep the order they came in.
    std::stable_sort(
        summary.entries.begin(), summary.entries.end(),
        [](const DueSummaryEntry& a, const DueSummaryEntry& b) { return a.count > b.count; });
    return summary;
}

QString DueSummary::title() const
{
    if (total == 0)
        return QStringLiteral("Nothing due");
    return QString::number(total) + QStringLiteral(" card") +
           (total == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" due by tomorrow");
}

} // namespace tavora::learn
