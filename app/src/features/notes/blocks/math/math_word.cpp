/*
 * Exports a formula to Word as a picture paragraph where one can be made, otherwise as its trimmed
 * source in a centred monospaced paragraph.
 */
#include "src/features/notes/blocks/math/math_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString MathKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& math = static_cast<const MathContent&>(*block.content);
    if (const auto picture = word.formula(math.latex, 24))
        return word.pictureParagraph(*picture);
    // Only the text fallback needs the blank test; a blank formula without a picture adds nothing.
    const QString latex = math.latex.trimmed();
    if (latex.isEmpty())
        return {};
    return WordBlockWriter::paragraph(WordBlockWriter::run(latex, {.mono = true}),
                                      WordBlockWriter::centred());
}

} // namespace tavora::notes
