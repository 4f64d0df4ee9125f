/*
 * Stands a fixed "Drawing" placeholder in for the block in Markdown; its strokes are not written.
 */
#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {

QString DrawingKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return exporting::markdown::placeholder(QStringLiteral("Drawing"), QString());
}

} // namespace tavora::notes
