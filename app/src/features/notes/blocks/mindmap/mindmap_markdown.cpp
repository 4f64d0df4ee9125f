/*
 * Gives the Markdown placeholder only a fixed label and the map's title, so the branches do not
 * reach the exported text.
 */
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString MindmapKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    return exporting::markdown::placeholder(
        QStringLiteral("Mind map"),
        static_cast<const MindmapContent&>(*block.content).mapData.title);
}

} // namespace tavora::notes
