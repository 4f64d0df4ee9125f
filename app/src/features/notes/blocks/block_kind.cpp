/*
 * Supplies what a block kind does when it overrides nothing: its stored type is its BlockType's
 * name, and it has no size hint, preview, inspector, outline line or assets.
 */
#include "src/features/notes/blocks/block_kind.h"

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString BlockKind::storedType(const BlockContent&, BlockType type) const
{
    return blockTypeName(type);
}

std::size_t BlockKind::encodedSizeHint(const BlockContent&) const
{
    // Zero only means no hint.
    return 0;
}

QString BlockKind::previewText(const BlockContent&) const
{
    return {};
}

QWidget* BlockKind::makeInspector(BlockNode&, QWidget*) const
{
    return nullptr;
}

bool BlockKind::outlineLine(const BlockNode&, OutlineSweep&, OutlineItem&) const
{
    return false;
}

void BlockKind::visitAssets(BlockContent&, const AssetVisitor&) const
{
}

} // namespace tavora::notes
