#include "src/features/notes/blocks/diagram/diagram_kind.h"

#include "src/features/notes/blocks/diagram/diagram_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const DiagramKind& DiagramKind::get()
{
    static const DiagramKind kind;
    return kind;
}

const BlockKind* DiagramContent::kind() const
{
    return &DiagramKind::get();
}

BlockType DiagramKind::blockType(const BlockContent&) const
{
    return BlockType::diagram;
}

} // namespace tavora::notes
