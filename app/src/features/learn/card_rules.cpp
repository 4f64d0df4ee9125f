/*
 * Holds the rules of the learning cards apart from any widget: the order and checking of choices,
 * and which table cells are hidden or revealed. hideableCells gives the keys that a TableReveal
 * then works on.
 */
#include "card_rules.h"

#include <QRandomGenerator>

namespace tavora::learn {

QStringList shuffledChoices(const FlashCard& card, std::uint32_t seed)
{
    QStringList choices = card.buildChoiceList();
    QRandomGenerator random(seed);
    // Fisher-Yates shuffle from the end: with four choices, i runs 3, 2, 1 and draws from 0..3,
    // 0..2 and 0..1. An empty list starts at -1 and skips the loop.
    for (qsizetype i = choices.size() - 1; i > 0; --i)
        choices.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
    return choices;
}

bool choiceIsCorrect(const QString& choice, const QString& answer)
{
    return choice.trimmed() == answer.trimmed();
}

QString reversedPrompt(const FlashCard& card)
{
    return card.answer;
}

QStringList hideableCells(const FlashTable& table)
{
    QStringList keys;
    for (std::int64_t r = 0; r < table.rows; ++r) {
        for (std::int64_t c = 0; c < table.cols; ++c) {
            if (!table.isCellPermanentlyVisible(r, c))
                keys.append(FlashTable::cellKey(r, c));
        }
    }
    return keys;
}

void TableReveal::toggle(const QString& key)
{
    if (!m_revealed.remove(key))
        m_revealed.insert(key);
}

int TableReveal::revealedCount() const
{
    int count = 0;
    // Counts by the hideable keys, because toggle accepts other keys too and these must not enter
    // the counter.
    for (const QString& key : m_hideable)
        count += m_revealed.contains(key) ? 1 : 0;
    return count;
}

QString TableReveal::chipLabel() const
{
    return allRevealed() ? QStringLiteral("Hide all") : QStringLiteral("Reveal all");
}

void TableReveal::tapChip()
{
    // A partly revealed table is completed first: "3 / 8" goes to "8 / 8", and the next tap to "0
    // / 8".
    if (allRevealed()) {
        for (const QString& key : m_hideable)
            m_revealed.remove(key);
    } else {
        for (const QString& key : m_hideable)
            m_revealed.insert(key);
    }
}

QString TableReveal::counter() const
{
    if (m_hideable.isEmpty())
        return {};
    return QString::number(revealedCount()) + QStringLiteral(" / ") +
           QString::number(hideableCount());
}

} // namespace tavora::learn
