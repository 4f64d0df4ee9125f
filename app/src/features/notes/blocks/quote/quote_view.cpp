/*
 * Creates the editing widget for a quote. The widget gets a raw pointer to the block's content and
 * edits it in place, so the content must outlive it.
 */
#include "src/features/notes/blocks/quote/quote_kind.h"

#include "src/features/notes/blocks/quote/quote_content.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/blocks/quote/quote_block_view.h"

namespace tavora::notes {

QWidget* QuoteKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                             QWidget* parent) const
{
    return new canvas::QuoteBlockView(static_cast<QuoteContent*>(block.content.get()),
                                      canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
