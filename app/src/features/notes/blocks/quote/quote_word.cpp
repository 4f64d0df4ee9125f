/*
 * Exports a quote to Word as one indented italic paragraph per line of the trimmed text. An empty
 * line inside the quote still gets a paragraph, and a blank quote gives an empty string.
 */
#include "src/features/notes/blocks/quote/quote_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString QuoteKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter&) const
{
    using exporting::WordBlockWriter;
    const QString text = static_cast<const QuoteContent&>(*block.content).text.trimmed();
    if (text.isEmpty())
        return {};
    QString out;
    // The indent counts twentieths of a point, so 360 is 18 pt.
    for (const QString& line : text.split(u'\n'))
        out +=
            WordBlockWriter::paragraph(WordBlockWriter::run(line, {.italic = true}),
                                       QStringLiteral(R"(<w:pPr><w:ind w:left="360"/></w:pPr>)"));
    return out;
}

} // namespace tavora::notes
