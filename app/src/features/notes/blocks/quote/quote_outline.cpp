/*
 * Labels a quote in the outline with its trimmed text, line breaks included, and falls back to the
 * word Quote when trimming leaves nothing.
 */
#include "src/features/notes/blocks/quote/quote_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool QuoteKind::outlineLine(const BlockNode& block, OutlineSweep&, OutlineItem& line) const
{
    const QString text = static_cast<const QuoteContent&>(*block.content).text.trimmed();
    setOutlineLine(line, text.isEmpty() ? QStringLiteral("Quote") : text,
                   QStringLiteral("format_quote"), OutlineTint::orange);
    return true;
}

} // namespace tavora::notes
