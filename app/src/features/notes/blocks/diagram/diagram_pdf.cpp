/*
 * Prints a diagram in the PDF as a picture drawn beforehand. pdfRasters stores the picture under a
 * key made from the content's id, and pdfElement and pdfCanvasHeight refer to it by that same key.
 * All three must therefore build the key alike.
 */
#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/export_painters.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
DiagramKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                        const exporting::PdfBlockLayout& layout) const
{
    return layout.rasterElement(exporting::diagramKey(block.content->id()));
}

void DiagramKind::pdfRasters(const BlockContent& content,
                             exporting::PdfRasterCollector& rasters) const
{
    const auto& diagram = static_cast<const DiagramContent&>(content);
    rasters.put(exporting::diagramKey(diagram.id()), exporting::rasterDiagram(diagram));
}

double DiagramKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>& rasters,
                                    double width) const
{
    // 80 is the height used when the rasters give none for this key.
    return exporting::pdfRasterHeight(rasters, exporting::diagramKey(block.content->id()), width)
        .value_or(80);
}

} // namespace tavora::notes
