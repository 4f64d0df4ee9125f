/*
 * Stands in for a chart in Markdown with a placeholder made from the word "Chart" and the stored
 * title, since the drawing itself is not exported.
 */
#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString ChartKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    return exporting::markdown::placeholder(QStringLiteral("Chart"),
                                            static_cast<const ChartContent&>(*block.content).title);
}

} // namespace tavora::notes
