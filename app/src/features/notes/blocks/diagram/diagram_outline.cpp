/*
 * Gives a diagram its navigator line: a numbered title, a fixed subtitle and a thumbnail.
 */
#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool DiagramKind::outlineLine(const BlockNode&, OutlineSweep& sweep, OutlineItem& line) const
{
    // The kind keeps no count of its own; the number comes from the sweep under this key.
    const int n = sweep.next(QStringLiteral("diagram"));
    setOutlineLine(line, numberedOutlineTitle(QStringLiteral("Diagram"), n),
                   QStringLiteral("schema"), OutlineTint::teal);
    line.subtitle = QStringLiteral("Shapes canvas");
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
