/*
 * Builds a mind map's content around a new or a given map; mode, height and the seeding flag keep
 * their defaults.
 */
#include "src/features/notes/blocks/mindmap/mindmap_content.h"

namespace tavora::notes {

MindmapContent::MindmapContent(QString id)
    : BlockContent(std::move(id)),
      mapData(mindmap::MindMapData::withTitle(QStringLiteral("Mind Map")))
{
}

MindmapContent::MindmapContent(QString id, mindmap::MindMapData data)
    : BlockContent(std::move(id)), mapData(std::move(data))
{
}

} // namespace tavora::notes
