/*
 * Gives a flashcard block its outline line under the block's trimmed title; a title of blanks
 * alone, such as "  ", is shown as "Flashcards". The line is always produced.
 */
#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool FlashcardsKind::outlineLine(const BlockNode& block, OutlineSweep&, OutlineItem& line) const
{
    const QString title = static_cast<const FlashcardContent&>(*block.content).title.trimmed();
    setOutlineLine(line, title.isEmpty() ? QStringLiteral("Flashcards") : title,
                   QStringLiteral("style"), OutlineTint::deepPurple);
    return true;
}

} // namespace tavora::notes
