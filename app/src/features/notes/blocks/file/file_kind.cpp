#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/blocks/file/file_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const FileKind& FileKind::get()
{
    static const FileKind kind;
    return kind;
}

const BlockKind* FileContent::kind() const
{
    return &FileKind::get();
}

BlockType FileKind::blockType(const BlockContent&) const
{
    return BlockType::file;
}

} // namespace tavora::notes
