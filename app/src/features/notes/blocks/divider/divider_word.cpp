/*
 * Writes a divider into Word as an empty paragraph with a bottom border, whatever its stored look.
 */
#include "src/features/notes/blocks/divider/divider_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString DividerKind::wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const
{
    // w:sz counts eighths of a point, so 6 is a 0.75 pt line.
    return QStringLiteral(
        R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="auto"/></w:pBdr></w:pPr></w:p>)");
}

} // namespace tavora::notes
