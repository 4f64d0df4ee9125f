#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/blocks/image/image_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const ImageKind& ImageKind::get()
{
    static const ImageKind kind;
    return kind;
}

const BlockKind* ImageContent::kind() const
{
    return &ImageKind::get();
}

BlockType ImageKind::blockType(const BlockContent&) const
{
    return BlockType::image;
}

} // namespace tavora::notes
