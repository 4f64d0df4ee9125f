/*
 * Lists a code block in the outline under a fixed label, icon and tint; neither the code nor its
 * language is used.
 */
#include "src/features/notes/blocks/code/code_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool CodeKind::outlineLine(const BlockNode&, OutlineSweep&, OutlineItem& line) const
{
    setOutlineLine(line, QStringLiteral("Code block"), QStringLiteral("code"), OutlineTint::indigo);
    return true;
}

} // namespace tavora::notes
