/*
 * Stores, loads and copies code blocks and gives typed access to them, through one shared CodeKind
 * object. encode and decode handle the same two fields, the code and its language, next to the id.
 */
#include "src/features/notes/blocks/code/code_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/code/code_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const CodeKind& CodeKind::get()
{
    // One object for the whole run, so kind() returns the same address for all code blocks.
    static const CodeKind kind;
    return kind;
}

const BlockKind* CodeContent::kind() const
{
    return &CodeKind::get();
}

BlockType CodeKind::blockType(const BlockContent&) const
{
    return BlockType::code;
}

void CodeKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const CodeContent*>(&content);
    // head leaves the object open; the closing brace is written at the end of this method.
    out.head("code", content);
    out.raw(R"(,"code":)");
    out.string(c->code);
    out.raw(R"(,"language":)");
    out.string(c->language);
    out.raw('}');
}

// Adds up the sizes of the two texts. Key names and punctuation are not counted, so this is an
// estimate and not the exact length.
std::size_t CodeKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const CodeContent*>(&content);
    std::size_t total = 0;
    total += BlockWriter::textSize(c->code) + BlockWriter::textSize(c->language);
    return total;
}

std::unique_ptr<BlockContent> CodeKind::duplicate(const BlockContent& content,
                                                  const QString& newId) const
{
    const auto* s = static_cast<const CodeContent*>(&content);
    return std::make_unique<CodeContent>(newId, s->code, s->language);
}

std::unique_ptr<BlockContent> CodeKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    // The language starts at the default, so a stored block without that key becomes "python";
    // missing code stays empty.
    QString code, language = kDefaultCodeLanguage;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "code")
            code = in.text("code", QString());
        else if (key == "language")
            language = in.text("language", kDefaultCodeLanguage);
        else
            in.cursor().skip();
    }
    return std::make_unique<CodeContent>(in.contentId(id), std::move(code), std::move(language));
}

QString CodeKind::plainText(const BlockContent& content) const
{
    return static_cast<const CodeContent&>(content).code;
}

const CodeContent* CodeContent::of(const BlockContent* content)
{
    return contentOfKind<CodeContent>(content, CodeKind::get());
}

CodeContent* CodeContent::of(BlockContent* content)
{
    return contentOfKind<CodeContent>(content, CodeKind::get());
}

CodeContent* CodeContent::of(const BlockNode& block)
{
    // The block is const, but the pointer it holds is to mutable content, so this picks the
    // overload that allows editing.
    return of(block.content.get());
}

} // namespace tavora::notes
