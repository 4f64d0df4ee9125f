/*
 * Exports a SmartArt block to Word as a picture drawn by rasterSmartArt, as in the PDF export,
 * with the text [SmartArt] as the alternative.
 */
#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/export/pdf_rasters.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString SmartArtKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    return word.pictureOr(exporting::rasterSmartArt(
                              static_cast<const SmartArtContent&>(*block.content), word.sources()),
                          QStringLiteral("[SmartArt]"));
}

} // namespace tavora::notes
