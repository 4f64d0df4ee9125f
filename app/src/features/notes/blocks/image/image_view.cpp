/*
 * Creates the widget that shows an image block on the canvas, handing it the image store and
 * network from the canvas inputs.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/blocks/image/image_block_view.h"
#include "src/features/notes/blocks/image/image_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* ImageKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                             QWidget* parent) const
{
    canvas::ImageBlockView::Services services;
    services.store = inputs.imageStore;
    services.network = inputs.network;
    // The block keeps ownership of the content; the view gets a raw pointer to it.
    return new canvas::ImageBlockView(static_cast<ImageContent*>(block.content.get()),
                                      canvas::simpleViewInputs(block, inputs), std::move(services),
                                      parent);
}

} // namespace tavora::notes
