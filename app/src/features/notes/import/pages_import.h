#pragma once

// An Apple Pages file (a ZIP package) as a new notes document. Its own content format is not
// read: the preview PDF Pages keeps inside the package goes through the PDF import; without
// one, a notice page explains the limit and shows the preview picture when there is one.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/read_control.h"
#include "src/core/zip_archive.h"
#include "src/features/notes/library/document_meta.h"

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::notes {
class DocumentLibrary;
class ImageStore;
} // namespace tavora::notes

namespace tavora::notes::importing {

inline const QString kPagesNoticeHeading = QStringLiteral("Imported from Pages");
inline const QString kPagesNoticeText = QStringLiteral(
    "This .pages file uses Apple’s modern format, which can’t be fully imported here. For a "
    "fully editable copy, open it in Pages and export as Word (.docx) or PDF, then import that. "
    "A preview of the document is shown below.");

// What one Pages package from outside may cost. Only the previews are ever unpacked.
ReadLimits pagesReadLimits();

// The package's preview PDF entry: "QuickLook/Preview.pdf", else "preview.pdf".
std::optional<QString> pagesPreviewPdf(const ZipArchive& archive);
// The package's preview picture entry: "preview.jpg", else "preview-web.jpg", else the first
// file entry whose name matches "preview.*\.jpe?g$" without regard to case.
std::optional<QString> pagesPreviewImage(const ZipArchive& archive);
// That pattern, decided in one pass over the name so that hostile names cost no more than
// their length.
bool pagesPreviewImageName(const QString& name);

struct PagesImportResult {
    std::optional<DocumentMeta> meta;
    // Set when the file was refused for what it would cost (too large unpacked, too many
    // entries), or when the reading was cancelled or took too long: a message fit for the
    // user. Empty for every other failure.
    QString refusal;
};

// Makes the document in the library's current folder. The package and its preview PDF are
// read on a worker until the ReadControl (none: one of kImportReadTime) stops them. Failures
// are logged ("[Pages import] error: ...") and end in no document; a preview picture stored by
// a failed import is removed again.
class PagesImportService {
public:
    PagesImportService(DocumentLibrary& library, ImageStore& images, Clock& clock,
                       ReadLimits limits = pagesReadLimits());

    QCoro::Task<std::optional<DocumentMeta>>
    importFromBytes(QByteArray bytes, QString name, std::shared_ptr<ReadControl> control = {});
    QCoro::Task<PagesImportResult> importWithRefusal(QByteArray bytes, QString name,
                                                     std::shared_ptr<ReadControl> control = {});

private:
    QPointer<DocumentLibrary> m_library;
    QPointer<ImageStore> m_images;
    QPointer<Clock> m_clock;
    ReadLimits m_limits;
};

} // namespace tavora::notes::importing
