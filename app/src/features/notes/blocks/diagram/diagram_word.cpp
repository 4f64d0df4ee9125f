#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/export/export_painters.h"
#include "src/features/notes/export/widget_raster_service.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString DiagramKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& diagram = static_cast<const DiagramContent&>(*block.content);
    if (const auto picture =
            word.png(exporting::WidgetRasterService::encodePng(exporting::rasterDiagram(diagram))))
        return word.pictureParagraph(*picture);
    return WordBlockWriter::placeholder(QStringLiteral("[Diagram]"));
}

} // namespace tavora::notes
