/*
 * Creates the widget that shows a mind map on the page. The static cast relies on the block
 * holding a MindmapContent, which the widget uses without owning it.
 */
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/blocks/mindmap/mindmap_block.h"
#include "src/features/notes/blocks/mindmap/mindmap_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* MindmapKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                               QWidget* parent) const
{
    return new canvas::MindmapBlock(static_cast<MindmapContent*>(block.content.get()),
                                    canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
