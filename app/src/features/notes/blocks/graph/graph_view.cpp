/*
 * Creates the canvas widget for a graph block.
 */
#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/blocks/graph/graph_block_view.h"
#include "src/features/notes/blocks/graph/graph_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* GraphKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                             QWidget* parent) const
{
    // The view keeps this raw pointer and edits through it, so the block's content must outlive
    // the widget and be a GraphContent.
    return new canvas::GraphBlockView(static_cast<GraphContent*>(block.content.get()),
                                      canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
