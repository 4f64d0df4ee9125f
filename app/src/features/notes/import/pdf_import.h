#pragma once

// A PDF file's text as a new notes document of one page: its positioned text regrouped into
// headings and paragraphs from where it stands on the pages. Only text is taken.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/core/read_control.h"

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

// What a file may ask of one import: beyond these it is cut, so that a huge PDF never holds
// the import for long.
inline constexpr int kPdfImportMaxPages = 2000;
inline constexpr qsizetype kPdfImportMaxFragments = 400'000;
// The text of one real page takes milliseconds (100 pages of Qt's writer: 345 ms); thousands
// of text operators piled on one spot take poppler minutes. Such a page stops the import.
inline constexpr std::chrono::seconds kPdfPageReadTime{5};

// The whole layout analysis, without any file or library.
std::vector<BlockNode> reconstructPdfText(const std::vector<PdfFragment>& fragments,
                                          PdfImportIds& ids);

// The text pieces of every page (at most kPdfImportMaxPages); none with `error` set when the
// bytes are not a readable PDF or need a password. Runs where it is called (call it on a
// worker) and throws ReadStopped when `budget` is stopped, between pages and inside one, or
// when one page takes longer than kPdfPageReadTime.
std::optional<std::vector<PdfFragment>> pdfFragments(const QByteArray& bytes, QString* error,
                                                     const ReadBudget& budget);

// The document as a notes page titled `name`; the notice block when the PDF holds no text.
DocumentPages pdfDocumentPages(const std::vector<PdfFragment>& fragments, const QString& name,
                               qint64 stampMicros);

struct PdfImportResult {
    std::optional<DocumentMeta> meta;
    // Set when the reading was cancelled, took too long or met a page too slow to read: a
    // message fit for the user. Empty for every other failure.
    QString refusal;
};

// Reads and rebuilds on a worker until `control` stops it (none: a control of
// kImportReadTime), then creates the document in `folder`; none (and a log line) on failure.
QCoro::Task<PdfImportResult> importPdfWithRefusal(QPointer<DocumentLibrary> library,
                                                  DocumentLibrary::Folder folder, QByteArray bytes,
                                                  QString name,
                                                  std::shared_ptr<ReadControl> control = {});
QCoro::Task<std::optional<DocumentMeta>>
importPdfFromBytes(DocumentLibrary& library, DocumentLibrary::Folder folder, QByteArray bytes,
                   QString name, std::shared_ptr<ReadControl> control = {});

} // namespace tavora::notes::importing
