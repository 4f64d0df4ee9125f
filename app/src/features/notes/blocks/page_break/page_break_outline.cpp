/*
 * Gives a page break a fixed outline entry of label, icon and tint, and returns true without
 * looking at the block itself.
 */
#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool PageBreakKind::outlineLine(const BlockNode&, OutlineSweep&, OutlineItem& line) const
{
    setOutlineLine(line, QStringLiteral("Page break"), QStringLiteral("insert_page_break"),
                   OutlineTint::blueGrey);
    return true;
}

} // namespace tavora::notes
