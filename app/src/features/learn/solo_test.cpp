/*
 * Keeps the rules of the self-graded test, free of widgets. The first pass takes card indexes from
 * a queue: reviewLater and markAnswer record a result and call advance, which loads the next card
 * or, when the queue is empty, starts the review of the saved cards. toggleFinal then corrects
 * their marks, and both passes share one score. A card's index is its position in m_cards and the
 * key of every map here.
 */
#include "solo_test.h"

#include <algorithm>

#include "due_session.h"

namespace tavora::learn {

SoloCard SoloCard::fromCard(int index, const FlashCard& card)
{
    return SoloCard{index,      card.question,   card.answer, card.buildChoiceList(),
                    card.table, card.attachments};
}

// An empty deck leaves m_current unset and does not start the review, so current() is null while
// inReview() is still false.
SoloTest::SoloTest(const QList<FlashCard>& cards)
{
    for (int i = 0; i < cards.size(); ++i) {
        m_cards.append(SoloCard::fromCard(i, cards[i]));
        m_queue.append(i);
    }
    if (!m_queue.isEmpty())
        m_current = m_queue.takeFirst();
}

// Null once the first pass is over. The pointer leads into m_cards, which does not change after
// construction.
const SoloCard* SoloTest::current() const
{
    return m_current ? &m_cards[*m_current] : nullptr;
}

void SoloTest::reviewNow()
{
    if (m_current)
        m_revealed = true;
}

void SoloTest::reviewLater()
{
    if (!m_current)
        return;
    m_saved.insert(*m_current);
    // The empty mark means seen but not judged. startReview reads it as wrong, so a saved card
    // adds nothing to the score until toggleFinal marks it correct.
    m_firstMarks.insert(*m_current, std::nullopt);
    advance();
}

bool SoloTest::markAnswer(bool correct)
{
    if (!m_current)
        return false;
    // The mark has to be stored before advance(), which replaces m_current.
    m_firstMarks.insert(*m_current, correct);
    if (correct)
        ++m_score;
    advance();
    return correct;
}

void SoloTest::advance()
{
    m_revealed = false;
    if (!m_queue.isEmpty()) {
        m_current = m_queue.takeFirst();
        return;
    }
    m_current.reset();
    startReview();
}

void SoloTest::startReview()
{
    m_review = true;
    m_reviewCards.clear();
    m_finalMarks.clear();
    // Walks the cards and not m_saved, because a QSet has no order and the review should keep the
    // order of the deck.
    for (const SoloCard& card : m_cards) {
        if (!m_saved.contains(card.index))
            continue;
        m_reviewCards.append(card);
        m_finalMarks.insert(card.index, m_firstMarks.value(card.index).value_or(false));
    }
}

// The score moves only when the mark really changes. From 2 with the card marked wrong, Correct
// gives 3 and returns true, a second Correct stays at 3 and returns false, and Wrong goes back to
// 2.
bool SoloTest::toggleFinal(int index, bool correct)
{
    const bool old = m_finalMarks.value(index, false);
    bool rose = false;
    if (old && !correct) {
        m_score = std::clamp(m_score - 1, 0, total());
    } else if (!old && correct) {
        m_score = std::clamp(m_score + 1, 0, total());
        rose = true;
    }
    m_finalMarks.insert(index, correct);
    return rose;
}

bool SoloTest::requestFinish()
{
    if (m_finishing)
        return false;
    m_finishing = true;
    return true;
}

// Nothing means the learner never typed here, while an empty string means the text was typed and
// then erased.
std::optional<QString> SoloTest::typedAnswer(int index) const
{
    const auto it = m_typed.constFind(index);
    return it == m_typed.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QString> SoloTest::selectedChoice(int index) const
{
    const auto it = m_choices.constFind(index);
    return it == m_choices.cend() ? std::nullopt : std::optional<QString>(*it);
}

// Fills the map on the first call and returns the stored one afterwards, so typed cells are not
// reset. The index must be a valid position in m_cards. Don't keep the reference across a call for
// another card, since an insert may move the entries.
SoloTest::TableValues& SoloTest::tableValues(int index)
{
    auto it = m_tables.find(index);
    if (it != m_tables.end())
        return *it;
    TableValues values;
    if (const auto& table = m_cards[index].table) {
        for (std::int64_t r = 0; r < table->rows; ++r)
            for (std::int64_t c = 0; c < table->cols; ++c)
                values.insert(FlashTable::cellKey(r, c), table->isCellPermanentlyVisible(r, c)
                                                             ? table->getCellValue(r, c)
                                                             : QString());
    }
    return *m_tables.insert(index, values);
}

// Unlike tableValues, this creates no entry, so a lookup leaves the test unchanged.
const SoloTest::TableValues* SoloTest::tableValuesIfAny(int index) const
{
    const auto it = m_tables.constFind(index);
    return it == m_tables.cend() ? nullptr : &*it;
}

QString SoloTest::scoreText() const
{
    return QStringLiteral("Score: %1 / %2").arg(m_score).arg(total());
}

QString SoloTest::completionText() const
{
    return QStringLiteral("Score %1 / %2").arg(m_score).arg(total());
}

QString SoloTest::reviewHeading() const
{
    return m_reviewCards.isEmpty()
               ? QStringLiteral("No cards were saved for later. Nice work!")
               : QStringLiteral("Review your answers. Mark each card as correct or wrong.");
}

QString SoloTest::titleText(std::chrono::milliseconds elapsed)
{
    return QStringLiteral("Solo test • ") + DueSession::elapsedText(elapsed);
}

} // namespace tavora::learn
