/*
 * Creates the on-screen widget for a page break from the inputs that simpleViewInputs derives from
 * the block, with the given parent as its Qt parent.
 */
#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/blocks/page_break/page_break_block_view.h"

namespace tavora::notes {

QWidget* PageBreakKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                                 QWidget* parent) const
{
    return new canvas::PageBreakBlockView(canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
