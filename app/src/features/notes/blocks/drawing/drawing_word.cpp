#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/export/export_painters.h"
#include "src/features/notes/export/widget_raster_service.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString DrawingKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& drawing = static_cast<const DrawingContent&>(*block.content);
    if (const auto picture =
            word.png(exporting::WidgetRasterService::encodePng(exporting::rasterDrawing(drawing))))
        return word.pictureParagraph(*picture);
    return WordBlockWriter::placeholder(QStringLiteral("[Drawing]"));
}

} // namespace tavora::notes
