/*
 * Exports a graph block to Word as the fixed text "[Graph]"; neither the block nor the writer
 * passed in is read.
 */
#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString GraphKind::wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const
{
    using exporting::WordBlockWriter;
    return WordBlockWriter::placeholder(QStringLiteral("[Graph]"));
}

} // namespace tavora::notes
