#pragma once

#include <QByteArray>
#include <QString>

namespace tavora::backend {

// Limits on what one document may make the server unpack.
struct DocumentLimits {
    int maxPdfPages = 2000;
    qint64 maxZipEntries = 5000;
    qint64 maxInflatedBytes = 64 * 1024 * 1024; // over every entry or PDF stream read
    qsizetype maxTextChars = 2 * 1024 * 1024;
    // A PDF's pages are read until then; a document still being read is refused.
    int deadlineMs = 30000;
};

// The text of a PDF, DOCX or PPTX file (`kind` "pdf", "docx" or "pptx"): pages, paragraphs and
// slides on lines of their own. Throws AiFailure for a file it cannot read or that passes the
// limits.
QString extractDocumentText(const QByteArray& file, const QString& kind,
                            const DocumentLimits& limits = {});

} // namespace tavora::backend
