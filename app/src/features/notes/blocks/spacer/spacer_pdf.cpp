/*
 * Turns a spacer into vertical space for PDF export, with two different upper limits:
 * spacerElement stops at kContentHeight, while pdfCanvasHeight allows up to 100000.
 */
#include "src/features/notes/blocks/spacer/spacer_kind.h"

#include <algorithm>
#include <cmath>

#include "src/features/notes/export/pdf_block_layout.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
SpacerKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                       const exporting::PdfBlockLayout& layout) const
{
    return layout.spacerElement(static_cast<const SpacerContent&>(*block.content));
}

double SpacerKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>&,
                                   double) const
{
    // The lower limit is 0 and not the view's 8, so a stored 3 stays 3 here.
    return exporting::pdfFiniteClamp(static_cast<const SpacerContent&>(*block.content).height, 0,
                                     100000);
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

// NaN and infinity give no space at all; clamping alone would let NaN through and turn infinity
// into kContentHeight.
PdfElementPtr PdfBlockLayout::spacerElement(const SpacerContent& spacer) const
{
    // A spacer taller than a page would only push empty pages.
    const double height =
        std::isfinite(spacer.height) ? std::clamp(spacer.height, 0.0, kContentHeight) : 0;
    return std::make_unique<PdfSpace>(m_width, height);
}

} // namespace tavora::notes::exporting
