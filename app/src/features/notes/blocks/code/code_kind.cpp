#include "src/features/notes/blocks/code/code_kind.h"

#include "src/features/notes/blocks/code/code_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const CodeKind& CodeKind::get()
{
    static const CodeKind kind;
    return kind;
}

const BlockKind* CodeContent::kind() const
{
    return &CodeKind::get();
}

BlockType CodeKind::blockType(const BlockContent&) const
{
    return BlockType::code;
}

} // namespace tavora::notes
