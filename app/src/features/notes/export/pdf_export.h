#pragma once

// A notes document written as one A4 PDF: its pictures prepared first, then a contents list,
// the flow pages and the free-layout pages, with the document's title and author.

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "pdf_flow.h"
#include "pdf_rasters.h"
#include "pdf_theme.h"

namespace tavora::notes::exporting {

struct PdfExportResult {
    QByteArray bytes; // the whole file; empty on failure
    QString error;    // why it failed; empty on success
    bool ok() const { return error.isEmpty() && !bytes.isEmpty(); }
};

// The author the document information names.
inline const QString kPdfAuthor = QStringLiteral("Mirel' Notes");
inline const QString kPdfEmptyDocument = QStringLiteral("Empty document");
inline const QString kPdfContentsTitle = QStringLiteral("Contents");
inline const QString kPdfInkCaption = QStringLiteral("Pen annotations");

// Where a free-layout block without a position or width goes.
inline constexpr double kFreeDefaultX = 16;
inline constexpr double kFreeDefaultTop = 16;
inline constexpr double kFreeDefaultStep = 132;
inline constexpr double kFreeDefaultWidth = 340;

// Builds the PDF of `pages` titled `title`. Never throws; a failure comes back as an error.
PdfExportResult buildPdfDocument(const DocumentPages& pages, const QString& title,
                                 const PdfTheme& theme, const PdfRasterSources& sources);

// One line of the contents list: a heading's level and its trimmed text.
struct PdfContentsEntry {
    int level = 1;
    QString text;
    bool operator==(const PdfContentsEntry&) const = default;
};

// The headings the contents list names, over all pages in order; reminders, links to
// sub-pages and blank headings are left out.
std::vector<PdfContentsEntry> contentsEntries(const DocumentPages& pages);

// The contents list as flow items; none with fewer than two entries.
std::vector<PdfFlowItem> tocWidgets(const DocumentPages& pages, const PdfTheme& theme);

// A flow page's items: title, the contents list when given, the blocks, the page's ink.
std::vector<PdfFlowItem> buildPageWidgets(const DocumentPageData& page, const PdfTheme& theme,
                                          const PdfRasterMap& rasters,
                                          std::vector<PdfFlowItem> contents);

// A free-layout page's blocks on a canvas of `size` points that clips them.
struct PdfFreeChild {
    QString blockId;
    QRectF box; // position, width and estimated height on the canvas
    PdfElementPtr element;
};
struct PdfFreeCanvas {
    QSizeF size{1, 1};
    std::vector<PdfFreeChild> children;
};
PdfFreeCanvas buildFreePage(const DocumentPageData& page, const PdfTheme& theme,
                            const PdfRasterMap& rasters);
// One block's element on a free-layout canvas, `width` wide; none for page breaks and for
// blocks that leave no trace.
PdfElementPtr freeChild(const BlockNode& block, const DocumentPageData& page, const PdfTheme& theme,
                        const PdfRasterMap& rasters, double width);

// Rewrites the document information of a finished PDF so that it names the author (the PDF
// writer has no author of its own) by appending an update to the file. None when `pdf` is not
// a file the writer made.
std::optional<QByteArray> withDocumentInformation(const QByteArray& pdf, const QString& title,
                                                  const QString& author, const QString& producer,
                                                  const QDateTime& created);

} // namespace tavora::notes::exporting
