/*
 * Creates the canvas widget for a SmartArt block and passes it the image store and network from
 * the inputs.
 */
#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/blocks/smartart/smartart_block_view.h"
#include "src/features/notes/blocks/smartart/smartart_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* SmartArtKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                                QWidget* parent) const
{
    canvas::SmartArtBlockView::Services services;
    services.store = inputs.imageStore;
    services.network = inputs.network;
    // block.content keeps ownership of the diagram; the view is given a raw pointer to work on.
    return new canvas::SmartArtBlockView(static_cast<SmartArtContent*>(block.content.get()),
                                         canvas::simpleViewInputs(block, inputs),
                                         std::move(services), parent);
}

} // namespace tavora::notes
