/*
 * Writes a chart to Word as a text placeholder: the title " Sales " gives "[Chart: Sales]", and a
 * blank one gives just "[Chart]".
 */
#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString ChartKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter&) const
{
    using exporting::WordBlockWriter;
    const QString title = static_cast<const ChartContent&>(*block.content).title.trimmed();
    return WordBlockWriter::placeholder(
        title.isEmpty() ? QStringLiteral("[Chart]") : QStringLiteral("[Chart: ") + title + u']');
}

} // namespace tavora::notes
