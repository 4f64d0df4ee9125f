#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/blocks/page_break/page_break_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const PageBreakKind& PageBreakKind::get()
{
    static const PageBreakKind kind;
    return kind;
}

const BlockKind* PageBreakContent::kind() const
{
    return &PageBreakKind::get();
}

BlockType PageBreakKind::blockType(const BlockContent&) const
{
    return BlockType::pageBreak;
}

} // namespace tavora::notes
