/*
 * Stores, reads and copies dividers, whose state besides the id is a thickness and a colour.
 * encode writes both as JSON keys, and decode takes them back in any order, with defaults for
 * missing ones. One shared kind object serves all dividers, and DividerContent::of uses it to tell
 * a divider from other content.
 */
#include "src/features/notes/blocks/divider/divider_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/divider/divider_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const DividerKind& DividerKind::get()
{
    static const DividerKind kind;
    return kind;
}

const BlockKind* DividerContent::kind() const
{
    return &DividerKind::get();
}

BlockType DividerKind::blockType(const BlockContent&) const
{
    return BlockType::divider;
}

void DividerKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const DividerContent*>(&content);
    // head leaves the object open, so the fields that follow start with a comma and the closing
    // brace comes last.
    out.head("divider", content);
    out.raw(R"(,"thickness":)");
    out.real(c->thickness, 1);
    out.raw(R"(,"color":)");
    out.color(c->color);
    out.raw('}');
}

std::unique_ptr<BlockContent> DividerKind::duplicate(const BlockContent& content,
                                                     const QString& newId) const
{
    const auto* s = static_cast<const DividerContent*>(&content);
    auto c = std::make_unique<DividerContent>(newId);
    c->thickness = s->thickness;
    c->color = s->color;
    return c;
}

std::unique_ptr<BlockContent> DividerKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    // These defaults stay when a key is missing. The same values are passed to the readers below,
    // so change both together.
    double thickness = 1;
    Argb lineColor = 0xFFE5E7EBu;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        // If a key is repeated the last value wins, and unknown keys are skipped.
        if (key == "id")
            id = in.text("id");
        else if (key == "thickness")
            thickness = in.real("thickness", 1);
        else if (key == "color")
            lineColor = in.color("color", 0xFFE5E7EBu);
        else
            in.cursor().skip();
    }
    // The id is settled after the loop because its key may come anywhere or not at all.
    auto divider = std::make_unique<DividerContent>(in.contentId(id));
    divider->thickness = thickness;
    divider->color = lineColor;
    return divider;
}

QString DividerKind::plainText(const BlockContent&) const
{
    return {};
}

const DividerContent* DividerContent::of(const BlockContent* content)
{
    return contentOfKind<DividerContent>(content, DividerKind::get());
}

DividerContent* DividerContent::of(BlockContent* content)
{
    return contentOfKind<DividerContent>(content, DividerKind::get());
}

} // namespace tavora::notes
