#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/export/markdown_export.h"

namespace tavora::notes {

// Forwards to the central Markdown writer until the text's body moves here.
QString DrawingKind::markdown(const BlockNode& block, int listNumber,
                              const QSet<QString>& writtenPages) const
{
    return exporting::MarkdownExportService::centralBlock(block, listNumber, writtenPages);
}

} // namespace tavora::notes
