#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/blocks/smartart/smartart_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const SmartArtKind& SmartArtKind::get()
{
    static const SmartArtKind kind;
    return kind;
}

const BlockKind* SmartArtContent::kind() const
{
    return &SmartArtKind::get();
}

BlockType SmartArtKind::blockType(const BlockContent&) const
{
    return BlockType::smartart;
}

} // namespace tavora::notes
