/*
 * Builds the widget for a flashcard block, which edits the block's own content in place.
 */
#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/blocks/flashcards/flashcard_block_view.h"
#include "src/features/notes/blocks/flashcards/flashcards_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* FlashcardsKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                                  QWidget* parent) const
{
    // The cast is unchecked and the view keeps the raw pointer, so the block's content must be
    // flashcards and outlive the widget.
    return new canvas::FlashcardBlockView(static_cast<FlashcardContent*>(block.content.get()),
                                          canvas::simpleViewInputs(block, inputs),
                                          inputs.flashRepository, parent);
}

} // namespace tavora::notes
