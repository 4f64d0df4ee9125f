#pragma once

// Pictures and files an import read on a worker, kept by the path its blocks hold until they
// are stored: the image store is an object of the window's thread, so the copies are written
// there, and the blocks then point at them.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "src/shared/models/notes/document_model.h"

namespace tavora::notes {
class ImageStore;
}

namespace tavora::notes::importing {

struct PendingAsset {
    QByteArray bytes;
    QString fileName; // the stored copy's name, after the image id
};
using PendingAssets = QMap<QString, PendingAsset>;

// Stores each asset, lists its copy in `stored` (a failed import removes them again), empties
// `assets`, and puts the copies' paths into the image and file blocks that held the names.
// Throws what the image store throws.
void storePendingAssets(DocumentPages& pages, PendingAssets& assets, ImageStore& images,
                        QStringList& stored);

} // namespace tavora::notes::importing
