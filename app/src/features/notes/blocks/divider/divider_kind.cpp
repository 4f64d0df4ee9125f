#include "src/features/notes/blocks/divider/divider_kind.h"

#include "src/features/notes/blocks/divider/divider_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const DividerKind& DividerKind::get()
{
    static const DividerKind kind;
    return kind;
}

const BlockKind* DividerContent::kind() const
{
    return &DividerKind::get();
}

BlockType DividerKind::blockType(const BlockContent&) const
{
    return BlockType::divider;
}

} // namespace tavora::notes
