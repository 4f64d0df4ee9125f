#include "src/features/notes/blocks/quote/quote_kind.h"

#include "src/features/notes/blocks/quote/quote_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const QuoteKind& QuoteKind::get()
{
    static const QuoteKind kind;
    return kind;
}

const BlockKind* QuoteContent::kind() const
{
    return &QuoteKind::get();
}

BlockType QuoteKind::blockType(const BlockContent&) const
{
    return BlockType::quote;
}

} // namespace tavora::notes
