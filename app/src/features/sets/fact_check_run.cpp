/*
 * Builds the request items of a fact check and maps the answers back to card ids. The constructor
 * fills the items and the table from index to id in one pass, and verdicts() relies on that table
 * alone.
 */
#include "fact_check_run.h"

namespace tavora::sets {

FactCheckRun::FactCheckRun(const QList<FlashCard>& cards)
{
    for (int index = 0; index < cards.size(); ++index) {
        const FlashCard& card = cards[index];
        // A skipped card still uses up its index: with the second of three cards blank, 0 and 2
        // are sent.
        if (card.question.isEmpty() || card.answer.isEmpty())
            continue;
        Json item = Json::object();
        item["index"] = index;
        item["prompt"] = toJson(card.question);
        item["answer"] = toJson(card.answer);
        m_items.append(std::move(item));
        m_cardIds.insert(index, card.id);
    }
}

std::optional<QList<FactCheckVerdict>>
FactCheckRun::verdicts(const QList<FactCheckCardResult>& results) const
{
    QList<FactCheckVerdict> flagged;
    for (const FactCheckCardResult& result : results) {
        // Dropped before the index lookup, so an unknown index matters only for the other
        // verdicts.
        if (result.verdict == QStringLiteral("correct"))
            continue;
        const auto id = m_cardIds.constFind(result.index);
        // One unknown index discards the whole answer; an empty list means instead that nothing
        // was flagged.
        if (id == m_cardIds.cend())
            return std::nullopt;
        flagged.append({*id, result.verdict, result.note});
    }
    return flagged;
}

QString FactCheckRun::flaggedMessage(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" card") +
           (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" flagged by AI fact-check.");
}

} // namespace tavora::sets
