/*
 * Writes a page break for Word through a static helper, so the writer instance passed in stays
 * unused.
 */
#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString PageBreakKind::wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const
{
    using exporting::WordBlockWriter;
    return WordBlockWriter::pageBreak();
}

} // namespace tavora::notes
