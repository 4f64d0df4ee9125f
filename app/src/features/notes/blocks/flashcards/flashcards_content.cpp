/*
 * Builds flashcard content from given cards, or with one empty card whose id comes from the
 * block's id and the clock.
 */
#include "src/features/notes/blocks/flashcards/flashcards_content.h"

#include <chrono>

namespace tavora::notes {

QString newCardId(const QString& prefix)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return prefix + QStringLiteral("-card-") + QString::number(micros.count());
}

FlashcardContent::FlashcardContent(QString id) : BlockContent(std::move(id))
{
    NoteFlashcard card;
    // The parameter `id` was moved into the base, so the id is read back through this->id().
    card.id = newCardId(this->id());
    cards.push_back(std::move(card));
}

FlashcardContent::FlashcardContent(QString id, std::vector<NoteFlashcard> cards)
    : BlockContent(std::move(id)), cards(std::move(cards))
{
}

} // namespace tavora::notes
