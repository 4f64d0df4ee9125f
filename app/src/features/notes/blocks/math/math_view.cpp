/*
 * Creates the canvas view of a math block, which works directly on the block's own content; the
 * block keeps ownership, so its content has to stay alive while the view uses it.
 */
#include "src/features/notes/blocks/math/math_kind.h"

#include "src/features/notes/blocks/math/math_block_view.h"
#include "src/features/notes/blocks/math/math_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* MathKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                            QWidget* parent) const
{
    return new canvas::MathBlockView(static_cast<MathContent*>(block.content.get()),
                                     canvas::simpleViewInputs(block, inputs), inputs.mathTypesetter,
                                     parent);
}

} // namespace tavora::notes
