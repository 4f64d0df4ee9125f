/*
 * Exports a mind map to Word as a picture, with a bracketed text to stand in for it. A map titled
 * " Cells " gives "[Mind map: Cells]", a blank title just "[Mind map]".
 */
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/export/pdf_rasters.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString MindmapKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    const auto& map = static_cast<const MindmapContent&>(*block.content);
    const QString title = map.mapData.title.trimmed();
    return word.pictureOr(exporting::rasterMindMap(map, word.sources()),
                          title.isEmpty() ? QStringLiteral("[Mind map]")
                                          : QStringLiteral("[Mind map: ") + title + u']');
}

} // namespace tavora::notes
