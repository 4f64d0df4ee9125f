#pragma once

// The benchmarks' big library written as the App's library file.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <qcoro/qcorotask.h>

#include "bench/big_library.h"
#include "src/core/engine_context.h"
#include "src/shared/data/repository/library_document.h"
#include "src/shared/data/storage/flash_storage.h"

namespace tavora::benchlib {

// Writes the library of `sets` sets as "flash_store.json" into the App's support folder
// `folder` (no user: it opens for whoever signs in).
inline bool writeBigLibrary(const QString& folder, int sets = kSets)
{
    QDir().mkpath(folder);
    QTemporaryDir scratch;
    EngineContext context(QStringLiteral("writer"), AppPaths::under(scratch.path()));
    std::unique_ptr<FlashStorage> storage = createFlashStorage(libraryPlaceOf(context));
    const LibraryRecords records = buildLibrary(sets, std::min(sets, kFolders));
    const bool written = QCoro::waitFor(storage->write([records] {
                             return LibraryDocument::encode({}, records);
                         })).ok;
    const QString made = context.paths().appSupport + QStringLiteral("/flash_store.json");
    const QString target = folder + QStringLiteral("/flash_store.json");
    QFile::remove(target);
    return written && QFile::rename(made, target);
}

} // namespace tavora::benchlib
