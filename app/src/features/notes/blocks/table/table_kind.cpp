#include "src/features/notes/blocks/table/table_kind.h"

#include "src/features/notes/blocks/table/table_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const TableKind& TableKind::get()
{
    static const TableKind kind;
    return kind;
}

const BlockKind* TableContent::kind() const
{
    return &TableKind::get();
}

BlockType TableKind::blockType(const BlockContent&) const
{
    return BlockType::table;
}

} // namespace tavora::notes
