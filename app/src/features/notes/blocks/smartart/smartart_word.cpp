#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/export/pdf_rasters.h"
#include "src/features/notes/export/widget_raster_service.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString SmartArtKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& art = static_cast<const SmartArtContent&>(*block.content);
    if (const auto picture = word.png(exporting::WidgetRasterService::encodePng(
            exporting::rasterSmartArt(art, word.sources()))))
        return word.pictureParagraph(*picture);
    return WordBlockWriter::placeholder(QStringLiteral("[SmartArt]"));
}

} // namespace tavora::notes
