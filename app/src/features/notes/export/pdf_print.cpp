/*
 * Renders each page of a PDF to an image with Poppler and draws it, scaled and centred, on a sheet
 * of the printer. The document is checked before the painter starts, so unreadable data begins no
 * print job. Pages that cannot be rendered are skipped, while a printer that refuses a new sheet
 * ends the run with an error.
 */
#include "pdf_print.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <poppler-qt6.h>

namespace tavora::notes::exporting {

namespace {

// A page is rendered at the printer's resolution, bounded so that a huge page size in a
// damaged file cannot ask for gigabytes.
constexpr double kMaxRenderDpi = 600.0;
constexpr qint64 kMaxPagePixels = 80'000'000;

} // namespace

PdfPrintResult printPdfPages(const QByteArray& pdf, QPrinter& printer)
{
    PdfPrintResult result;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked() || document->numPages() <= 0) {
        result.error = QStringLiteral("The PDF could not be read for printing.");
        return result;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    QPainter painter;
    // Starting the painter also opens the first sheet, which is why newPage is called below just
    // for later pages.
    if (!painter.begin(&printer)) {
        result.error = QStringLiteral("The printer could not be started.");
        return result;
    }
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    const double dpi = std::min(double(printer.resolution()), kMaxRenderDpi);
    for (int i = 0; i < document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        if (i > 0 && !printer.newPage()) {
            // The index counts from 0, so it equals the 1-based number of the page before: failing
            // at index 3 reports page 3.
            result.error = QStringLiteral("The printer stopped after page %1.").arg(i);
            painter.end();
            return result;
        }
        const QSizeF points = page->pageSizeF();
        // The sizes are divisors below; the negated tests turn away NaN as well as zero.
        if (!(points.width() > 0) || !(points.height() > 0))
            continue;
        double pageDpi = dpi;
        const double pixels = points.width() / 72.0 * points.height() / 72.0 * dpi * dpi;
        // Pixels grow with the square of the resolution, hence the root. A page of 1440 by 1440
        // points at 600 dpi would need 144 million pixels, so it is rendered at about 447 dpi.
        if (pixels > double(kMaxPagePixels))
            pageDpi = dpi * std::sqrt(double(kMaxPagePixels) / pixels);
        const QImage image = page->renderToImage(pageDpi, pageDpi);
        if (image.isNull())
            continue;
        // Fit the page into the printable area, keeping its shape.
        const double scale = std::min(area.width() / points.width(), area.height() / points.height());
        const QSizeF size(points.width() * scale, points.height() * scale);
        const QRectF target(area.left() + (area.width() - size.width()) / 2,
                            area.top() + (area.height() - size.height()) / 2, size.width(),
                            size.height());
        // The target is measured from the paper's corner but the painter from the printable
        // area's, so that offset is taken off.
        painter.drawImage(target.translated(-area.topLeft()), image);
        ++result.pages;
    }
    painter.end();
    // One drawn page is enough for success; result.pages tells how many were drawn.
    result.ok = result.pages > 0;
    if (!result.ok)
        result.error = QStringLiteral("The PDF has no page that could be printed.");
    return result;
}

} // namespace tavora::notes::exporting
