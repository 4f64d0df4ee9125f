#pragma once

// The note bundle: one notes document as a ZIP archive with the extension ".vidazurero",
// holding the document JSON, a small manifest and copies of the local pictures and files its
// blocks point to. Used to share a note as a file and to publish notes and study sites.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "src/core/timestamp.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {
class ImageStore;
}

namespace tavora::notes::exporting {

namespace DocumentBundleService {

inline const QString kExtension = QStringLiteral(".vidazurero");
inline const QString kFormat = QStringLiteral("vidazurero");
inline const QString kManifestEntry = QStringLiteral("manifest.json");
inline const QString kDocumentEntry = QStringLiteral("document.json");
inline const QString kAssetsFolder = QStringLiteral("assets/");

// A local asset larger than this is left out like an unreadable one, so that a block pointing
// at a huge file cannot exhaust memory while the archive is built in it.
inline constexpr qint64 kMaxAssetBytes = qint64(512) * 1024 * 1024;

// The bytes behind a block's local path; none when they cannot be read.
using AssetReader = std::function<std::optional<QByteArray>(const QString& path)>;

// Reads through the image store, only regular files of at most kMaxAssetBytes: a path such as
// "/dev/zero" or a pipe would never finish reading.
AssetReader imageStoreReader(const ImageStore& images);

// The archive: the assets in the order their paths are first met, then "manifest.json", then
// "document.json" with asset paths rewritten to archive names. `now` gives the manifest's time
// and revision. Throws std::runtime_error when the document or the archive cannot be made.
QByteArray buildBundle(const DocumentPages& pages, const QString& title,
                       const AssetReader& readAsset, const Timestamp& now);

// Builds the bundle and writes it into `folder` (the system's temporary folder by default) as
// safeFileName(title) + ".vidazurero", replacing a file of that name. Returns the full path;
// throws std::runtime_error when the bundle cannot be built or written.
QString exportToFile(const DocumentPages& pages, const QString& title, const AssetReader& readAsset,
                     const Timestamp& now, const QString& folder = {});

// The part of a path after its last "/" or "\", or the whole path.
QString basename(const QString& path);

// "assets/" + index + "_" + the base name with every character other than an ASCII letter,
// digit, "_", "." or "-" as "_".
QString assetEntryName(int index, const QString& path);

} // namespace DocumentBundleService

} // namespace tavora::notes::exporting
