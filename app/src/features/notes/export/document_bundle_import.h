#pragma once

// Reading note bundles back: as a new document of the library, or in memory for a preview.
// Bundles come from outside: they are read on a worker through one budget per file, their
// archive is refused when it would cost too much or names entries outside itself, and of the
// paths its blocks keep only restored copies of its own assets and web addresses survive; a
// path of the sender's machine never reaches a reader.

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/read_control.h"
#include "src/core/timestamp.h"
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
    // Set when the archive was refused for what it would cost or for entries outside itself, or
    // when the reading was cancelled or took too long: a message fit for the user. Empty for
    // every other failure.
    QString refusal;
};

namespace DocumentBundleService {

// What one bundle from outside may cost. Its document.json may be several times the
// largest real note (a 200-page note is 12.3 MB of JSON); two of the largest assets the
// builder packs.
ReadLimits bundleReadLimits();

// Makes a new document in `folder` (named by the caller, never taken from the window) from
// the bundle, its assets restored into the image store's "imported_assets". The archive is
// read on a worker until `control` stops it (none: a control of kImportReadTime). Never
// throws: failures are logged ("[Bundle] ...") and give none; assets restored by a failed
// import are removed again.
QCoro::Task<std::optional<DocumentMeta>>
importFromBytes(QPointer<DocumentLibrary> library, QPointer<ImageStore> images,
                std::optional<QString> folder, QByteArray bytes, QString fallbackName,
                std::shared_ptr<ReadControl> control = {}, ReadLimits limits = bundleReadLimits());
QCoro::Task<BundleImportResult> importWithRefusal(QPointer<DocumentLibrary> library,
                                                  QPointer<ImageStore> images,
                                                  std::optional<QString> folder, QByteArray bytes,
                                                  QString fallbackName,
                                                  std::shared_ptr<ReadControl> control = {},
                                                  ReadLimits limits = bundleReadLimits());

// Stores nothing; runs where it is called, so call it on a worker. Paths other than web
// addresses and archive names of its own "assets/" entries are dropped. None when the bundle
// has no "document.json" or no pages, or cannot be read (logged as "[Bundle] preview decode
// error: ..."); throws ReadStopped when it overruns `budget` or the reading is stopped.
std::optional<DocumentBundlePreview> decodeForPreview(const QByteArray& bytes, ReadBudget& budget);

} // namespace DocumentBundleService

} // namespace tavora::notes::exporting
