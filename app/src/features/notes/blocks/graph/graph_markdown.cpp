/*
 * Stands in a placeholder titled "Graph" for the block in Markdown, without expressions or data.
 */
#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {

QString GraphKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return exporting::markdown::placeholder(QStringLiteral("Graph"), QString());
}

} // namespace tavora::notes
