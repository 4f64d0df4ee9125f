#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* DrawingKind::makeView(BlockNode&, const canvas::BlockViewInputs&, QWidget* parent) const
{
    // A drawing has no view of its own: the box is all there is.
    return new canvas::PlaceholderBlockView(title(), QString(), parent);
}

} // namespace tavora::notes
