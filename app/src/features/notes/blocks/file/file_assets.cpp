/*
 * Offers a file block's stored path to a visitor, and empties it when the visitor returns false.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/blocks/block_assets.h"

namespace tavora::notes {

void FileKind::visitAssets(BlockContent& content, const AssetVisitor& visit) const
{
    QString& path = static_cast<FileContent&>(content).filePath;
    if (!visit(path, AssetUse::file))
        path.clear();
}

} // namespace tavora::notes
