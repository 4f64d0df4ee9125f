#include "pending_assets.h"

#include <QHash>

#include "src/features/notes/library/image_store.h"

namespace tavora::notes::importing {

void storePendingAssets(DocumentPages& pages, PendingAssets& assets, ImageStore& images,
                        QStringList& stored)
{
    QHash<QString, QString> copies;
    for (auto it = assets.cbegin(); it != assets.cend(); ++it) {
        const QString copy = images.storeImportedAsset(it->bytes, it->fileName);
        stored << copy;
        copies.insert(it.key(), copy);
    }
    assets.clear();
    const auto placed = [&](const QString& path) { return copies.value(path, path); };
    for (DocumentPageData& page : pages) {
        for (BlockNode& node : page.nodes) {
            if (auto* image = dynamic_cast<ImageContent*>(node.content.get())) {
                for (QString& path : image->imagePaths)
                    path = placed(path);
            } else if (auto* file = dynamic_cast<FileContent*>(node.content.get())) {
                file->filePath = placed(file->filePath);
            }
        }
    }
}

} // namespace tavora::notes::importing
