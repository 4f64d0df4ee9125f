#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace tavora::backend {

// Limits on what one document may make the server unpack.
struct DocumentLimits {
    int maxPdfPages = 2000;
    qint64 maxZipEntries = 5000;
    qint64 maxInflatedBytes = 64 * 1024 * 1024; // over every entry read
    qsizetype maxTextChars = 2 * 1024 * 1024;
};

// The text of a PDF, DOCX or PPTX file (`kind` "pdf", "docx" or "pptx"): pages, paragraphs and
// slides on lines of their own. Throws AiFailure for a file it cannot read or that passes the
// limits.
QString extractDocumentText(const QByteArray& file, const QString& kind,
                            const DocumentLimits& limits = {});
// The same on a thread of its own: a large document must not hold up the server's other
// requests.
QCoro::Task<QString> readDocumentText(QByteArray file, QString kind);

} // namespace tavora::backend
