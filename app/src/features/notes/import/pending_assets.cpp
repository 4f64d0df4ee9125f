/*
 * Writes the assets an import collected into the image store, then walks the pages and replaces
 * each provisional path in the blocks with that of its stored copy.
 */
#include "pending_assets.h"

#include <QHash>

#include "src/features/notes/blocks/block_assets.h"
#include "src/features/notes/library/image_store.h"

namespace tavora::notes::importing {

void storePendingAssets(DocumentPages& pages, PendingAssets& assets, ImageStore& images,
                        QStringList& stored)
{
    QHash<QString, QString> copies;
    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        // If this throws, `assets` and the pages are untouched, and `stored` already lists the
        // earlier copies.
        const QString copy = images.storeImportedAsset(it->bytes, it->fileName);
        stored << copy;
        copies.insert(it.key(), copy);
    }
    assets.clear();
    // A path without a stored copy maps to itself.
    const auto placed = [&](const QString& path) { return copies.value(path, path); };
    visitDocumentAssets(pages, AssetVisitor([&placed](QString& reference, AssetUse use) {
                            if (use != AssetUse::cardAttachment)
                                reference = placed(reference);
                            return true;
                        }));
}

} // namespace tavora::notes::importing
