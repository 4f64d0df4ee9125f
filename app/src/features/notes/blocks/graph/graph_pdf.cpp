/*
 * Supplies the PDF export with a graph's drawing and its height on the canvas.
 */
#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_charts.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
GraphKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                      const exporting::PdfBlockLayout& layout) const
{
    const auto& graph = static_cast<const GraphContent&>(*block.content);
    return exporting::graphElement(graph, layout.theme(), layout.width());
}

double GraphKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>&,
                                  double) const
{
    // Keeps the height between 120 and 2000: the default 320 passes unchanged, 50 becomes 120 and
    // 5000 becomes 2000.
    return exporting::pdfFiniteClamp(static_cast<const GraphContent&>(*block.content).height, 120,
                                     2000);
}

} // namespace tavora::notes
