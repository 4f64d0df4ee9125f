#include "src/features/notes/blocks/mindmap/mindmap_kind.h"

#include "src/features/notes/blocks/mindmap/mindmap_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const MindmapKind& MindmapKind::get()
{
    static const MindmapKind kind;
    return kind;
}

const BlockKind* MindmapContent::kind() const
{
    return &MindmapKind::get();
}

BlockType MindmapKind::blockType(const BlockContent&) const
{
    return BlockType::mindmap;
}

} // namespace tavora::notes
