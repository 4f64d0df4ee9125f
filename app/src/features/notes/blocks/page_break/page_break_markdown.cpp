/*
 * Exports a page break to Markdown as a thematic break, whatever the block holds.
 */
#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {

QString PageBreakKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return QStringLiteral("---");
}

} // namespace tavora::notes
