/*
 * Saves, loads and copies spacer blocks, whose one value of their own is the height. encode writes
 * the JSON piece by piece, and decode takes the keys in any order. The 80 used in both matches the
 * initial height in SpacerContent, so the three belong together.
 */
#include "src/features/notes/blocks/spacer/spacer_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/spacer/spacer_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const SpacerKind& SpacerKind::get()
{
    static const SpacerKind kind;
    return kind;
}

const BlockKind* SpacerContent::kind() const
{
    return &SpacerKind::get();
}

BlockType SpacerKind::blockType(const BlockContent&) const
{
    return BlockType::spacer;
}

void SpacerKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const SpacerContent*>(&content);
    // head has to leave the object open, since the height follows after a comma and the brace is
    // closed last.
    out.head("spacer", content);
    out.raw(R"(,"height":)");
    out.real(c->height, 80);
    out.raw('}');
}

std::unique_ptr<BlockContent> SpacerKind::duplicate(const BlockContent& content,
                                                    const QString& newId) const
{
    const auto* s = static_cast<const SpacerContent*>(&content);
    auto c = std::make_unique<SpacerContent>(newId);
    // The constructor takes just the id, so the height is copied by hand, as any further field
    // would have to be.
    c->height = s->height;
    return c;
}

std::unique_ptr<BlockContent> SpacerKind::decode(BlockReader& in, const QString& blockId) const
{
    std::optional<QString> id;
    double height = 80;
    std::string_view key;
    // Each pass must use up the value of its key, by reading or skipping it, before the next key
    // is asked for.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "height")
            height = in.real("height", 80);
        else
            in.cursor().skip();
    }
    auto spacer = std::make_unique<SpacerContent>(in.contentId(id, &blockId));
    spacer->height = height;
    return spacer;
}

QString SpacerKind::plainText(const BlockContent&) const
{
    return {};
}

const SpacerContent* SpacerContent::of(const BlockContent* content)
{
    return contentOfKind<SpacerContent>(content, SpacerKind::get());
}

SpacerContent* SpacerContent::of(BlockContent* content)
{
    return contentOfKind<SpacerContent>(content, SpacerKind::get());
}

} // namespace tavora::notes
