#pragma once

// Reading note bundles back: as a new document of the library, or in memory for a preview.
// Bundles come from outside: their archive is refused when it would cost too much or names
// entries outside itself, and of the paths its blocks keep only restored copies of its own
// assets and web addresses survive; a path of the sender's machine never reaches a reader.

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/timestamp.h"
#include "src/core/zip_archive.h"
#include "src/features/notes/library/document_meta.h"
#include "src/shared/models/notes/document_model.h"

namespace tavora::notes {
class DocumentLibrary;
class ImageStore;
} // namespace tavora::notes

namespace tavora::notes::exporting {

// A decoded bundle, for display only.
struct DocumentBundlePreview {
    // Asset paths are archive names ("assets/..."), resolved through `assetBytes`.
    DocumentPages pages;
    // Every file entry under "assets/", by its full entry name.
    QMap<QString, QByteArray> assetBytes;
    std::optional<Timestamp> manifestGeneratedAt;
    std::optional<QString> manifestRevisionId;

    // The study-site configuration of the first page that has one.
    std::optional<studysite::StudySiteConfig> studySite() const;
};

struct BundleImportResult {
    std::optional<DocumentMeta> meta;
    // Set when the archive was refused for what it would cost or for entries outside itself:
    // a message fit for the user. Empty for every other failure.
    QString refusal;
};

namespace DocumentBundleService {

// What one bundle from outside may cost.
ZipLimits bundleZipLimits();

// Makes a new document in `folder` (named by the caller, never taken from the window) from
// the bundle, its assets restored into the image store's "imported_assets". Never throws:
// failures are logged ("[Bundle] ...") and give none; assets restored by a failed import are
// removed again.
QCoro::Task<std::optional<DocumentMeta>> importFromBytes(QPointer<DocumentLibrary> library,
                                                         QPointer<ImageStore> images,
                                                         std::optional<QString> folder,
                                                         QByteArray bytes, QString fallbackName,
                                                         ZipLimits limits = bundleZipLimits());
QCoro::Task<BundleImportResult> importWithRefusal(QPointer<DocumentLibrary> library,
                                                  QPointer<ImageStore> images,
                                                  std::optional<QString> folder, QByteArray bytes,
                                                  QString fallbackName,
                                                  ZipLimits limits = bundleZipLimits());

// Stores nothing. Paths other than web addresses and archive names of its own "assets/"
// entries are dropped. None when the bundle has no "document.json" or no pages, or cannot be read
// (logged as "[Bundle] preview decode error: ...").
std::optional<DocumentBundlePreview> decodeForPreview(const QByteArray& bytes,
                                                      ZipLimits limits = bundleZipLimits());

} // namespace DocumentBundleService

} // namespace tavora::notes::exporting
