#pragma once

// A PDF file's text as a new notes document of one page: its positioned text regrouped into
// headings and paragraphs from where it stands on the pages. Only text is taken.

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/features/notes/library/document_library.h"
#include "src/shared/models/notes/document_model.h"

namespace tavora::notes::importing {

// One piece of positioned text; y grows upwards, so top is above bottom.
struct PdfFragment {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0;
    int page = 0;
    double centre() const { return (top + bottom) / 2; }
    double height() const { return top - bottom; }
};

// Ids of one import: "pdf-" + kind + "-" + stamp + "-" + counter.
class PdfImportIds {
public:
    explicit PdfImportIds(qint64 stampMicros) : m_stamp(stampMicros) {}
    QString next(const QString& kind);

private:
    qint64 m_stamp;
    int m_counter = 0;
};

inline const QString kPdfNoTextNotice = QStringLiteral(
    "No extractable text was found. This PDF may be scanned or image-only (it would need OCR to "
    "import its text).");

// What a file may ask of one import: beyond these it is cut, so that a huge or hostile PDF
// never holds the window for long.
inline constexpr int kPdfImportMaxPages = 2000;
inline constexpr qsizetype kPdfImportMaxFragments = 400'000;

// The whole layout analysis, without any file or library.
std::vector<BlockNode> reconstructPdfText(const std::vector<PdfFragment>& fragments,
                                          PdfImportIds& ids);

// The text pieces of every page (at most kPdfImportMaxPages); none with `error` set when the
// bytes are not a readable PDF or need a password.
std::optional<std::vector<PdfFragment>> pdfFragments(const QByteArray& bytes, QString* error);

// The document as a notes page titled `name`; the notice block when the PDF holds no text.
DocumentPages pdfDocumentPages(const std::vector<PdfFragment>& fragments, const QString& name,
                               qint64 stampMicros);

// Reads, rebuilds and creates the document in `folder`; none (and a log line) on failure.
QCoro::Task<std::optional<DocumentMeta>> importPdfFromBytes(DocumentLibrary& library,
                                                            DocumentLibrary::Folder folder,
                                                            QByteArray bytes, QString name);

} // namespace tavora::notes::importing
