/*
 * Exports a file block to Word as one paragraph with the file name and the mark "(file)"; path and
 * size are not written.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString FileKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter&) const
{
    using exporting::WordBlockWriter;
    return WordBlockWriter::paragraph(WordBlockWriter::run(
        static_cast<const FileContent&>(*block.content).fileName + QStringLiteral(" (file)")));
}

} // namespace tavora::notes
