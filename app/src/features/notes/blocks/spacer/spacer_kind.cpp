#include "src/features/notes/blocks/spacer/spacer_kind.h"

#include "src/features/notes/blocks/spacer/spacer_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const SpacerKind& SpacerKind::get()
{
    static const SpacerKind kind;
    return kind;
}

const BlockKind* SpacerContent::kind() const
{
    return &SpacerKind::get();
}

BlockType SpacerKind::blockType(const BlockContent&) const
{
    return BlockType::spacer;
}

} // namespace tavora::notes
