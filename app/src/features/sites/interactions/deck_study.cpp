/*
 * Resolves which cards a deck widget shows and steps a visitor through them. resolveDeck tries the
 * visitor's own library, falls back to the stored snapshot, then narrows the result to the chosen
 * cards. DeckStudy holds a set by value and keeps the index, reveal flag, tapped choice and choice
 * list in step with the card at that index. Moving resets them through showCard, while setSet
 * keeps what still fits the replaced set.
 */
#include "deck_study.h"

#include <exception>

#include "quiz_check.h"
#include "src/features/sites/picker/public_deck_snapshot.h"

namespace tavora::sites {

namespace {

std::optional<FlashSet> readSnapshot(const Json& snapshot)
{
    // A published site carries the public form, which names no set.
    if (snapshot.is_object() && !snapshot.contains("id") && snapshot.contains("name"))
        return readPublicDeckSnapshot(snapshot);
    FlashSet read;
    try {
        read = FlashSet::fromJson(snapshot);
    } catch (const std::exception&) {
        // Unreadable JSON ends up as no deck, so the exception never reaches the caller.
        return std::nullopt;
    }
    // Only what the deck shows; review data, hints and file references of the author's set
    // have no business on a visitor's screen.
    FlashSet shown;
    shown.id = read.id;
    shown.name = read.name;
    shown.emoji = read.emoji;
    const qsizetype count = std::min<qsizetype>(read.cards.size(), kMaxSnapshotCards);
    shown.cards.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const FlashCard& card = read.cards.at(i);
        shown.cards.append(FlashCard{.id = card.id,
                                     .question = card.question,
                                     .answer = card.answer,
                                     .options = card.options.mid(0, kMaxSnapshotOptions)});
    }
    return shown;
}

void keepChosenCards(FlashSet& set, const QStringList& cardIds)
{
    // An empty list means no narrowing, not an empty deck.
    if (cardIds.isEmpty())
        return;
    const QSet<QString> chosen(cardIds.begin(), cardIds.end());
    set.cards.removeIf([&chosen](const FlashCard& card) { return !chosen.contains(card.id); });
}

} // namespace

std::optional<ResolvedDeck> resolveDeck(const studysite::StudySiteWidget& deck,
                                        const OwnSetLookup& ownSet)
{
    std::optional<ResolvedDeck> resolved;
    // Calling an empty std::function throws, so the lookup itself is tested too.
    if (deck.deckId && !deck.deckId->isEmpty() && ownSet) {
        if (std::optional<FlashSet> live = ownSet(*deck.deckId))
            resolved = ResolvedDeck{std::move(*live), ResolvedDeck::Source::ownLibrary};
    }
    if (!resolved && deck.deckSnapshot) {
        if (std::optional<FlashSet> stored = readSnapshot(*deck.deckSnapshot))
            resolved = ResolvedDeck{std::move(*stored), ResolvedDeck::Source::siteSnapshot};
    }
    // Narrowing may leave no cards; the deck still counts as resolved.
    if (resolved)
        keepChosenCards(resolved->set, deck.cardIds);
    return resolved;
}

DeckStudy::DeckStudy(FlashSet set) : m_set(std::move(set))
{
    showCard(0);
}

const FlashCard* DeckStudy::current() const
{
    if (m_index < 0 || m_index >= m_set.cards.size())
        return nullptr;
    return &m_set.cards.at(m_index);
}

QString DeckStudy::position() const
{
    if (isEmpty())
        return {};
    return QString::number(m_index + 1) + QLatin1Char('/') + QString::number(cardCount());
}

void DeckStudy::reveal()
{
    if (!isEmpty())
        m_revealed = true;
}

bool DeckStudy::choose(int choice)
{
    // The range check lets lookOf index m_choices with the stored value.
    if (m_selectedChoice || !offersChoices() || choice < 0 || choice >= m_choices.size())
        return false;
    m_selectedChoice = choice;
    return true;
}

DeckStudy::ChoiceLook DeckStudy::lookOf(int choice) const
{
    const FlashCard* card = current();
    if (!card || !m_selectedChoice || *m_selectedChoice != choice)
        return ChoiceLook::untouched;
    return isRightChoice(m_choices.at(choice), card->answer) ? ChoiceLook::right
                                                             : ChoiceLook::wrong;
}

void DeckStudy::next()
{
    if (!isEmpty())
        showCard((m_index + 1) % cardCount());
}

void DeckStudy::previous()
{
    // Adding the count first keeps the remainder from going negative: from index 0 of 3 cards, (0
    // + 3 - 1) % 3 gives 2.
    if (!isEmpty())
        showCard((m_index + cardCount() - 1) % cardCount());
}

bool DeckStudy::isDone() const
{
    if (isEmpty())
        return false;
    // Checked card by card, since after setSet the seen ids may include cards no longer in the
    // deck.
    for (const FlashCard& card : m_set.cards)
        if (!m_seenCardIds.contains(card.id))
            return false;
    return true;
}

void DeckStudy::setSet(FlashSet set)
{
    const FlashCard* before = current();
    // The id is copied because the assignment below invalidates the pointer.
    const QString beforeId = before ? before->id : QString();
    const QStringList beforeChoices = m_choices;
    m_set = std::move(set);
    if (isEmpty()) {
        // With no cards, this sets the index to 0 and clears the choices.
        showCard(0);
        return;
    }
    // At index 3, a set cut to 3 cards lands on index 2 with a fresh state.
    if (m_index >= cardCount()) {
        showCard(cardCount() - 1);
        return;
    }
    const FlashCard& now = m_set.cards.at(m_index);
    m_choices = now.buildChoiceList();
    // A tap is stored as an index, so it means the same answer only while the list is identical.
    if (now.id != beforeId || m_choices != beforeChoices) {
        m_revealed = false;
        m_selectedChoice.reset();
    }
    // The replaced set may have put a new card at this index without any move.
    m_seenCardIds.insert(now.id);
}

void DeckStudy::showCard(int index)
{
    m_index = index;
    m_revealed = false;
    m_selectedChoice.reset();
    const FlashCard* card = current();
    m_choices = card ? card->buildChoiceList() : QStringList();
    if (card)
        m_seenCardIds.insert(card->id);
}

} // namespace tavora::sites
