#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

// Forwards to the central renderer until the view's body moves here.
QWidget* FlashcardsKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                                  QWidget* parent) const
{
    return canvas::makeBlockView(block, inputs, parent);
}

} // namespace tavora::notes
