/*
 * Creates the on-screen widget for a chart block. It gets a plain pointer to content that the
 * block goes on owning, and the table blocks on top of the usual inputs.
 */
#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/blocks/chart/chart_block_view.h"
#include "src/features/notes/blocks/chart/chart_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* ChartKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                             QWidget* parent) const
{
    return new canvas::ChartBlockView(static_cast<ChartContent*>(block.content.get()),
                                      canvas::simpleViewInputs(block, inputs), inputs.tableBlocks,
                                      parent);
}

} // namespace tavora::notes
