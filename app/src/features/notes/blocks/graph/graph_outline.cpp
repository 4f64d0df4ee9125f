/*
 * Gives each graph an outline line with a thumbnail.
 */
#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool GraphKind::outlineLine(const BlockNode&, OutlineSweep& sweep, OutlineItem& line) const
{
    // Taking the next number advances the sweep's count for "graph", so call this once per block.
    const int n = sweep.next(QStringLiteral("graph"));
    setOutlineLine(line, numberedOutlineTitle(QStringLiteral("Graph"), n),
                   QStringLiteral("show_chart"), OutlineTint::indigo);
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
