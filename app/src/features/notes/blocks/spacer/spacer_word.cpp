/*
 * Exports a spacer to Word as one empty paragraph; its stored height is not carried over.
 */
#include "src/features/notes/blocks/spacer/spacer_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString SpacerKind::wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const
{
    return QStringLiteral("<w:p></w:p>");
}

} // namespace tavora::notes
