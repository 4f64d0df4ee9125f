/*
 * Titles a math block in the outline as a numbered equation, taking the number from the sweep
 * under the key "math", and returns true for every block.
 */
#include "src/features/notes/blocks/math/math_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool MathKind::outlineLine(const BlockNode&, OutlineSweep& sweep, OutlineItem& line) const
{
    const int n = sweep.next(QStringLiteral("math"));
    setOutlineLine(line, numberedOutlineTitle(QStringLiteral("Equation"), n),
                   QStringLiteral("functions"), OutlineTint::deepPurple);
    return true;
}

} // namespace tavora::notes
