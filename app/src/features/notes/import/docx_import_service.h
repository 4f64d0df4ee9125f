#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "docx_body_converter.h"
#include "src/core/read_control.h"
#include "src/features/notes/library/document_meta.h"

namespace tavora {
class Clock;
} // namespace tavora

namespace tavora::notes {
class DocumentLibrary;
class ImageStore;
} // namespace tavora::notes

namespace tavora::notes::importing {

// What one Word package from outside may cost. Its XML parts have their own caps
// (XmlLimits).
ReadLimits docxReadLimits();

struct DocxImportResult {
    std::optional<DocumentMeta> meta;
    // Set when the file was refused for what it would cost (too large unpacked, too many
    // entries), or when the reading was cancelled or took too long: a message fit for the
    // user. Empty for every other failure.
    QString refusal;
};

// Reads a Word file (.docx) into a new notes document of one page, made in the library's
// current folder; its pictures are copied into the image store's "imported_assets". The
// package is read on a worker until its ReadControl stops it. Failures are logged
// ("[Docx] ...") and end in no document; pictures copied by a failed import are removed again.
class DocxImportService {
public:
    DocxImportService(DocumentLibrary& library, ImageStore& images, Clock& clock,
                      ReadLimits limits = docxReadLimits());

    // None: a control of kImportReadTime.
    QCoro::Task<std::optional<DocumentMeta>>
    importFromBytes(QByteArray bytes, QString fallbackName,
                    std::shared_ptr<ReadControl> control = {});
    QCoro::Task<DocxImportResult> importWithRefusal(QByteArray bytes, QString fallbackName,
                                                    std::shared_ptr<ReadControl> control = {});

    // "media/../a.png" -> "media/a.png": empty and "." segments dropped, ".." takes one back.
    static QString normalize(const QString& path);

private:
    QPointer<DocumentLibrary> m_library;
    QPointer<ImageStore> m_images;
    QPointer<Clock> m_clock;
    ReadLimits m_limits;
};

} // namespace tavora::notes::importing
