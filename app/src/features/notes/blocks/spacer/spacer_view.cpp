/*
 * Creates the canvas widget for a spacer block.
 */
#include "src/features/notes/blocks/spacer/spacer_kind.h"

#include "src/features/notes/blocks/spacer/spacer_content.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/blocks/spacer/spacer_block_view.h"

namespace tavora::notes {

QWidget* SpacerKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                              QWidget* parent) const
{
    // The view edits the content in place through a raw pointer; block.content remains the owner
    // and must outlive the view.
    return new canvas::SpacerBlockView(static_cast<SpacerContent*>(block.content.get()),
                                       canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
