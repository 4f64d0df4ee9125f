/*
 * Hands an image block's picture paths to the visitor as picture assets; the lambda yields a path
 * by reference, not a copy.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/blocks/block_assets.h"

namespace tavora::notes {

void ImageKind::visitAssets(BlockContent& content, const AssetVisitor& visit) const
{
    visitAssetList(static_cast<ImageContent&>(content).imagePaths, AssetUse::picture, visit,
                   [](QString& path) -> QString& { return path; });
}

} // namespace tavora::notes
