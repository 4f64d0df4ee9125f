/*
 * Defines how math content is identified, stored, copied and read back. One shared MathKind serves
 * all math content: MathContent::kind() returns it, and the of() overloads hand it to
 * contentOfKind to tell math content from other kinds. What encode() writes under "latex" and
 * "displayMode" is what decode() looks for, so the two must change together.
 */
#include "src/features/notes/blocks/math/math_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/math/math_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const MathKind& MathKind::get()
{
    static const MathKind kind;
    return kind;
}

const BlockKind* MathContent::kind() const
{
    return &MathKind::get();
}

BlockType MathKind::blockType(const BlockContent&) const
{
    return BlockType::math;
}

void MathKind::encode(const BlockContent& content, BlockWriter& out) const
{
    // The cast is unchecked here and in the methods below: the caller must pass math content.
    const auto* c = static_cast<const MathContent*>(&content);
    out.head("math", content);
    // The leading comma continues the object that head() began; the brace at the end closes it.
    out.raw(R"(,"latex":)");
    out.string(c->latex);
    out.raw(R"(,"displayMode":)");
    out.boolean(c->displayMode);
    out.raw('}');
}

std::size_t MathKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const MathContent*>(&content);
    std::size_t total = 0;
    // Counts the formula's text alone, as the variable part; keys and the flag are left out of the
    // hint.
    total += BlockWriter::textSize(c->latex);
    return total;
}

std::unique_ptr<BlockContent> MathKind::duplicate(const BlockContent& content,
                                                  const QString& newId) const
{
    const auto* s = static_cast<const MathContent*>(&content);
    return std::make_unique<MathContent>(newId, s->latex, s->displayMode);
}

std::unique_ptr<BlockContent> MathKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    QString latex;
    bool displayMode = true;
    std::string_view key;
    // Keys may come in any order, and unknown ones are skipped. Without "latex" the formula is
    // empty, and without "displayMode" it is a display equation.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "latex")
            latex = in.text("latex", QString());
        else if (key == "displayMode")
            displayMode = in.boolean("displayMode", true);
        else
            in.cursor().skip();
    }
    return std::make_unique<MathContent>(in.contentId(id), std::move(latex), displayMode);
}

QString MathKind::plainText(const BlockContent& content) const
{
    return static_cast<const MathContent&>(content).latex;
}

const MathContent* MathContent::of(const BlockContent* content)
{
    return contentOfKind<MathContent>(content, MathKind::get());
}

MathContent* MathContent::of(BlockContent* content)
{
    return contentOfKind<MathContent>(content, MathKind::get());
}

MathContent* MathContent::of(const BlockNode& block)
{
    return of(block.content.get());
}

} // namespace tavora::notes
