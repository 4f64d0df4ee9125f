/*
 * Writes a drawing into Word as a picture rendered during the call, with a text as fallback.
 */
#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/export/export_painters.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString DrawingKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    // The content is dereferenced unchecked, so it must be a DrawingContent and not null.
    return word.pictureOr(
        exporting::rasterDrawing(static_cast<const DrawingContent&>(*block.content)),
        QStringLiteral("[Drawing]"));
}

} // namespace tavora::notes
