/*
 * Prints a divider as a bar centred in a band 16 high, painted directly with no raster. The bar
 * takes the PDF ink colour, not the stored one.
 */
#include "src/features/notes/blocks/divider/divider_kind.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_look.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
DividerKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                        const exporting::PdfBlockLayout& layout) const
{
    return layout.dividerElement(static_cast<const DividerContent&>(*block.content));
}

double DividerKind::pdfCanvasHeight(const BlockNode&, const QHash<QString, QImage>&, double) const
{
    // The same 16 as the band in dividerElement; change both together.
    return 16;
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

PdfElementPtr PdfBlockLayout::dividerElement(const DividerContent& divider) const
{
    // The cap is the band's height: a stored 40 prints as 16, and NaN or infinity as 1.
    const double thickness =
        std::isfinite(divider.thickness) ? std::clamp(divider.thickness, 0.0, 16.0) : 1;
    // The thickness is captured by value, so painting later does not need the content.
    return std::make_unique<PdfPainted>(
        QSizeF(m_width, 16), [thickness](QPainter& painter, const QRectF& rect) {
            if (thickness <= 0)
                return;
            // In a band from 0 to 16, a thickness of 4 fills 6 to 10.
            painter.fillRect(
                QRectF(rect.left(), rect.center().y() - thickness / 2, rect.width(), thickness),
                QColor::fromRgba(look::kPdfInk));
        });
}

} // namespace tavora::notes::exporting
