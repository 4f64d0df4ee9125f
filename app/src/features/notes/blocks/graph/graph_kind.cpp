#include "src/features/notes/blocks/graph/graph_kind.h"

#include "src/features/notes/blocks/graph/graph_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const GraphKind& GraphKind::get()
{
    static const GraphKind kind;
    return kind;
}

const BlockKind* GraphContent::kind() const
{
    return &GraphKind::get();
}

BlockType GraphKind::blockType(const BlockContent&) const
{
    return BlockType::graph;
}

} // namespace tavora::notes
