/*
 * Builds the canvas widget that shows a divider block.
 */
#include "src/features/notes/blocks/divider/divider_kind.h"

#include "src/features/notes/blocks/divider/divider_content.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/blocks/divider/divider_block_view.h"

namespace tavora::notes {

QWidget* DividerKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                               QWidget* parent) const
{
    // The view gets a plain pointer while the node keeps ownership. The cast is unchecked, so the
    // block must hold a DividerContent.
    return new canvas::DividerBlockView(static_cast<DividerContent*>(block.content.get()),
                                        canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
