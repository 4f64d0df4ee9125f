#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "docx_body_converter.h"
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

// What one Word package from outside may cost.
ZipLimits docxZipLimits();

struct DocxImportResult {
    std::optional<DocumentMeta> meta;
    // Set when the file was refused for what it would cost (too large unpacked, too many
    // entries): a message fit for the user. Empty for every other failure.
    QString refusal;
};

// Reads a Word file (.docx) into a new notes document of one page, made in the library's
// current folder; its pictures are copied into the image store's "imported_assets".
// Failures are logged ("[Docx] ...") and end in no document; pictures copied by a failed
// import are removed again.
class DocxImportService {
public:
    DocxImportService(DocumentLibrary& library, ImageStore& images, Clock& clock,
                      ZipLimits limits = docxZipLimits());

    QCoro::Task<std::optional<DocumentMeta>> importFromBytes(QByteArray bytes,
                                                             QString fallbackName);
    QCoro::Task<DocxImportResult> importWithRefusal(QByteArray bytes, QString fallbackName);

    // "media/../a.png" -> "media/a.png": empty and "." segments dropped, ".." takes one back.
    static QString normalize(const QString& path);

private:
    // The synchronous part: package, tables and blocks. None when the package has no main
    // part or no body (the former logged). Pictures stored on the way are listed in `stored`.
    static std::optional<DocumentPageData> buildPage(const QByteArray& bytes, const QString& name,
                                                     ImageStore& images, std::int64_t stamp,
                                                     const ZipLimits& limits, QStringList& stored);

    QPointer<DocumentLibrary> m_library;
    QPointer<ImageStore> m_images;
    QPointer<Clock> m_clock;
    ZipLimits m_limits;
};

} // namespace tavora::notes::importing
