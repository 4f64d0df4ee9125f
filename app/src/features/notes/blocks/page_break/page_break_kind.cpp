/*
 * Stores, reads and copies a page break, which has no data beyond its id. One shared instance
 * serves all page breaks, and both of() overloads compare against it to tell this content from
 * other kinds.
 */
#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/blocks/block_codec.h"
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

void PageBreakKind::encode(const BlockContent& content, BlockWriter& out) const
{
    out.head("pagebreak", content);
    // Closes the object that head() began; there are no fields of its own to add.
    out.raw('}');
}

std::unique_ptr<BlockContent> PageBreakKind::duplicate(const BlockContent&,
                                                       const QString& newId) const
{
    // Nothing but the new id is needed, so the source is not looked at.
    return std::make_unique<PageBreakContent>(newId);
}

std::unique_ptr<BlockContent> PageBreakKind::decode(BlockReader& in, const QString& blockId) const
{
    std::optional<QString> id;
    std::string_view key;
    // Values under other keys still have to be skipped, or the cursor would not reach the next
    // key. Without an "id", contentId() gets an empty optional along with the block's id.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else
            in.cursor().skip();
    }
    return std::make_unique<PageBreakContent>(in.contentId(id, &blockId));
}

QString PageBreakKind::plainText(const BlockContent&) const
{
    // A page break has no text of its own to offer.
    return {};
}

const PageBreakContent* PageBreakContent::of(const BlockContent* content)
{
    return contentOfKind<PageBreakContent>(content, PageBreakKind::get());
}

PageBreakContent* PageBreakContent::of(BlockContent* content)
{
    return contentOfKind<PageBreakContent>(content, PageBreakKind::get());
}

} // namespace tavora::notes
