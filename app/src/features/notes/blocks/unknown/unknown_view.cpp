#include "src/features/notes/blocks/unknown/unknown_kind.h"

#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* UnknownKind::makeView(BlockNode&, const canvas::BlockViewInputs&, QWidget* parent) const
{
    // Read-only: the chrome still selects, moves and deletes the block.
    auto* view = new canvas::PlaceholderBlockView(
        title(),
        QStringLiteral("This block was made by a newer version of Tavora and can't be shown here."),
        parent);
    view->setObjectName(QStringLiteral("unknown-block"));
    return view;
}

} // namespace tavora::notes
