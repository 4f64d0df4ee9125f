/*
 * Gives each divider the same grey "Divider" line in the navigator, without a number, as the sweep
 * is left alone.
 */
#include "src/features/notes/blocks/divider/divider_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool DividerKind::outlineLine(const BlockNode&, OutlineSweep&, OutlineItem& line) const
{
    setOutlineLine(line, QStringLiteral("Divider"), QStringLiteral("horizontal_rule"),
                   OutlineTint::grey);
    return true;
}

} // namespace tavora::notes
