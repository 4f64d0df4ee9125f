#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/export/pdf_rasters.h"
#include "src/features/notes/export/widget_raster_service.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString MindmapKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& map = static_cast<const MindmapContent&>(*block.content);
    if (const auto picture = word.png(exporting::WidgetRasterService::encodePng(
            exporting::rasterMindMap(map, word.sources()))))
        return word.pictureParagraph(*picture);
    const QString title = map.mapData.title.trimmed();
    return WordBlockWriter::placeholder(title.isEmpty()
                                            ? QStringLiteral("[Mind map]")
                                            : QStringLiteral("[Mind map: ") + title + u']');
}

} // namespace tavora::notes
