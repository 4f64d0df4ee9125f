#pragma once

// The steps of the PDF export, each on its own: the contents list, a flow page's items, a
// free-layout page's canvas, and the document information the writer leaves out.

#include <QDateTime>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "pdf_flow.h"
#include "pdf_raster_map.h"
#include "pdf_theme.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes::exporting {

inline const QString kPdfEmptyDocument = QStringLiteral("Empty document");
inline const QString kPdfContentsTitle = QStringLiteral("Contents");
inline const QString kPdfInkCaption = QStringLiteral("Pen annotations");

// Where a free-layout block without a position or width goes.
inline constexpr double kFreeDefaultX = 16;
inline constexpr double kFreeDefaultTop = 16;
inline constexpr double kFreeDefaultStep = 132;
inline constexpr double kFreeDefaultWidth = 340;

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

// The page box of a page size in points as the size is defined, to four decimals (A4, 210 x
// 297 mm, gives 595.2756 x 841.8898); the PDF writer itself rounds it to whole points.
QSizeF pdfPageBox(const QPageSize& size);

// Every page box the PDF writer wrote, rewritten in place as `points` so that no offset in the
// file moves. None when `pdf` has no page box of the writer's or `points` does not fit in one.
std::optional<QByteArray> withPageBox(const QByteArray& pdf, const QSizeF& points);

// Rewrites the document information of a finished PDF so that it names the author (the PDF
// writer has no author of its own) by appending an update to the file. None when `pdf` is not
// a file the writer made.
std::optional<QByteArray> withDocumentInformation(const QByteArray& pdf, const QString& title,
                                                  const QString& author, const QString& producer,
                                                  const QDateTime& created);

} // namespace tavora::notes::exporting
