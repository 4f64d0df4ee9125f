/*
 * Creates the on-screen widget for a code block; the widget edits the block's own content through
 * a plain pointer, so the block must outlive it.
 */
#include "src/features/notes/blocks/code/code_kind.h"

#include "src/features/notes/blocks/code/code_content.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/blocks/code/code_block_view.h"

namespace tavora::notes {

QWidget* CodeKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                            QWidget* parent) const
{
    return new canvas::CodeBlockView(static_cast<CodeContent*>(block.content.get()),
                                     canvas::simpleViewInputs(block, inputs), parent);
}

} // namespace tavora::notes
