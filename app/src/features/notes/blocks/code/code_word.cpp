/*
 * Writes code to Word as one monospace paragraph per line: "a\n\nb" gives three, the middle one
 * empty, and empty code still gives one.
 */
#include "src/features/notes/blocks/code/code_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString CodeKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter&) const
{
    using exporting::WordBlockWriter;
    QString out;
    for (const QString& line : static_cast<const CodeContent&>(*block.content).code.split(u'\n'))
        out += WordBlockWriter::paragraph(WordBlockWriter::run(line, {.mono = true}));
    return out;
}

} // namespace tavora::notes
