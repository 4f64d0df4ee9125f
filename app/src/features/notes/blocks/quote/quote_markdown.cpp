/*
 * Exports a quote to Markdown by splitting the trimmed text at newlines and handing the lines to
 * prefixedLines with the "> " marker; a blank quote gives an empty string.
 */
#include "src/features/notes/blocks/quote/quote_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString QuoteKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    const QString text = static_cast<const QuoteContent&>(*block.content).text.trimmed();
    if (text.isEmpty())
        return {};
    return exporting::markdown::prefixedLines(text.split(u'\n'), QStringLiteral("> "),
                                              QStringLiteral("\n"));
}

} // namespace tavora::notes
