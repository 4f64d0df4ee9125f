#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

// The card's choice list in an order drawn from `seed`, so the right choice is not always
// first; the same seed gives the same order, which keeps it stable while the card is shown.
QStringList shuffledChoices(const FlashCard& card, std::uint32_t seed);
// A pick is right when it matches the answer once both are trimmed.
bool choiceIsCorrect(const QString& choice, const QString& answer);
// The prompt of a reversed card: its answer (options may hold only wrong choices).
QString reversedPrompt(const FlashCard& card);

// Cells of a table card that the learner has to recall: not permanently visible by cell,
// row or column. Keys "row,col" in row-major order.
QStringList hideableCells(const FlashTable& table);

// The reveal state of one table card's cells in a session.
class TableReveal {
public:
    explicit TableReveal(QStringList hideable = {}) : m_hideable(std::move(hideable)) {}

    bool isRevealed(const QString& key) const { return m_revealed.contains(key); }
    void toggle(const QString& key);
    int hideableCount() const { return int(m_hideable.size()); }
    int revealedCount() const;
    bool allRevealed() const { return !m_hideable.isEmpty() && revealedCount() == hideableCount(); }
    // "Hide all" when every hideable cell shows, else "Reveal all" (which reveals them all).
    QString chipLabel() const;
    void tapChip();
    // "3 / 8"; empty when nothing can be hidden.
    QString counter() const;

private:
    QStringList m_hideable;
    QSet<QString> m_revealed;
};

} // namespace tavora::learn
