/*
 * Implements the quote kind through one shared QuoteKind object that writes a quote as JSON, reads
 * it back, copies it and yields its plain text. encode and decode must agree on the key names, and
 * the colour defaults in decode repeat those of QuoteContent. The casts in encode, duplicate and
 * plainText are unchecked, so callers must pass quote content.
 */
#include "src/features/notes/blocks/quote/quote_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/quote/quote_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const QuoteKind& QuoteKind::get()
{
    // Built on the first call and kept until the program ends, so the pointer that kind() hands
    // out stays valid.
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

void QuoteKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const QuoteContent*>(&content);
    // The pieces after this start with a comma and the brace is closed below, so head must leave
    // the object open with a member already in it.
    out.head("quote", content);
    out.raw(R"(,"text":)");
    out.string(c->text);
    out.raw(R"(,"backgroundColor":)");
    out.color(c->backgroundColor);
    out.raw(R"(,"borderColor":)");
    out.color(c->borderColor);
    out.raw('}');
}

std::size_t QuoteKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const QuoteContent*>(&content);
    std::size_t total = 0;
    total += 96 + BlockWriter::textSize(c->text);
    return total;
}

std::unique_ptr<BlockContent> QuoteKind::duplicate(const BlockContent& content,
                                                   const QString& newId) const
{
    const auto* s = static_cast<const QuoteContent*>(&content);
    auto c = std::make_unique<QuoteContent>(newId, s->text);
    c->backgroundColor = s->backgroundColor;
    c->borderColor = s->borderColor;
    return c;
}

std::unique_ptr<BlockContent> QuoteKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    QString body;
    Argb backgroundColor = 0xFFF3F4F6u, borderColor = 0xFF9CA3AFu;
    std::string_view key;
    // Keys may come in any order, so values are gathered first and the quote is built after the
    // loop. A repeated key keeps its last value, and an unknown one has its value skipped so that
    // the cursor reaches the next key.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "text")
            body = in.text("text", QString());
        else if (key == "backgroundColor")
            backgroundColor = in.color("backgroundColor", 0xFFF3F4F6u);
        else if (key == "borderColor")
            borderColor = in.color("borderColor", 0xFF9CA3AFu);
        else
            in.cursor().skip();
    }
    auto quote = std::make_unique<QuoteContent>(in.contentId(id), std::move(body));
    quote->backgroundColor = backgroundColor;
    quote->borderColor = borderColor;
    return quote;
}

QString QuoteKind::plainText(const BlockContent& content) const
{
    return static_cast<const QuoteContent&>(content).text;
}

const QuoteContent* QuoteContent::of(const BlockContent* content)
{
    return contentOfKind<QuoteContent>(content, QuoteKind::get());
}

QuoteContent* QuoteContent::of(BlockContent* content)
{
    return contentOfKind<QuoteContent>(content, QuoteKind::get());
}

// A const block still gives mutable content, because constness does not pass through the pointer
// that holds it.
QuoteContent* QuoteContent::of(const BlockNode& block)
{
    return of(block.content.get());
}

} // namespace tavora::notes
