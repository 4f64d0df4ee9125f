#include "src/features/notes/blocks/text/text_kind.h"

#include "src/features/notes/blocks/text/text_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const TextKind& TextKind::get()
{
    static const TextKind kind;
    return kind;
}

const BlockKind* TextContent::kind() const
{
    return &TextKind::get();
}

BlockType TextKind::blockType(const BlockContent& content) const
{
    return static_cast<const TextContent&>(content).isReminder ? BlockType::reminder
                                                               : BlockType::text;
}

} // namespace tavora::notes
