/*
 * Gives each drawing the same "Drawing" line in the navigator, with a thumbnail but no number, as
 * the sweep is unused.
 */
#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool DrawingKind::outlineLine(const BlockNode&, OutlineSweep&, OutlineItem& line) const
{
    setOutlineLine(line, QStringLiteral("Drawing"), QStringLiteral("gesture"), OutlineTint::brown);
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
