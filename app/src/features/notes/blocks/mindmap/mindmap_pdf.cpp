/*
 * Puts a mind map into a PDF as a picture. pdfRasters() draws it and files it under a key made
 * from the content's id; pdfElement() and pdfCanvasHeight() find it again by that key, so all
 * three must build it alike.
 */
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
MindmapKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                        const exporting::PdfBlockLayout& layout) const
{
    return layout.rasterElement(exporting::mindmapKey(block.content->id()));
}

void MindmapKind::pdfRasters(const BlockContent& content,
                             exporting::PdfRasterCollector& rasters) const
{
    const auto& map = static_cast<const MindmapContent&>(content);
    rasters.put(exporting::mindmapKey(map.id()), exporting::rasterMindMap(map, rasters.sources()));
}

double MindmapKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>& rasters,
                                    double width) const
{
    // Without a height from the picture, the block takes 80.
    return exporting::pdfRasterHeight(rasters, exporting::mindmapKey(block.content->id()), width)
        .value_or(80);
}

} // namespace tavora::notes
