/*
 * Writes a divider as the Markdown rule "---", without its thickness or colour.
 */
#include "src/features/notes/blocks/divider/divider_kind.h"

#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {

QString DividerKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return QStringLiteral("---");
}

} // namespace tavora::notes
