/*
 * Gives file blocks their place among the block kinds: one shared kind object writes, reads and
 * copies a FileContent. The encoder and decoder mirror each other over the same keys, and
 * duplicate carries the same fields to a new id, so a field added to the content has to go into
 * all three.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/file/file_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const FileKind& FileKind::get()
{
    // Built on the first call and the same object ever after, so it is ready even when another
    // static object asks for it during start-up.
    static const FileKind kind;
    return kind;
}

const BlockKind* FileContent::kind() const
{
    return &FileKind::get();
}

BlockType FileKind::blockType(const BlockContent&) const
{
    return BlockType::file;
}

void FileKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const FileContent*>(&content);
    // The head has to come first, since each later piece begins with its own comma and the last
    // one closes the object.
    out.head("file", content);
    out.raw(R"(,"filePath":)");
    out.string(c->filePath);
    out.raw(R"(,"fileName":)");
    out.string(c->fileName);
    out.raw(R"(,"sizeBytes":)");
    out.integer(c->sizeBytes);
    out.raw('}');
}

std::unique_ptr<BlockContent> FileKind::duplicate(const BlockContent& content,
                                                  const QString& newId) const
{
    const auto* s = static_cast<const FileContent*>(&content);
    auto c = std::make_unique<FileContent>(newId);
    // Only the path is copied, not the file, so a block and its duplicate refer to the same file
    // on disk.
    c->filePath = s->filePath;
    c->fileName = s->fileName;
    c->sizeBytes = s->sizeBytes;
    return c;
}

std::unique_ptr<BlockContent> FileKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    QString path, name = QStringLiteral("File");
    std::int64_t size = 0;
    std::string_view key;
    // Keys may come in any order. An unknown one has its value skipped, so that the cursor stands
    // at the next key; missing ones keep the defaults set above.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "filePath")
            path = in.text("filePath", QString());
        else if (key == "fileName")
            name = in.text("fileName", QStringLiteral("File"));
        else if (key == "sizeBytes")
            size = BlockReader::truncateReal(in.real("sizeBytes", 0));
        else
            in.cursor().skip();
    }
    auto file = std::make_unique<FileContent>(in.contentId(id));
    file->filePath = std::move(path);
    file->fileName = std::move(name);
    file->sizeBytes = size;
    return file;
}

QString FileKind::plainText(const BlockContent&) const
{
    return {};
}

const FileContent* FileContent::of(const BlockContent* content)
{
    return contentOfKind<FileContent>(content, FileKind::get());
}

FileContent* FileContent::of(BlockContent* content)
{
    return contentOfKind<FileContent>(content, FileKind::get());
}

} // namespace tavora::notes
