/*
 * Fills a mind map's line in the outline. The trimmed title is the text, so a title of spaces
 * counts as empty and falls back to "Mind map", or "Mind map (embedded)" in that mode. Icon and
 * tint follow the mode even when there is a title.
 */
#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool MindmapKind::outlineLine(const BlockNode& block, OutlineSweep&, OutlineItem& line) const
{
    const auto& map = static_cast<const MindmapContent&>(*block.content);
    const bool embedded = map.mode == MindmapMode::embedded;
    const QString title = map.mapData.title.trimmed();
    setOutlineLine(line,
                   title.isEmpty() ? (embedded ? QStringLiteral("Mind map (embedded)")
                                               : QStringLiteral("Mind map"))
                                   : title,
                   embedded ? QStringLiteral("bubble_chart") : QStringLiteral("hub"),
                   embedded ? OutlineTint::deepPurple : OutlineTint::teal);
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
