/*
 * Exports code as a fenced Markdown block, with the trimmed language on the opening fence's line
 * and the code itself unchanged between the two fences.
 */
#include "src/features/notes/blocks/code/code_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString CodeKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    const auto& code = static_cast<const CodeContent&>(*block.content);
    const QString fence = exporting::markdown::codeFence();
    return fence + code.language.trimmed() + u'\n' + code.code + u'\n' + fence;
}

} // namespace tavora::notes
