/*
 * Carries blocks of an unread kind through loading, copying and saving. decode() takes the raw
 * content text from the reader and scans only its top level for an id and a kind name; the text
 * itself goes into UnknownContent untouched, and encode() writes those bytes back. duplicate()
 * splices a new id into a copy of the same bytes, so key order, blanks and number spelling
 * survive. Text, Word and Markdown output is empty and the PDF element null. The casts to
 * UnknownContent require content of this kind.
 */
#include "src/features/notes/blocks/unknown/unknown_kind.h"

#include <optional>
#include <string>
#include <vector>

#include "src/core/json_cursor.h"
#include "src/core/json_output.h"
#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/export/pdf_elements.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

std::string_view unknownJson(const QByteArray& bytes)
{
    // The view borrows the array's memory, so the array must outlive it and stay unmodified
    // meanwhile.
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

const UnknownKind& UnknownKind::get()
{
    // Built on first use and shared from then on, so kind() can hand out a plain pointer.
    static const UnknownKind kind;
    return kind;
}

const BlockKind* UnknownContent::kind() const
{
    return &UnknownKind::get();
}

const UnknownContent* UnknownContent::of(const BlockContent* content)
{
    return contentOfKind<UnknownContent>(content, UnknownKind::get());
}

UnknownContent* UnknownContent::of(BlockContent* content)
{
    return contentOfKind<UnknownContent>(content, UnknownKind::get());
}

BlockType UnknownKind::blockType(const BlockContent&) const
{
    return BlockType::other;
}

QString UnknownKind::storedType(const BlockContent& content, BlockType) const
{
    return static_cast<const UnknownContent&>(content).storedType();
}

void UnknownKind::encode(const BlockContent& content, BlockWriter& out) const
{
    out.raw(unknownJson(static_cast<const UnknownContent&>(content).json()));
}

std::size_t UnknownKind::encodedSizeHint(const BlockContent& content) const
{
    return std::size_t(static_cast<const UnknownContent&>(content).json().size());
}

std::unique_ptr<BlockContent> UnknownKind::decode(BlockReader& in, const QString& blockId) const
{
    const std::string_view raw = in.rawContent();
    // Read leniently: nothing inside a block this build cannot show fails the document.
    JsonCursor c(raw);
    c.enterObject();
    // Optional, so that a missing id and a stored empty one stay apart: only the missing one falls
    // back to blockId.
    std::optional<QString> id;
    QString kind;
    std::string_view key;
    while (c.nextKey(key)) {
        const bool isId = key == "id";
        // A repeated key overwrites the earlier value, so the last text wins. A value of another
        // type, such as "id":7, is skipped and counts as absent.
        if ((isId || key == "kind") && c.peek() == JsonCursor::Type::string)
            (isId ? id.emplace() : kind) = BlockReader::fromUtf8(c.string());
        else
            c.skip();
    }
    // The block's own "type" replaces the kind's name where the document gives one.
    return std::make_unique<UnknownContent>(id.value_or(blockId),
                                            QByteArray(raw.data(), qsizetype(raw.size())), kind);
}

std::unique_ptr<BlockContent> UnknownKind::duplicate(const BlockContent& content,
                                                     const QString& newId) const
{
    const auto& source = static_cast<const UnknownContent&>(content);
    const std::string_view raw = unknownJson(source.json());
    // The new id is spliced in as raw JSON, so it must first become a literal with its quotes and
    // escapes.
    JsonOutput written(64);
    written.string(newId);
    const std::string idText = written.take();
    // The spans of the object's own "id" values, replaced from the end.
    std::vector<std::pair<std::size_t, std::size_t>> ids;
    try {
        JsonCursor c(raw);
        c.enterObject();
        std::string_view key;
        while (c.nextKey(key)) {
            const bool isId = key == "id";
            // skip() returns the value's own slice of raw, so the pointer difference is its byte
            // offset. Nested objects are passed over whole, and an "id" inside them is not
            // collected.
            const std::string_view value = c.skip();
            if (isId)
                ids.emplace_back(std::size_t(value.data() - raw.data()), value.size());
        }
    } catch (const std::exception&) {
        // Only the codec makes these, from an object it has read; anything else is no copy.
        throw ModelError("Cannot duplicate content of type UnknownContent");
    }
    QByteArray json = source.json();
    // Going backwards keeps the earlier offsets valid. In {"id":"a","id":"b"} the values start at
    // 6 and 15; writing the five bytes "xyz" at 6 first would move the second to 17.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        json.replace(qsizetype(it->first), qsizetype(it->second),
                     QByteArrayView(idText.data(), qsizetype(idText.size())));
    return std::make_unique<UnknownContent>(newId, std::move(json), source.storedType());
}

QString UnknownKind::plainText(const BlockContent&) const
{
    return {};
}

std::unique_ptr<exporting::PdfElement>
UnknownKind::pdfElement(const BlockNode&, const DocumentPageData&,
                        const exporting::PdfBlockLayout&) const
{
    return nullptr;
}

QString UnknownKind::wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const
{
    return {};
}

QString UnknownKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return {};
}

} // namespace tavora::notes
