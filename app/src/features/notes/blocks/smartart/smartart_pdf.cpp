/*
 * Puts a SmartArt diagram into a PDF as a picture. pdfRasters stores the picture under smartArtKey
 * of the block's id, and pdfElement and pdfCanvasHeight build the same key to refer to it, so the
 * three must keep using one key.
 */
#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
SmartArtKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                         const exporting::PdfBlockLayout& layout) const
{
    return layout.rasterElement(exporting::smartArtKey(block.content->id()));
}

void SmartArtKind::pdfRasters(const BlockContent& content,
                              exporting::PdfRasterCollector& rasters) const
{
    const auto& art = static_cast<const SmartArtContent&>(content);
    rasters.put(exporting::smartArtKey(art.id()),
                exporting::rasterSmartArt(art, rasters.sources()));
}

double SmartArtKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>& rasters,
                                     double width) const
{
    // 80 stands in when pdfRasterHeight has no value for this key, whatever the width.
    return exporting::pdfRasterHeight(rasters, exporting::smartArtKey(block.content->id()), width)
        .value_or(80);
}

} // namespace tavora::notes
