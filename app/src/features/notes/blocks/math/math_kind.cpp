#include "src/features/notes/blocks/math/math_kind.h"

#include "src/features/notes/blocks/math/math_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const MathKind& MathKind::get()
{
    static const MathKind kind;
    return kind;
}

const BlockKind* MathContent::kind() const
{
    return &MathKind::get();
}

BlockType MathKind::blockType(const BlockContent&) const
{
    return BlockType::math;
}

} // namespace tavora::notes
