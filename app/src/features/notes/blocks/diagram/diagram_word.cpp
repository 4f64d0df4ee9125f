/*
 * Writes a diagram into Word as a picture rendered during the call, with a text as fallback.
 */
#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/export/export_painters.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString DiagramKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    // The content is dereferenced unchecked, so it must be a DiagramContent and not null.
    return word.pictureOr(
        exporting::rasterDiagram(static_cast<const DiagramContent&>(*block.content)),
        QStringLiteral("[Diagram]"));
}

} // namespace tavora::notes
