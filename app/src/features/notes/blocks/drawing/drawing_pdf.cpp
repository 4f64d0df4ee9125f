/*
 * Prints a drawing in the PDF as a picture drawn beforehand. pdfRasters stores the picture under a
 * key made from the content's id, and pdfElement and pdfCanvasHeight refer to it by that same key.
 * All three must therefore build the key alike.
 */
#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/export_painters.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
DrawingKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                        const exporting::PdfBlockLayout& layout) const
{
    return layout.rasterElement(exporting::drawingKey(block.content->id()));
}

void DrawingKind::pdfRasters(const BlockContent& content,
                             exporting::PdfRasterCollector& rasters) const
{
    const auto& drawing = static_cast<const DrawingContent&>(content);
    rasters.put(exporting::drawingKey(drawing.id()), exporting::rasterDrawing(drawing));
}

double DrawingKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>& rasters,
                                    double width) const
{
    // 80 is the height used when the rasters give none for this key.
    return exporting::pdfRasterHeight(rasters, exporting::drawingKey(block.content->id()), width)
        .value_or(80);
}

} // namespace tavora::notes
