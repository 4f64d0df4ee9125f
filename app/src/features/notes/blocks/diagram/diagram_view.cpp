/*
 * Builds the canvas widget that shows a diagram block.
 */
#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/blocks/diagram/diagram_block_view.h"
#include "src/features/notes/blocks/diagram/diagram_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* DiagramKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                               QWidget* parent) const
{
    // The view gets a plain pointer while the node keeps ownership. The cast is unchecked, so the
    // block must hold a DiagramContent.
    return new canvas::DiagramBlockView(static_cast<DiagramContent*>(block.content.get()),
                                        canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
