/*
 * Supplies a chart's PDF element and its height on a PDF canvas; the drawing is left to
 * chartElement, which gets the page data, theme and width.
 */
#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_charts.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
ChartKind::pdfElement(const BlockNode& block, const DocumentPageData& page,
                      const exporting::PdfBlockLayout& layout) const
{
    const auto& chart = static_cast<const ChartContent&>(*block.content);
    return exporting::chartElement(chart, page, layout.theme(), layout.width());
}

double ChartKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>&,
                                  double) const
{
    // The stored height is bounded to 120 and 2000: 50 gives 120, 5000 gives 2000.
    return exporting::pdfFiniteClamp(static_cast<const ChartContent&>(*block.content).height, 120,
                                     2000);
}

} // namespace tavora::notes
