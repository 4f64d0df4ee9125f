#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/blocks/drawing/drawing_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const DrawingKind& DrawingKind::get()
{
    static const DrawingKind kind;
    return kind;
}

const BlockKind* DrawingContent::kind() const
{
    return &DrawingKind::get();
}

BlockType DrawingKind::blockType(const BlockContent&) const
{
    return BlockType::drawing;
}

} // namespace tavora::notes
