/*
 * Stands a fixed "Diagram" placeholder in for the block in Markdown; its shapes are not written.
 */
#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {

QString DiagramKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return exporting::markdown::placeholder(QStringLiteral("Diagram"), QString());
}

} // namespace tavora::notes
