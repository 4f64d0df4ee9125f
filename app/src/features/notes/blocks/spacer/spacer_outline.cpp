/*
 * Gives every spacer the same outline entry; neither the block nor its height is looked at.
 */
#include "src/features/notes/blocks/spacer/spacer_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool SpacerKind::outlineLine(const BlockNode&, OutlineSweep&, OutlineItem& line) const
{
    setOutlineLine(line, QStringLiteral("Spacer"), QStringLiteral("height"), OutlineTint::blueGrey);
    return true;
}

} // namespace tavora::notes
